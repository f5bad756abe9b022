#include "ArchiveContents.h"
#include "ClientDataSet.h"
#include "Cp1251.h"
#include "DatabaseSchema.h"
#include "DocsRows.h"
#include "FbConnection.h"
#include "FbServices.h"
#include "FbStatement.h"
#include "FbTransaction.h"
#include "PacketFixture.h"
#include "ProgramServices.h"
#include "TArchiveExport.h"
#include "TCheckNewDocs.h"
#include "TDatabase.h"
#include "TempHome.h"
#include "Unit_DataModule.h"
#include "Unit_FS.h"
#include "Unit_Log.h"
#include "Unit_Shell.h"
#include "Unit_WorkThread.h"
#include "WaitFor.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <gtest/gtest.h>

#include <atomic>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

const QDateTime kStart(QDate(2024, 3, 15), QTime(9, 5, 7));

QByteArray contents(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

void writeBytes(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

QString sourceData(const QString& name)
{
    return QStringLiteral(QV_SOURCE_DIR) + u"/formats/tests/data/"_s + name;
}

// What a job left behind when its end was delivered.
struct Outcome
{
    bool done = false;
    QString error;
    TDocViewInfo view;
    QStringList reports;
    bool connected = false;
    bool maintenance = true;
    QString result;
    QString previous;
    bool cancelled = false;
};

} // namespace

// A program folder with an open database on a data module, the check timer held back, and helpers that
// store documents the way the incoming check does.
class WorkJobs : public ::testing::Test
{
protected:
    void SetUp() override
    {
        StartLog();
        program = std::make_unique<TProgramServices>(kStart);
        dm = std::make_unique<TDM>(*program);
        dm->TM_OnStartTimer();
        // The check is held back: a job's end may arm its timer again, and its turns must find nothing to do.
        dm->TM_DocsCheckNew.stop();
        dm->TM_DocsCheckNew.setInterval(30000);
        dm->UsersSyncPending = false;
        dm->CheckNewDocs.SetOnExecute([](TTask*, quint16, QVariant&) {});
        ASSERT_TRUE(program->Database.IsConnected());
        SetShellRunner([this](const ShellRequest& r) {
            opened << r.file;
            return true;
        });
    }

    void TearDown() override
    {
        EXPECT_TRUE(WaitFor([] { return TThreadWork::ActiveCount() == 0; }));
        dm.reset();
        program.reset();
        ResetShellRunner();
        LogWriter().Stop();
    }

    TDocument store(int type, const QByteArray& body, const QString& guid = Get_Guid(),
        const QDateTime& sent = QDateTime(QDate(2024, 2, 1), QTime(10, 0), Qt::UTC), const QString& parent = {})
    {
        TDocument d;
        DocumentClear(d);
        d.FILEGUID = guid;
        d.FILETYPE = DocKind::FromStored(type);
        d.FILENAME = u"ON_TEST_"_s + guid + u".xml"_s;
        d.FilePath = home.path(u"in/"_s) + d.FILENAME;
        writeBytes(d.FilePath, body);
        d.FILESIZE = body.size();
        d.FILESHA1 = File_SHA1_s(d.FilePath);
        d.ID_AUTHOR = u"2VQ200"_s;
        d.ID_RECIPIENT = u"2VQ100"_s;
        d.ID_STATUS = 2;
        d.DT_SEND = sent;
        d.DT_STATUS = sent.addSecs(60);
        d.PARENTFILEGUID = parent;
        d.DOCNAME = u"Документ "_s + QString::number(type);
        QString error;
        EXPECT_TRUE(program->Store.DB_ImportFile(d, error)) << error.toStdString();
        return d;
    }

    TDocument storeSigned(int type, const QByteArray& body, const QByteArray& signature, const QString& parent = {})
    {
        TDocument d;
        DocumentClear(d);
        d.FILEGUID = Get_Guid();
        d.FILETYPE = DocKind::FromStored(type);
        d.FILENAME = u"ON_TEST_"_s + d.FILEGUID + u".xml"_s;
        d.FilePath = home.path(u"in/"_s) + d.FILENAME;
        writeBytes(d.FilePath, body);
        d.FILESIZE = body.size();
        d.ID_AUTHOR = u"2VQ200"_s;
        d.ID_RECIPIENT = u"2VQ100"_s;
        d.ID_STATUS = 2;
        d.DT_SEND = QDateTime(QDate(2024, 2, 1), QTime(10, 0), Qt::UTC);
        d.PARENTFILEGUID = parent;
        TDocument sig = DetachedSignatureRow(d);
        sig.FilePath = d.FilePath + u".sig"_s;
        writeBytes(sig.FilePath, signature);
        sig.FILESIZE = signature.size();
        QString error;
        EXPECT_TRUE(program->Store.DB_ImportFile(d, sig, error)) << error.toStdString();
        return d;
    }

    TThreadWork* job(int task, const QString& target = {})
    {
        auto* j = dm->NewThreadWork();
        j->ThreadWorkTask = task;
        j->TargetFileName = target;
        return j;
    }

    Outcome run(TThreadWork* j, int ms = 120000)
    {
        auto out = std::make_shared<Outcome>();
        j->OnTerminate = [out, this](TThreadWork* w) {
            out->done = true;
            out->error = w->ErrorText;
            out->view = w->ViewInfo;
            out->reports = w->ReportFiles;
            out->connected = program->Database.IsConnected();
            out->maintenance = dm->MaintenanceActive;
            out->result = w->ResultText;
            out->previous = w->PreviousFile;
            out->cancelled = w->RestoreCancelled;
        };
        j->Start();
        EXPECT_TRUE(WaitFor([out] { return out->done; }, ms)) << "the job never ended";
        return *out;
    }

    // Every row of a table in key order, blobs included, read on the data module's read connection.
    QList<QVariantMap> rows(const QString& sql)
    {
        QList<QVariantMap> result;
        QString error;
        EXPECT_TRUE(program->Store.QueryRows(sql, result, error)) << error.toStdString();
        return result;
    }

    QList<QVariantMap> everything()
    {
        QList<QVariantMap> all;
        all << rows(u"SELECT * FROM DOCS ORDER BY FILEGUID"_s);
        all << rows(u"SELECT * FROM FILES ORDER BY FILEGUID"_s);
        all << rows(u"SELECT * FROM FOLDERS ORDER BY ID"_s);
        return all;
    }

    qint64 countIn(const QString& database, const QString& sql)
    {
        FbConnection c;
        FbConnection::Params p = program->Database.Params();
        p.database = database;
        QString e;
        EXPECT_TRUE(c.open(p, e)) << e.toStdString();
        FbTransaction tr(c, FbTransaction::Mode::ReadOnly);
        FbStatement st(c);
        EXPECT_TRUE(tr.start(e) && st.prepare(tr, sql, e) && st.open(tr, e)) << e.toStdString();
        return st.next(e) ? st.value(0).toLongLong() : -1;
    }

    void sql(const QString& statement)
    {
        QString error;
        ASSERT_TRUE(program->Store.ExecuteQuery(statement, error)) << error.toStdString();
    }

    QString database() const { return program->Database.FileName(); }

    // One turn of the incoming check over one exchange folder, storing what its packets hold.
    void checkTurn(const QString& folder, const QString& extension)
    {
        TCheckNewDocs check;
        check.SetStore(&program->Store);
        check.SetExchangeFolders({program->Awp.Get_CF1Dir(), program->Awp.Get_CF2Dir()});
        QString error, userText;
        EXPECT_TRUE(check.Task_ReadDirCF(folder, extension, error, userText)) << error.toStdString();
    }

    // A restore whose question is answered OK: what the question was told, and the end.
    struct Restored
    {
        Outcome out;
        qint64 backupDocuments = -1;
        qint64 restoredDocuments = -1;
        QStringList notBack;
    };
    Restored restoreConfirmed(const QString& archive)
    {
        Restored restored;
        TThreadWork* restore = job(WorkTask::Restore, archive);
        restore->ConfirmRestore = [&restored](TThreadWork* read) {
            restored.backupDocuments = read->BackupDocuments;
            restored.restoredDocuments = read->RestoredDocuments;
            restored.notBack = read->NotBroughtBack;
            return true;
        };
        restored.out = run(restore);
        return restored;
    }

    // From an empty store and exchange folder: a packet received and its document deleted, and in the next
    // second the backup into `archive`. `deleted` is the document's GUID.
    void deletedBeforeBackup(const QString& cf2, const QString& archive, QString& deleted);

    TempHome home;
    std::unique_ptr<TProgramServices> program;
    std::unique_ptr<TDM> dm;
    QStringList opened;
};

// ---- backup and restore --------------------------------------------------------------------------

TEST_F(WorkJobs, BackupThenRestoreGivesBackEveryRowAndKeepsThePreviousDatabase)
{
    for (int i = 0; i < 12; ++i)
        storeSigned(i % 2 ? 21 : 58, Cp1251::encode(u"<Файл>тело %1</Файл>"_s.arg(i)), QByteArray(300 + i, 'S'));
    QString error;
    ASSERT_TRUE(program->Store.DB_FolderCreate(u"Архив 2024"_s, error)) << error.toStdString();
    const TDocument moved = store(1, "<x/>");
    ASSERT_TRUE(program->Store.DB_DocumentSetFolder(moved.FILEGUID, 1, error));
    const QList<QVariantMap> before = everything();
    // Documents as the list counts them: the signature rows are none.
    const auto documents = [this] {
        return rows(u"SELECT COUNT(*) AS N FROM DOCS WHERE FILETYPE <> 81"_s).value(0).value(u"N"_s).toLongLong();
    };
    const qint64 docsAtBackup = documents();

    const QString archive = home.path(u"backups/База Quillvane.ЭДО 2024.03.15 090507.hvdb2"_s);
    QDir().mkpath(home.path(u"backups"_s));
    Outcome backup = run(job(WorkTask::Backup, archive));
    EXPECT_EQ(backup.error, QString());
    EXPECT_TRUE(backup.connected);
    EXPECT_FALSE(backup.maintenance);
    EXPECT_GT(FSizeX64(archive), 0);
    EXPECT_FALSE(QFileInfo::exists(archive + u".bak"_s)) << "the work name is gone once the archive is complete";
    EXPECT_TRUE(backup.result.startsWith(u"Архивная копия базы данных создана:\r\n"_s + archive))
        << backup.result.toStdString();

    // Changes after the backup: the restore takes them back.
    sql(u"DELETE FROM DOCS WHERE FILETYPE = 81"_s);
    store(80, "<later/>");
    const qint64 docsAfterChange = documents();

    // The archive is read first, while the job holds the working database: the question sees the
    // archive's date and documents, the working database's documents, and the archive restored beside the
    // database, for its owner alone. A "no" replaces nothing.
    struct Asked
    {
        int times = 0;
        bool held = false;
        bool workThere = false;
        QFileDevice::Permissions workMode;
        qint64 backupDocuments = -1, currentDocuments = -1, restoredDocuments = -1;
        QDateTime backupDate;
    };
    auto asked = std::make_shared<Asked>();
    const auto ask = [this, asked](bool answer) {
        return [this, asked, answer](TThreadWork* read) {
            ++asked->times;
            asked->held = dm->MaintenanceActive && !program->Database.IsConnected();
            asked->workThere = QFileInfo::exists(TThreadWork::RestoreWorkFile(database()));
            asked->workMode = QFile::permissions(TThreadWork::RestoreWorkFile(database()));
            asked->backupDocuments = read->BackupDocuments;
            asked->currentDocuments = read->CurrentDocuments;
            asked->restoredDocuments = read->RestoredDocuments;
            asked->backupDate = read->BackupDate;
            return answer;
        };
    };
    const QDateTime beforeCheck = QDateTime::currentDateTime();
    TThreadWork* declined = job(WorkTask::Restore, archive);
    declined->ConfirmRestore = ask(false);
    Outcome no = run(declined);
    EXPECT_EQ(no.error, QString());
    EXPECT_TRUE(no.cancelled);
    EXPECT_TRUE(no.connected);
    EXPECT_FALSE(no.maintenance);
    EXPECT_EQ(asked->times, 1);
    EXPECT_TRUE(asked->held) << "nothing writes into the database the question is about";
    EXPECT_TRUE(asked->workThere);
    EXPECT_EQ(asked->workMode, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);
    EXPECT_EQ(asked->backupDocuments, docsAtBackup);
    EXPECT_EQ(asked->currentDocuments, docsAfterChange);
    EXPECT_EQ(asked->restoredDocuments, docsAtBackup) << "no processed packets to bring back";
    EXPECT_TRUE(asked->backupDate.isValid());
    EXPECT_LE(qAbs(asked->backupDate.secsTo(beforeCheck)), 120) << "the header's date of a backup just made";
    EXPECT_EQ(documents(), docsAfterChange);
    EXPECT_FALSE(QFileInfo::exists(TThreadWork::RestoreWorkFile(database())));
    EXPECT_TRUE(no.previous.isEmpty());
    EXPECT_TRUE(no.result.isEmpty());

    TThreadWork* confirmed = job(WorkTask::Restore, archive);
    confirmed->ConfirmRestore = ask(true);
    Outcome restore = run(confirmed);
    EXPECT_EQ(asked->times, 2);
    EXPECT_EQ(restore.error, QString());
    EXPECT_FALSE(restore.cancelled);
    EXPECT_TRUE(restore.connected);
    EXPECT_FALSE(restore.maintenance);
    EXPECT_EQ(everything(), before);
    EXPECT_EQ(dm->Folders.size(), 1) << "the folders are read again";
    EXPECT_EQ(rows(u"SELECT MON$FORCED_WRITES AS FW FROM MON$DATABASE"_s).value(0).value(u"FW"_s).toInt(), 1)
        << "the restored database still writes through to the disk";
    EXPECT_FALSE(QFileInfo::exists(TThreadWork::RestoreWorkFile(database())));
    // The replaced database stays beside it under a dated name, with what came after the backup.
    const QString previous = restore.previous;
    EXPECT_TRUE(QFileInfo(previous).fileName().startsWith(u"EDO.FDB."_s)) << previous.toStdString();
    EXPECT_TRUE(previous.endsWith(u".old"_s)) << previous.toStdString();
    EXPECT_EQ(countIn(previous, u"SELECT COUNT(*) FROM DOCS"_s), docsAfterChange) << "the way back";
    EXPECT_TRUE(restore.result.contains(archive)) << restore.result.toStdString();
    EXPECT_TRUE(restore.result.contains(u"Документов в базе: "_s + QString::number(docsAtBackup)));
    EXPECT_TRUE(restore.result.contains(u"Замененная база данных сохранена: "_s + previous
        + u"\r\nЧтобы вернуться к ней, закройте программу, переименуйте файл EDO.FDB и дайте сохраненному файлу "
          u"имя EDO.FDB."_s))
        << restore.result.toStdString();

    // A second restore keeps the first replaced database too.
    Outcome again = run(job(WorkTask::Restore, archive));
    EXPECT_EQ(again.error, QString());
    EXPECT_NE(again.previous, previous);
    EXPECT_TRUE(QFileInfo::exists(previous));
    EXPECT_TRUE(QFileInfo::exists(again.previous));
}

TEST_F(WorkJobs, FailedRestoreLeavesTheWorkingDatabaseInPlaceAndOpen)
{
    store(21, "<Файл/>");
    store(58, "<Файл/>");
    // A backup of a database that is not one of ours.
    const QString foreign = home.path(u"foreign.fdb"_s);
    {
        FbConnection c;
        FbConnection::Params p = program->Database.Params();
        p.database = foreign;
        QString e;
        ASSERT_TRUE(c.create(p, e)) << e.toStdString();
    }
    FbServices services(u"SYSDBA"_s, program->Database.Params().password);
    QString error;
    ASSERT_TRUE(services.backup(foreign, home.path(u"foreign.hvdb2"_s), error)) << error.toStdString();
    writeBytes(home.path(u"garbage.hvdb2"_s), QByteArray(70000, 'g'));
    writeBytes(home.path(u"empty.hvdb2"_s), {});

    // A database kept by an earlier restore, chosen as if it were an archive.
    const QString kept = TThreadWork::PreviousDatabaseFile(database(), kStart.addDays(-1));
    ASSERT_TRUE(QFile::copy(database(), kept));
    struct Case
    {
        QString source;
        QString errorPart;
    };
    // What failed and what to do in Russian, the engine's text after it.
    const QString notArchive = u"не является архивной копией базы данных или поврежден: восстановить базу из него "
                               u"нельзя. Выберите архивную копию (файл .hvdb2), созданную командой «Создать "
                               u"архивную копию базы». Текст ошибки: expected backup description record"_s;
    const Case cases[] = {
        {home.path(u"garbage.hvdb2"_s), u"Ошибка: файл garbage.hvdb2 "_s + notArchive},
        {home.path(u"empty.hvdb2"_s), u"Ошибка: файл empty.hvdb2 "_s + notArchive},
        {kept,
            u"это файл базы данных, а не архивная копия: восстановить базу из него нельзя. Если это база, замененная "
            u"при прошлом восстановлении, вернуться к ней можно так: закройте программу, переименуйте файл EDO.FDB в "
            u"папке программы и дайте этому файлу имя EDO.FDB. Текст ошибки: expected backup description record"_s},
        {home.path(u"missing.hvdb2"_s), u"Файл не найден"_s},
        {home.path(u"foreign.hvdb2"_s), u"не содержит базы документов"_s},
    };
    const QList<QVariantMap> before = everything();
    // An earlier way back stays while a restore fails, and no other is made.
    const QString earlier = TThreadWork::PreviousDatabaseFile(database(), kStart);
    writeBytes(earlier, "earlier");
    const auto previousFiles
        = [this] { return QDir(QFileInfo(database()).path()).entryList({u"EDO.FDB.*.old"_s}, QDir::Files); };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source.toStdString());
        Outcome out = run(job(WorkTask::Restore, c.source));
        EXPECT_TRUE(out.error.startsWith(u"Ошибка: "_s)) << out.error.toStdString();
        EXPECT_TRUE(out.error.contains(c.errorPart)) << out.error.toStdString();
        EXPECT_FALSE(out.error.contains(u"Перезапустите"_s)) << "the database is open again, no restart needed";
        EXPECT_TRUE(out.connected);
        EXPECT_FALSE(out.maintenance);
        EXPECT_EQ(everything(), before);
        EXPECT_FALSE(QFileInfo::exists(TThreadWork::RestoreWorkFile(database())));
        EXPECT_EQ(contents(earlier), QByteArray("earlier"));
        EXPECT_EQ(previousFiles(), QStringList({QFileInfo(kept).fileName(), QFileInfo(earlier).fileName()}));
        EXPECT_TRUE(out.result.isEmpty());
    }

    // A good archive while something else still has the database open: swapping the file under that
    // attachment would leave it (and the engine) on the old one, so the restore refuses.
    const QString archive = home.path(u"good.hvdb2"_s);
    ASSERT_EQ(run(job(WorkTask::Backup, archive)).error.toStdString(), "");
    FbConnection stray;
    ASSERT_TRUE(stray.open(program->Database.Params(), error)) << error.toStdString();
    Outcome busy = run(job(WorkTask::Restore, archive));
    EXPECT_TRUE(busy.error.contains(u"используется"_s)) << busy.error.toStdString();
    EXPECT_TRUE(busy.connected);
    EXPECT_EQ(everything(), before);
    stray.close();
    EXPECT_EQ(run(job(WorkTask::Restore, archive)).error.toStdString(), "");
}

