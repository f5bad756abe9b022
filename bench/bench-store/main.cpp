// Storing incoming documents: DB_ImportFile (card, answer handling, one transaction per document with
// its row and blob, cache copy, log lines) against the plainest durable loop on one connection: the
// same row and blob inserted by two prepared statements and committed per document, as every stored
// document must be on the disk before the next one is taken. A second floor does the same on a database that
// has the indexes the program builds, whose pages every stored document must write as well.
//
//   bench-store [documents=10000] [bytes=20480] [stored=0]
//
// With `stored`, both databases hold that many list rows (with files of 1 KB) before the timed documents,
// ours with the indexes the program builds, so every index is as deep as a working database's. With
// QV_BENCH_DATA=FOLDER the filled pair is kept in FOLDER/store-N/ and used again by later runs (a million
// takes most of an hour to fill); each run adds its documents to both.
//
// Every commit writes each page it changed to the disk before it returns: a document costs the floor its
// row, its blob and their keys, and each index of DOCS one page more. On a shared disk the time of such a
// write moves within minutes, so the ratio moves with it; the processor time of both sides is printed too.
// The user-space share of it is the store's own work (the kernel's is mostly those page writes), and has a
// line of its own.
//
// With QV_BENCH_INACTIVE=NAME,NAME,... those indexes of EDO.FDB (and of the indexed floor's) are made inactive
// before the timed documents, to weigh what a smaller set would cost ("sort" names every sort index of the list).
// An inactive index stays so in the file, so this is refused with a kept database.

#include "BenchRun.h"
#include "DatabaseSchema.h"
#include "DocsRows.h"
#include "FbConnection.h"
#include "FbEngine.h"
#include "FbStatement.h"
#include "FbTransaction.h"
#include "TDatabase.h"
#include "TDocList.h"
#include "TDocumentStore.h"
#include "Unit_DataModule.h"
#include "Unit_FS.h"
#include "Unit_Log.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <cstdio>
#include <ctime>
#include <memory>

#include <sys/resource.h>

using namespace Qt::StringLiterals;

