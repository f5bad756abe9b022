// The document list on a large database, each line against the same statement's floor run directly on an
// open connection with every value of every row fetched:
//   - the start-up road: from the process start to the first rows in the list model (the data module
//     created, its start timer fired, the first load delivered), against a process that opens a connection
//     and fetches the same first rows; the same on the first start after an upgrade that brings the list's
//     indexes ("upgrade"), when they are built; each also prints the time from the start timer, when the
//     main window is showing, to the first rows, and the road without the start timer's wait for the window,
//     which a program without a window spends idle;
//   - every node of the filter tree and a folder, newest first, and on each of them every column the grid
//     sorts by, both ways: from asking for the load until its rows are in the list model (the list task's
//     worker runs the query on its own connection, writes the hand-over file, the main thread loads it).
//     The floor is the plainest right way to the same rows: the statement on an open connection, read by
//     the index on the sort column (the list's sort indexes are built first; a floor whose plan still sorts
//     says so on stderr). A column too long for an index key is read by the index on its first characters,
//     the rows ordered by those (the names here all end within them);
//   - "Входящие / За неделю" at 200 and 5000 rows, with the peak memory of both paths.
//
//   bench-doclist [documents=100000] [runs=9] [only]
//
// Past 100,000 documents the fill goes in portions, so a million fits in memory.
//
// With QV_BENCH_DATA=FOLDER the filled database is kept in FOLDER/doclist-N/ and used again by later runs
// (filling a million documents takes most of an hour); the indexes it holds are brought to the program's
// set by the first start, as after an upgrade.
//
// With `only`, just the lines whose names hold that text (e.g. "sort", "filter-inbox", "startup", "upgrade").
//
// Each line is the median of the runs; ours and the floor run in turns, so a busy machine weighs on both.
// Where the cores run at different speeds (a virtual machine's, whose host load moves between them; seen:
// two of eight at 0.65x, others another hour), the list task's worker may land on a slow one and the floor
// on a fast one: run the speed lines under `taskset -c N`, so both paths share one core. The memory lines
// sample the heap from a thread of their own and need a second core beside the loads.
// A case that takes long stops after fewer runs (at least one). A line whose rows differ from the floor's
// (another set or another order) says so on stderr and makes the exit status 1.

#include "AppPaths.h"
#include "BenchRun.h"
#include "DocsRows.h"
#include "FbConnection.h"
#include "FbEngine.h"
#include "FbStatement.h"
#include "FbTransaction.h"
#include "ProgramServices.h"
#include "TDatabase.h"
#include "TDocList.h"
#include "TDocumentStore.h"
#include "Unit_DataModule.h"
#include "Unit_FS.h"
#include "Unit_Files.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>

#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <thread>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

const QString kOwnIds = u"'2vq102','2vq101','2vq100'"_s;

// The heap in use, sampled from a thread of its own while one load runs: the highest value above the
// level when sampling began. Both paths are measured the same way.
class PeakHeap
{
public:
    void Start()
    {
        m_base = inUse();
        m_peak = m_base;
        m_stop = false;
        m_thread = std::thread([this] {
            while (!m_stop.load(std::memory_order_relaxed)) {
                const size_t now = inUse();
                if (now > m_peak)
                    m_peak = now;
                std::this_thread::sleep_for(std::chrono::microseconds(20));
            }
        });
    }
    // Megabytes above the start.
    double Stop()
    {
        m_stop = true;
        m_thread.join();
        const size_t last = inUse();
        if (last > m_peak)
            m_peak = last;
        return (m_peak - m_base) / (1024.0 * 1024.0);
    }

private:
    static size_t inUse()
    {
        const struct mallinfo2 m = mallinfo2();
        return m.uordblks + m.hblkhd;
    }
    std::atomic<bool> m_stop {false};
    size_t m_base = 0;
    size_t m_peak = 0;
    std::thread m_thread;
};

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

using Rows = std::vector<std::vector<QVariant>>;

