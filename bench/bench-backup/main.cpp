// Backup and restore of the document database: the worker jobs (the engine's backup and restore
// services in this process, with everything the jobs add: the attachments closed and opened again, the
// archive written under a work name and renamed, the restored file checked and swapped in) against the
// gbak command-line tool on the same database and the same archive, in the same run.
//
//   bench-backup [documents=100000] [bytes=4096] [rounds=4]
//
// Rounds alternate which side goes first; the best round of each counts.

#include "BenchRun.h"
#include "DatabaseSchema.h"
#include "DocsRows.h"
#include "FbConnection.h"
#include "FbEngine.h"
#include "FbStatement.h"
#include "FbTransaction.h"
#include "ProgramServices.h"
#include "TDatabase.h"
#include "Unit_DataModule.h"
#include "Unit_FS.h"
#include "Unit_Log.h"
#include "Unit_WorkThread.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>

#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

QByteArray documentText(int n, int bytes)
{
    QByteArray text = "<?xml version=\"1.0\" encoding=\"windows-1251\"?><Файл><Документ><СвСчФакт НомерСчФ=\""
        + QByteArray::number(n) + "\" ДатаСчФ=\"01.02.2021\"></СвСчФакт><ТаблСчФакт>";
    for (int row = 1; text.size() < bytes - 100; ++row)
        text += "<СведТов НомСтр=\"" + QByteArray::number(row) + "\" НаимТов=\"Товар " + QByteArray::number(n * 7 + row)
            + "\" КолТов=\"1\" ЦенаТов=\"100.00\"/>";
    text += "</ТаблСчФакт></Документ></Файл>";
    return text;
}

// The database of `count` documents as the program keeps them: a DOCS row and a FILES blob each, the two
// indexes of the first start. Written in large transactions: filling is not what is measured.
void fill(const FbConnection::Params& params, int count, int bytes)
{
    FbConnection db;
    QString error;
    if (!db.create(params, error) || !DatabaseSchema::Upgrade(db, error))
        Bench::Fail(error);
    auto exec = [&](const QString& sql) {
        FbTransaction tr(db);
        FbStatement st(db);
        if (!tr.start(error) || !st.prepare(tr, sql, error, FbStatement::Syntax::Raw) || !st.execute(tr, error)
            || !tr.commit(error))
            Bench::Fail(error);
    };
    exec(u"CREATE INDEX IDX_USERS_FILETYPE ON DOCS (ID_AUTHOR,ID_RECIPIENT,FILETYPE)"_s);
    exec(u"CREATE INDEX IDX_PARENTFILEGUID_FILETYPE ON DOCS (PARENTFILEGUID,FILETYPE)"_s);
    const QDateTime sent(QDate(2024, 2, 1), QTime(10, 0), Qt::UTC);
    constexpr int kBatch = 2000;
    for (int start = 0; start < count; start += kBatch) {
        QList<DocsRow> rows;
        for (int i = start; i < qMin(count, start + kBatch); ++i) {
            DocsRow r;
            r.sent = sent.addSecs(i);
            r.statusTime = sent.addSecs(i + 60);
            r.authorOrganization = u"ООО Продавец"_s;
            r.recipientOrganization = u"ООО Покупатель"_s;
            r.name = u"УПД (Продавец)"_s;
            r.number = QString::number(i);
            r.fileName = u"ON_SCHFDOPPR_"_s + r.guid + u".xml"_s;
            r.summa = u"120.00"_s;
            r.statusText = u"Документ получен"_s;
            r.viewed.clear();
            r.body = documentText(i, bytes);
            rows << r;
        }
        if (!InsertDocsRows(db, rows, error))
            Bench::Fail(error);
    }
}

// Runs one job to its end on the data module and returns its wall time in milliseconds.
double runJob(TDM& dm, int task, const QString& target)
{
    auto* job = dm.NewThreadWork();
    job->ThreadWorkTask = task;
    job->TargetFileName = target;
    QEventLoop loop;
    QString error;
    job->OnTerminate = [&](TThreadWork* w) {
        error = w->ErrorText;
        loop.quit();
    };
    QElapsedTimer timer;
    timer.start();
    job->Start();
    loop.exec();
    const double ms = timer.nsecsElapsed() / 1e6;
    if (!error.isEmpty())
        Bench::Fail(u"job %1: "_s.arg(task) + error);
    return ms;
}

