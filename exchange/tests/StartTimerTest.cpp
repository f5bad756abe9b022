/*
 * Runs the data module's start timer against a real database in a temporary home and checks what
 * it leaves in the database, the ini file, the log and the signals. A typical test prepares the
 * home, builds TProgramServices and then TDM on it, attaches signal spies, and last calls start(),
 * which runs the timer's handler and waits for the background work. Starting conditions range from
 * an empty folder through stale indexes and a junk file to a database held by another process. The
 * remaining tests cover status updates, leftovers of a cut restore and the number of open
 * attachments.
 */
#include "AppPaths.h"
#include "FbConnection.h"
#include "FbStatement.h"
#include "FbTransaction.h"
#include "ProgramServices.h"
#include "TDatabase.h"
#include "TDocumentStore.h"
#include "TempHome.h"
#include "Unit_Convert.h"
#include "Unit_DataModule.h"
#include "Unit_FS.h"
#include "Unit_Files.h"
#include "Unit_Log.h"
#include "Unit_WorkThread.h"
#include "WaitFor.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSignalSpy>
#include <QThread>
#include <cstdio>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

const QDateTime kStart(QDate(2024, 3, 15), QTime(9, 5, 7));

QString ini(const QString& section, const QString& key)
{
    return INI_Read(section, key, u"<none>"_s, AppPaths::IniFile());
}

// 8 KiB under the database's name that are no database.
void WriteJunkDatabase(const TempHome& home)
{
    // The ASSERT leaves only this helper, so callers wrap the call in ASSERT_NO_FATAL_FAILURE to
    // stop as well. The size of 8192 bytes is compared again after a start, to show that the file
    // was not replaced.
    QFile junk(home.path(u"EDO.FDB"_s));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write(QByteArray(8192, 'x'));
}

// The start timer's work, as the message loop runs it, and what it leaves to the background (the first
// rows, the indexes, the status repair).
void start(TDM& dm)
{
    // The handler is called directly instead of waiting for the timer to fire. The wait that
    // follows needs both background jobs to be idle; without it the checks on the ini file and the
    // indexes would race with the work that writes them. A timeout is reported as a failure, but
    // the test goes on.
    dm.TM_OnStartTimer();
    EXPECT_TRUE(WaitFor([&dm] { return !dm.DocumentListRunning() && !dm.StatusRepairRunning(); }));
}

} // namespace

TEST(StartTimer, FreshInstallationCreatesDatabaseAndTheIndexesOnce)
{
    TempHome home;
    StartLog();
    {
        TProgramServices program(kStart);
        TDM dm(program);
        // The spies have to be attached before start(), because a signal sent earlier is not
        // counted afterwards.
        QSignalSpy listLoads(&dm, &TDM::documentListRequested);
        QSignalSpy failures(&dm, &TDM::databaseConnectFailed);
        // On a large database the indexes take seconds: the first rows are shown before they are built.
        QString indexAtFirstRows;
        // Takes the ini value at the moment the first rows arrive. The connection ends after one
        // delivery, so a later load cannot overwrite the captured value with the one written once
        // the index exists.
        QObject::connect(
            &dm, &TDM::documentListLoaded, &dm, [&] { indexAtFirstRows = ini(u"DB"_s, u"IDX_USERS_FILETYPE"_s); },
            Qt::SingleShotConnection);
        start(dm);
        EXPECT_EQ(indexAtFirstRows, u"<none>"_s);
        EXPECT_EQ(failures.count(), 0);
        ASSERT_EQ(listLoads.count(), 1);
        EXPECT_EQ(listLoads.at(0).at(0).toString(), u" DT_SEND desc"_s);
        // The start timer is off after its one run, and the timer that looks for new documents has
        // taken over.
        EXPECT_FALSE(dm.TM_OnStart.isActive());
        EXPECT_TRUE(dm.TM_DocsCheckNew.isActive());
        EXPECT_EQ(dm.TM_DocsCheckNew.interval(), 1000);
        EXPECT_TRUE(program.Database.IsConnected());
        EXPECT_TRUE(QFile::exists(home.path(u"EDO.FDB"_s)));
        // Own IDs travel as parameters, never inside the statement text.
        EXPECT_TRUE(dm.WhereSQL.startsWith(u"where (a.ID_RECIPIENT in (:IDUSER1)) "_s)) << dm.WhereSQL.toStdString();
        // The closing bracket right after :IDUSER1 in the expected text means one placeholder and
        // no more; on a fresh installation it is bound to "0".
        EXPECT_EQ(dm.WhereParams.value(u"IDUSER1"_s).toString(), u"0"_s);
    }
    // The mark "1" stands for an index that was built. It is read after the data module and the
    // services have gone out of scope, so it shows what stays on disk for the next start.
    EXPECT_EQ(ini(u"DB"_s, u"IDX_USERS_FILETYPE"_s), u"1"_s);
    EXPECT_EQ(ini(u"DB"_s, u"IDX_PARENTFILEGUID_FILETYPE"_s), u"1"_s);
    EXPECT_EQ(ini(u"DB"_s, u"IDX_ID_FOLDER"_s), u"1"_s);
    // Every column the grid sorts by, both ways.
    for (const DocList::SortIndex& index : DocList::SortIndexes())
        EXPECT_EQ(ini(u"DB"_s, index.name), u"1"_s) << index.name.toStdString();
    // Three indexes are checked by name above, and each sort index adds one. The log must hold one
    // creation line per index, so a double build would show as a higher count.
    const qsizetype indexes = 3 + DocList::SortIndexes().size();
    EXPECT_EQ(home.logText().count(u"Создание индекса"_s), indexes);

    // The second start uses the same home, and so the same database and ini marks. The log keeps
    // growing across both starts, which is why an unchanged count proves that nothing was created
    // again.
    TProgramServices program(kStart);
    TDM again(program);
    start(again);
    EXPECT_TRUE(program.Database.IsConnected());
    EXPECT_EQ(home.logText().count(u"Создание индекса"_s), indexes) << "the second start creates no index";
    // Stops the log writer while the temporary home still exists; home was declared first and is
    // destroyed last.
    LogWriter().Stop();
}

