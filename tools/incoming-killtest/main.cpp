// incoming-killtest: the client is killed (SIGKILL) at random moments while it imports delivered documents,
// then started again until everything is in; in the end every document must be stored exactly once with its
// body and its signature, and no packet may be lost.
//
//   incoming-killtest [--client PATH] [--documents N] [--kills K] [--clients C] [--seed S] [--work DIR] [--keep]
//                     [--one-packet] [--terminate]
//
// --one-packet announces every document in one packet; --terminate ends the client by SIGTERM, as the
// session does, instead of SIGKILL, while it is inside the packet, and fails when an end takes longer than
// five seconds.
//
// With C clients (program folders of their own) on the same exchange folders, the kills go to each in
// turn while the others run on; every document must then be in exactly one of the databases and no
// client may have written an "Errors" line.
//
// PATH defaults to quillvane-edo beside this program. Without --work a temporary folder is used and removed
// afterwards (unless --keep or a failure). Exit code 0 when every check passed.

#include "AwpStandin.h"
#include "ClientDataSet.h"
#include "ConsoleLines.h"
#include "DocKinds.h"
#include "FbStatement.h"
#include "FbTransaction.h"
#include "SampleDocuments.h"
#include "TDatabase.h"
#include "Unit_FS.h"
#include "Unit_Files.h"

#include <QBuffer>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <limits>
#include <map>
#include <memory>
#include <set>
#include <unistd.h>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

struct Counts
{
    int waiting = 0; // packets still under a waiting, work or finish name
    int processed = 0;
    int bad = 0;
};

Counts countPackets(const QString& cf2)
{
    Counts c;
    for (const QFileInfo& f : QDir(cf2).entryInfoList(QDir::Files)) {
        const QString n = f.fileName();
        if (MatchesMask(n, u"*.CF2"_s) || MatchesMask(n, u"*.work.wait"_s) || MatchesMask(n, u"*.finish"_s))
            ++c.waiting;
        else if (MatchesMask(n, u"*.bad"_s))
            ++c.bad;
    }
    QStringList done;
    ScanDir(cf2 + u"Обработанные/"_s, u"*.CF2"_s, done);
    c.processed = int(done.size());
    return c;
}

class Client
{
public:
    Client(const QString& program, const QString& programDir, const QString& home)
        : m_program(program)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(u"QUILLVANE_HOME"_s, programDir);
        env.insert(u"HOME"_s, home);
        env.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
        const QString runtime = home + u"runtime"_s;
        QDir().mkpath(runtime);
        QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        env.insert(u"XDG_RUNTIME_DIR"_s, runtime);
        if (::geteuid() == 0)
            env.insert(u"QTWEBENGINE_DISABLE_SANDBOX"_s, u"1"_s);
        m_process.setProcessEnvironment(env);
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.setStandardOutputFile(QProcess::nullDevice());
    }

    bool start()
    {
        m_process.start(m_program, {});
        return m_process.waitForStarted(10000);
    }
    void kill()
    {
        m_process.kill();
        m_process.waitForFinished(30000);
    }
    // SIGTERM; how long the end took (ms), -1 when it had not ended after a minute (then it is killed).
    qint64 terminate()
    {
        QElapsedTimer clock;
        clock.start();
        m_process.terminate();
        if (m_process.waitForFinished(60000))
            return clock.elapsed();
        kill();
        return -1;
    }
    // As the session ends it: SIGTERM, then a bounded wait.
    void stop()
    {
        m_process.terminate();
        if (!m_process.waitForFinished(60000))
            kill();
    }
    bool running() const { return m_process.state() != QProcess::NotRunning; }

private:
    QString m_program;
    QProcess m_process;
};

// What one client's database holds.
struct StoreContents
{
    std::map<QString, int> rows; // document GUID -> DOCS rows
    std::map<QString, int> signatures; // document GUID -> signature rows
    std::map<QString, QString> bodies; // FILES GUID -> SHA-1 of the blob
    std::set<QString> allRows;
};

