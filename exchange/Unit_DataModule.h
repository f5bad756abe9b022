#pragma once

#include "ClientDataSet.h"
#include "IIncomingCheck.h"
#include "IWorkerJobs.h"
#include "TCheckNewDocs.h"
#include "TDocList.h"
#include "TDocListModel.h"
#include "TDocumentStore.h"
#include "Unit_WorkThread.h"
#include "wcthread.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QVariantMap>

#include <atomic>
#include <functional>
#include <memory>

struct TProgramServices;
class FbConnection;
class TDatabase;
class TWorkerJob;
namespace FbDamage {
enum class Fault;
}

// The data module: the document list the main window shows (its query, its datasets, the task that loads
// it), the start timer and the incoming check with its timer and task, the zip export task and the state of
// maintenance. It works on the program's services, which are built before it and go after it; creating it
// runs DataModuleCreate, destroying it DataModuleDestroy (the check task finished first).
class TDM : public QObject, public IWorkerJobs, public IIncomingCheck, private IThreadWorkHost
{
    Q_OBJECT
    // What this works on: set first, before any component that is given a part of it.
    TProgramServices& m_program;

public:
    explicit TDM(TProgramServices& program, QObject* parent = nullptr);
    ~TDM() override;

    // ---- fields ------------------------------------------------------------------------------------
    // The users directory is still to be requested; the first check-timer turn asks for it.
    bool UsersSyncPending = true;
    // The check task reported progress; the list is reloaded when it ends.
    bool DocsChanged = false;
    // GUID of the row selected before a list reload, selected again after it.
    QString KeepFileGUID;
    // The update file in the requests folder.
    QString UpdateFileName;
    // A maintenance job runs: the check timer skips its turn (read from the check task's thread).
    std::atomic<bool> MaintenanceActive {false};
    bool NewVersionFound = false;
    QString SelectSQL;
    QString WhereSQL;
    // Values of the named parameters WhereSQL uses, bound whenever the list query runs.
    QVariantMap WhereParams;
    QString OrderSQL;
    // The folders of the running incoming check, set when a check is asked for.
    QString CF1Dir;
    QString CF2Dir;

    // ---- components --------------------------------------------------------------------------------
    // Fires once about 100 ms after the message loop starts: opens the database and starts the work.
    QTimer TM_OnStart;
    // The exchange check; armed by the start timer.
    QTimer TM_DocsCheckNew;
    // The user's folders as the start timer read them.
    QList<TFolderRow> Folders;
    // Background tasks: the incoming check, the document-list load and the zip export, each on a worker
    // of its own.
    TWCThread WCThread;
    TTask CheckNewDocs;
    TWCThread wcthrd2;
    TTask tskRelayPanelGetData;
    // The start-up index creation and status repair, on the incoming check's worker: the check never runs
    // before they end.
    TTask tskRestoreDocsStatus;
    TWCThread wcthrd1;
    TTask tskRelayPanelExportToZip;
    // The document list the main window shows, and the list task's side of its load.
    TDocListModel qEDO_Docs;
    TDocListLoader qEDO_Docs_Thread;
    // The hits of the main window's full-text search: each document found and its exported copy.
    ClientDataSet CdsFTSearch;

    // ---- operations --------------------------------------------------------------------------------
    // A line in the general log. The level (0-3) is neither written nor used; needs no data module.
    static void Log(const QString& text, int level = 0);
    // Builds the document-list query from the settings' list limit.
    void Set_SelectSQL();