// A start whose CREATE INDEX fails must still finish, write down the failure and build the other
// indexes.
TEST(StartTimer, IndexThatFailsIsRecordedAndNeverTriedAgain)
{
    TempHome home;
    {
        // An earlier installation left the index behind without the ini knowing.
        TDatabase db;
        QString error;
        ASSERT_TRUE(db.Connect(error)) << error.toStdString();
        TDocumentStore store(db);
        // The name alone has to clash. Index names are unique within a database, so the start's
        // own CREATE INDEX of that name fails whatever column this one covers.
        ASSERT_TRUE(store.ExecuteQuery(u"CREATE INDEX IDX_USERS_FILETYPE ON DOCS (ID_AUTHOR)"_s, error));
    }
    {
        TProgramServices program(kStart);
        TDM dm(program);
        start(dm);
        EXPECT_TRUE(dm.TM_DocsCheckNew.isActive()) << "the program runs without the index";
    }
    // "2" marks a failed build, and the error goes under the index name with "_Error" added. The
    // other index still reaches "1", so one failure does not keep it from being built.
    EXPECT_EQ(ini(u"DB"_s, u"IDX_USERS_FILETYPE"_s), u"2"_s);
    EXPECT_NE(ini(u"DB"_s, u"IDX_USERS_FILETYPE_Error"_s), u"<none>"_s);
    EXPECT_EQ(ini(u"DB"_s, u"IDX_PARENTFILEGUID_FILETYPE"_s), u"1"_s);
}

