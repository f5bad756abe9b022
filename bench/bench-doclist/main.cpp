// The document list: from asking for "Входящие / За неделю" until its rows are in the list model (the
// list task's worker runs the query on its own connection, writes the hand-over file, the main thread
// loads it and selects the kept row), against the same statement run directly on an open connection
// with every value of every row fetched. Peak memory of both is measured the same way.
//
//   bench-doclist [documents=100000] [runs=40]
//
// Each line is the median of the runs; ours and the floor run in turns, so a busy machine weighs on both.

#include "FbEngine.h"
#include "FbStatement.h"
#include "FbTransaction.h"
#include "TDocList.h"
#include "Unit_DataModule.h"
#include "Unit_FS.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>

#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

[[noreturn]] void die(const QString& what)
{
    std::fprintf(stderr, "bench-doclist: %s\n", what.toLocal8Bit().constData());
    std::exit(1);
}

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

// 100,000 documents over 60 days, most addressed to the own participants, of the kinds the list shows and
// a few it never shows.
void fill(TDatabase& db, int documents, const QDateTime& now)
{
    QString error;
    FbTransaction tr(db.dbMain());
    FbStatement st(db.dbMain());
    if (!tr.start(error)
        || !st.prepare(tr,
            u"INSERT INTO DOCS (FILEGUID, DT_SEND, DT_STATUS, ID_STATUS, ID_AUTHOR, ID_RECIPIENT, AUTHORORGANIZATION, "
            "RECIPIENTORGANIZATION, DOCNAME, DOCNUMBER, FILENAME, FILETYPE, ID_FOLDER, SUMMA, STATUS) VALUES (:G, :S, "
            ":S, :ST, :A, :R, :AO, :RO, :N, :NUM, :F, :T, 0, :SU, :STATUS)"_s,
            error))
        die(error);
    const int types[] = {21, 21, 21, 22, 58, 1, 2, 80, 81, 81, 70, 23};
    const QString own[] = {u"2VQ100"_s, u"2VQ101"_s, u"2VQ102"_s};
    const qint64 span = 60LL * 24 * 3600;
    for (int i = 0; i < documents; ++i) {
        const QString guid = Get_Guid();
        const QDateTime sent = now.toUTC().addSecs(-(span * i) / documents);
        const bool inbound = i % 10 < 7;
        st.bind(u"G"_s, guid);
        st.bind(u"S"_s, sent);
        st.bind(u"ST"_s, i % 5 == 0 ? 5 : 2);
        st.bind(u"A"_s, inbound ? u"2VQ"_s + QString::number(1000 + i % 300) : own[i % 3]);
        st.bind(u"R"_s, inbound ? own[i % 3] : u"2VQ"_s + QString::number(1000 + i % 300));
        st.bind(u"AO"_s, u"ООО \"Поставщик № "_s + QString::number(i % 300) + u"\""_s);
        st.bind(u"RO"_s, u"ООО \"Покупатель\""_s);
        st.bind(u"N"_s,
            u"Счет-фактура и документ об отгрузке товаров (выполнении работ) № "_s + QString::number(i)
                + u" от 01.02.2024"_s);
        st.bind(u"NUM"_s, QString::number(i));
        st.bind(u"F"_s, u"ON_NSCHFDOPPR_2VQ100_2VQ1000_20240201_"_s + guid + u".xml"_s);
        st.bind(u"T"_s, types[i % 12]);
        st.bind(u"SU"_s, QString::number(100 + i % 9000) + u".50"_s);
        st.bind(u"STATUS"_s, u"Документ получен"_s);
        if (!st.execute(tr, error))
            die(error);
    }
    if (!tr.commit(error))
        die(error);
}

// The floor: the same statement with the same values on an open connection, every row fetched.
int runDirect(FbConnection& db, const QString& sql, const QVariantMap& params)
{
    QString error;
    FbTransaction tr(db, FbTransaction::Mode::ReadOnly);
    FbStatement st(db);
    if (!tr.start(error) || !st.prepare(tr, sql, error))
        die(error);
    for (auto it = params.cbegin(); it != params.cend(); ++it)
        st.bind(it.key(), it.value());
    if (!st.open(tr, error))
        die(error);
    std::vector<std::vector<QVariant>> rows;
    const int columns = st.columnCount();
    while (st.next(error)) {
        std::vector<QVariant> row(columns);
        for (int c = 0; c < columns; ++c)
            row[c] = st.value(c);
        rows.push_back(std::move(row));
    }
    if (!error.isEmpty())
        die(error);
    return int(rows.size());
}