double runGbak(const QString& gbak, const QStringList& arguments)
{
    QProcess process;
    QElapsedTimer timer;
    timer.start();
    process.start(gbak, arguments);
    if (!process.waitForFinished(-1) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        Bench::Fail(u"gbak "_s + arguments.join(u' ') + u": "_s + QString::fromLocal8Bit(process.readAllStandardError())
            + QString::fromLocal8Bit(process.readAllStandardOutput()));
    return timer.nsecsElapsed() / 1e6;
}

void line(const char* name, double ours, double floor, const char* unit)
{
    Bench::Line(QString::asprintf("%s: %.3f vs %.3f %s = %.2fx", name, ours, floor, unit, ours / floor));
}

// Attachments to the database other than the one this asks with (the engine's own are not counted): after
// the data module closed its connections there must be none, or gbak is refused.
int attachmentsLeft(const FbConnection::Params& params)
{
    QString error;
    const int left = OtherAttachments(params, error);
    if (left < 0)
        Bench::Fail(u"the database's attachments cannot be counted: "_s + error);
    return left;
}

int run(int argc, char** argv)
{
    const int count = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 100000;
    const int bytes = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 4096;
    const int rounds = argc > 3 ? qMax(1, QString::fromLocal8Bit(argv[3]).toInt()) : 4;
    const QString gbak = QStandardPaths::findExecutable(u"gbak"_s);
    if (gbak.isEmpty())
        Bench::Fail(u"gbak not found (firebird3.0-utils)"_s);
    QTemporaryDir dir;
    if (!dir.isValid())
        Bench::Fail(u"no temporary folder"_s);
    qputenv("QUILLVANE_HOME", QFile::encodeName(dir.path()));
    // The jobs' service lines go to the log, as in the program.
    StartLog();

    FbConnection::Params params;
    params.database = TDatabase::Get_DB_FileName();
    params.password = TDatabase::DefaultAdminPassword;
    QElapsedTimer fillTimer;
    fillTimer.start();
    fill(params, count, bytes);
    std::printf("documents: %d of %d bytes; EDO.FDB %.1f MB, filled in %.1f s\n", count, bytes,
        FSizeX64(params.database) / 1048576.0, fillTimer.nsecsElapsed() / 1e9);

    auto program = std::make_unique<TProgramServices>();
    auto dm = std::make_unique<TDM>(*program);
    dm->TM_OnStartTimer();
    dm->TM_DocsCheckNew.stop();
    if (!program->Database.IsConnected())
        Bench::Fail(u"the data module did not open the database"_s);
    // What the start began ends before anything is measured: the list load on its own connection, and the
    // index building and status repair on a pair of theirs. A job waits for them too, but that wait is not
    // the backup's; and the data module's connections may only be closed while none of its tasks runs.
    while (dm->wcthrd2.Busy() || dm->StatusRepairRunning() || dm->WCThread.Busy())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);

    const QString ours = dir.filePath(u"ours.hvdb2"_s);
    const QString theirs = dir.filePath(u"gbak.fbk"_s);
    const QString gbakRestored = dir.filePath(u"GBAK.FDB"_s);
    double bestOursBackup = 1e300, bestGbakBackup = 1e300, bestOursRestore = 1e300, bestGbakRestore = 1e300;
    // gbak is another process: this one holds no attachment while it runs, and opens the database again
    // afterwards (untimed). Dirty pages of the previous run are flushed before each timed run, and the
    // order alternates between rounds, so neither side pays for the other's writes.
    auto gbakRun = [&](const QStringList& arguments, const QString& output) {
        dm->CloseConnections();
        if (const int left = attachmentsLeft(params); left != 0)
            Bench::Fail(u"%1 attachment(s) of this process still open after CloseConnections"_s.arg(left));
        QFile::remove(output);
        ::sync();
        const double ms = runGbak(gbak, arguments);
        QString error;
        if (!program->Database.Connect(error))
            Bench::Fail(error);
        return ms;
    };
    auto oursRun = [&](int task, const QString& target) {
        ::sync();
        return runJob(*dm, task, target);
    };
    const QStringList gbakBackupArgs {u"-b"_s, u"-user"_s, u"SYSDBA"_s, params.database, theirs};
    const QStringList gbakRestoreArgs {u"-c"_s, u"-user"_s, u"SYSDBA"_s, ours, gbakRestored};
    for (int round = 1; round <= rounds; ++round) {
        double oursBackup = 0, gbakBackup = 0, oursRestore = 0, gbakRestore = 0;
        if (round % 2) {
            oursBackup = oursRun(WorkTask::Backup, ours);
            gbakBackup = gbakRun(gbakBackupArgs, theirs);
            oursRestore = oursRun(WorkTask::Restore, ours);
            gbakRestore = gbakRun(gbakRestoreArgs, gbakRestored);
        } else {
            gbakBackup = gbakRun(gbakBackupArgs, theirs);
            oursBackup = oursRun(WorkTask::Backup, ours);
            gbakRestore = gbakRun(gbakRestoreArgs, gbakRestored);
            oursRestore = oursRun(WorkTask::Restore, ours);
        }
        std::printf("round %d: backup %.0f ms (gbak %.0f ms), restore %.0f ms (gbak %.0f ms)\n", round, oursBackup,
            gbakBackup, oursRestore, gbakRestore);
        std::fflush(stdout);
        bestOursBackup = qMin(bestOursBackup, oursBackup);
        bestGbakBackup = qMin(bestGbakBackup, gbakBackup);
        bestOursRestore = qMin(bestOursRestore, oursRestore);
        bestGbakRestore = qMin(bestGbakRestore, gbakRestore);
    }
    std::printf("archive: ours %.1f MB, gbak %.1f MB; restored database: ours %.1f MB, gbak %.1f MB\n",
        FSizeX64(ours) / 1048576.0, FSizeX64(theirs) / 1048576.0, FSizeX64(params.database) / 1048576.0,
        FSizeX64(gbakRestored) / 1048576.0);
    line("backup", bestOursBackup / 1000, bestGbakBackup / 1000, "s");
    line("restore", bestOursRestore / 1000, bestGbakRestore / 1000, "s");
    line("backup-size", FSizeX64(ours) / 1048576.0, FSizeX64(theirs) / 1048576.0, "MB");
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    return Bench::Run("bench-backup", [&] { return run(argc, argv); }, {[] {
        LogWriter().Stop();
        FbEngine::shutdown();
    }});
}