namespace {

QByteArray documentText(int n, int bytes)
{
    QByteArray text = "<?xml version=\"1.0\" encoding=\"windows-1251\"?><Файл><Документ><СвСчФакт НомерСчФ=\""
        + QByteArray::number(n)
        + "\" ДатаСчФ=\"01.02.2021\"><СвПрод><ИдСв><СвЮЛУч НаимОрг=\"ООО Продавец\"/>"
          "</ИдСв></СвПрод><СвПокуп><ИдСв><СвЮЛУч НаимОрг=\"ООО Покупатель\"/></ИдСв></СвПокуп>"
          "</СвСчФакт><ТаблСчФакт>";
    for (int row = 1; text.size() < bytes - 200; ++row) {
        text += "<СведТов НомСтр=\"" + QByteArray::number(row) + "\" НаимТов=\"Товар " + QByteArray::number(n * 7 + row)
            + "\" КолТов=\"1\" ЦенаТов=\"100.00\" СтТовБезНДС=\"100.00\" СтТовУчНал=\"120.00\"/>";
    }
    text += "<ВсегоОпл СтТовБезНДСВсего=\"100.00\" "
            "СтТовУчНалВсего=\"120.00\"></ВсегоОпл></ТаблСчФакт></Документ></Файл>";
    return text;
}

TDocument makeDocument(const QString& path)
{
    TDocument d;
    DocumentClear(d);
    d.FilePath = path;
    d.FILENAME = QFileInfo(path).fileName();
    d.FILEGUID = Get_Guid();
    d.FILETYPE = DocKind::FromStored(21);
    d.FILESIZE = FSizeX64(path);
    d.FILESHA1 = File_SHA1_s(path);
    d.ID_AUTHOR = u"2VQ200"_s;
    d.ID_RECIPIENT = u"2VQ100"_s;
    d.ID_STATUS = 5;
    d.DT_SEND = QDateTime::currentDateTimeUtc();
    d.DT_STATUS = d.DT_SEND;
    d.STATUS = u"Документ получен"_s;
    return d;
}

double processCpuMs()
{
    timespec t {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

// The process's processor time in user space, every thread's (the engine's own threads work for both sides).
double userCpuMs()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec * 1e3 + usage.ru_utime.tv_usec / 1e3;
}

// The floor: one connection, two prepared INSERTs, a commit per document.
class PlainLoop
{
public:
    explicit PlainLoop(const FbConnection::Params& params)
    {
        QString error;
        const bool opened = QFileInfo::exists(params.database) ? m_db.open(params, error) : m_db.create(params, error);
        if (!opened || !DatabaseSchema::Upgrade(m_db, error) || !m_tr.start(error)
            || !m_row.prepare(m_tr,
                u"INSERT INTO DOCS (DT_SEND, DT_STATUS, ID_STATUS, ID_AUTHOR, ID_RECIPIENT, "
                "AUTHORORGANIZATION, RECIPIENTORGANIZATION, DOCNAME, DOCNUMBER, FILENAME, FILESIZE, "
                "FILETYPE, FILESHA1, FILEGUID, PARENTFILEGUID, PARENTFILETYPE, ID_FOLDER, SUMMA, STATUS, "
                "USERVIEWDOC) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"_s,
                error)
            || !m_blob.prepare(m_tr, u"INSERT INTO FILES (FILEGUID, DATA) VALUES (?, ?)"_s, error)
            || !m_tr.commit(error))
            Bench::Fail(error);
    }

    void insert(const TDocument& d)
    {
        QString error;
        QFile body(d.FilePath);
        if (!body.open(QIODevice::ReadOnly) || !m_tr.start(error))
            Bench::Fail(u"floor: "_s + error);
        const QVariantList values = {d.DT_SEND, d.DT_STATUS, d.ID_STATUS, d.ID_AUTHOR, d.ID_RECIPIENT,
            u"ООО Продавец"_s, u"ООО Покупатель"_s, u"УПД (Продавец)"_s, u"1"_s, d.FILENAME, d.FILESIZE,
            d.FILETYPE.code(), d.FILESHA1, d.FILEGUID, QString(), 0, 0, 120.0, d.STATUS, QString()};
        for (int i = 0; i < values.size(); ++i)
            m_row.bind(i, values[i]);
        m_blob.bind(0, d.FILEGUID);
        m_blob.bindBlob(1, &body);
        if (!m_row.execute(m_tr, error) || !m_blob.execute(m_tr, error) || !m_tr.commit(error))
            Bench::Fail(u"floor: "_s + error);
    }

private:
    FbConnection m_db;
    FbTransaction m_tr {m_db};
    FbStatement m_row {m_db};
    FbStatement m_blob {m_db};
};

// The indexes the program's first start builds, the list's sort indexes with them (on a kept database, those
// of a newer set of indexes), less those named inactive.
void buildIndexes(TDocumentStore& store, const QStringList& inactive)
{
    TDM::CreateIndexs(store);
    QString error;
    for (const QString& name : inactive) {
        if (!store.ExecuteQuery(u"ALTER INDEX "_s + name + u" INACTIVE"_s, error))
            Bench::Fail(u"cannot make "_s + name + u" inactive: "_s + error);
    }
}

// The indexed floor's database: the schema, then the program's indexes, before the floor attaches to it. The
// program notes in its ini which indexes it has made, so the floor's are made from a program folder of their own.
void indexFloor(const FbConnection::Params& params, const QString& home, const QStringList& inactive)
{
    QString error;
    {
        FbConnection db;
        const bool opened = QFileInfo::exists(params.database) ? db.open(params, error) : db.create(params, error);
        if (!opened || !DatabaseSchema::Upgrade(db, error))
            Bench::Fail(u"indexed floor: "_s + error);
    }
    const QByteArray programHome = qgetenv("QUILLVANE_HOME");
    const QString floorHome = home + u"/indexed-floor"_s;
    QDir().mkpath(floorHome);
    qputenv("QUILLVANE_HOME", QFile::encodeName(floorHome));
    TDatabase db;
    if (!db.ConnectLike(params, error))
        Bench::Fail(u"indexed floor: "_s + error);
    TDocumentStore store(db, {});
    buildIndexes(store, inactive);
    db.Disconnect();
    qputenv("QUILLVANE_HOME", programHome);
}

// A database of `stored` list rows, made once; the floor's beside it has the schema's indexes alone.
void fillBoth(const FbConnection::Params& floorParams, const FbConnection::Params& indexedParams, int stored)
{
    const QDateTime now = QDateTime::currentDateTime();
    for (const QString& file : {TDatabase::Get_DB_FileName(), floorParams.database, indexedParams.database}) {
        FbConnection::Params params = floorParams;
        params.database = file;
        FbConnection db;
        QString error;
        if (!db.create(params, error) || !DatabaseSchema::Upgrade(db, error)
            || !FillListDocuments(db, stored, now, error, 1024))
            Bench::Fail(u"fill: "_s + error);
    }
}

int run(int argc, char** argv)
{
    const int count = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 10000;
    const int bytes = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 20480;
    const int stored = argc > 3 ? QString::fromLocal8Bit(argv[3]).toInt() : 0;
    if (count < 1 || bytes < 1 || stored < 0)
        Bench::Fail(u"usage: bench-store [documents=10000] [bytes=20480] [stored=0]"_s);
    QTemporaryDir dir;
    if (!dir.isValid())
        Bench::Fail(u"no temporary folder"_s);
    const QString kept = qEnvironmentVariable("QV_BENCH_DATA");
    QStringList inactive;
    for (const QString& name : qEnvironmentVariable("QV_BENCH_INACTIVE").split(u',', Qt::SkipEmptyParts)) {
        if (name.trimmed() != u"sort"_s) {
            inactive << name.trimmed().toUpper();
            continue;
        }
        for (const DocList::SortIndex& index : DocList::SortIndexes())
            inactive << index.name;
    }
    if (!inactive.isEmpty() && !kept.isEmpty())
        Bench::Fail(u"QV_BENCH_INACTIVE would leave the kept database without those indexes: unset QV_BENCH_DATA"_s);
    for (const QString& name : std::as_const(inactive)) {
        static const QRegularExpression indexName(u"^[A-Z][A-Z0-9_$]{0,62}$"_s);
        if (!indexName.match(name).hasMatch())
            Bench::Fail(u"not an index name: "_s + name);
    }
    const QString home = kept.isEmpty() || stored == 0 ? dir.path() : kept + u"/store-"_s + QString::number(stored);
    qputenv("QUILLVANE_HOME", QFile::encodeName(home));
    StartLog();
    FbConnection::Params floorParams;
    floorParams.database = home + u"/FLOOR.FDB"_s;
    floorParams.password = TDatabase::DefaultAdminPassword;
    FbConnection::Params indexedParams = floorParams;
    indexedParams.database = home + u"/FLOOR-INDEXED.FDB"_s;
    // Written last: a fill that stopped leaves no mark, and the next run says so.
    const QString filled = home + u"/filled"_s;
    if (stored > 0 && !QFileInfo::exists(filled)) {
        if (QFileInfo::exists(floorParams.database) || QFileInfo::exists(indexedParams.database))
            Bench::Fail(u"the kept folder holds a fill that did not end: "_s + home);
        QDir().mkpath(home);
        QElapsedTimer fillTimer;
        fillTimer.start();
        fillBoth(floorParams, indexedParams, stored);
        QFile mark(filled);
        if (!mark.open(QIODevice::WriteOnly))
            Bench::Fail(u"cannot write "_s + filled);
        std::printf("filled both databases with %d documents in %.0f s\n", stored, fillTimer.elapsed() / 1000.0);
    }

    // The inbox, read once so that both runs find the files in the page cache.
    QDir().mkpath(dir.filePath(u"in"_s));
    QList<TDocument> docs;
    qint64 total = 0;
    for (int i = 0; i < count; ++i) {
        const QString path = dir.filePath(u"in/ON_NSCHFDOPPR_%1.xml"_s.arg(i));
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(documentText(i, bytes)) < 0)
            Bench::Fail(u"cannot write "_s + path);
        f.close();
        docs << makeDocument(path);
        total += docs.last().FILESIZE;
    }

    auto floor = std::make_unique<PlainLoop>(floorParams);
    indexFloor(indexedParams, home, inactive);
    auto indexedFloor = std::make_unique<PlainLoop>(indexedParams);
    TDatabase db;
    QString error;
    if (!db.Connect(error))
        Bench::Fail(error);
    TDocumentStore store(db, {[] { return QStringList {u"2VQ100"_s}; }, [&] { return dir.filePath(u"tmp"_s); }, {}});
    buildIndexes(store, inactive);

    // Both run in alternating blocks, so that a disk that is busier at one time than another weighs on
    // both alike.
    constexpr int kBlock = 10;
    double floorMs = 0, oursMs = 0, floorCpu = 0, oursCpu = 0, floorUser = 0, oursUser = 0, indexedMs = 0;
    QElapsedTimer timer;
    for (int start = 0; start < count; start += kBlock) {
        const int end = qMin(count, start + kBlock);
        double cpu = processCpuMs();
        double user = userCpuMs();
        timer.start();
        for (int i = start; i < end; ++i)
            floor->insert(docs[i]);
        floorMs += timer.nsecsElapsed() / 1e6;
        floorCpu += processCpuMs() - cpu;
        floorUser += userCpuMs() - user;
        timer.start();
        for (int i = start; i < end; ++i)
            indexedFloor->insert(docs[i]);
        indexedMs += timer.nsecsElapsed() / 1e6;
        cpu = processCpuMs();
        user = userCpuMs();
        timer.start();
        for (int i = start; i < end; ++i) {
            if (!store.DB_ImportFile(docs[i], error))
                Bench::Fail(u"store: "_s + error);
        }
        oursMs += timer.nsecsElapsed() / 1e6;
        oursCpu += processCpuMs() - cpu;
        oursUser += userCpuMs() - user;
    }
    floor.reset();
    indexedFloor.reset();
    db.Disconnect();
    // The cache copies are not kept with a kept database.
    if (home != dir.path())
        QDir(home + u"/files"_s).removeRecursively();

    const double oursPerDoc = oursMs / count;
    const double floorPerDoc = floorMs / count;
    const double indexedPerDoc = indexedMs / count;
    std::printf("documents: %d of %.1f KB on average, after %d stored\n", count, total / 1024.0 / count, stored);
    if (!inactive.isEmpty())
        std::printf("inactive in EDO.FDB: %s\n", qPrintable(inactive.join(u", "_s)));
    std::printf("DB_ImportFile: %.0f documents/s; plain INSERT loop: %.0f documents/s\n", count / (oursMs / 1000),
        count / (floorMs / 1000));
    std::printf("processor time per document: %.3f ms ours, %.3f ms the floor\n", oursCpu / count, floorCpu / count);
    std::printf("EDO.FDB: %.1f MB; floor database: %.1f MB; indexed floor's: %.1f MB\n",
        FSizeX64(TDatabase::Get_DB_FileName()) / 1048576.0, FSizeX64(floorParams.database) / 1048576.0,
        FSizeX64(indexedParams.database) / 1048576.0);
    Bench::Line(QString::asprintf(
        "store-import: %.3f vs %.3f ms/document = %.2fx", oursPerDoc, floorPerDoc, oursPerDoc / floorPerDoc));
    Bench::Line(QString::asprintf("store-import-indexed: %.3f vs %.3f ms/document = %.2fx", oursPerDoc, indexedPerDoc,
        oursPerDoc / indexedPerDoc));
    Bench::Line(QString::asprintf("store-user-cpu: %.3f vs %.3f ms/document = %.2fx", oursUser / count,
        floorUser / count, floorUser > 0 ? oursUser / floorUser : 0.0));
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    return Bench::Run("bench-store", [&] { return run(argc, argv); }, {[] {
        LogWriter().Stop();
        FbEngine::shutdown();
    }});
}