TEST(StartTimer, UpgradeDropsTheIndexesAnotherNowServesAndBuildsTheNewOnes)
{
    TempHome home;
    // Lists the indexes that really exist on DOCS, read from the system table over a new
    // connection at each call, so the check does not rest on the ini marks. Firebird can return
    // these names padded with blanks; TRIM removes them, as contains() compares whole strings.
    const auto indexes = [] {
        TDatabase db;
        QString error;
        EXPECT_TRUE(db.Connect(error)) << error.toStdString();
        TDocumentStore store(db);
        QList<QVariantMap> rows;
        EXPECT_TRUE(store.QueryRows(
            u"SELECT TRIM(RDB$INDEX_NAME) AS NAME FROM RDB$INDICES WHERE RDB$RELATION_NAME = 'DOCS'"_s, rows, error))
            << error.toStdString();
        QStringList names;
        for (const QVariantMap& row : std::as_const(rows))
            names << row.value(u"NAME"_s).toString();
        return names;
    };
    // The indexes earlier versions built for the list and another index now serves, as those versions made
    // them: named here, not taken from the code that drops them.
    const struct
    {
        QString name;
        QString statement;
    } retired[] = {
        {u"IDX_DOCS_ID_AUTHOR"_s, u"CREATE INDEX IDX_DOCS_ID_AUTHOR ON DOCS (ID_AUTHOR)"_s},
    };
    {
        // An earlier version's start built them and recorded them; one of the new set is missing.
        TProgramServices program(kStart);
        TDM first(program);
        // A complete first start supplies the current set of indexes, which the next block then
        // changes into the older state.
        start(first);
    }
    {
        TDatabase db;
        QString error;
        ASSERT_TRUE(db.Connect(error)) << error.toStdString();
        TDocumentStore store(db);
        for (const auto& index : retired) {
            ASSERT_TRUE(store.ExecuteQuery(index.statement, error)) << error.toStdString();
            // The index is recorded as "1", the same mark a start leaves for an index it built, so
            // database and ini agree as they would after a real run.
            ASSERT_TRUE(INI_Write(u"DB"_s, index.name, u"1"_s, AppPaths::IniFile()));
        }
        // The index is dropped and its mark set to "0" together. The next start has to take "0" as
        // not built, create the index and move the mark to "1".
        ASSERT_TRUE(store.ExecuteQuery(u"DROP INDEX IDX_DOCS_SUMMA_DESC"_s, error));
        ASSERT_TRUE(INI_Write(u"DB"_s, u"IDX_DOCS_SUMMA_DESC"_s, u"0"_s, AppPaths::IniFile()));
    }
    // Makes sure the retired indexes are there before the upgrade; otherwise their absence
    // afterwards would prove nothing.
    for (const auto& index : retired)
        ASSERT_TRUE(indexes().contains(index.name)) << index.name.toStdString();
    {
        TProgramServices program(kStart);
        TDM upgraded(program);
        start(upgraded);
    }
    const QStringList after = indexes();
    // A retired index has to disappear from the database and from the record: its mark goes from
    // "1" to "0".
    for (const auto& index : retired) {
        EXPECT_FALSE(after.contains(index.name)) << index.name.toStdString();
        EXPECT_EQ(ini(u"DB"_s, index.name), u"0"_s) << index.name.toStdString();
    }
    for (const DocList::SortIndex& index : DocList::SortIndexes())
        EXPECT_TRUE(after.contains(index.name)) << index.name.toStdString();
    EXPECT_EQ(ini(u"DB"_s, u"IDX_DOCS_SUMMA_DESC"_s), u"1"_s);
    LogWriter().Stop();
}

// With no support address in the settings, the message drops the whole sentence about the email
// instead of showing it with a gap, and still closes with the notice about the report.
TEST(StartTimer, DatabaseThatCannotBeOpenedWithoutSupportAddressLeavesOutTheEmailSentence)
{
    TempHome home;
    ASSERT_NO_FATAL_FAILURE(WriteJunkDatabase(home));
    TProgramServices program(kStart);
    TDM dm(program);
    QSignalSpy failures(&dm, &TDM::databaseConnectFailed);
    start(dm);
    ASSERT_EQ(failures.count(), 1);
    const QString text = failures.at(0).at(0).toString();
    EXPECT_FALSE(text.contains(u"email"_s)) << text.toStdString();
    EXPECT_TRUE(text.endsWith(u"\r\nСейчас будет сформирован отчет по данной ошибке, нажмите \"ОК\""_s));
}

