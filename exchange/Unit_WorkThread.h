#pragma once

#include "FbParams.h"
#include "TDocument.h"
#include "TDocumentStore.h"
#include "TWorkerJob.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QThread>

#include <atomic>
#include <memory>

#include <functional>

class ClientDataSet;
class TDatabase;
class QTimer;
struct TProgramServices;

// The export of one document for viewing (job 8): what the open command hands over and gets back.
struct TDocViewInfo
{
    QString FilePath; // the exported file
    QString FILEGUID;
    QString ContainerGUID; // FILEGUID of a type-90 row shown through its parent
    QString USERVIEWDOC;
    QString ErrorText;
    // The file was written, but it has no page: an answer whose document is not stored (ErrorText says so).
    bool WithoutPage = false;
    TDocument Document;
    // Export switches: the document's signatures, its answer, the answer's signature.
    quint8 ExportSignatures = 0;
    quint8 ExportAnswer = 0;
    quint8 ExportAnswerSignature = 0;
};

// Job codes of TThreadWork.
namespace WorkTask {
inline constexpr int Report = 1;
inline constexpr int Backup = 2;
inline constexpr int Restore = 3;
inline constexpr int ValidateAnalyse = 4;
inline constexpr int ValidateCheckOnly = 5;
inline constexpr int ValidateRepair = 6;
inline constexpr int ValidateSweep = 7;
inline constexpr int ExportDoc = 8;
} // namespace WorkTask

// What a job asks of the data module it works for (the data module answers): the program's services it works
// on, whether the data module's own tasks leave the database to it, and what the data module does around a
// maintenance job that holds the database.
class IThreadWorkHost
{
public:
    virtual ~IThreadWorkHost() = default;

    virtual TProgramServices& Program() = 0;
    // Set while a maintenance job runs (the data module's MaintenanceActive): the check timer skips its turns.
    virtual std::atomic<bool>& MaintenanceFlag() = 0;
    // The incoming check, the list load and the zip export have ended: none of them works on the data
    // module's connections.
    virtual bool DatabaseFree() const = 0;
    // Closes every attachment the data module and its tasks keep.
    virtual void CloseConnections() = 0;
    // The connection pair kept for the export for viewing, taken by one job at a time and given back when it
    // ended well.
    virtual std::unique_ptr<TDatabase> TakeViewingPair() = 0;
    virtual void GiveBackViewingPair(std::unique_ptr<TDatabase> pair) = 0;
    // The connections are open again after a maintenance job: the user's folders are read again.
    virtual void DatabaseReopened() = 0;
    // The last maintenance job has given the database back: the list is loaded again, a damage told before
    // is forgotten when the job `endedWell` (a restore or validation the user was sent to), and the check
    // comes back.
    virtual void MaintenanceEnded(bool endedWell) = 0;

protected:
    IThreadWorkHost() = default;
    IThreadWorkHost(const IThreadWorkHost&) = default;
    IThreadWorkHost& operator=(const IThreadWorkHost&) = default;
};

// One slow job in a thread of its own: the pairs report (1), backup (2), restore (3), validation (4 to
// 7) and the export of a document for viewing (8). The creating window fills the fields, sets
// OnTerminate and calls Start(); the handler runs on the creating thread when the job has ended, then
// the object deletes itself.
//
// The worker never touches the data module's connections. A maintenance job (2 to 7) sets
// MaintenanceActive at once, waits until the incoming check, the list load, the zip export and every
// reading job have finished, and only then closes the connections on the main thread; the engine's
// service runs on files alone; the connections are opened again on the main thread before the handler
// runs, whether the job worked or not. Reading jobs (1, 8) work on a pair of connections of their own
// and wait while a maintenance job holds the database.
class TThreadWork : public QObject
{
    Q_OBJECT
public:
    explicit TThreadWork(IThreadWorkHost& host);
    ~TThreadWork() override;

    // ---- fields, as the creator fills them -----------------------------------------------------
    QString ErrorText; // empty = success, else what to show
    int DelaySeconds = 0; // waited before the job when from 1 to 119
    int ThreadWorkTask = 0;
    int ReportFlag = 0; // job 1 runs only when it is 1
    QDateTime DateFrom;
    QDateTime DateTo;
    int ExtractItemIndex = 0; // job 1: a second report keeps only this piece of each item text
    // Job 2: the backup file chosen by the user; job 3: the backup to restore; jobs 4-7: the database.
    QString TargetFileName;
    TDocViewInfo ViewInfo;

    // Job 1: the reports written, in order, and those of them the desktop would not open (the window says
    // where they are).
    QStringList ReportFiles;
    QStringList UnopenedFiles;

    // Job 3 reads the archive before it replaces anything: it restores it beside the database
    // (RestoreWorkFile), checks that it is ours, and stores into it the documents of the packets processed
    // after the archive was made that it lacks. What that found, for the user to decide on:
    QDateTime BackupDate; // when the backup was made (local time, to the second)
    qint64 BackupDocuments = -1; // documents in the archive (-1 until known)
    qint64 CurrentDocuments = -1; // documents in the working database, counted while the job held it
    qint64 RestoredDocuments = -1; // documents of the database that replaces it
    int BroughtBackPackets = 0; // processed packets read again
    QStringList NotBroughtBack; // "<file>: <cause>" of each document that could not be stored again
    // Job 3: asked on the creating thread once the archive has been read, while the job still holds the
    // database (the incoming check and every writer stay stopped); false cancels the restore and nothing
    // is replaced. Unset: the restore goes on.
    std::function<bool(TThreadWork* job)> ConfirmRestore;
    bool RestoreCancelled = false;
    // Job 3: where the replaced database was kept (empty when there was none to keep).
    QString PreviousFile;
    // Jobs 2, 3 and 4 to 7 that ended without error: what they did, for the user.
    QString ResultText;