    // ---- database ----------------------------------------------------------------------------------
    // The start timer's work: connect both connections, start the first list load and arm the check timer;
    // once the first rows are in, the indexes are created (once per installation) and the statuses
    // repaired in the background. A failure to connect ends the program.
    void TM_OnStartTimer();
    // What the start's message adds for a database that exists and would not open for the engine's `fault`:
    // that it may be damaged and what helps; empty for a fault that is no damage (held by another program,
    // no access, a full disk).
    QString DamagedAtStartAdvice(FbDamage::Fault fault) const;
    // Through the store's own connection; the ini bookkeeping says which are still to be made.
    static void CreateIndexs(TDocumentStore& store);
    static void CreateIndex(TDocumentStore& store, const QString& name, const QString& statement);
    // Drops the list's indexes that an earlier version built and that another index now serves.
    static void DropRetiredIndexes(TDocumentStore& store);
    // True from the start timer until the start-up index creation and status repair have ended.
    bool StatusRepairRunning() const { return m_repairPending || m_repairRunning; }
    // True while a maintenance job runs: the check timer does nothing in its turn.
    bool StopWork() const { return MaintenanceActive; }
    // The store met the engine's error of a damaged or unreadable database file in this run: the user was
    // told, and the incoming check stays off (every packet stays in its folder) until a maintenance job
    // (a restore, a validation) ends well or the program starts again.
    bool DatabaseDamaged() const { return m_databaseDamaged; }
    void ResetDatabaseDamage() { m_databaseDamaged = false; }
    // A write failed for want of room on the disk in this run, and no check has stored documents since: the
    // user was told once, and the check tries again by itself at its turns (every packet stays in its folder
    // until it is stored). A full disk is no damaged database.
    bool DiskFull() const { return m_diskFull; }
    // Closes every attachment the data module and its tasks keep between runs (both connections, the list
    // loader's, the check's organisation lookup), so a backup, restore or validation has the file alone.
    // Only while none of its tasks runs; each opens again on its own at its next use, the two
    // connections through Database.Connect().
    void CloseConnections() override;
    // The connection pair the export for viewing reads through, kept between opens: a pair of its own for
    // every open spent more on attaching and on the engine's first look at the tables than on the export.
    // Taken by one job at a time (null when none is kept) and given back when it ended well; never kept
    // while the database is closed, so it goes with the connections before a backup, restore or check.
    std::unique_ptr<TDatabase> TakeViewingPair() override;
    void GiveBackViewingPair(std::unique_ptr<TDatabase> pair) override;

    // ---- worker jobs -------------------------------------------------------------------------------
    TThreadWork* NewThreadWork() override;
    std::atomic<bool>& MaintenanceFlag() override { return MaintenanceActive; }

    // ---- document list -----------------------------------------------------------------------------
    // Starts the list load with this order text; the row now current is selected again afterwards.
    // False, starting nothing, while a load runs (from its start until its finish has been delivered).
    bool StartDocumentList(const QString& order);
    bool DocumentListRunning() const { return m_docListRunning; }
    // Why the last load gave no list (neither its statement nor the previous one could be read, or its file
    // could not be loaded); empty once a load has given one. The rows shown, if any, are of an earlier load.
    QString DocumentListError() const { return m_docListError; }

    // ---- incoming check ----------------------------------------------------------------------------
    // Asks for an incoming check after `Delay` seconds. While one runs nothing more happens: its end
    // arms the timer again.
    void Docs_CheckNew(int Delay) override;
    // The command "Получить из Quillvane.АРМ": a check whose end is announced to the user.
    void Docs_CheckNewByUser();
    void TM_DocsCheckNewTimer();
    // True while a check has been started and has not ended.
    bool CheckRunning() const { return m_checkActive; }
    // Tells a running incoming check to stop at its next row (the program is closing); returns at once.
    void StopCheck() { FinishCheckTask(0); }
    // The check's end announces itself (the command's tag 1); cleared by the end.
    bool CheckStartedByUser = false;
    // The user chose "Напомнить позже": a found update is not announced again this run.
    bool UpdateReminderDeferred = false;

