// bench-incoming: documents delivered at once, read by the incoming check's worker (scan, renames, packet
// loads, import with signatures, moves), against the floor: the same number of documents with their
// signatures stored straight through the store's own import, in the same run.
//
//   bench-incoming [COUNT...] [--large MB]      (default: 1000 10000, 300 MB)
//
// Then the client program itself (beside this benchmark, without a display) is started twice with one
// document delivered: one of 300 MB (or MB) against one ordinary document, the idle client. Its peak resident memory
// once the document is stored (the body goes to the blob and the cache in pieces, so the large one may cost
// only a few megabytes more).
//
// The check's fixed waits between turns (the delay before a turn, the five seconds before a follow-up) are
// not part of its time: only the turns are timed, from the first packet to the last document stored.

#include "AwpStandin.h"
#include "BenchRun.h"
#include "ClientDataSet.h"
#include "ConsoleLines.h"
#include "FbEngine.h"
#include "SampleDocuments.h"
#include "TCheckNewDocs.h"
#include "TDatabase.h"
#include "TDocumentStore.h"
#include "Unit_DataModule.h"
#include "Unit_FS.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>

using namespace Qt::StringLiterals;

namespace {

struct Delivered
{
    QString file;
    QString signature;
    QString guid;
};

// Documents with a detached signature each in `folder`.
QList<Delivered> makeDocuments(const QString& folder, int count)
{
    QList<Delivered> out;
    const QByteArray signature(1800, 's');
    for (int i = 1; i <= count; ++i) {
        Delivered d;
        d.file = WriteSampleDocument(folder, i, u"2VQ2002"_s, u"2VQ1001"_s, 6000, &d.guid);
        d.signature = d.file + u".sig"_s;
        QFile sig(d.signature);
        if (sig.open(QIODevice::WriteOnly))
            sig.write(signature);
        out << d;
    }
    return out;
}

// A program folder of its own with a fresh database.
struct Program
{
    explicit Program(const QString& dir)
        : dir(dir)
    {
        qputenv("QUILLVANE_HOME", QFile::encodeName(dir));
        db.SetFileName(dir + u"EDO.FDB"_s);
        QString error;
        if (!db.Connect(error))
            Bench::Fail(u"database: "_s + error);
        // The indexes the program's first start builds, the list's sort indexes with them: every stored
        // document updates them all.
        TDocumentStore store(db);
        TDM::CreateIndexs(store);
    }
    QString dir;
    TDatabase db;
};

// The floor: what the import costs the store, the document and its signature as one change.
qint64 floorMs(const QString& root, int count)
{
    Program program(root + u"floor/"_s);
    const QList<Delivered> docs = makeDocuments(root + u"floor/in/"_s, count);
    TDocumentStore store(program.db, {[] { return QStringList {u"2VQ1001"_s}; }, {}, {}});
    QElapsedTimer timer;
    timer.start();
    for (const Delivered& d : docs) {
        TDocument doc;
        DocumentClear(doc);
        doc.FilePath = d.file;
        doc.FILEGUID = d.guid;
        doc.FILENAME = QFileInfo(d.file).fileName();
        doc.FILETYPE = DocKind::FromStored(21);
        doc.FILESIZE = FSizeX64(d.file);
        doc.FILESHA1 = File_SHA1_s(d.file);
        doc.ID_AUTHOR = u"2VQ2002"_s;
        doc.ID_RECIPIENT = u"2VQ1001"_s;
        doc.ID_STATUS = 5;
        doc.DT_SEND = QDateTime::currentDateTimeUtc();
        doc.DT_STATUS = doc.DT_SEND;
        TDocument sig = doc;
        sig.FILEGUID = Get_Guid();
        sig.FILETYPE = DocKinds::DetachedSignature;
        sig.FilePath = d.signature;
        sig.FILENAME = QFileInfo(d.signature).fileName();
        sig.FILESIZE = FSizeX64(d.signature);
        sig.FILESHA1 = File_SHA1_s(d.signature);
        sig.PARENTFILEGUID = d.guid;
        sig.PARENTFILETYPE = doc.FILETYPE;
        QString error;
        if (!store.DB_ImportFile(doc, sig, error))
            Bench::Fail(u"floor: "_s + error);
    }
    return timer.elapsed();
}

// The packet the workstation program leaves for each document, written well before the check comes.
void writePackets(const QString& cf2, const QList<Delivered>& docs)
{
    int n = 0;
    for (const Delivered& d : docs) {
        ClientDataSet packet;
        AwpStandin::DefineDocumentFields(packet);
        packet.CreateDataSet();
        packet.Append();
        packet.FieldByName(u"dt_send"_s).SetAsString(QDateTime::currentDateTime().toString(u"yyyyMMddThhmmss"_s));
        packet.FieldByName(u"resultcode"_s).SetAsInteger(0);
        packet.FieldByName(u"id_author"_s).SetAsString(u"2VQ2002"_s);
        packet.FieldByName(u"id_recipient"_s).SetAsString(u"2VQ1001"_s);
        packet.FieldByName(u"file_address"_s).SetAsString(d.file);
        packet.FieldByName(u"file_address_sig"_s).SetAsString(d.signature);
        packet.FieldByName(u"file_guid"_s).SetAsString(d.guid);
        packet.FieldByName(u"file_name"_s).SetAsString(QFileInfo(d.file).fileName());
        packet.FieldByName(u"primedoctype"_s).SetAsInteger(21);
        packet.FieldByName(u"parent_type"_s).SetAsInteger(0);
        packet.Post();
        QString error;
        const QString name = cf2 + QString::number(20240506000000000LL + ++n) + u".CF2"_s;
        if (!AwpStandin::SavePacket(packet, name, error))
            Bench::Fail(u"packet: "_s + error);
        // Written well before the check comes: nothing is still being written.
        QFile f(name);
        if (f.open(QIODevice::ReadWrite))
            f.setFileTime(QDateTime::currentDateTime().addSecs(-60), QFileDevice::FileModificationTime);
    }
}

// Ours: the packets in the CF2 folder as the workstation program leaves them, read turn after turn.
qint64 checkMs(const QString& root, int count, int& stored)
{
    Program program(root + u"check/"_s);
    const QString cf2 = root + u"check/CF2/"_s;
    const QList<Delivered> docs = makeDocuments(cf2 + u"in/"_s, count);
    writePackets(cf2, docs);
    TDocumentStore store(program.db, {[] { return QStringList {u"2VQ1001"_s}; }, {}, {}});
    TCheckNewDocs check;
    check.SetStore(&store);
    check.SetExchangeFolders({root + u"check/CF1/"_s, cf2});
    qint64 total = 0;
    for (int turn = 0; turn < count / TCheckNewDocs::kMaxFilesPerTurn + 2; ++turn) {
        QElapsedTimer timer;
        timer.start();
        QString errorText, userText;
        // The turns are timed, not judged: what is left waiting ends the loop below.
        (void)check.Task_ReadDirCF(cf2, u".CF2"_s, errorText, userText);
        total += timer.elapsed();
        QStringList waiting;
        if (!File_Search(cf2, u"*.CF2"_s, waiting))
            break;
    }
    QStringList done;
    ScanDir(cf2 + u"Обработанные/"_s, u"*.CF2"_s, done);
    stored = int(done.size());
    return total;
}

// The peak resident size of a process, in MB.
double peakMbOf(qint64 pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stod(line.substr(6)) / 1024.0;
    }
    return 0;
}