bool readStore(const QString& programDir, StoreContents& c)
{
    qputenv("QUILLVANE_HOME", QFile::encodeName(programDir));
    TDatabase db;
    db.SetFileName(programDir + u"EDO.FDB"_s);
    QString error;
    if (!db.Connect(error)) {
        PrintLine(u"FAIL: база не открывается: "_s + error);
        return false;
    }
    FbTransaction tr(db.dbRead(), FbTransaction::Mode::ReadOnly);
    if (!tr.start(error)) {
        PrintLine(u"FAIL: "_s + error);
        return false;
    }
    {
        FbStatement st(db.dbRead());
        if (!st.prepare(tr, u"SELECT FILEGUID, FILETYPE, PARENTFILEGUID FROM DOCS"_s, error) || !st.open(tr, error)) {
            PrintLine(u"FAIL: "_s + error);
            return false;
        }
        while (st.next(error)) {
            c.allRows.insert(st.value(0).toString().toUpper());
            if (DocKind::FromStored(st.value(1).toInt()) == DocKinds::DetachedSignature)
                ++c.signatures[st.value(2).toString().toUpper()];
            else
                ++c.rows[st.value(0).toString().toUpper()];
        }
    }
    FbStatement st(db.dbRead());
    if (!st.prepare(tr, u"SELECT FILEGUID, DATA FROM FILES"_s, error) || !st.open(tr, error)) {
        PrintLine(u"FAIL: "_s + error);
        return false;
    }
    while (st.next(error)) {
        QBuffer blob;
        blob.open(QIODevice::WriteOnly);
        if (!st.readBlob(1, blob, error)) {
            PrintLine(u"FAIL: "_s + error);
            return false;
        }
        c.bodies[st.value(0).toString().toUpper()] = Sha1Stream::Of(blob.data());
    }
    return true;
}

// Documents (signatures not counted) the client's database holds, -1 when it cannot be read: with one
// client, a restart inside a big packet must leave more of them each time.
int storedDocuments(const QString& programDir)
{
    TDatabase db;
    db.SetFileName(programDir + u"EDO.FDB"_s);
    QString error;
    if (!QFileInfo::exists(programDir + u"EDO.FDB"_s) || !db.Connect(error))
        return -1;
    FbTransaction tr(db.dbRead(), FbTransaction::Mode::ReadOnly);
    FbStatement st(db.dbRead());
    if (!tr.start(error)
        || !st.prepare(tr,
            u"SELECT COUNT(*) FROM DOCS WHERE FILETYPE <> "_s + QString::number(DocKinds::DetachedSignature.code()),
            error)
        || !st.open(tr, error) || !st.next(error))
        return -1;
    return st.value(0).toInt();
}

// Every delivered document once in one of the stores, with its body and one signature; nothing else.
bool verifyStores(const QStringList& programDirs, const std::map<QString, QString>& expected)
{
    std::vector<StoreContents> stores(size_t(programDirs.size()));
    for (qsizetype i = 0; i < programDirs.size(); ++i) {
        if (!readStore(programDirs[i], stores[size_t(i)]))
            return false;
    }
    bool ok = true;
    int missing = 0, duplicated = 0, withoutBody = 0, wrongBody = 0, unsigned_ = 0;
    for (const auto& [guid, sha] : expected) {
        int n = 0;
        const StoreContents* home = nullptr;
        for (const StoreContents& c : stores) {
            const auto it = c.rows.find(guid);
            if (it != c.rows.end()) {
                n += it->second;
                home = &c;
            }
        }
        if (n == 0) {
            ++missing;
            continue;
        }
        if (n > 1)
            ++duplicated;
        const auto body = home->bodies.find(guid);
        if (body == home->bodies.end())
            ++withoutBody;
        else if (body->second != sha)
            ++wrongBody;
        const auto sig = home->signatures.find(guid);
        if (sig == home->signatures.end() || sig->second != 1)
            ++unsigned_;
    }
    const auto report = [&](int count, const QString& what) {
        if (count > 0) {
            PrintLine(u"FAIL: "_s + QString::number(count) + u' ' + what);
            ok = false;
        }
    };
    report(missing, u"документов не сохранено"_s);
    report(duplicated, u"документов сохранено больше одного раза"_s);
    report(withoutBody, u"документов без тела в FILES"_s);
    report(wrongBody, u"документов с телом, которое отличается от доставленного файла"_s);
    report(unsigned_, u"документов без подписи или с лишними подписями"_s);
    int orphans = 0, extra = 0;
    for (const StoreContents& c : stores) {
        for (const auto& [guid, sha] : c.bodies)
            orphans += c.allRows.count(guid) ? 0 : 1;
        for (const auto& [guid, n] : c.rows)
            extra += expected.count(guid) ? 0 : n;
    }
    report(orphans, u"тел в FILES без строки DOCS"_s);
    report(extra, u"лишних строк DOCS"_s);
    for (qsizetype i = 0; i < programDirs.size(); ++i) {
        const StoreContents& c = stores[size_t(i)];
        PrintLine(u"DOCS"_s + (programDirs.size() > 1 ? u" клиента "_s + QString::number(i + 1) : QString()) + u": "_s
            + QString::number(c.rows.size()) + u" документов, подписей: "_s + QString::number(c.signatures.size())
            + u", тел в FILES: "_s + QString::number(c.bodies.size()));
    }
    return ok;
}