    // ---- zip export of the list without print forms ------------------------------------------------
    // Starts the zip task on a copy of the rows; false when it could not be queued.
    bool StartExportToZip(const QList<TDocument>& rows, const QString& archive);
    // The warning of a failed packing; the message window while no main window gives a box of its own.
    std::function<void(const QString&)> ZipExportWarn;

signals:
    // The start timer fired, before the database opens.
    void startTimerFired();
    // The main window shows its wait panel with this caption.
    void waitPanelRequested(const QString& caption);
    // The first list load: the document-list task starts with this order text.
    void documentListRequested(const QString& order);
    // The list is to be reloaded with the current filter (after a status was written, a check that brought
    // documents, a maintenance job).
    void updateDocsRequested();
    // The database could not be opened: the main window shows the text, produces the diagnostic
    // report and closes, which ends the program.
    void databaseConnectFailed(const QString& messageText);
    // The check reports its progress: files found, the file at hand and the status text for it.
    void checkProgress(int count, int index, const QString& text);
    // A check ended: the texts of the main window's status panels 0 to 3.
    void checkStatusChanged(const QStringList& panels);
    // An update of the program was found: the text for the update panel.
    void newVersionFound(const QString& versionText);
    // The list task finished: the main window hides its wait panel (qEDO_Docs holds the new rows).
    void documentListLoaded();
    // The list task's finish has put its rows in, or found none to put in: `error` says why the list could not
    // be read (DocumentListError), empty when it was.
    void documentListRead(const QString& error);
    // The zip task has ended and told the user: whether the archive was written, and the packing error.
    void zipExportFinished(bool packed, const QString& error);

private:
    // ---- IThreadWorkHost -----------------------------------------------------------------------------
    TProgramServices& Program() override { return m_program; }
    bool DatabaseFree() const override;
    void DatabaseReopened() override;
    void MaintenanceEnded(bool endedWell) override;

    void DataModuleCreate();
    void DataModuleDestroy();
    void FinishCheckTask(int timeoutMs);
    // Asks the workstation program for the participants directory changes; a failure is logged.
    void RunSynchronization();

    void InitCheckTask();
    void CheckNewDocsExecute(TTask* task, quint16 msg, QVariant& param);
    void CheckNewDocsMessage(quint16 msg, const QVariant& param);
    void CheckNewDocsFinish(const QVariant& param);
    // Set on the main thread before a check starts, read by its worker only.
    TCheckNewDocs m_check;
    TCheckNewDocs::Folders m_checkFolders;
    TDocumentStore::Hooks m_checkStoreHooks;
    bool m_checkActive = false;
    // The waiting update the user was told about in this run: told once, not at every check.
    QString m_announcedUpdate;
    bool m_databaseDamaged = false;
    void DatabaseDamageSeen(const QString& engineText);
    // The status bar's four panels after a check, or when the checks stop; counts what waits in CF2.
    QStringList CheckStatusPanels(const TCheckNewDocs::Waiting& waiting) const;
    bool m_diskFull = false;
    // The free room on the database's disk when a write last failed for want of it, and when.
    qint64 m_diskFullAvailable = 0;
    QDateTime m_diskFullSince;
    quint64 m_noSpaceAtCheckStart = 0;
    void DiskFullSeen(const QString& engineText);
    bool RoomForAnotherTry() const;
    void tskRelayPanelGetDataExecute(QVariant& param);
    void tskRelayPanelGetDataFinish(const QVariant& param);

    bool m_docListRunning = false;

    // The start's first attach, begun on a thread of its own while the windows are built, so the engine is
    // loaded and the database open when the start timer attaches its connections; that attach alone tells
    // the user whether the database opens.
    void StartEarlyAttach();
    void EndEarlyAttach();
    std::unique_ptr<TWorkerJob> m_earlyAttach;
    std::unique_ptr<FbConnection> m_earlyConnection;
    std::unique_ptr<TDatabase> m_viewingPair;

    void StartStatusRepair();
    void tskRestoreDocsStatusExecute(QVariant& param);
    void tskRestoreDocsStatusFinish(const QVariant& param);
    QString m_docListError;
    bool m_repairPending = false;
    bool m_repairRunning = false;

    void InitZipTask();
    void tskRelayPanelExportToZipExecute(TTask* task, QVariant& param);
    void tskRelayPanelExportToZipFinish(const QVariant& param);
    // A reload was asked for while a load ran: it follows that load.
    bool m_reloadAfterList = false;
};