// The client itself (the program next to this benchmark, without a display) with one document of `bytes`
// bytes delivered by the stand-in: its peak resident memory once the document is stored.
double clientPeakMb(const QString& root, int bytes, bool& stored)
{
    stored = false;
    AwpStandin standin(root + u"home/Monitoring"_s);
    QString error;
    if (!standin.Setup(error))
        Bench::Fail(u"stand-in: "_s + error);
    standin.SetRunning(true);
    // Written here, so the client's peak holds only what its own reading needs.
    const QString file = WriteSampleDocument(root + u"source/"_s, 1, u"2VQ2002"_s, u"2VQ1001"_s, bytes, nullptr);
    QStringList packets;
    if (!standin.Deliver({file}, u"2VQ2002"_s, u"2VQ1001"_s, &packets, error))
        Bench::Fail(u"deliver: "_s + error);
    QFile::remove(file);
    for (const QString& packet : std::as_const(packets)) {
        QFile f(packet);
        if (f.open(QIODevice::ReadWrite))
            f.setFileTime(QDateTime::currentDateTime().addSecs(-60), QFileDevice::FileModificationTime);
    }
    const QString program = root + u"program/"_s;
    QDir().mkpath(program);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"QUILLVANE_HOME"_s, program);
    env.insert(u"HOME"_s, root + u"home"_s);
    env.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
    QProcess client;
    client.setProcessEnvironment(env);
    client.setStandardOutputFile(QProcess::nullDevice());
    client.setStandardErrorFile(QProcess::nullDevice());
    client.start(QCoreApplication::applicationDirPath() + u"/quillvane-edo"_s, {});
    if (!client.waitForStarted())
        Bench::Fail(u"client: "_s + client.errorString());
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 600000 && client.state() == QProcess::Running) {
        const bool taken
            = std::none_of(packets.begin(), packets.end(), [](const QString& p) { return QFileInfo::exists(p); });
        if (taken && !QDir(program + u"files"_s).entryList({u"*.file"_s}, QDir::Files).isEmpty()) {
            stored = true;
            break;
        }
        // Waiting on the process (not sleeping) lets it tell an end that came before the document was stored.
        client.waitForFinished(100);
    }
    if (!stored && client.state() != QProcess::Running)
        Bench::Fail(u"the client ended (status %1) before it stored the document"_s.arg(client.exitCode()));
    // A moment more: what the turn does after the copy (the move, the list reload) counts too.
    QThread::msleep(stored ? 3000 : 0);
    const double peak = peakMbOf(client.processId());
    client.terminate();
    if (!client.waitForFinished(30000))
        client.kill();
    return peak;
}