TEST_F(WorkJobs, FailedBackupKeepsAnOlderArchiveAndReopensTheDatabase)
{
    store(21, "<Файл/>");
    const QString archive = home.path(u"copy.hvdb2"_s);
    writeBytes(archive, "older archive");
    // The work file cannot be made: its name is taken by a folder.
    QDir().mkpath(archive + u".bak"_s);
    Outcome out = run(job(WorkTask::Backup, archive));
    EXPECT_TRUE(out.error.startsWith(u"Ошибка: "_s)) << out.error.toStdString();
    EXPECT_TRUE(out.connected);
    EXPECT_FALSE(out.maintenance);
    EXPECT_EQ(contents(archive), QByteArray("older archive"));

    Outcome overDatabase = run(job(WorkTask::Backup, database()));
    EXPECT_FALSE(overDatabase.error.isEmpty());
    EXPECT_TRUE(overDatabase.connected);
    EXPECT_EQ(rows(u"SELECT COUNT(*) AS N FROM DOCS"_s).value(0).value(u"N"_s).toLongLong(), 1);
}

// ---- validation ----------------------------------------------------------------------------------

// Overwrites the slot table of the first data page of a table in a copy of the database, so its first
// record points outside the page.
void damageFirstDataPage(const QString& file, int relationId)
{
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    const QByteArray header = f.read(18);
    const int pageSize = quint8(header[16]) | (quint8(header[17]) << 8);
    ASSERT_GE(pageSize, 4096);
    const qint64 pages = f.size() / pageSize;
    for (qint64 p = 1; p < pages; ++p) {
        f.seek(p * pageSize);
        const QByteArray page = f.read(24);
        const int relation = quint8(page[20]) | (quint8(page[21]) << 8);
        // Page type 5 is a data page; its relation follows the page header and the sequence number.
        if (quint8(page[0]) == 5 && relation == relationId) {
            f.seek(p * pageSize + 24);
            f.write(QByteArray("\xff\x7f\xff\x7f\xff\x7f\xff\x7f", 8));
            return;
        }
    }
    FAIL() << "no data page of relation " << relationId;
}