int runOurs(TDM& dm)
{
    QEventLoop loop;
    QObject::connect(&dm, &TDM::documentListLoaded, &loop, &QEventLoop::quit);
    if (!dm.StartDocumentList(dm.OrderSQL))
        die(u"the list task did not start"_s);
    // The finish is delivered through the event loop; its loading follows the signal in the same call.
    loop.exec();
    while (dm.DocumentListRunning())
        QCoreApplication::processEvents();
    return dm.qEDO_Docs.RecordCount();
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int documents = argc > 1 ? std::max(1000, atoi(argv[1])) : 100000;
    const int runs = argc > 2 ? std::max(3, atoi(argv[2])) : 40;

    QTemporaryDir home;
    qputenv("QUILLVANE_HOME", home.path().toUtf8());
    const QDateTime now = QDateTime::currentDateTime();
    {
        TDatabase db;
        QString error;
        if (!db.Connect(error))
            die(error);
        QElapsedTimer t;
        t.start();
        fill(db, documents, now);
        std::printf("filled %d documents in %.1f s\n", documents, t.elapsed() / 1000.0);
    }

    int status = 0;
    {
        TDM dm(nullptr, now);
        dm.IDUsers = u"'2vq102','2vq101','2vq100'"_s;
        dm.TM_OnStartTimer();
        dm.TM_DocsCheckNew.stop();
        while (dm.DocumentListRunning())
            QCoreApplication::processEvents();
        if (!dm.Database.IsConnected())
            die(u"no database"_s);

        // "Входящие / За неделю".
        const TListCondition week = DocList::FilterCondition(3, dm.Get_IDUsers(), now);
        dm.WhereSQL = week.sql;
        dm.WhereParams = week.params;

        FbConnection direct;
        QString error;
        if (!direct.open(dm.Database.Params(), error))
            die(error);

        for (const int limit : {200, 5000}) {
            dm.RecordsLimit = limit;
            dm.Set_SelectSQL();
            const QString sql = dm.SelectSQL + dm.WhereSQL + u" order by "_s + dm.OrderSQL;
            // Warm both paths: the first runs read the pages from the disk.
            runOurs(dm);
            runDirect(direct, sql, dm.WhereParams);

            std::vector<double> ours, floor;
            int oursRows = 0, floorRows = 0;
            for (int r = 0; r < runs; ++r) {
                QElapsedTimer t;
                t.start();
                floorRows = runDirect(direct, sql, dm.WhereParams);
                floor.push_back(t.nsecsElapsed() / 1e6);
                t.restart();
                oursRows = runOurs(dm);
                ours.push_back(t.nsecsElapsed() / 1e6);
            }
            if (oursRows != floorRows || oursRows != limit) {
                std::fprintf(
                    stderr, "bench-doclist: %d rows in the list, %d direct, limit %d\n", oursRows, floorRows, limit);
                status = 1;
            }
            const double o = median(ours), f = median(floor);
            std::printf("BENCH doclist-week-%d: %.2f vs %.2f ms = %.2fx\n", limit, o, f, o / f);

            // Memory: one load of each from an empty list.
            PeakHeap heap;
            dm.qEDO_Docs.SetTable({});
            heap.Start();
            runDirect(direct, sql, dm.WhereParams);
            const double floorPeak = heap.Stop();
            heap.Start();
            runOurs(dm);
            const double oursPeak = heap.Stop();
            std::printf("BENCH doclist-week-%d-peak-memory: %.2f vs %.2f MB = %.2fx\n", limit, oursPeak, floorPeak,
                floorPeak > 0 ? oursPeak / floorPeak : 0.0);
        }
        direct.close();
    }
    FbEngine::shutdown();
    return status;
}