TEST(StartTimer, DatabaseThatCannotBeOpenedEndsTheStartWithTheSupportText)
{
    TempHome home;
    StartLog();
    // A value that is easy to search for: it must appear neither in the message shown to the user
    // nor in the log.
    const QString password = u"secret-of-the-site"_s;
    // Both settings are written before the services are built, so they are in place however early
    // the program reads them.
    ASSERT_TRUE(
        INI_Write(TProgramSettings::kAdminPasswordSection, TProgramSettings::kAdminPasswordKey, password, {}, true));
    ASSERT_TRUE(
        INI_Write(TProgramSettings::kSupportEmailSection, TProgramSettings::kSupportEmailKey, u"help@example.org"_s));
    ASSERT_NO_FATAL_FAILURE(WriteJunkDatabase(home));

    TProgramServices program(kStart);

    TDM dm(program);
    QSignalSpy failures(&dm, &TDM::databaseConnectFailed);
    QSignalSpy listLoads(&dm, &TDM::documentListRequested);
    start(dm);
    ASSERT_EQ(failures.count(), 1);
    const QString text = failures.at(0).at(0).toString();
    // The message is checked in pieces: heading, support address, the engine's text with advice
    // and the native path of the file, and the closing line. The engine's own wording between them
    // is matched only where the advice follows it.
    EXPECT_TRUE(text.startsWith(u"Ошибка при подключении к базе данных:\r\n"_s)) << text.toStdString();
    EXPECT_TRUE(text.contains(u"\r\nПередайте информацию на email: help@example.org \r\n"_s)) << text.toStdString();
    // Not the engine's text alone: what it may mean, and what helps.
    EXPECT_TRUE(text.contains(u"is not a valid database\r\n\r\nБаза данных может быть повреждена. Что поможет: "_s
                              u"закройте программу и переименуйте файл "_s
        + QDir::toNativeSeparators(home.path(u"EDO.FDB"_s))))
        << text.toStdString();
    EXPECT_TRUE(text.contains(u"«Настройки» → «Работа с базой данных» → «Восстановить из архивной копии»"_s));
    EXPECT_TRUE(text.endsWith(u"Сейчас будет сформирован отчет по данной ошибке, нажмите \"ОК\""_s));
    EXPECT_FALSE(text.contains(password));
    // A failed connection ends the start: no list is requested and the timer for new documents
    // stays off, so nothing goes on to query a database that is not open.
    EXPECT_EQ(listLoads.count(), 0);
    EXPECT_FALSE(dm.TM_DocsCheckNew.isActive());
    const QString logs = home.logText();
    EXPECT_TRUE(logs.contains(u"Ошибка при подключении к базе Exception!"_s));
    EXPECT_FALSE(logs.contains(password));
    EXPECT_EQ(QFileInfo(home.path(u"EDO.FDB"_s)).size(), 8192) << "a file that is no database is left as it is";
    LogWriter().Stop();
}

TEST(StartTimer, UpdateStatusReloadsTheListOnlyWhenWritten)
{
    TempHome home;
    TProgramServices program(kStart);
    TDM dm(program);
    start(dm);
    // Attached after the start, so that reload requests made by the start itself do not enter the
    // counts below.
    QSignalSpy reloads(&dm, &TDM::updateDocsRequested);
    TDocument d;
    DocumentClear(d);
    d.FILEGUID = Get_Guid();
    d.FILETYPE = DocKind::FromStored(21);
    d.FILENAME = u"ON_TEST_"_s + d.FILEGUID + u".xml"_s;
    d.FilePath = home.path(d.FILENAME);
    QFile file(d.FilePath);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("<Файл/>");
    file.close();
    // The size is taken after close(), when the bytes written above have reached the file.
    d.FILESIZE = FSizeX64(d.FilePath);
    d.ID_AUTHOR = u"2VQ200"_s;
    d.ID_RECIPIENT = u"2VQ100"_s;
    d.ID_STATUS = 2;
    d.DT_SEND = QDateTime(QDate(2024, 3, 1), QTime(10, 0), Qt::UTC);
    QString error;
    ASSERT_TRUE(program.Store.DB_ImportFile(d, error)) << error.toStdString();

    d.ID_STATUS = 7;
    d.STATUS = u"Подписан"_s;
    // The update goes through the services' Queries object, while the signal is expected from the
    // data module. The count of 1 therefore also shows that the two are connected.
    program.Queries.UpdateStatus(d);
    EXPECT_EQ(reloads.count(), 1);
    TDocument stored;
    ASSERT_TRUE(program.Store.DB_GetDocumentInfo(d.FILEGUID, stored, error)) << error.toStdString();
    EXPECT_EQ(stored.ID_STATUS, 7);
    // A row that is not there is no update: nothing to reload.
    TDocument absent = d;
    // The copy has a fresh GUID that matches no row, so the statement changes nothing and the
    // count stays at 1.
    absent.FILEGUID = Get_Guid();
    program.Queries.UpdateStatus(absent);
    EXPECT_EQ(reloads.count(), 1);
    // With the database disconnected the update cannot be written, and a failed write must not ask
    // for a reload either.
    program.Database.Disconnect();
    program.Queries.UpdateStatus(d);
    EXPECT_EQ(reloads.count(), 1);
    // StopWork() turns from false to true when the maintenance flag is set, with no other change
    // in between.
    EXPECT_FALSE(dm.StopWork());
    dm.MaintenanceActive = true;
    EXPECT_TRUE(dm.StopWork());
}