TEST_F(WorkJobs, ValidationPassesAHealthyDatabaseAndReportsADamagedPage)
{
    for (int i = 0; i < 40; ++i)
        store(21, Cp1251::encode(u"<Файл>%1</Файл>"_s.arg(i)));
    const int docsRelation = rows(u"SELECT RDB$RELATION_ID AS ID FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'DOCS'"_s)
                                 .value(0)
                                 .value(u"ID"_s)
                                 .toInt();
    ASSERT_GE(docsRelation, 128);

    for (int task :
        {WorkTask::ValidateAnalyse, WorkTask::ValidateCheckOnly, WorkTask::ValidateRepair, WorkTask::ValidateSweep}) {
        Outcome out = run(job(task, database()));
        EXPECT_EQ(out.error.toStdString(), "") << task;
        // Its end says what it found: for the checks, that there was nothing.
        EXPECT_FALSE(out.result.isEmpty()) << task;
        if (task == WorkTask::ValidateAnalyse || task == WorkTask::ValidateCheckOnly) {
            EXPECT_TRUE(out.result.startsWith(u"Проверка базы данных завершена: ошибок не найдено."_s))
                << out.result.toStdString();
        }
        EXPECT_TRUE(out.connected) << task;
        EXPECT_FALSE(out.maintenance) << task;
    }

    const QString copy = home.path(u"COPY.FDB"_s);
    program->Database.Disconnect();
    ASSERT_TRUE(QFile::copy(database(), copy));
    QString error;
    ASSERT_TRUE(program->Database.Connect(error)) << error.toStdString();
    damageFirstDataPage(copy, docsRelation);
    for (int task : {WorkTask::ValidateAnalyse, WorkTask::ValidateCheckOnly}) {
        Outcome out = run(job(task, copy));
        EXPECT_TRUE(out.error.startsWith(u"Ошибка: "_s)) << task << " " << out.error.toStdString();
        EXPECT_TRUE(out.error.contains(u"validation errors"_s)) << out.error.toStdString();
        EXPECT_TRUE(out.result.isEmpty());
        EXPECT_TRUE(out.connected);
    }
}

// ---- the incoming check and the maintenance flag -------------------------------------------------

TEST_F(WorkJobs, MaintenanceWaitsForARunningCheckAndKeepsTheCheckAway)
{
    store(21, "<Файл/>");
    std::atomic<bool> release {false};
    dm->CheckNewDocs.SetOnExecute([&](TTask*, quint16, QVariant&) {
        while (!release)
            QThread::msleep(5);
    });
    dm->Docs_CheckNew(0);
    ASSERT_TRUE(WaitFor([&] { return dm->CheckNewDocs.GetIsRunning(); }));

    const QString archive = home.path(u"while-checking.hvdb2"_s);
    auto out = std::make_shared<Outcome>();
    TThreadWork* backup = job(WorkTask::Backup, archive);
    backup->OnTerminate = [out, this](TThreadWork* w) {
        out->done = true;
        out->error = w->ErrorText;
        out->connected = program->Database.IsConnected();
        out->maintenance = dm->MaintenanceActive;
    };
    int reloads = 0;
    QObject::connect(dm.get(), &TDM::updateDocsRequested, [&] { ++reloads; });
    backup->Start();
    EXPECT_TRUE(dm->StopWork()) << "the check timer skips its turns from the start";
    RunEventsFor(400);
    EXPECT_TRUE(program->Database.IsConnected()) << "the running check still works on the database";
    EXPECT_FALSE(QFileInfo::exists(archive));
    EXPECT_FALSE(out->done);

    release = true;
    // The check has ended and the job holds the database: no check starts, whoever asks for one, and a
    // timer turn leaves the timer off.
    ASSERT_TRUE(WaitFor([&] { return !program->Database.IsConnected() || out->done; }));
    ASSERT_FALSE(out->done) << "the job ended before the database was seen closed";
    dm->Docs_CheckNew(0);
    EXPECT_FALSE(dm->CheckRunning());
    dm->TM_DocsCheckNewTimer();
    EXPECT_FALSE(dm->CheckRunning());
    EXPECT_FALSE(dm->TM_DocsCheckNew.isActive());
    // Nor does a list load, which would keep an attachment open across a restore.
    EXPECT_FALSE(dm->StartDocumentList(dm->OrderSQL));

    ASSERT_TRUE(WaitFor([&] { return out->done; }, 60000));
    EXPECT_EQ(out->error, QString());
    EXPECT_TRUE(QFileInfo::exists(archive));
    EXPECT_TRUE(out->connected);
    EXPECT_FALSE(out->maintenance);
    EXPECT_FALSE(dm->StopWork());
    EXPECT_TRUE(dm->TM_DocsCheckNew.isActive()) << "the check comes back once the job has ended";
    EXPECT_EQ(reloads, 1) << "the list is asked for again once the database is back";
}

TEST_F(WorkJobs, DelayOutsideOneTo119SecondsMeansNoWait)
{
    for (int delay : {0, 120, 500, -3}) {
        TThreadWork* j = job(0);
        j->DelaySeconds = delay;
        Outcome out = run(j, 5000);
        EXPECT_TRUE(out.done) << delay;
        EXPECT_EQ(out.error, QString());
    }
}

