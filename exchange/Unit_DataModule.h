#pragma once

#include "AwpConfig.h"
#include "ClientDataSet.h"
#include "Clock.h"
#include "FbDamage.h"
#include "IDocumentQueries.h"
#include "IOwnParticipants.h"
#include "IServiceRequests.h"
#include "IUserNotices.h"
#include "TCF1HandOver.h"
#include "TCheckNewDocs.h"
#include "TDatabase.h"
#include "TDocList.h"
#include "TDocListModel.h"
#include "TDocumentStore.h"
#include "TLateAnswers.h"
#include "TLookups.h"
#include "TNotifier.h"
#include "TReferenceTables.h"
#include "TTemplates.h"
#include "wcthread.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QThread>
#include <QTimer>

#include <QVariantMap>

#include <atomic>
#include <functional>
#include <memory>

// The data module: the one owner of the program's shared state (settings, exchange folders, document-list
// query, templates, timers and background tasks) for the whole run. Windows get it through their
// constructor, each through the interface of the duty it asks for (TProgramServices). Creating it runs
// DataModuleCreate, destroying it DataModuleDestroy.
class TWorkerJob;

class TDM : public QObject,
            public IServiceRequests,
            public IUserNotices,
            public IOwnParticipants,
            public IDocumentQueries
{
    Q_OBJECT
public:
    // Skins the settings offer; the first is in force when the ini names none.
    static const QStringList& SkinNames();

    // `startMoment` names the per-run temporary folder (injectable for tests).
    explicit TDM(QObject* parent = nullptr, const QDateTime& startMoment = QDateTime::currentDateTime());
    ~TDM() override;

    // ---- fields ------------------------------------------------------------------------------------
    // The program's one clock: every part that asks the time reads it, and a test sets it.
    TClock Clock;
    // The users directory is still to be requested; the first check-timer turn asks for it.
    bool UsersSyncPending = true;
    // The check task reported progress; the list is reloaded when it ends.
    bool DocsChanged = false;
    // GUID of the row selected before a list reload, selected again after it.
    QString KeepFileGUID;
    bool UseSimpleCPL = false;
    bool UseThreadExportDoc = true;
    // The update file in the requests folder.
    QString UpdateFileName;
    // A maintenance job runs: the check timer skips its turn (read from the check task's thread).
    std::atomic<bool> MaintenanceActive {false};
    bool NewVersionFound = false;
    // Most rows in the document list; 0 or less: no limit.
    int RecordsLimit = 200;
    QString SelectSQL;
    QString WhereSQL;
    // Values of the named parameters WhereSQL uses, bound whenever the list query runs.
    QVariantMap WhereParams;
    QString OrderSQL;
    // Folder of the workstation program's configuration files.
    QString AwpConfigDir;
    // Per-run temporary folder with a trailing '/', removed at exit.
    QString TempDir;
    TTemplates Templates;
    // The workstation program's folders and own participants (CDS_Users, CDS_AWP_Config).
    AwpConfig Awp;
    // The own participant IDs as a quoted list, lower case: "'2vq7','2vq5'".
    QString IDUsers;
    // The hand-over of outgoing files (CreateCF1) into the CF1 folder of the workstation configuration.
    TCF1HandOver HandOver {TCF1HandOver::Hooks {
        [this] { return Get_CF1Dir(); }, [this](int ms) { Docs_CheckNew(ms / 1000); }, &Clock, {}}};
    // The requests whose askers gave up on them: their late answers are removed when they come.
    TLateAnswers LateAnswers;
    // The folders of the running incoming check, set when a check is asked for.
    QString CF1Dir;
    QString CF2Dir;
    // Skin in force and whether skins are on (the windows draw with it).
    QString SkinName;
    bool SkinActive = true;

    // ---- components --------------------------------------------------------------------------------
    // Fires once about 100 ms after the message loop starts: opens the database and starts the work.
    QTimer TM_OnStart;
    // The exchange check; armed by the start timer.
    QTimer TM_DocsCheckNew;
    // The main thread's two connections (dbMain, dbRead) and the document store on them.
    TDatabase Database;
    TDocumentStore Store {Database};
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
    // Built-in reference lists (countries, units, currencies, goods-row kinds).
    TReferenceTables References;
    // Participant lookups in USERS on the main thread's read connection.
    TUsersLookup IBQ_Users {Database.dbRead()};
    // The documents linked to one document, as the last Get_LinkedDocs found them.
    ClientDataSet Q_LinkedDocs;
    // Organisations of the participants table (INN, KPP, ORGANIZATION) for the search dialogs.
    ClientDataSet ADQ_Organizations;
    // The recipients directory the user keeps by hand, and the last participant search's result.
    ClientDataSet CDS_LocalRecipients;
    ClientDataSet CDS_EDO_UsersSearch;
    // The hits of the main window's full-text search: each document found and its exported copy.
    ClientDataSet CdsFTSearch;

    // ---- operations --------------------------------------------------------------------------------
    // A line in the general log. The level (0-3) is neither written nor used; needs no data module.
    static void Log(const QString& text, int level = 0);
    // A desktop notification for `seconds` seconds, also written to the general log; `kind` is not used.
    void Show_Inf_Form(const QString& caption, const QString& text, int kind, int seconds) override;
    // A new message window with the text (long errors), with a copy button.
    void ShowMessageFrm(const QString& text) override;
    void WriteLog(const QString& line) override { Log(line); }
    // Where notifications and message windows go: the windows in the running program, a recording
    // stand-in until they are set (tests, window-less runs).
    TNotifier& Notifier() { return *m_notifier; }
    void SetNotifier(std::unique_ptr<TNotifier> notifier);

    // The ini file all settings are read from and written to.
    static QString IniFile();
    // The exchange folders from the workstation configuration, or "~/Monitoring/CF1/", "CF2/" and
    // "Requests/" while it is unknown; each with a trailing '/'.
    QString Get_CF2Dir() const override;
    QString Get_CF1Dir() const;
    QString Get_AWP_Dir_Requests() const override;
    // True while the workstation program's exchange monitoring is on; otherwise tells the user so in a
    // desktop notification.
    bool CheckAWP_Run() override;

    // Loads the workstation configuration from the local copy and `dir` (the default CF1 folder when
    // empty, and `dir` is set to it); reads the list limit. False when `dir` held no complete
    // configuration; an unreadable file is logged.
    bool Load_Config(QString& dir);
    // Reads the workstation configuration again when its files in AwpConfigDir have appeared or changed
    // since the last reading (asked at each turn of the incoming check); true when it read them. A change
    // of the own participants is announced by ownParticipantsChanged.
    bool ReReadAwpConfig();
    // Builds the document-list query from RecordsLimit.
    void Set_SelectSQL();
    QString Get_SelectTOPx() const { return DocList::Get_SelectTOPx(RecordsLimit); }
    // Loads the print templates (simplified ones when UseSimpleCPL).
    void LoadCPL();

    // ---- database ----------------------------------------------------------------------------------
    static QString Get_DB_FileName() { return TDatabase::Get_DB_FileName(); }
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
    bool DB_RestoreDocsStatus() { return Store.DB_RestoreDocsStatus(); }
    // True from the start timer until the start-up index creation and status repair have ended.
    bool StatusRepairRunning() const { return m_repairPending || m_repairRunning; }
    // Writes the status text and code of one document and reloads the list.
    void UpdateStatus(const TDocument& document) override;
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
    void CloseConnections();
    // The connection pair the export for viewing reads through, kept between opens: a pair of its own for
    // every open spent more on attaching and on the engine's first look at the tables than on the export.
    // Taken by one job at a time (null when none is kept) and given back when it ended well; never kept
    // while the database is closed, so it goes with the connections before a backup, restore or check.
    std::unique_ptr<TDatabase> TakeViewingPair();
    void GiveBackViewingPair(std::unique_ptr<TDatabase> pair);
    // The own participant IDs from IDUsers, upper case; "0" alone when there are none.
    QStringList Get_IDUsers() const override;
    QString OwnIds() const override { return IDUsers; }
    // What a store on another thread's connections needs; values are copied now, so the hooks never
    // touch this object from that thread. Organisations are looked up on a connection of that thread.
    TDocumentStore::Hooks StoreHooks() const override;

    // ---- document list -----------------------------------------------------------------------------
    // Starts the list load with this order text; the row now current is selected again afterwards.
    // False, starting nothing, while a load runs (from its start until its finish has been delivered).
    bool StartDocumentList(const QString& order);
    bool DocumentListRunning() const { return m_docListRunning; }
    // Why the last load gave no list (neither its statement nor the previous one could be read, or its file
    // could not be loaded); empty once a load has given one. The rows shown, if any, are of an earlier load.
    QString DocumentListError() const { return m_docListError; }
    [[nodiscard]] bool Get_DocumentInfoFromCurrentRecord(TDocument& document, QString& error) const
    {
        return qEDO_Docs.Get_DocumentInfoFromCurrentRecord(document, error);
    }

    // ---- lookups -----------------------------------------------------------------------------------
    void Get_MonthNameFromID(const QString& number, bool lowerCase, QString& name) const
    {
        name = Lookups::MonthNameFromID(number, lowerCase);
    }
    void Get_RegionName(int code, QString& name) const { name = Lookups::RegionName(code); }
    void Get_OKEIByID(const QString& code, const QString& defaultName, QString& name) const
    {
        References.Get_OKEIByID(code, defaultName, name);
    }
    void Get_CountryByID(const QString& code, const QString& defaultName, QString& name) const
    {
        References.Get_CountryByID(code, defaultName, name);
    }
    void Get_Organization(const QString& participantId, QString& name)
    {
        IBQ_Users.Get_Organization(participantId, name);
    }
    [[nodiscard]] bool GetUserInfoBySID(
        const QString& participantId, QString& inn, QString& kpp, QString& organization, QString& error)
    {
        return IBQ_Users.GetUserInfoBySID(participantId, inn, kpp, organization, error);
    }
    // Fills Q_LinkedDocs with the documents linked to this one, by the two statement templates of the
    // templates folder. From a thread other than this object's, the query runs on a connection of its own.
    [[nodiscard]] bool Get_LinkedDocs(const QString& guid, QString& error) override;
    // Opens ADQ_Organizations.
    [[nodiscard]] bool Open_Organizations(QString& error) override;
    // Stamps the current row of the local recipients directory before it is posted.
    void CDS_LocalRecipientsBeforePost();

    // The ini keys of the administrator password (stored Base64-coded) and the support address.
    static inline const QString kAdminPasswordSection = QStringLiteral("Database");
    static inline const QString kAdminPasswordKey = QStringLiteral("AdminPassword");
    static inline const QString kSupportEmailSection = QStringLiteral("Main");
    static inline const QString kSupportEmailKey = QStringLiteral("SupportEmail");
    static QString AdminPassword();
    static QString SupportEmail();

    // ---- incoming check and service requests -------------------------------------------------------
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
    // Sets NewVersionFound from the update file's build number.
    void Check_UpdateApp();

    [[nodiscard]] bool CreateRequest(int Code, const QString& Value, QString& RequestFile, QString& AnswerFile,
        QString& ErrorText, const QString& AnswerExtension = QStringLiteral(".answer")) override;
    [[nodiscard]] bool CreateRequestPing(QString& RequestFile, QString& AnswerFile, QString& ErrorText,
        const QString& AnswerExtension = QStringLiteral(".answer")) override;
    void GiveUpRequest(
        const QString& RequestFile, const QString& AnswerFile, Untaken untaken = Untaken::Withdraw) override;
    // Asks the workstation program for the participants directory changes; a failure is logged.
    void RunSynchronization();
    [[nodiscard]] bool Users_RequestChanges(QString& ErrorText);

    // ---- zip export of the list without print forms ------------------------------------------------
    // Starts the zip task on a copy of the rows; false when it could not be queued.
    bool StartExportToZip(const QList<TDocument>& rows, const QString& archive);
    // The warning of a failed packing; the message window until the main window sets a box.
    std::function<void(const QString&)> ZipExportWarn;

signals:
    // The start timer fired, before the database opens.
    void startTimerFired();
    // The main window shows its wait panel with this caption.
    void waitPanelRequested(const QString& caption);
    // The first list load: the document-list task starts with this order text.
    void documentListRequested(const QString& order);
    // The list is to be reloaded with the current filter (after UpdateStatus).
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
    // The own participant IDs (IDUsers) changed after the workstation configuration was read again: the
    // list's filter is built anew.
    void ownParticipantsChanged();
    // The list task finished: the main window hides its wait panel (qEDO_Docs holds the new rows).
    void documentListLoaded();
    // The list task's finish has put its rows in, or found none to put in: `error` says why the list could not
    // be read (DocumentListError), empty when it was.
    void documentListRead(const QString& error);
    // The zip task has ended and told the user: whether the archive was written, and the packing error.
    void zipExportFinished(bool packed, const QString& error);

private:
    std::unique_ptr<TNotifier> m_notifier = std::make_unique<TRecordingNotifier>();

    void DataModuleCreate(const QDateTime& startMoment);
    void DataModuleDestroy();
    void ReadRecordsLimit();
    void FinishCheckTask(int timeoutMs);
    void PrepareTempDir(const QDateTime& startMoment);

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
    // An ini write failed (from any thread): told once a run, what the program keeps there being lost.
    bool m_iniWriteFailureTold = false;
    void IniWriteFailed(const QString& file, const QString& reason);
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
    // The workstation configuration files as the last reading found them.
    QString m_awpStamp;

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