// Not a test of its own: the process that another test starts to hold a database open.
TEST(DatabaseHolder, HoldsTheDatabaseNamedByTheEnvironment)
{
    // Without the variable the test skips itself, so an ordinary run of the whole suite passes
    // over it at once.
    const QString path = qEnvironmentVariable("QV_HOLD_DATABASE");
    if (path.isEmpty())
        GTEST_SKIP() << "run by StartTimer.DatabaseHeldByAnotherProcessEndsTheStart";
    FbConnection held;
    FbConnection::Params params;
    params.database = path;
    QString error;
    ASSERT_TRUE(held.open(params, error)) << error.toStdString();
    std::printf("held\n");
    // Standard output to a pipe is buffered in blocks. Without the flush the word would stay in
    // this process and the parent would wait for it in vain.
    std::fflush(stdout);
    // Keeps the connection open until the parent kills the process; the limit of 60 seconds ends
    // it even if the parent is gone.
    QThread::sleep(60);
}

TEST(StartTimer, DatabaseHeldByAnotherProcessEndsTheStart)
{
    TempHome home;
    {
        // Connect() creates the database, so the other process finds a file to open. The block
        // closes this connection first, leaving the other process as the holder.
        TDatabase db;
        QString error;
        ASSERT_TRUE(db.Connect(error)) << error.toStdString();
    }
    QProcess holder;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"QV_HOLD_DATABASE"_s, home.path(u"EDO.FDB"_s));
    holder.setProcessEnvironment(env);
    holder.start(QCoreApplication::applicationFilePath(),
        {u"--gtest_filter=DatabaseHolder.HoldsTheDatabaseNamedByTheEnvironment"_s});
    ASSERT_TRUE(holder.waitForStarted());
    QByteArray out;
    // The test framework prints lines of its own first, so one read may not contain the word yet.
    // The loop ends when it arrives or when 30 seconds pass without output, and the ASSERT below
    // tells the two apart.
    while (!out.contains("held") && holder.waitForReadyRead(30000))
        out += holder.readAllStandardOutput();
    ASSERT_TRUE(out.contains("held")) << out.toStdString();

    TProgramServices program(kStart);

    TDM dm(program);
    QSignalSpy failures(&dm, &TDM::databaseConnectFailed);
    start(dm);
    holder.kill();
    // Waits until the process is really gone and has let go of the file, before the temporary home
    // is removed.
    holder.waitForFinished();
    ASSERT_EQ(failures.count(), 1);
    EXPECT_TRUE(failures.at(0).at(0).toString().startsWith(u"Ошибка при подключении к базе данных:\r\n"_s));
    EXPECT_FALSE(failures.at(0).at(0).toString().contains(u"повреждена"_s)) << "a database in use is not damaged";
    EXPECT_FALSE(dm.TM_DocsCheckNew.isActive());
}