// ---- job 8 -----------------------------------------------------------------------------------------

TEST_F(WorkJobs, ExportForViewingFindsTheBodyInTheCacheTheDatabaseOrBoth)
{
    enum class Where { Both, DatabaseOnly, CacheOnly };
    for (Where where : {Where::Both, Where::DatabaseOnly, Where::CacheOnly}) {
        SCOPED_TRACE(int(where));
        const QByteArray body = Cp1251::encode(u"<Файл>тело %1</Файл>"_s.arg(int(where)));
        const TDocument doc = storeSigned(58, body, QByteArray(500, 'S'));
        const QString cached = TDocumentStore::CacheFilePath(doc.FILEGUID);
        if (where == Where::DatabaseOnly) {
            QFile::remove(cached);
            QFile::remove(cached + u".sig"_s);
        } else if (where == Where::CacheOnly) {
            sql(u"DELETE FROM FILES"_s);
        }
        TThreadWork* j = job(WorkTask::ExportDoc);
        QString error;
        ASSERT_TRUE(program->Store.DB_GetDocumentInfo(doc.FILEGUID, j->ViewInfo.Document, error));
        j->ViewInfo.FILEGUID = doc.FILEGUID;
        Outcome out = run(j);
        EXPECT_EQ(out.error, QString());
        EXPECT_EQ(out.view.FilePath, program->TempDir() + doc.FILENAME);
        EXPECT_EQ(out.view.Document.FilePath, out.view.FilePath);
        EXPECT_EQ(contents(out.view.FilePath), body);
        EXPECT_EQ(contents(out.view.FilePath + u".sig"_s), QByteArray(500, 'S'));
        EXPECT_EQ(int(out.view.ExportSignatures) + out.view.ExportAnswer + out.view.ExportAnswerSignature, 3);
        EXPECT_EQ(contents(cached), body) << "the cache is refilled";
    }
}

TEST_F(WorkJobs, OpensShareOneAttachmentThatGoesBeforeARestore)
{
    const TDocument doc = storeSigned(58, Cp1251::encode(u"<Файл>тело</Файл>"_s), QByteArray(300, 'S'));
    const QString archive = home.path(u"backups/База.hvdb2"_s);
    QDir().mkpath(home.path(u"backups"_s));
    ASSERT_EQ(run(job(WorkTask::Backup, archive)).error, QString());
    // What the start left running keeps its own attachments; it ends before they are counted.
    ASSERT_TRUE(WaitFor([this] { return !dm->DocumentListRunning() && !dm->StatusRepairRunning(); }));
    auto open = [&] {
        TThreadWork* j = job(WorkTask::ExportDoc);
        j->ViewInfo.Document = doc;
        j->ViewInfo.FILEGUID = doc.FILEGUID;
        return run(j);
    };
    auto attachments = [&] {
        return rows(u"SELECT MON$ATTACHMENT_ID AS ID FROM MON$ATTACHMENTS WHERE MON$SYSTEM_FLAG = 0 ORDER BY 1"_s);
    };
    const QList<QVariantMap> before = attachments();
    ASSERT_EQ(open().error, QString());
    const QList<QVariantMap> afterFirst = attachments();
    EXPECT_GT(afterFirst.size(), before.size()) << "the first open's attachment is kept";
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(open().error, QString());
    EXPECT_EQ(attachments(), afterFirst) << "later opens read through it and attach nothing";

    // The restore refuses a database another attachment still works on: the kept one goes first.
    Outcome restore = run(job(WorkTask::Restore, archive));
    EXPECT_EQ(restore.error.toStdString(), "");
    EXPECT_TRUE(restore.connected);
    Outcome after = open();
    EXPECT_EQ(after.error.toStdString(), "");
    EXPECT_EQ(contents(after.view.FilePath), Cp1251::encode(u"<Файл>тело</Файл>"_s));
}

TEST_F(WorkJobs, OpeningAnAnswerExportsItsParentWithTheAnswer)
{
    const TDocument seller = storeSigned(21, Cp1251::encode(u"<Файл>продавец</Файл>"_s), QByteArray(400, 'S'));
    const TDocument buyer
        = storeSigned(22, Cp1251::encode(u"<Файл>покупатель</Файл>"_s), QByteArray(410, 'B'), seller.FILEGUID);
    TThreadWork* j = job(WorkTask::ExportDoc);
    QString error;
    ASSERT_TRUE(program->Store.DB_GetDocumentInfo(buyer.FILEGUID, j->ViewInfo.Document, error));
    Outcome out = run(j);
    EXPECT_EQ(out.error, QString());
    EXPECT_EQ(out.view.Document.FILEGUID, seller.FILEGUID);
    EXPECT_EQ(out.view.Document.FILETYPE, DocKind::FromStored(21));
    EXPECT_EQ(contents(out.view.FilePath), Cp1251::encode(u"<Файл>продавец</Файл>"_s));
    EXPECT_EQ(contents(out.view.Document.AnswerFilePath), Cp1251::encode(u"<Файл>покупатель</Файл>"_s));
    EXPECT_EQ(contents(out.view.Document.AnswerFilePath + u".sig"_s), QByteArray(410, 'B'));

    // An answer whose parent is not stored says so and keeps itself: its own file is exported for its card.
    TThreadWork* orphan = job(WorkTask::ExportDoc);
    orphan->ViewInfo.Document = buyer;
    const QString missing = Get_Guid();
    orphan->ViewInfo.Document.PARENTFILEGUID = missing;
    Outcome lost = run(orphan);
    EXPECT_EQ(lost.error.toStdString(),
        (u"Документ, к которому относится этот ответ, не найден в базе данных: FILEGUID="_s + missing).toStdString());
    EXPECT_EQ(lost.error, lost.view.ErrorText);
    EXPECT_EQ(lost.view.Document.FILEGUID, buyer.FILEGUID);
    EXPECT_EQ(lost.view.Document.FILETYPE, DocKind::FromStored(22));
    EXPECT_EQ(lost.view.FilePath, lost.view.Document.FilePath);
    EXPECT_EQ(contents(lost.view.FilePath), Cp1251::encode(u"<Файл>покупатель</Файл>"_s));
    EXPECT_EQ(contents(lost.view.FilePath + u".sig"_s), QByteArray(410, 'B'));

    TThreadWork* nowhere = job(WorkTask::ExportDoc);
    nowhere->ViewInfo.Document = seller;
    nowhere->ViewInfo.Document.FILEGUID = Get_Guid();
    Outcome none = run(nowhere);
    EXPECT_FALSE(none.error.isEmpty());
    EXPECT_EQ(none.error, none.view.ErrorText);
}

// ---- job 1 -----------------------------------------------------------------------------------------

namespace {

QByteArray waybill501(const QString& date)
{
    return Cp1251::encode(u"<?xml version=\"1.0\" encoding=\"windows-1251\"?>\r\n<Файл ИдФайл=\"DP_TOVTORGPR_x\">"
                          "<Документ КНД=\"1175010\" ДатаИнфПр=\"%1\" ВремИнфПр=\"10.00.00\">"
                          "<СвТНО><ТН НомТН=\"1\" ДатаТН=\"99.99.9999\"/></СвТНО></Документ></Файл>"_s.arg(date));
}

QByteArray waybillLegacy(const QString& date)
{
    return Cp1251::encode(u"<?xml version=\"1.0\" encoding=\"windows-1251\"?>\r\n<Файл ИдФайл=\"DP_OTORG12_x\">"
                          "<Документ\r\n  КНД=\"1175004\" ДатаДок=\"%1\"><ТН ДатаДок=\"00.00.0000\"/>"
                          "</Документ></Файл>"_s.arg(date));
}

struct PairRow
{
    QString torgGuid, torgNumber, torgDate, torgSum, invGuid, invNumber, invDate, invSum, items;
    bool operator==(const PairRow&) const = default;
};

std::ostream& operator<<(std::ostream& os, const PairRow& r)
{
    return os << "{" << r.torgGuid.left(8).toStdString() << " " << r.torgNumber.toStdString() << " "
              << r.torgDate.toStdString() << " " << r.torgSum.toStdString() << " | " << r.invGuid.left(8).toStdString()
              << " " << r.invNumber.toStdString() << " " << r.invDate.toStdString() << " " << r.invSum.toStdString()
              << " | " << r.items.toStdString() << "}";
}

QList<PairRow> pairRows(ClientDataSet& pairs)
{
    QList<PairRow> result;
    pairs.First();
    while (!pairs.Eof()) {
        auto f = [&](const QString& name) { return pairs.FieldByName(name).AsString(); };
        result << PairRow {f(u"TORG12_GUID"_s), f(u"TORG12_Number"_s), f(u"TORG12_Date"_s), f(u"TORG12_Sum"_s),
            f(u"INV_GUID"_s), f(u"INV_Number"_s), f(u"INV_Date"_s), f(u"INV_Sum"_s), f(u"Items"_s)};
        pairs.Next();
    }
    return result;
}

} // namespace