// The floor: the same statement with the same values on an open connection, every row fetched.
Rows runDirect(FbConnection& db, const QString& sql, const QVariantMap& params)
{
    QString error;
    FbTransaction tr(db, FbTransaction::Mode::ReadOnly);
    FbStatement st(db);
    if (!tr.start(error) || !st.prepare(tr, sql, error))
        Bench::Fail(error);
    for (auto it = params.cbegin(); it != params.cend(); ++it)
        st.bind(it.key(), it.value());
    if (!st.open(tr, error))
        Bench::Fail(error);
    Rows rows;
    if (!st.fetchAll(rows, error))
        Bench::Fail(error);
    return rows;
}

int runOurs(TDM& dm, const QString& order)
{
    QEventLoop loop;
    QObject::connect(&dm, &TDM::documentListLoaded, &loop, &QEventLoop::quit);
    if (!dm.StartDocumentList(order))
        Bench::Fail(u"the list task did not start"_s);
    // The finish is delivered through the event loop; its loading follows the signal in the same call.
    loop.exec();
    while (dm.DocumentListRunning())
        QCoreApplication::processEvents();
    return dm.qEDO_Docs.RecordCount();
}

// The listed rows are the floor's rows in the floor's order, told by the columns that tell documents
// apart and the order's own values; rows whose order values tie may stand in either order.
bool sameRows(const TDM& dm, const Rows& floor, const QString& order, QString& why)
{
    const TDocsTable& table = dm.qEDO_Docs.Table();
    if (table.RowCount() != int(floor.size())) {
        why = u"%1 rows listed, %2 direct"_s.arg(table.RowCount()).arg(floor.size());
        return false;
    }
    const int guid = table.ColumnIndex(u"FILEGUID"_s);
    const int floorGuid = int(DocList::Columns().indexOf(u"FILEGUID"_s));
    QList<int> keys;
    for (const QString& part : order.split(u',', Qt::SkipEmptyParts)) {
        const QString field = part.trimmed().section(u' ', 0, 0);
        keys << int(DocList::Columns().indexOf(field.toUpper()));
    }
    const auto keyOf = [&](const std::vector<QVariant>& row) {
        QStringList k;
        for (int c : keys)
            k << row[c].toString();
        return k.join(u'\x1f');
    };
    // Each run of equal order values holds the same documents in both.
    int i = 0;
    while (i < int(floor.size())) {
        int j = i;
        while (j < int(floor.size()) && keyOf(floor[j]) == keyOf(floor[i]))
            ++j;
        QStringList a, b;
        for (int r = i; r < j; ++r) {
            a << floor[r][floorGuid].toString();
            b << table.Value(r, guid).toString();
            if (keyOf(table.rows[r]) != keyOf(floor[i])) {
                why = u"row %1 out of order"_s.arg(r);
                return false;
            }
        }
        // The last run may be cut by the row limit at another member.
        if (j < int(floor.size())) {
            a.sort();
            b.sort();
            if (a != b) {
                why = u"rows %1-%2 are other documents"_s.arg(i).arg(j - 1);
                return false;
            }
        }
        i = j;
    }
    return true;
}

struct Case
{
    QString name;
    TListCondition where;
    QString order;
    // The floor's order, when it is not `order`.
    QString floorOrder;
};