// A restore cut short (the program closed, or was killed) leaves its work file; the next start removes it,
// and when the cut came between the two renames and the database is missing, the replaced one comes back.
TEST(StartTimer, ARestoreCutShortLeavesNothingBehindAndNoDatabaseMissing)
{
    // Each case lists what a cut restore left: whether the database is still there and which
    // replaced databases were kept. The work file is present in every case.
    const struct
    {
        const char* what;
        bool database;
        QStringList kept;
        QByteArray expected; // the database's content after the start; empty: none
    } cases[] = {
        {"closed while the question waited", true, {}, "current"},
        {"killed between the renames", false, {u"EDO.FDB.20240314_080000.old"_s, u"EDO.FDB.20240315_090507.old"_s},
            "kept 20240315_090507"},
        {"a work file and nothing else", false, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempHome home;
        const auto write = [](const QString& path, const QByteArray& bytes) {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(bytes);
        };
        write(home.path(u"EDO.FDB.restore"_s), QByteArray(4096, 'r'));
        if (c.database)
            write(home.path(u"EDO.FDB"_s), "current");
        // "EDO.FDB." has 8 characters and the stamp after it 15, so EDO.FDB.20240315_090507.old
        // receives "kept 20240315_090507". The content thus tells which kept file came back as the
        // database.
        for (const QString& kept : c.kept)
            write(home.path(kept), "kept " + kept.mid(8, 15).toLatin1());
        const QString done = TThreadWork::CleanUpCutRestore(home.path(u"EDO.FDB"_s));
        EXPECT_FALSE(done.isEmpty());
        EXPECT_FALSE(QFileInfo::exists(home.path(u"EDO.FDB.restore"_s))) << done.toStdString();
        QFile db(home.path(u"EDO.FDB"_s));
        // A missing database reads as empty here, which matches the case that expects none.
        EXPECT_EQ(db.open(QIODevice::ReadOnly) ? db.readAll() : QByteArray(), c.expected) << done.toStdString();
        if (c.kept.size() == 2) {
            EXPECT_TRUE(QFileInfo::exists(home.path(c.kept[0]))) << "only the last replaced database came back";
        }
    }
    // Nothing to do: nothing done.
    TempHome home;
    EXPECT_TRUE(TThreadWork::CleanUpCutRestore(home.path(u"EDO.FDB"_s)).isEmpty());
    // The data module does it as it is created, before anything opens the database.
    QFile leftover(home.path(u"EDO.FDB.restore"_s));
    ASSERT_TRUE(leftover.open(QIODevice::WriteOnly));
    leftover.close();
    {
        TProgramServices program(kStart);
        TDM dm(program);
        EXPECT_FALSE(QFileInfo::exists(home.path(u"EDO.FDB.restore"_s)));
    }
}

// The attach begun while the windows are built holds the database only until the start timer's connections
// have it, or until a maintenance job asks for it alone.
TEST(StartTimer, EarlyAttachIsLetGoOfByTheStartAndByMaintenance)
{
    TempHome home;
    {
        TDatabase db;
        QString error;
        ASSERT_TRUE(db.Connect(error)) << error.toStdString();
    }
    FbConnection probe;
    QString error;
    ASSERT_TRUE(probe.open(TDatabase().Params(), error)) << error.toStdString();
    // Counts the attachments of clients, the probe's own included. Firebird's monitoring tables
    // stay frozen within a transaction, so each call starts a new one; a shared transaction would
    // repeat the first count. A failure gives -1, which equals no expected count.
    const auto attachments = [&probe] {
        QString e;
        FbTransaction tr(probe, FbTransaction::Mode::ReadOnly);
        FbStatement st(probe);
        if (!tr.start(e) || !st.prepare(tr, u"SELECT COUNT(*) FROM MON$ATTACHMENTS WHERE MON$SYSTEM_FLAG = 0"_s, e)
            || !st.open(tr, e) || !st.next(e))
            return -1;
        return st.value(0).toInt();
    };
    ASSERT_EQ(attachments(), 1);
    {
        TProgramServices program(kStart);
        TDM dm(program);
        // Stops the start timer before WaitFor lets events run, so that only the early attach can
        // add a connection: probe plus attach makes 2.
        dm.TM_OnStart.stop();
        EXPECT_TRUE(WaitFor([&] { return attachments() == 2; })) << "the early attach";
        dm.CloseConnections();
        // Checked without waiting: when CloseConnections() returns, the attachment must already be
        // gone, as maintenance needs the database to itself.
        EXPECT_EQ(attachments(), 1);
    }
    {
        TProgramServices program(kStart);
        TDM dm(program);
        dm.TM_OnStart.stop();
        EXPECT_TRUE(WaitFor([&] { return attachments() == 2; }));
        dm.TM_OnStartTimer();
        // Keeps the check for new documents from running during the wait, so the count below
        // covers the start alone.
        dm.TM_DocsCheckNew.stop();
        // Afterwards the probe, two connections of the start and one of the list task make 4. Were
        // the early attach still held, the count would be 5.
        EXPECT_TRUE(WaitFor([&dm] { return !dm.DocumentListRunning() && !dm.StatusRepairRunning(); }));
        // The two connections of the start timer and the list task's own.
        EXPECT_EQ(attachments(), 4);
    }
    EXPECT_EQ(attachments(), 1);
}