class PairsReport : public WorkJobs
{
protected:
    TDocument put(int type, const QByteArray& body, const QString& guid, const QDateTime& sent, const QString& number,
        const QString& sum, const QString& parent = {})
    {
        TDocument d = store(type, body, guid, sent, parent);
        sql(u"UPDATE DOCS SET DOCNUMBER = '%1', SUMMA = '%2' WHERE FILEGUID = '%3'"_s.arg(number, sum, guid));
        return d;
    }

    static QDateTime at(int day, int h, int m, int s = 0)
    {
        return QDateTime(QDate(2024, 2, day), QTime(h, m, s), Qt::UTC);
    }

    QByteArray file(const QString& name) { return contents(sourceData(name)); }

    const QString W1 = Get_Guid(), I1 = Get_Guid(), I2 = Get_Guid(), W2 = Get_Guid(), I3 = Get_Guid(), W3 = Get_Guid(),
                  I4 = Get_Guid();

    void fillPeriod()
    {
        put(58, waybill501(u"01.02.2024"_s), W1, at(1, 0, 0), u"ТН-1"_s, u"1200.00"_s);
        // The invoice names the earlier waybill as its parent and joins its pair.
        put(21, file(u"ON_SCHFDOPPR_seller.xml"_s), I1, at(1, 10, 0), u"УПД-1"_s, u"1100.00"_s, W1);
        put(1, file(u"ON_SFAKT_invoice.xml"_s), I2, at(2, 8, 0), u"СФ-101"_s, u"500.00"_s);
        // A waybill joins the pair of the invoice it names.
        put(50, waybillLegacy(u"02.02.2024"_s), W2, at(2, 9, 0), u"ТН-2"_s, u"500.00"_s, I2);
        // An invoice whose waybill comes later forms a pair alone, and so does that waybill.
        put(20, "<Файл/>", I3, at(3, 23, 59, 30), u"СЧФ-3"_s, u"10"_s, W3);
        put(58, waybill501(u"03.02.2024"_s), W3, at(3, 23, 59, 59), u"ТН-3"_s, u"10"_s);
        // Sent within the period's last second: still in it.
        put(25, "<Файл/>", I4, at(3, 23, 59, 59).addMSecs(500), u"СЧФ-4"_s, u"7"_s);
        // Outside the period or of another kind: not in the report.
        put(21, file(u"ON_SCHFDOPPR_seller.xml"_s), Get_Guid(), at(4, 0, 0), u"после"_s, u"1"_s);
        put(58, waybill501(u"31.01.2024"_s), Get_Guid(), at(1, 0, 0).addSecs(-1), u"до"_s, u"1"_s);
        put(22, "<Файл/>", Get_Guid(), at(2, 12, 0), u"ответ"_s, u"1"_s, I1);
        put(80, "<Файл/>", Get_Guid(), at(2, 12, 0), u"файл"_s, u"1"_s);
    }
};

TEST_F(PairsReport, InvoicesAndWaybillsOfThePeriodArePaired)
{
    fillPeriod();
    ClientDataSet pairs;
    QString error;
    ASSERT_TRUE(QueryInvoiceTorg12Pairs(program->Store, at(1, 15, 0), at(3, 8, 0), program->TempDir(), pairs, error))
        << error.toStdString();
    const QList<PairRow> expected = {
        {W1, u"ТН-1"_s, u"01.02.2024"_s, u"1200.00"_s, I1, u"УПД-1"_s, u"01.02.2024"_s, u"1100.00"_s,
            u"Бумага А4\r\nДоставка"_s},
        {W2, u"ТН-2"_s, u"02.02.2024"_s, u"500.00"_s, I2, u"СФ-101"_s, u"10.03.2015"_s, u"500.00"_s,
            u"Автомобиль Лада-2107\r\nДоставка"_s},
        {{}, {}, {}, {}, I3, u"СЧФ-3"_s, {}, u"10.00"_s, {}},
        {W3, u"ТН-3"_s, u"03.02.2024"_s, u"10.00"_s, {}, {}, {}, {}, {}},
        {{}, {}, {}, {}, I4, u"СЧФ-4"_s, {}, u"7.00"_s, {}},
    };
    EXPECT_EQ(pairRows(pairs), expected);
    pairs.First();
    EXPECT_EQ(pairs.FieldByName(u"TORG12_DT_SEND"_s).AsDateTime(), at(1, 0, 0));
    EXPECT_EQ(pairs.FieldByName(u"INV_DT_SEND"_s).AsDateTime(), at(1, 10, 0));
    EXPECT_EQ(QDir(program->TempDir()).entryList(QDir::Files), QStringList()) << "exported bodies are deleted";
}

TEST_F(PairsReport, JobWritesAndOpensTheReportAndASecondOneWithTheItemPiece)
{
    fillPeriod();
    TThreadWork* j = job(WorkTask::Report);
    j->ReportFlag = 1;
    j->DateFrom = at(1, 0, 0);
    j->DateTo = at(1, 0, 0);
    j->ExtractItemIndex = 2;
    Outcome out = run(j);
    EXPECT_EQ(out.error, QString());
    ASSERT_EQ(out.reports.size(), 2);
    EXPECT_EQ(opened, out.reports);
    EXPECT_NE(out.reports[0], out.reports[1]);
    for (const QString& report : out.reports) {
        EXPECT_TRUE(report.startsWith(home.path(u"Отчеты/Отчет "_s))) << report.toStdString();
        EXPECT_TRUE(report.endsWith(u".html"_s));
    }
    const QString first = Cp1251::decode(contents(out.reports[0]));
    const QString second = Cp1251::decode(contents(out.reports[1]));
    EXPECT_TRUE(first.contains(u"<td>* Бумага А4\r\nДоставка </td>"_s)) << first.toStdString();
    EXPECT_TRUE(first.contains(u"<b><font color=red>1100.00</font></b>"_s));
    EXPECT_TRUE(second.contains(u"<td>* А4 </td>"_s)) << second.toStdString();

    // Without the flag nothing runs; a period without documents gives the two header rows alone.
    TThreadWork* unflagged = job(WorkTask::Report);
    unflagged->DateFrom = unflagged->DateTo = at(1, 0, 0);
    EXPECT_TRUE(run(unflagged).reports.isEmpty());
    TThreadWork* empty = job(WorkTask::Report);
    empty->ReportFlag = 1;
    empty->DateFrom = empty->DateTo = QDateTime(QDate(2030, 1, 1), QTime(0, 0));
    Outcome none = run(empty);
    ASSERT_EQ(none.reports.size(), 1);
    const QString page = Cp1251::decode(contents(none.reports[0]));
    EXPECT_EQ(page.count(u"<tr>"_s), 2) << page.toStdString();
}

// ---- a restore brings back what came after its archive -----------------------------------------------

namespace {

// A document delivered into an exchange folder as the workstation program leaves it: the file, its
// signature and a one-row packet, of the kind `type`, answering `parent`, with the workstation program's
// result (not 0: it refused the hand-over). Returns the document's GUID.
QString deliverPacket(const QString& folder, const QString& packetName, int type = 80, const QString& parent = {},
    int parentType = 0, int resultCode = 0)
{
    const QString guid = Get_Guid();
    const QString file = folder + u"in/"_s + packetName + u"/ON_NSCHFDOPPR_"_s + guid + u".xml"_s;
    writeBytes(file, Cp1251::encode(u"<Файл ИдФайл=\"X\"><Документ Функция=\"СЧФ\">%1</Документ></Файл>"_s.arg(guid)));
    writeBytes(file + u".sig"_s, QByteArray(600, 'S') + guid.toLatin1());
    PacketFixture::Row row
        = PacketFixture::Delivered(file, file + u".sig"_s, guid, type, resultCode, resultCode ? u"Отказ"_s : u"OK"_s);
    row[u"parent_guid"_s] = parent;
    row[u"parent_type"_s] = QString::number(parentType);
    writeBytes(folder + packetName, PacketFixture::Packet({row}));
    return guid;
}

// Waits into the next second: a backup's header tells its moment to the second, and a packet stored in
// that second counts as after it.
void nextSecond()
{
    QThread::msleep(ulong(1010 - QTime::currentTime().msec()));
}

} // namespace

void WorkJobs::deletedBeforeBackup(const QString& cf2, const QString& archive, QString& deleted)
{
    sql(u"DELETE FROM DOCS"_s);
    sql(u"DELETE FROM FILES"_s);
    QDir(cf2).removeRecursively();
    QFile::remove(archive);
    deleted = deliverPacket(cf2, u"A.CF2"_s);
    checkTurn(cf2, u".CF2"_s);
    QString error;
    TDocument gone;
    ASSERT_TRUE(program->Store.DB_GetDocumentInfo(deleted, gone, error));
    ASSERT_TRUE(program->Store.DB_DeleteFile(gone, error)) << error.toStdString();
    nextSecond();
    ASSERT_EQ(run(job(WorkTask::Backup, archive)).error.toStdString(), "");
}