// One line: ours and the floor in turns, `runs` times, fewer (at least one) once the case has taken 20 s.
bool measure(TDM& dm, FbConnection& direct, const Case& c, int runs)
{
    dm.WhereSQL = c.where.sql;
    dm.WhereParams = c.where.params;
    QString sql = dm.SelectSQL + dm.WhereSQL;
    const QString floorOrder = c.floorOrder.isEmpty() ? c.order : c.floorOrder;
    if (!floorOrder.isEmpty())
        sql += u" order by "_s + floorOrder;
    {
        QString error;
        FbTransaction tr(direct, FbTransaction::Mode::ReadOnly);
        FbStatement st(direct);
        if (!tr.start(error) || !st.prepare(tr, sql, error))
            Bench::Fail(error);
        static const QRegularExpression sorts(u"\\bSORT\\b"_s);
        if (st.plan().contains(sorts))
            std::fprintf(stderr, "bench-doclist: %s: the floor sorts: %s\n", c.name.toUtf8().constData(),
                st.plan().simplified().toUtf8().constData());
    }
    // Warm both paths: the first runs read the pages from the disk.
    Rows floorRows = runDirect(direct, sql, dm.WhereParams);
    runOurs(dm, c.order);
    std::vector<double> ours, floor;
    QElapsedTimer spent;
    spent.start();
    for (int r = 0; r < runs && (r == 0 || spent.elapsed() < 20000); ++r) {
        QElapsedTimer t;
        t.start();
        floorRows = runDirect(direct, sql, dm.WhereParams);
        floor.push_back(t.nsecsElapsed() / 1e6);
        t.restart();
        runOurs(dm, c.order);
        ours.push_back(t.nsecsElapsed() / 1e6);
    }
    const double o = median(ours), f = median(floor);
    Bench::Line(QString::asprintf("doclist-%s: %.2f vs %.2f ms = %.2fx", c.name.toUtf8().constData(), o, f, o / f));
    QString why;
    if (!sameRows(dm, floorRows, c.order, why)) {
        std::fprintf(stderr, "bench-doclist: %s: %s\n", c.name.toUtf8().constData(), why.toUtf8().constData());
        return false;
    }
    return true;
}

// ---- the start-up road -----------------------------------------------------------------------------------

// A child process: the program's start as it runs it, up to the first rows in the list model. Prints
// "ROWS n" at once, then ends as the program does.
int childStartup()
{
    TProgramServices program;
    TDM dm(program);
    program.Own.IDUsers = kOwnIds;
    // Only the list is measured: the incoming check has no exchange folders here.
    // The main window is showing when the start timer fires: the goal counts from there.
    QElapsedTimer fired;
    QObject::connect(&dm, &TDM::startTimerFired, &dm, [&fired] { fired.start(); });
    QObject::connect(&dm.TM_OnStart, &QTimer::timeout, &dm, [&dm] { dm.TM_DocsCheckNew.stop(); });
    bool printed = false;
    QObject::connect(&dm, &TDM::documentListLoaded, &dm, [&] {
        if (printed)
            return;
        printed = true;
        // The loading follows the signal in the same call.
        QTimer::singleShot(0, &dm, [&dm, &fired] {
            std::printf("ROWS %d AFTER %.2f WAIT %d\n", dm.qEDO_Docs.RecordCount(), fired.nsecsElapsed() / 1e6,
                dm.TM_OnStart.interval());
            std::fflush(stdout);
            // Work the start left running (the indexes, the status repair) finishes before the program ends.
            auto* done = new QTimer(&dm);
            QObject::connect(done, &QTimer::timeout, &dm, [&dm] {
                if (!dm.StatusRepairRunning() && !dm.DocumentListRunning())
                    QCoreApplication::exit(0);
            });
            done->start(50);
        });
    });
    // A start that shows no rows within minutes is stuck; what it began afterwards takes as long as the
    // database needs (building the list's indexes on a million documents, several minutes on one core).
    QTimer::singleShot(300000, qApp, [&printed] {
        if (!printed)
            QCoreApplication::exit(1);
    });
    const int rc = QCoreApplication::exec();
    return rc;
}

// A child process: a connection opened and the start's first rows fetched, nothing else.
int childStartupFloor()
{
    TDatabase db;
    QString error;
    FbConnection direct;
    if (!direct.open(db.Params(), error))
        Bench::Fail(error);
    const TListCondition inbox = DocList::InboxCondition(QStringList {u"2VQ102"_s, u"2VQ101"_s, u"2VQ100"_s});
    const Rows rows
        = runDirect(direct, DocList::SelectSQL(200) + inbox.sql + u" order by  DT_SEND desc"_s, inbox.params);
    std::printf("ROWS %d\n", int(rows.size()));
    std::fflush(stdout);
    direct.close();
    return 0;
}