    // Runs on the creating thread once the job has ended (and the database is open again).
    std::function<void(TThreadWork* job)> OnTerminate;

    // Starts the job; the object frees itself after OnTerminate. Call once.
    void Start();

    static bool IsMaintenanceTask(int task) { return task >= WorkTask::Backup && task <= WorkTask::ValidateSweep; }
    // Jobs that have been started and not yet delivered their end.
    static int ActiveCount();
    // Waits up to `ms` milliseconds for the workers of all started jobs (shutdown); true when none runs.
    static bool WaitForAll(int ms);
    // The host is going (the program ends): the jobs that have not delivered their end touch nothing of it or
    // of its services any more.
    static void HostGone(IThreadWorkHost& host);

    // Answer titles and notices: opening one shows its parent.
    static bool IsAnswerType(DocKind type);

    // The file a restore builds before it replaces the database, and the name the replaced database keeps
    // beside it: dated, so that no later restore overwrites an earlier one ("EDO.FDB.20240315_090507.old").
    static QString RestoreWorkFile(const QString& database) { return database + QStringLiteral(".restore"); }
    // The note a backup leaves beside its archive: the moment it began, to the millisecond, which the archive's
    // header tells only to the second. A restore from an archive without it (moved alone, or made before the
    // note was kept) dates the archive by its header.
    static QString BackupNoteFile(const QString& archive) { return archive + QStringLiteral(".start"); }
    static QString PreviousDatabaseFile(const QString& database, const QDateTime& at);
    // At the start, before the database opens: a restore cut short (the program closed or was killed)
    // leaves its work file; it goes. When the cut came between the two renames of the swap and the
    // database is missing, the database it replaced comes back first. What it did, for the log; empty
    // when there was nothing to do.
    static QString CleanUpCutRestore(const QString& database);

private:
    // The worker's body (Execute): the delay, then the job by its code.
    void run();
    void Report_InvoiceTorg12Items();
    void DBBackUp();
    void DBRestore();
    void DBRestoreCheck();
    // Restores the archive into `work` and checks that it holds a database of ours; its documents into
    // `documents`. False with the error (and `work` removed).
    [[nodiscard]] bool restoreArchive(const QString& source, const QString& work, qint64& documents, QString& error);
    // Stores into the restored `work` what the packets processed after the archive's moment hold and it lacks.
    [[nodiscard]] bool bringBack(const QString& work, QString& error);
    // The archive has been read: the question, then the swap (or the end).
    void restoreReadDone();
    enum class RestoreStep { Read, Replace };
    RestoreStep m_restoreStep = RestoreStep::Read;
    // Job 2: when the backup began, taken once the check had ended and the database was closed, so every
    // packet processed before it is in the archive.
    QDateTime m_backupStart;
    // Job 3: the packets processed after this moment come after the archive.
    QDateTime m_processedAfter;
    void DBValidate(int task);
    void ExportDoc();

    void waitForTurn();
    bool databaseFree() const;
    void closeDatabase();
    void reopenDatabase(IThreadWorkHost& host);
    void endMaintenance(IThreadWorkHost& host);
    void finished_();
    [[nodiscard]] bool openOwnStore(TDatabase& db, QString& error) const;

    // Null once the host has gone.
    IThreadWorkHost* m_host = nullptr;
    // Copied on the main thread at Start(): the worker reads nothing of the data module.
    FbParams m_params;
    QString m_tempDir;
    TDocumentStore::Hooks m_hooks;
    // The exchange folders whose processed packets a restore reads again.
    QStringList m_exchangeFolders;
    QTimer* m_turnTimer = nullptr;
    bool m_started = false;
    bool m_holdsDatabase = false; // this maintenance job closed the connections
    bool m_countedReader = false; // this reading job counts among the readers
    // Job 8: the data module's viewing pair while this job has it, or the one it opened.
    std::unique_ptr<TDatabase> m_viewingPair;
    // Last, so that it goes first: its deletion waits for the worker before the fields it fills go.
    TWorkerJob m_worker;
};

// The piece `index` (1-based) of an item text cut at every ";", line break and blank; the whole text
// when it has neither ";" nor a blank, or fewer pieces than `index`. "a; b" has three pieces: the empty
// one between ";" and the blank counts.
QString GetItemX(const QString& text, int index);

// The rows of the pairs report: the invoices and waybills sent from `from`'s day to `to`'s day, matched
// into `pairs` (made anew) and completed from their documents. False with the query's error.
[[nodiscard]] bool QueryInvoiceTorg12Pairs(TDocumentStore& store, const QDateTime& from, const QDateTime& to,
    const QString& tempDir, ClientDataSet& pairs, QString& error);

// Completes each pair of the report from its documents: the waybill's date, the invoice's date and
// goods. Bodies are exported into `tempDir` and deleted after use.
[[nodiscard]] bool GetInformationFromXML(
    ClientDataSet& pairs, TDocumentStore& store, const QString& tempDir, QString& error);