// The documents received after a backup are brought back by its restore from the processed packets, each
// once; what the archive holds keeps the status and folder it had. So they are when the database was
// damaged under the running client without the engine noticing: the packets are read, not the database.
TEST_F(WorkJobs, RestoreBringsBackTheDocumentsReceivedAfterItsArchiveEachOnce)
{
    for (const bool damaged : {false, true}) {
        SCOPED_TRACE(damaged ? "damaged under the running client" : "a sound database");
        sql(u"DELETE FROM DOCS"_s);
        sql(u"DELETE FROM FILES"_s);
        const QString cf2 = program->Awp.Get_CF2Dir();
        QDir(cf2).removeRecursively();
        const auto turn = [&] { checkTurn(cf2, u".CF2"_s); };
        const auto count = [this](const QString& guid) {
            return rows(u"SELECT COUNT(*) AS N FROM DOCS WHERE FILEGUID = '"_s + guid + u"'"_s)
                .value(0)
                .value(u"N"_s)
                .toInt();
        };
        QStringList before, after;
        for (int i = 0; i < 3; ++i)
            before << deliverPacket(cf2, u"A%1.CF2"_s.arg(i));
        turn();
        // Changed by the user before the backup: the archive keeps it, and so does the restore.
        sql(u"UPDATE DOCS SET ID_STATUS = 7, ID_FOLDER = 3 WHERE FILEGUID = '"_s + before[0] + u"'"_s);
        const QString archive = home.path(u"backups/before.hvdb2"_s);
        QDir().mkpath(home.path(u"backups"_s));
        QFile::remove(archive);
        ASSERT_EQ(run(job(WorkTask::Backup, archive)).error.toStdString(), "");
        for (int i = 0; i < 4; ++i)
            after << deliverPacket(cf2, u"B%1.CF2"_s.arg(i));
        turn();
        for (const QString& guid : std::as_const(after))
            ASSERT_EQ(count(guid), 1);
        // The workstation program has cleared away the last one's file since: it cannot come back.
        QStringList files;
        ScanDir(cf2 + u"in/B3.CF2"_s, u"*"_s, files);
        for (const QString& f : std::as_const(files))
            QFile::remove(f);
        if (damaged)
            damageFirstDataPage(database(),
                rows(u"SELECT RDB$RELATION_ID AS ID FROM RDB$RELATIONS WHERE "
                     u"RDB$RELATION_NAME = 'DOCS'"_s)
                    .value(0)
                    .value(u"ID"_s)
                    .toInt());

        const Restored restored = restoreConfirmed(archive);
        const Outcome& out = restored.out;
        ASSERT_EQ(out.error.toStdString(), "");
        EXPECT_EQ(restored.backupDocuments, 3);
        EXPECT_EQ(restored.restoredDocuments, 6) << "the three received after the backup whose files are still there";
        ASSERT_EQ(restored.notBack.size(), 1);
        EXPECT_TRUE(restored.notBack[0].contains(after.last())) << restored.notBack[0].toStdString();
        for (const QString& guid : before + after.mid(0, 3)) {
            EXPECT_EQ(count(guid), 1) << guid.toStdString();
            EXPECT_EQ(
                rows(u"SELECT COUNT(*) AS N FROM DOCS WHERE FILETYPE = 81 AND PARENTFILEGUID = '"_s + guid + u"'"_s)
                    .value(0)
                    .value(u"N"_s)
                    .toInt(),
                1)
                << "with its signature";
        }
        EXPECT_EQ(count(after.last()), 0);
        const QVariantMap kept
            = rows(u"SELECT ID_STATUS, ID_FOLDER FROM DOCS WHERE FILEGUID = '"_s + before[0] + u"'"_s).value(0);
        EXPECT_EQ(kept.value(u"ID_STATUS"_s).toInt(), 7);
        EXPECT_EQ(kept.value(u"ID_FOLDER"_s).toInt(), 3);
        EXPECT_TRUE(out.result.contains(u"Документов в базе: 6"_s)) << out.result.toStdString();
        EXPECT_TRUE(out.result.contains(u"загружено заново из пакетов, полученных после создания копии: 3"_s));
        EXPECT_TRUE(rows(u"SELECT FILEGUID FROM DOCS GROUP BY FILEGUID HAVING COUNT(*) > 1"_s).isEmpty())
            << "none twice";
    }
}

// The processed packets of the archive's own day that were stored before it are not read again: what the
// user did before the backup stays as the archive keeps it, and the question and the end count only what
// really comes back.
TEST_F(WorkJobs, RestoreBringsBackOnlyWhatWasStoredAfterItsArchive)
{
    const QString cf1 = program->Awp.Get_CF1Dir(), cf2 = program->Awp.Get_CF2Dir();
    const auto column = [this](const QString& name, const QString& guid) {
        return rows(u"SELECT "_s + name + u" AS V FROM DOCS WHERE FILEGUID = '"_s + guid + u"'"_s)
            .value(0)
            .value(u"V"_s);
    };
    // A seller title waits for the answer; the user's first answer was refused by the workstation program,
    // which put it back to waiting; the user answered again.
    const QString seller = deliverPacket(cf2, u"A.CF2"_s, 21);
    const QString deleted = deliverPacket(cf2, u"B.CF2"_s);
    checkTurn(cf2, u".CF2"_s);
    ASSERT_EQ(column(u"ID_STATUS"_s, seller).toInt(), 5);
    deliverPacket(cf1, u"R.CF1.ok"_s, 22, seller, 21, 1);
    checkTurn(cf1, u".CF1.ok"_s);
    ASSERT_EQ(column(u"ID_STATUS"_s, seller).toInt(), 5);
    QString error;
    ASSERT_TRUE(program->Store.DB_DocumentSetStatus(seller, 7, error, QDateTime::currentDateTimeUtc()));
    // The user deleted a document the same day.
    TDocument gone;
    ASSERT_TRUE(program->Store.DB_GetDocumentInfo(deleted, gone, error));
    ASSERT_TRUE(program->Store.DB_DeleteFile(gone, error)) << error.toStdString();
    // Delivered before the backup, stored after it (the check had not come to it yet): what counts is when
    // it was stored, not when the workstation program wrote it.
    const QString waited = deliverPacket(cf2, u"C.CF2"_s);
    nextSecond();
    const QString archive = home.path(u"backups/same-day.hvdb2"_s);
    QDir().mkpath(home.path(u"backups"_s));
    ASSERT_EQ(run(job(WorkTask::Backup, archive)).error.toStdString(), "");
    const QString later = deliverPacket(cf2, u"D.CF2"_s);
    checkTurn(cf2, u".CF2"_s);

    const Restored restored = restoreConfirmed(archive);
    ASSERT_EQ(restored.out.error.toStdString(), "");
    EXPECT_EQ(column(u"ID_STATUS"_s, seller).toInt(), 7) << "the refusal before the backup is not applied again";
    EXPECT_FALSE(column(u"FILEGUID"_s, deleted).isValid()) << "deleted before the backup: it stays deleted";
    EXPECT_EQ(column(u"FILEGUID"_s, waited).toString(), waited);
    EXPECT_EQ(column(u"FILEGUID"_s, later).toString(), later);
    EXPECT_EQ(restored.backupDocuments, 1);
    EXPECT_EQ(restored.restoredDocuments, 3) << "the question counts the two documents that come back";
    EXPECT_TRUE(restored.notBack.isEmpty()) << restored.notBack.join(u'\n').toStdString();
    EXPECT_TRUE(
        restored.out.result.contains(u"Документов в базе: 3\r\n"_s
                                     u"Из них загружено заново из пакетов, полученных после создания копии: 2"_s))
        << restored.out.result.toStdString();
}

// A document brought back by a restore has the one signature it came with, in the cache and so in both zip
// exports, as it had when the check first stored it: its cache copies from before the restore are no second
// signature.
TEST_F(WorkJobs, ADocumentBroughtBackByARestoreHasOneSignatureInTheZipExports)
{
    const QString cf2 = program->Awp.Get_CF2Dir();
    const QString archive = home.path(u"backups/empty.hvdb2"_s);
    QDir().mkpath(home.path(u"backups"_s));
    ASSERT_EQ(run(job(WorkTask::Backup, archive)).error.toStdString(), "");
    const QString guid = deliverPacket(cf2, u"A.CF2"_s);
    checkTurn(cf2, u".CF2"_s);
    ASSERT_EQ(run(job(WorkTask::Restore, archive)).error.toStdString(), "");

    const QString cache = TDocumentStore::CacheFilePath(guid);
    EXPECT_GT(FSizeX64(cache + u".sig"_s), 500);
    EXPECT_FALSE(QFileInfo::exists(cache + u".p7s"_s));
    TDocument row;
    QString error;
    ASSERT_TRUE(program->Store.DB_GetDocumentInfo(guid, row, error));
    ASSERT_EQ(row.FILEGUID, guid);
    const struct
    {
        TArchiveExport::Mode mode;
        QStringList names;
    } cases[] = {
        {TArchiveExport::Mode::List, {row.FILENAME, SgnEntryName(row.FILENAME)}},
        {TArchiveExport::Mode::Single, {row.FILENAME, row.FILENAME + u".sig"_s}},
    };
    for (const auto& c : cases) {
        const QString staging = MakeStagingFolder(program->TempDir(), QDateTime::currentDateTime(), error);
        ASSERT_FALSE(staging.isEmpty()) << error.toStdString();
        TArchiveExport exportJob(program->Store, c.mode, {row}, staging, home.path(u"out.zip"_s));
        bool finished = false;
        QObject::connect(&exportJob, &TArchiveExport::finished, [&finished] { finished = true; });
        exportJob.Start();
        ASSERT_TRUE(WaitFor([&finished] { return finished; }));
        EXPECT_TRUE(exportJob.Succeeded()) << exportJob.ErrorText().toStdString();
        EXPECT_EQ(exportJob.Entries().Names.join(u" | "_s).toStdString(), c.names.join(u" | "_s).toStdString());
    }
}