// From the start of the child until it printed its rows; `afterTimer` the time from its start timer to
// its rows, when it tells it.
double startupOnce(const QString& mode, int& rows, double* afterTimer = nullptr, double* wait = nullptr)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QElapsedTimer t;
    t.start();
    child.start(QCoreApplication::applicationFilePath(), {mode});
    QByteArray out;
    double at = -1;
    while (child.waitForReadyRead(60000)) {
        out += child.readAllStandardOutput();
        if (out.contains('\n')) {
            at = t.nsecsElapsed() / 1e6;
            break;
        }
    }
    // Killed before its end, the child would leave the indexes it was building half made for the next run.
    child.waitForFinished(-1);
    if (at < 0 || !out.startsWith("ROWS "))
        Bench::Fail(u"the start-up child printed no rows: "_s + QString::fromUtf8(out));
    if (child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0)
        Bench::Fail(u"the start-up child ended with status %1"_s.arg(child.exitCode()));
    const QList<QByteArray> words = out.trimmed().split(' ');
    rows = words.value(1).toInt();
    if (afterTimer && words.size() == 6 && words[2] == "AFTER")
        *afterTimer = words[3].toDouble();
    if (wait && words.size() == 6 && words[4] == "WAIT")
        *wait = words[5].toDouble();
    return at;
}

// As before the first start of a version that brings the list's indexes: none of them in the database,
// none in the ini.
void forgetIndexes()
{
    TDatabase db;
    QString error;
    if (!db.Connect(error))
        Bench::Fail(error);
    TDocumentStore store(db);
    QStringList names = {u"IDX_USERS_FILETYPE"_s, u"IDX_PARENTFILEGUID_FILETYPE"_s, u"IDX_ID_FOLDER"_s};
    for (const DocList::SortIndex& index : DocList::SortIndexes())
        names << index.name;
    // A kept database whose last run stopped before the start had built them all lacks some.
    QList<QVariantMap> present;
    if (!store.QueryRows(
            u"SELECT TRIM(RDB$INDEX_NAME) AS NAME FROM RDB$INDICES WHERE RDB$RELATION_NAME = 'DOCS'"_s, present, error))
        Bench::Fail(error);
    QStringList held;
    for (const QVariantMap& row : std::as_const(present))
        held << row.value(u"NAME"_s).toString();
    for (const QString& name : std::as_const(names)) {
        if (held.contains(name) && !store.ExecuteQuery(u"DROP INDEX "_s + name, error))
            Bench::Fail(error);
        if (!INI_Write(u"DB"_s, name, u"0"_s, AppPaths::IniFile()))
            Bench::Fail(u"the ini cannot be written"_s);
    }
}

// One start-up line: the floor's child and ours in turns, each run after `prepare`. False when their rows
// differ.
bool startupLine(const QString& name, int runs, const std::function<void()>& prepare)
{
    std::vector<double> ours, floor, afterTimer;
    int oursRows = 0, floorRows = 0;
    double wait = 0;
    for (int r = 0; r < (runs < 3 ? runs : std::max(3, runs / 2)); ++r) {
        prepare();
        floor.push_back(startupOnce(u"--startup-floor"_s, floorRows));
        double after = -1;
        ours.push_back(startupOnce(u"--startup"_s, oursRows, &after, &wait));
        afterTimer.push_back(after);
    }
    std::printf("%s: from the start timer (the window showing) to the first rows %.2f ms\n", name.toUtf8().constData(),
        median(afterTimer));
    const double o = median(ours), f = median(floor);
    Bench::Line(QString::asprintf("doclist-%s: %.2f vs %.2f ms = %.2fx", name.toUtf8().constData(), o, f, o / f));
    // The start timer waits its interval for the main window to show, which here, without a window, is idle
    // time the floor never spends: the same road without it (the database attaches meanwhile).
    Bench::Line(QString::asprintf("doclist-%s-beyond-start-timer: %.2f vs %.2f ms = %.2fx", name.toUtf8().constData(),
        o - wait, f, (o - wait) / f));
    std::fflush(stdout);
    if (oursRows != floorRows) {
        std::fprintf(
            stderr, "bench-doclist: %s: %d rows listed, %d direct\n", name.toUtf8().constData(), oursRows, floorRows);
        return false;
    }
    return true;
}