// Lines of every "Errors" log of the program folder.
int errorLines(const QString& programDir)
{
    int lines = 0;
    QStringList logs;
    File_Search(programDir + u"LOG/"_s, u"*Errors*"_s, logs);
    for (const QString& log : std::as_const(logs)) {
        QFile f(log);
        if (f.open(QIODevice::ReadOnly))
            lines += int(f.readAll().count("\r\n"));
    }
    return lines;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(u"Kills the client at random moments while it imports, then checks the store"_s);
    parser.addHelpOption();
    const QCommandLineOption clientOpt(
        u"client"_s, u"The client program."_s, u"PATH"_s, QCoreApplication::applicationDirPath() + u"/quillvane-edo"_s);
    const QCommandLineOption documentsOpt(u"documents"_s, u"Documents to deliver."_s, u"N"_s, u"1000"_s);
    const QCommandLineOption killsOpt(u"kills"_s, u"Kills while importing."_s, u"K"_s, u"12"_s);
    const QCommandLineOption clientsOpt(u"clients"_s, u"Clients sharing the exchange folders."_s, u"C"_s, u"1"_s);
    const QCommandLineOption seedOpt(u"seed"_s, u"Seed of the kill moments."_s, u"S"_s);
    const QCommandLineOption workOpt(u"work"_s, u"Work folder (kept)."_s, u"DIR"_s);
    const QCommandLineOption keepOpt(u"keep"_s, u"Keep the temporary work folder."_s);
    const QCommandLineOption onePacketOpt(u"one-packet"_s, u"Every document in one packet."_s);
    const QCommandLineOption terminateOpt(u"terminate"_s, u"SIGTERM inside the packet instead of SIGKILL."_s);
    parser.addOptions(
        {clientOpt, documentsOpt, killsOpt, clientsOpt, seedOpt, workOpt, keepOpt, onePacketOpt, terminateOpt});
    parser.process(app);
    const bool onePacket = parser.isSet(onePacketOpt);
    const bool terminate = parser.isSet(terminateOpt);
    constexpr qint64 kTerminateLimitMs = 5000;
    qint64 slowestEnd = 0;

    const int documents = parser.value(documentsOpt).toInt();
    const int kills = parser.value(killsOpt).toInt();
    const int clientCount = std::max(1, parser.value(clientsOpt).toInt());
    const quint32 seed
        = parser.isSet(seedOpt) ? parser.value(seedOpt).toUInt() : QRandomGenerator::global()->generate();
    QRandomGenerator random(seed);
    QTemporaryDir temp;
    temp.setAutoRemove(false);
    const QString work = parser.isSet(workOpt) ? QDir(parser.value(workOpt)).absolutePath() + u'/' : temp.path() + u'/';
    QStringList programDirs;
    for (int i = 1; i <= clientCount; ++i)
        programDirs << work + (i == 1 ? u"program/"_s : u"program"_s + QString::number(i) + u'/');
    const QString home = work + u"home/"_s;
    const QString root = work + u"exchange/"_s;
    for (const QString& dir : programDirs + QStringList {home, root})
        QDir().mkpath(dir);
    // The engine's lock tables of its own: a client killed inside the engine leaves them as they were,
    // and nothing else on the machine shares them.
    if (!qEnvironmentVariableIsSet("FIREBIRD_LOCK")) {
        const QString locks = work + u"firebird/"_s;
        QDir().mkpath(locks);
        qputenv("FIREBIRD_LOCK", QFile::encodeName(locks));
    }
    PrintLine(u"Папка: "_s + work + u", документов: "_s + QString::number(documents) + u", остановок: "_s
        + QString::number(kills) + u", клиентов: "_s + QString::number(clientCount) + u", seed: "_s
        + QString::number(seed));

    AwpStandin standin(root);
    QString error;
    if (!standin.Setup(error)) {
        PrintLine(u"FAIL: "_s + error);
        return 1;
    }
    standin.SetRunning(true);
    for (const QString& programDir : std::as_const(programDirs))
        INI_Write(u"Server"_s, u"Dir"_s, standin.CF1Dir(), programDir + u"quillvane-edo.ini"_s);

    // The documents, each signed and announced by a packet of its own, all at once.
    std::map<QString, QString> expected;
    QStringList files;
    for (int i = 1; i <= documents; ++i) {
        QString guid;
        const QString file = WriteSampleDocument(work + u"source/"_s, i, u"2VQ2002"_s, u"2VQ1001"_s, 6000, &guid);
        files << file;
        expected[guid.toUpper()] = File_SHA1_s(file);
    }
    QStringList delivered;
    if (!standin.Deliver(files, {}, {}, &delivered, error)) {
        PrintLine(u"FAIL: "_s + error);
        return 1;
    }
    const QString cf2 = standin.CF2Dir();
    if (onePacket) {
        // The rows of every packet in one, which replaces them.
        ClientDataSet all;
        AwpStandin::DefineDocumentFields(all);
        all.CreateDataSet();
        for (const QString& packet : std::as_const(delivered)) {
            ClientDataSet one;
            one.LoadFromFile(packet);
            for (one.First(); !one.Eof(); one.Next()) {
                all.Append();
                for (int f = 0; f < one.FieldCount(); ++f)
                    all.FieldByName(one.FieldDefs()[size_t(f)].name).SetAsString(one.Field(f).AsString());
                all.Post();
            }
        }
        if (!AwpStandin::SavePacket(all, cf2 + u"all.CF2"_s, error)) {
            PrintLine(u"FAIL: "_s + error);
            return 1;
        }
        for (const QString& packet : std::as_const(delivered))
            QFile::remove(packet);
    }
    const int packetsExpected = onePacket ? 1 : documents;
    PrintLine(u"Доставлено пакетов: "_s + QString::number(countPackets(cf2).waiting));

    std::vector<std::unique_ptr<Client>> clients;
    for (const QString& programDir : std::as_const(programDirs))
        clients.push_back(std::make_unique<Client>(parser.value(clientOpt), programDir, home));
    // The others run on while one is killed and started again.
    for (size_t i = 1; i < clients.size(); ++i) {
        if (!clients[i]->start()) {
            PrintLine(u"FAIL: программа не запускается: "_s + parser.value(clientOpt));
            return 1;
        }
    }
    for (int k = 1; k <= kills; ++k) {
        Client& client = *clients[size_t(k - 1) % clients.size()];
        if (!client.running() && !client.start()) {
            PrintLine(u"FAIL: программа не запускается: "_s + parser.value(clientOpt));
            return 1;
        }
        // Most kills land inside the import: once this run has moved a packet, at a random moment of the
        // next second and a half. Every fourth comes at a random moment of the start instead.
        QElapsedTimer since;
        since.start();
        int ms = 0;
        if (terminate) {
            // Inside the packet: once this run has taken it (its work name), at a random moment of the next
            // three seconds.
            QDeadlineTimer taking(60000);
            while (!taking.hasExpired() && QDir(cf2).entryList({u"*.work.wait"_s}, QDir::Files).isEmpty())
                QThread::msleep(20);
            QThread::msleep(1000 + random.bounded(2000));
            ms = int(since.elapsed());
            const qint64 took = client.terminate();
            slowestEnd = took < 0 ? std::numeric_limits<qint64>::max() : std::max(slowestEnd, took);
            PrintLine(u"SIGTERM через "_s + QString::number(ms) + u" мс: программа завершилась за "_s
                + (took < 0 ? u"более 60 с"_s : QString::number(took) + u" мс"_s));
            continue;
        }
        if (k % 4 == 0) {
            ms = 300 + int(random.bounded(4000));
            QThread::msleep(ms);
        } else {
            const int before = countPackets(cf2).processed;
            QDeadlineTimer importing(20000);
            while (!importing.hasExpired() && countPackets(cf2).processed == before && countPackets(cf2).waiting > 0)
                QThread::msleep(20);
            QThread::msleep(random.bounded(1500));
            ms = int(since.elapsed());
        }
        client.kill();
        if (clients.size() > 1 && !client.start()) {
            PrintLine(u"FAIL: программа не запускается"_s);
            return 1;
        }
        const Counts c = countPackets(cf2);
        QString stored;
        if (clients.size() == 1) {
            const int n = storedDocuments(programDirs.first());
            stored = u", документов в базе "_s + (n < 0 ? u"?"_s : QString::number(n));
        }
        PrintLine(u"Остановка "_s + QString::number(k) + u" через "_s + QString::number(ms) + u" мс: обработано "_s
            + QString::number(c.processed) + u", ожидает "_s + QString::number(c.waiting) + stored);
    }

    // Last run: until every packet is through (or ten minutes pass without progress).
    for (const auto& client : clients) {
        if (!client->running() && !client->start()) {
            PrintLine(u"FAIL: программа не запускается"_s);
            return 1;
        }
    }
    auto allRunning = [&] {
        for (const auto& client : clients) {
            if (!client->running())
                return false;
        }
        return true;
    };
    int lastProcessed = -1;
    QDeadlineTimer stall(600000);
    Counts c;
    for (;;) {
        c = countPackets(cf2);
        if (c.waiting == 0 && c.processed + c.bad >= packetsExpected)
            break;
        if (c.processed != lastProcessed) {
            lastProcessed = c.processed;
            stall.setRemainingTime(600000);
        }
        if (stall.hasExpired() || !allRunning())
            break;
        QThread::msleep(200);
    }
    for (const auto& client : clients)
        client->stop();
    PrintLine(u"Пакетов обработано: "_s + QString::number(c.processed) + u", ожидает: "_s + QString::number(c.waiting)
        + u", отложено как .bad: "_s + QString::number(c.bad));

    bool ok = c.waiting == 0 && c.bad == 0 && c.processed == packetsExpected;
    if (!ok)
        PrintLine(u"FAIL: потеряны или не обработаны пакеты"_s);
    if (terminate && slowestEnd > kTerminateLimitMs) {
        PrintLine(
            u"FAIL: после SIGTERM программа завершалась дольше "_s + QString::number(kTerminateLimitMs) + u" мс"_s);
        ok = false;
    }
    ok = verifyStores(programDirs, expected) && ok;
    if (clientCount > 1) {
        int errors = 0;
        for (const QString& programDir : std::as_const(programDirs))
            errors += errorLines(programDir);
        if (errors > 0) {
            PrintLine(u"FAIL: строк в журналах Errors: "_s + QString::number(errors));
            ok = false;
        }
    }
    PrintLine(ok ? u"OK: каждый документ сохранен один раз с телом и подписью, ни один пакет не потерян"_s
                 : u"FAIL: папка сохранена: "_s + work);
    if (ok && !parser.isSet(workOpt) && !parser.isSet(keepOpt))
        QDir(work).removeRecursively();
    return ok ? 0 : 1;
}