int run()
{
    QList<int> counts;
    int largeMb = 300;
    const QStringList args = QCoreApplication::arguments().mid(1);
    for (int i = 0; i < args.size(); ++i) {
        bool number = false;
        if (args[i] == u"--large"_s && i + 1 < args.size())
            largeMb = args[++i].toInt(&number);
        else
            counts << args[i].toInt(&number);
        if (!number || largeMb < 1 || (!counts.isEmpty() && counts.last() < 1))
            Bench::Fail(u"usage: bench-incoming [COUNT...] [--large MB]"_s);
    }
    if (counts.isEmpty())
        counts = {1000, 10000};
    for (int count : counts) {
        QTemporaryDir temp;
        const QString root = temp.path() + u'/';
        const qint64 floor = floorMs(root, count);
        int stored = 0;
        const qint64 ours = checkMs(root, count, stored);
        PrintLine(u"documents: "_s + QString::number(count) + u", packets moved: "_s + QString::number(stored)
            + u", per document: "_s + QString::number(double(ours) / count, 'f', 2) + u" ms vs "_s
            + QString::number(double(floor) / count, 'f', 2) + u" ms"_s);
        if (stored != count)
            Bench::Fail(u"the check moved %1 of %2 packets"_s.arg(stored).arg(count));
        Bench::Line(u"incoming-"_s + QString::number(count) + u": "_s + QString::number(ours) + u" vs "_s
            + QString::number(floor) + u" ms = "_s
            + QString::number(double(ours) / double(std::max<qint64>(floor, 1)), 'f', 2) + u'x');
    }
    {
        QTemporaryDir temp;
        bool idleStored = false, largeStored = false;
        const double idle = clientPeakMb(temp.path() + u"/idle/"_s, 6000, idleStored);
        const double large = clientPeakMb(temp.path() + u"/large/"_s, largeMb << 20, largeStored);
        if (!idleStored || !largeStored)
            Bench::Fail(
                u"the client did not store the "_s + (idleStored ? u"large"_s : u"ordinary"_s) + u" document"_s);
        Bench::Line(u"incoming-peak-%1mb: "_s.arg(largeMb) + QString::number(large, 'f', 1) + u" vs "_s
            + QString::number(idle, 'f', 1) + u" MB = "_s + QString::number(large / std::max(idle, 1.0), 'f', 2)
            + u'x');
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    return Bench::Run("bench-incoming", run, {[] { FbEngine::shutdown(); }});
}