int run(int argc, char** argv)
{
    const int documents = argc > 1 ? std::max(1000, atoi(argv[1])) : 100000;
    const int runs = argc > 2 ? std::max(1, atoi(argv[2])) : 9;
    const QString only = argc > 3 ? QString::fromLocal8Bit(argv[3]) : QString();
    const auto wanted = [&only](const QString& name) { return only.isEmpty() || name.contains(only); };

    QTemporaryDir home;
    // A kept folder holds the filled database of each size for the next runs, with the moment it was filled
    // for: the day filters are worked out from that moment, so they find the same documents.
    const QString kept = qEnvironmentVariable("QV_BENCH_DATA");
    const QString folder = kept.isEmpty() ? home.path() : kept + u"/doclist-"_s + QString::number(documents);
    qputenv("QUILLVANE_HOME", folder.toUtf8());
    QFile stamp(folder + u"/filled-for"_s);
    QDateTime now = QDateTime::currentDateTime();
    if (!kept.isEmpty() && stamp.open(QIODevice::ReadOnly)) {
        now = QDateTime::fromString(QString::fromLatin1(stamp.readAll()).trimmed(), Qt::ISODateWithMs);
        if (!now.isValid())
            Bench::Fail(u"the kept folder's stamp is not a moment: "_s + stamp.fileName());
        std::printf("the database of %d documents kept in %s, filled for %s\n", documents, folder.toUtf8().constData(),
            now.toString(Qt::ISODate).toUtf8().constData());
    } else {
        if (!QDir().mkpath(folder) || (!kept.isEmpty() && QFileInfo::exists(TDatabase::Get_DB_FileName())))
            Bench::Fail(u"the kept folder holds a database without its stamp: "_s + folder);
        TDatabase db;
        QString error;
        if (!db.Connect(error))
            Bench::Fail(error);
        QElapsedTimer t;
        t.start();
        QString fillError;
        if (!FillListDocuments(db.dbMain(), documents, now, fillError))
            Bench::Fail(fillError);
        std::printf("filled %d documents in %.1f s\n", documents, t.elapsed() / 1000.0);
        if (!kept.isEmpty()) {
            // Written last: a fill that stopped leaves no stamp, and the next run says so.
            if (!stamp.open(QIODevice::WriteOnly) || stamp.write(now.toString(Qt::ISODateWithMs).toLatin1()) < 0
                || !stamp.flush())
                Bench::Fail(u"the stamp cannot be written: "_s + stamp.fileName());
        }
    }

    const int settleMs = std::min(5000, documents / 20);
    int status = 0;
    {
        // The first start builds the list's indexes and repairs the statuses once; it is not measured.
        TProgramServices program(now);
        TDM dm(program);
        program.Own.IDUsers = kOwnIds;
        QElapsedTimer first;
        first.start();
        dm.TM_OnStartTimer();
        dm.TM_DocsCheckNew.stop();
        while (dm.DocumentListRunning())
            QCoreApplication::processEvents();
        if (!program.Database.IsConnected())
            Bench::Fail(u"no database"_s);
        std::printf("first start to first rows: %lld ms\n", first.elapsed());
        // What the first start left running ends before the next starts are timed: the status repair holds
        // the database, which a child process could not open meanwhile. The engine is given a moment more
        // for what building the indexes left to write, longer on a larger database.
        QElapsedTimer settle;
        settle.start();
        while (settle.elapsed() < settleMs || dm.StatusRepairRunning())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }

    if (wanted(u"startup"_s) && !startupLine(u"startup"_s, runs, [] {}))
        status = 1;
    // The first start after an upgrade that brings the indexes: the same road, the indexes built on the way.
    if (wanted(u"upgrade"_s) && !startupLine(u"startup-after-upgrade"_s, runs, forgetIndexes))
        status = 1;

    {
        TProgramServices program(now);
        TDM dm(program);
        program.Own.IDUsers = kOwnIds;
        dm.TM_OnStartTimer();
        dm.TM_DocsCheckNew.stop();
        while (dm.DocumentListRunning())
            QCoreApplication::processEvents();
        QElapsedTimer settle;
        settle.start();
        while (settle.elapsed() < settleMs || dm.StatusRepairRunning())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        FbConnection direct;
        QString error;
        if (!direct.open(program.Database.Params(), error))
            Bench::Fail(error);
        const QStringList ids = program.Own.Get_IDUsers();

        const QString newest = u" DT_SEND desc"_s;
        const QStringList nodes = {u"inbox"_s, u"inbox-today"_s, u"inbox-yesterday"_s, u"inbox-week"_s, u"to-sign"_s,
            u"outbox"_s, u"outbox-today"_s, u"outbox-yesterday"_s, u"outbox-week"_s, u"drafts"_s, u"deleted"_s};
        QList<Case> cases;
        for (int node = 0; node < nodes.size(); ++node)
            cases.append({u"filter-"_s + nodes[node], DocList::FilterCondition(node, ids, now), newest, {}});
        cases.append({u"filter-folder"_s, DocList::FolderCondition(kListFolder), newest, {}});
        // Every column of the grid, the first click ascending, the second descending, on every node.
        QList<std::pair<QString, TListCondition>> wheres;
        for (int node = 0; node < nodes.size(); ++node)
            wheres.append({nodes[node], DocList::FilterCondition(node, ids, now)});
        wheres.append({u"folder"_s, DocList::FolderCondition(kListFolder)});
        for (const auto& [node, where] : wheres) {
            for (const QString& field : {u"USERVIEWDOC"_s, u"DT_SEND"_s, u"DOCNAME"_s, u"DOCNUMBER"_s, u"SUMMA"_s,
                     u"FILENAME"_s, u"ID_STATUS"_s, u"DT_STATUS"_s, u"ID_AUTHOR"_s, u"AUTHORORGANIZATION"_s,
                     u"RECIPIENTORGANIZATION"_s, u"ID_RECIPIENT"_s}) {
                for (const bool desc : {false, true}) {
                    const QString direction = desc ? u" DESC"_s : QString();
                    const QString prefix = DocList::SortPrefix(field);
                    cases.append({u"sort-"_s + node + u"-"_s + field.toLower() + (desc ? u"-desc"_s : QString()), where,
                        field + direction, prefix.isEmpty() ? QString() : prefix + direction});
                }
            }
        }
        for (const Case& c : cases) {
            if (wanted(c.name) && !measure(dm, direct, c, runs))
                status = 1;
        }

        // "Входящие / За неделю" at both ends of the row limit, with memory.
        const TListCondition week = DocList::FilterCondition(3, ids, now);
        dm.WhereSQL = week.sql;
        dm.WhereParams = week.params;
        for (const int limit : {200, 5000}) {
            if (!wanted(u"week-"_s + QString::number(limit)))
                continue;
            // The list's statement is built anew for it.
            program.Settings.SetRecordsLimit(limit);
            if (!measure(dm, direct, {u"week-"_s + QString::number(limit), week, newest, {}}, runs))
                status = 1;
            const QString sql = dm.SelectSQL + dm.WhereSQL + u" order by "_s + newest;
            // Memory: one load of each from an empty list.
            PeakHeap heap;
            dm.qEDO_Docs.SetTable({});
            heap.Start();
            runDirect(direct, sql, dm.WhereParams);
            const double floorPeak = heap.Stop();
            heap.Start();
            runOurs(dm, newest);
            const double oursPeak = heap.Stop();
            Bench::Line(QString::asprintf("doclist-week-%d-peak-memory: %.2f vs %.2f MB = %.2fx", limit, oursPeak,
                floorPeak, floorPeak > 0 ? oursPeak / floorPeak : 0.0));
        }
        direct.close();
    }
    return status;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const Bench::Options ending {[] { FbEngine::shutdown(); }};
    if (argc > 1 && std::strcmp(argv[1], "--startup") == 0)
        return Bench::Run("bench-doclist --startup", childStartup, {ending.atEnd, false});
    if (argc > 1 && std::strcmp(argv[1], "--startup-floor") == 0)
        return Bench::Run("bench-doclist --startup-floor", childStartupFloor, {ending.atEnd, false});
    return Bench::Run(
        "bench-doclist", [&] { return run(argc, argv); }, ending);
}