// A document's signatures keep the order they were stored in through the program's own backup and restore,
// and so the names its exports give them: a restore gives every row the same version and lays the rows out
// in the order they lay, where a signature stored last may lie ahead of those stored before it.
TEST_F(WorkJobs, SignaturesKeepTheOrderTheyWereStoredInThroughABackupAndRestore)
{
    const TDocument seller = storeSigned(21, Cp1251::encode(u"<Файл>продавец</Файл>"_s), QByteArray(600, 'S'));
    const auto addSignature = [&](const QByteArray& bytes) {
        TDocument sig = DetachedSignatureRow(seller);
        sig.FilePath = home.path(u"in/"_s) + sig.FILEGUID + u".sig"_s;
        writeBytes(sig.FilePath, bytes);
        sig.FILESIZE = bytes.size();
        QString error;
        ASSERT_TRUE(program->Store.DB_ImportFile(sig, error)) << error.toStdString();
    };
    QString error;
    {
        // A change of the document's status leaves an old version of its row behind while a reader holds it;
        // once it is collected, the next row stored takes its room.
        FbConnection reader;
        ASSERT_TRUE(reader.open(program->Database.Params(), error)) << error.toStdString();
        FbTransaction older(reader);
        ASSERT_TRUE(older.start(error)) << error.toStdString();
        ASSERT_TRUE(program->Store.DB_DocumentSetStatus(seller.FILEGUID, 7, error, {}));
        ASSERT_TRUE(program->Store.DB_DocumentSetStatus(seller.FILEGUID, 5, error, {}));
        addSignature(QByteArray(615, 'T'));
    }
    (void)rows(u"SELECT COUNT(*) AS N FROM DOCS"_s);
    addSignature(QByteArray(620, '3'));
    const QString sizes = u"SELECT FILESIZE AS N FROM DOCS WHERE FILETYPE = 81 ORDER BY RDB$DB_KEY"_s;
    QStringList laid;
    for (const QVariantMap& row : rows(sizes))
        laid << row.value(u"N"_s).toString();
    ASSERT_NE(laid.join(u' '), u"600 615 620"_s) << "the rows lie in the order they were stored: nothing to show";

    // What each export writes, by name, taken from the database alone.
    const auto exported = [&] {
        QStringList written;
        QDir(TDocumentStore::GetStorageDir()).removeRecursively();
        const QString out = home.path(u"p7s/"_s) + seller.FILENAME;
        QDir(home.path(u"p7s"_s)).removeRecursively();
        QDir().mkpath(home.path(u"p7s"_s));
        QString first, second, exportError;
        EXPECT_TRUE(program->Store.DB_ExportP7S_File(seller.FILEGUID, out, first, second, exportError));
        EXPECT_EQ(exportError, QString());
        for (const QString& name : QDir(home.path(u"p7s"_s)).entryList(QDir::Files, QDir::Name))
            written << u"p7s "_s + name + u": "_s + QString::number(contents(home.path(u"p7s/"_s) + name).size());
        for (const TArchiveExport::Mode mode : {TArchiveExport::Mode::List, TArchiveExport::Mode::Single}) {
            QDir(TDocumentStore::GetStorageDir()).removeRecursively();
            TDocument row;
            EXPECT_TRUE(program->Store.DB_GetDocumentInfo(seller.FILEGUID, row, exportError));
            const QString staging = MakeStagingFolder(program->TempDir(), QDateTime::currentDateTime(), exportError);
            EXPECT_FALSE(staging.isEmpty()) << exportError.toStdString();
            QFile::remove(home.path(u"out.zip"_s));
            TArchiveExport exportJob(program->Store, mode, {row}, staging, home.path(u"out.zip"_s));
            bool finished = false;
            QObject::connect(&exportJob, &TArchiveExport::finished, [&finished] { finished = true; });
            exportJob.Start();
            EXPECT_TRUE(WaitFor([&finished] { return finished; }));
            EXPECT_TRUE(exportJob.Succeeded()) << exportJob.ErrorText().toStdString();
            for (const auto& [entry, data] : ReadArchive(home.path(u"out.zip"_s)))
                written << u"zip%1 "_s.arg(int(mode)) + entry + u": "_s + QString::number(data.size());
        }
        return written;
    };
    const QStringList before = exported();
    const QString name = seller.FILENAME;
    for (const QString& expected :
        {u"p7s "_s + name + u".sig: 600"_s, u"p7s "_s + name + u".p7s: 615"_s, u"p7s "_s + name + u" [3].sig: 620"_s})
        EXPECT_TRUE(before.contains(expected)) << expected.toStdString() << "\n" << before.join(u'\n').toStdString();

    const QString archive = home.path(u"backups/signatures.hvdb2"_s);
    QDir().mkpath(home.path(u"backups"_s));
    ASSERT_EQ(run(job(WorkTask::Backup, archive)).error.toStdString(), "");
    ASSERT_EQ(run(job(WorkTask::Restore, archive)).error.toStdString(), "");
    EXPECT_EQ(exported().join(u'\n').toStdString(), before.join(u'\n').toStdString());
}

// ---- the archive's moment and the packets' ---------------------------------------------------------

namespace {

// A packet's document and what the user did with it, as a restore leaves them.
QVariant docColumn(TDocumentStore& store, const QString& name, const QString& guid)
{
    QList<QVariantMap> rows;
    QString error;
    EXPECT_TRUE(
        store.QueryRows(u"SELECT "_s + name + u" AS V FROM DOCS WHERE FILEGUID = '"_s + guid + u"'"_s, rows, error))
        << error.toStdString();
    return rows.value(0).value(u"V"_s);
}

} // namespace

// What was stored, deleted and answered in the backup's own second before it began is in the archive as it
// was: the restore does not store the deleted document again, nor apply the old refusal to the answered one.
// Each round starts at the top of a second, so all of it falls into the backup's second.
TEST_F(WorkJobs, WhatWasDoneInTheBackupsOwnSecondBeforeItStaysDone)
{
    const QString cf1 = program->Awp.Get_CF1Dir(), cf2 = program->Awp.Get_CF2Dir();
    const QString archive = home.path(u"backups/same-second.hvdb2"_s);
    QDir().mkpath(home.path(u"backups"_s));
    for (int round = 0; round < 5; ++round) {
        SCOPED_TRACE(round);
        sql(u"DELETE FROM DOCS"_s);
        sql(u"DELETE FROM FILES"_s);
        QDir(cf2).removeRecursively();
        QDir(cf1 + u"Обработанные"_s).removeRecursively();
        QDir(cf1 + u"in"_s).removeRecursively();
        QFile::remove(archive);
        nextSecond();
        const QString seller = deliverPacket(cf2, u"A.CF2"_s, 21);
        const QString deleted = deliverPacket(cf2, u"B.CF2"_s);
        checkTurn(cf2, u".CF2"_s);
        deliverPacket(cf1, u"R.CF1.ok"_s, 22, seller, 21, 1);
        checkTurn(cf1, u".CF1.ok"_s);
        QString error;
        ASSERT_TRUE(program->Store.DB_DocumentSetStatus(seller, 7, error, QDateTime::currentDateTimeUtc()));
        TDocument gone;
        ASSERT_TRUE(program->Store.DB_GetDocumentInfo(deleted, gone, error));
        ASSERT_TRUE(program->Store.DB_DeleteFile(gone, error)) << error.toStdString();
        ASSERT_EQ(run(job(WorkTask::Backup, archive)).error.toStdString(), "");
        ASSERT_TRUE(QFileInfo::exists(TThreadWork::BackupNoteFile(archive)));

        const Restored restored = restoreConfirmed(archive);
        ASSERT_EQ(restored.out.error.toStdString(), "");
        EXPECT_EQ(docColumn(program->Store, u"ID_STATUS"_s, seller).toInt(), 7)
            << "the refusal before the backup is not applied again";
        EXPECT_FALSE(docColumn(program->Store, u"FILEGUID"_s, deleted).isValid()) << "it stays deleted";
        EXPECT_EQ(restored.restoredDocuments, 1);
    }
}

// A processed packet is dated by the moment the check moved it, which a later change of its mode, owner or
// times does not move; a packet moved before that moment was noted is dated by its file.
TEST_F(WorkJobs, ProcessedPacketsAreDatedByTheirMoveNotByTheirFilesLater)
{
    const QString cf2 = program->Awp.Get_CF2Dir();
    const QString archive = home.path(u"backups/touched.hvdb2"_s);
    QDir().mkpath(home.path(u"backups"_s));
    const QString day = cf2 + u"Обработанные/"_s + QDate::currentDate().toString(u"yyyyMMdd"_s) + u'/';
    const struct
    {
        const char* what;
        bool noted; // the journal of the day folder is kept
    } cases[] = {
        {"noted with the move; the packets' mode changed after the backup", true},
        {"processed before the moves were noted", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QString deleted;
        ASSERT_NO_FATAL_FAILURE(deletedBeforeBackup(cf2, archive, deleted));
        nextSecond();
        const QString later = deliverPacket(cf2, u"B.CF2"_s);
        checkTurn(cf2, u".CF2"_s);
        if (c.noted) {
            // A backup tool or an administrator going over the processed folder after the backup.
            for (const QString& name : QDir(day).entryList({u"*.CF2"_s}, QDir::Files))
                ASSERT_TRUE(QFile::setPermissions(day + name, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
        } else {
            const QStringList journals = QDir(day).entryList(QDir::Files).filter(u".txt"_s);
            ASSERT_EQ(journals.size(), 1) << QDir(day).entryList(QDir::Files).join(u' ').toStdString();
            ASSERT_TRUE(QFile::remove(day + journals[0]));
        }

        const Restored restored = restoreConfirmed(archive);
        ASSERT_EQ(restored.out.error.toStdString(), "");
        EXPECT_FALSE(docColumn(program->Store, u"FILEGUID"_s, deleted).isValid()) << "it stays deleted";
        EXPECT_EQ(docColumn(program->Store, u"FILEGUID"_s, later).toString().toStdString(), later.toStdString())
            << "received after the backup";
        EXPECT_TRUE(restored.notBack.isEmpty()) << restored.notBack.join(u'\n').toStdString();
    }
}

// An archive without the note of its start (made before it was kept, or moved without it, or beside the note of
// an earlier archive of its name) is dated by its header, whatever its file's time says: a copy made later, or a
// file time set back, moves nothing.
TEST_F(WorkJobs, ArchiveWithoutItsNoteIsDatedByItsHeaderNotByItsFile)
{
    const QString cf2 = program->Awp.Get_CF2Dir();
    const QString archive = home.path(u"backups/old.hvdb2"_s);
    QDir().mkpath(home.path(u"backups"_s));
    const struct
    {
        const char* what;
        qint64 fileTimeShift; // seconds from the header's date
        bool earlierNote; // beside it, the note of an archive made a day before under its name
    } cases[] = {
        {"copied an hour later", 3600, false},
        {"its file time set a day back", -86400, false},
        {"beside an earlier archive's note", 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QString deleted;
        ASSERT_NO_FATAL_FAILURE(deletedBeforeBackup(cf2, archive, deleted));
        ASSERT_TRUE(QFile::remove(TThreadWork::BackupNoteFile(archive)));
        const QDateTime header = FbServices::BackupDate(archive);
        ASSERT_TRUE(header.isValid());
        if (c.earlierNote)
            writeBytes(TThreadWork::BackupNoteFile(archive),
                (header.addDays(-1).toUTC().toString(Qt::ISODateWithMs) + u'\n'
                    + header.addDays(-1).toString(u"yyyy-MM-ddTHH:mm:ss"_s) + u'\n')
                    .toUtf8());
        {
            QFile f(archive);
            ASSERT_TRUE(f.open(QIODevice::ReadWrite));
            ASSERT_TRUE(f.setFileTime(header.addSecs(c.fileTimeShift), QFileDevice::FileModificationTime));
        }
        nextSecond();
        const QString later = deliverPacket(cf2, u"B.CF2"_s);
        checkTurn(cf2, u".CF2"_s);

        QDateTime told;
        TThreadWork* restore = job(WorkTask::Restore, archive);
        restore->ConfirmRestore = [&told](TThreadWork* read) {
            told = read->BackupDate;
            return true;
        };
        ASSERT_EQ(run(restore).error.toStdString(), "");
        EXPECT_EQ(told.toString(Qt::ISODate).toStdString(), header.toString(Qt::ISODate).toStdString())
            << "the question tells the header's date";
        EXPECT_FALSE(docColumn(program->Store, u"FILEGUID"_s, deleted).isValid()) << "it stays deleted";
        EXPECT_EQ(docColumn(program->Store, u"FILEGUID"_s, later).toString().toStdString(), later.toStdString())
            << "received after the backup";
    }
}

// An archive of a database of the first schema, before its rows kept the order they were stored in, restores
// as before: the packets processed after it come back into it, and the restored database, opened again, has
// every row numbered, those of the archive first.
TEST_F(WorkJobs, ArchiveOfTheFirstSchemaRestoresAndItsRowsAreNumbered)
{
    const QString cf2 = program->Awp.Get_CF2Dir();
    FbConnection::Params params = program->Database.Params();
    params.database = home.path(u"first/EDO.FDB"_s);
    QDir().mkpath(home.path(u"first"_s));
    QString error;
    DocsRow document;
    QList<DocsRow> stored {document};
    for (int i = 0; i < 3; ++i) {
        DocsRow signature;
        signature.type = 81;
        signature.parent = document.guid;
        signature.parentType = document.type;
        stored << signature;
    }
    {
        FbConnection first;
        ASSERT_TRUE(first.create(params, error)) << error.toStdString();
        const std::vector<DatabaseSchema::Step> steps(
            DatabaseSchema::Steps().begin(), DatabaseSchema::Steps().begin() + 1);
        ASSERT_TRUE(DatabaseSchema::Upgrade(first, steps, error)) << error.toStdString();
        ASSERT_TRUE(InsertDocsRows(first, stored, error)) << error.toStdString();
    }
    const QString archive = home.path(u"backups/first-schema.hvdb2"_s);
    QDir().mkpath(home.path(u"backups"_s));
    FbServices services(u"sysdba"_s, params.password);
    ASSERT_TRUE(services.backup(params.database, archive, error)) << error.toStdString();
    nextSecond();
    const QString later = deliverPacket(cf2, u"A.CF2"_s);
    checkTurn(cf2, u".CF2"_s);

    const Restored restored = restoreConfirmed(archive);
    ASSERT_EQ(restored.out.error.toStdString(), "");
    EXPECT_EQ(restored.restoredDocuments, 2);
    const QList<QVariantMap> numbered = rows(u"SELECT FILEGUID, STORE_ORDER FROM DOCS ORDER BY STORE_ORDER"_s);
    ASSERT_EQ(numbered.size(), 6) << "the archive's four rows and the document brought back with its signature";
    QStringList order;
    for (const QVariantMap& row : numbered) {
        EXPECT_FALSE(row.value(u"STORE_ORDER"_s).isNull());
        order << row.value(u"FILEGUID"_s).toString();
    }
    for (const DocsRow& row : std::as_const(stored))
        EXPECT_LT(order.indexOf(row.guid), 4) << row.guid.toStdString();
    EXPECT_GE(order.indexOf(later), 4);
}

// The folder export of an answer whose seller title is not in the store: its error entry names the answer and
// its file, and says what is missing.
TEST_F(WorkJobs, FolderExportOfAnAnswerWithoutItsStoredParentNamesTheAnswer)
{
    const QString parent = Get_Guid().toUpper();
    TDocument answer = store(22, "<Файл ИдФайл=\"ON_NSCHFDOPPOK_A\"/>", Get_Guid(),
        QDateTime(QDate(2024, 2, 1), QTime(10, 0), Qt::UTC), parent);
    answer.PARENTFILETYPE = DocKind::FromStored(21);
    answer.DOCNAME = u"УПД (Покупатель)"_s;
    QString error;
    const QString staging = MakeStagingFolder(program->TempDir(), QDateTime::currentDateTime(), error);
    ASSERT_FALSE(staging.isEmpty()) << error.toStdString();
    TArchiveExport exportJob(program->Store, TArchiveExport::Mode::Folders, {answer}, staging, home.path(u"f.zip"_s));
    bool finished = false;
    QObject::connect(&exportJob, &TArchiveExport::finished, [&finished] { finished = true; });
    exportJob.Start();
    ASSERT_TRUE(WaitFor([&finished] { return finished; }));
    ASSERT_EQ(exportJob.ErrorEntries().size(), 1);
    EXPECT_EQ(exportJob.ErrorEntries().first(),
        u"Документ: УПД (Покупатель)\r\nФайл: "_s + answer.FILENAME
            + u"\r\nОшибка: Документ, на который дан ответ, не найден в базе: PARENTFILEGUID=["_s + parent
            + u"]\r\n"_s);
}
