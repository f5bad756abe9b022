#include "Unit_DataModule.h"

#include "FbConnection.h"
#include "FbDamage.h"
#include "TDatabase.h"

#include "AppPaths.h"
#include "FbEngine.h"
#include "ProgramServices.h"
#include "TWorkerJob.h"
#include "Unit_Files.h"
#include "Unit_Log.h"

#include <QDir>
#include <QFileInfo>
#include <QThread>
#include <QTimer>

#include <stdexcept>

using namespace Qt::StringLiterals;

namespace {

// How often the start-up status repair asks again while a maintenance job holds the database.
constexpr int kRepairRetryMs = 250;

} // namespace

TDM::TDM(TProgramServices& program, QObject* parent)
    : QObject(parent)
    , m_program(program)
    , WCThread(u"WCThread"_s)
    , CheckNewDocs(&WCThread, u"CheckNewDocs"_s)
    , wcthrd2(u"wcthrd2"_s)
    , tskRelayPanelGetData(&wcthrd2, u"tskRelayPanelGetData"_s)
    , tskRestoreDocsStatus(&WCThread, u"tskRestoreDocsStatus"_s)
    , wcthrd1(u"wcthrd1"_s)
    , tskRelayPanelExportToZip(&wcthrd1, u"tskRelayPanelExportToZip"_s)
{
    WCThread.SetThreadPriority(QThread::HighestPriority);
    wcthrd2.SetThreadPriority(QThread::HighestPriority);
    TM_OnStart.setSingleShot(true);
    TM_OnStart.setInterval(100);
    connect(&TM_OnStart, &QTimer::timeout, this, &TDM::TM_OnStartTimer);
    TM_DocsCheckNew.setInterval(1000);
    InitCheckTask();
    InitZipTask();
    tskRelayPanelGetData.SetOnExecute([this](TTask*, quint16, QVariant& param) { tskRelayPanelGetDataExecute(param); });
    tskRelayPanelGetData.SetOnFinish(
        [this](TTask*, quint16, const QVariant& param) { tskRelayPanelGetDataFinish(param); });
    tskRestoreDocsStatus.SetOnExecute([this](TTask*, quint16, QVariant& param) { tskRestoreDocsStatusExecute(param); });
    tskRestoreDocsStatus.SetOnFinish(
        [this](TTask*, quint16, const QVariant& param) { tskRestoreDocsStatusFinish(param); });
    // The list task's connection and what the lookups remember go with the database's connections.
    m_program.Database.OnDisconnect = [this] {
        qEDO_Docs_Thread.Close();
        m_program.Users.Reset();
        m_viewingPair.reset();
    };
    // A hand-over asks for a check, so that the workstation program's answer is picked up soon.
    m_program.HandOver.SetCheckRequest([this](int ms) { Docs_CheckNew(ms / 1000); });
    // A status written by an answer and a new list limit show in the list.
    connect(&m_program.Queries, &TDocumentQueries::statusWritten, this, &TDM::updateDocsRequested);
    connect(&m_program.Settings, &TProgramSettings::recordsLimitChanged, this, &TDM::Set_SelectSQL);
    DataModuleCreate();
    StartEarlyAttach();
    TM_OnStart.start();
}

TDM::~TDM()
{
    DataModuleDestroy();
}

void TDM::Log(const QString& text, int level)
{
    Q_UNUSED(level);
    XLog(text);
}

void TDM::DataModuleCreate()
{
    UsersSyncPending = true;
    MaintenanceActive = false;
    // The Firebird client is linked in and the embedded engine comes from the system's installation, so
    // there is no client library to point at here. The per-run folder, the ini's settings, the workstation
    // configuration and the templates are the services', made before this.
    Set_SelectSQL();
    const TListCondition recipient = DocList::RecipientCondition(m_program.Own.Get_IDUsers());
    WhereSQL = recipient.sql;
    WhereParams = recipient.params;
    OrderSQL = u" DT_SEND desc"_s;
    // A restore cut short by a close leaves its work file, as large as the database, for good otherwise.
    const QString cutRestore = TThreadWork::CleanUpCutRestore(TDatabase::Get_DB_FileName());
    if (!cutRestore.isEmpty())
        XLog(cutRestore, u"dbmanager"_s);
    // Nothing writes into the body cache yet: a store killed half-way left its copies there for good otherwise.
    TDocumentStore::RemoveCacheLeftovers();
}

void TDM::DataModuleDestroy()
{
    FbDamage::SetListener({});
    TM_OnStart.stop();
    EndEarlyAttach();
    TM_DocsCheckNew.stop();
    // A backup or restore still running finishes with the files it works on before the program goes.
    TThreadWork::WaitForAll(30000);
    TThreadWork::HostGone(*this);
    FinishCheckTask(30000);
    // The handlers of all three workers reach members of this object that die before the components do:
    // a start still queued (the check's own follow-up, a list reload) must never run, and a run still going
    // ends before anything it uses is closed.
    WCThread.StopWorker();
    wcthrd2.StopWorker();
    wcthrd1.StopWorker();
    qEDO_Docs_Thread.Close();
    m_viewingPair.reset();
    // The services outlive this object: nothing of theirs calls it any more. The per-run folder goes with
    // them, after the check task has ended.
    m_program.HandOver.SetCheckRequest({});
    m_program.Database.OnDisconnect = {};
}

TThreadWork* TDM::NewThreadWork()
{
    return new TThreadWork(*this);
}

bool TDM::DatabaseFree() const
{
    // The incoming check, the list load and the zip export work on the data module's connections.
    return !WCThread.Busy() && !wcthrd2.Busy() && !wcthrd1.Busy();
}

void TDM::DatabaseReopened()
{
    QString error;
    if (!m_program.Store.DB_GetFolders(Folders, error))
        XLog(u"Ошибка при запросе папок: "_s + error, u"DB"_s);
}

void TDM::MaintenanceEnded(bool endedWell)
{
    emit updateDocsRequested();
    // The check tries again (and a database still damaged is told again).
    if (endedWell)
        ResetDatabaseDamage();
    // A timer turn during the job left the check timer off; the check comes back with the database.
    if (!CheckRunning() && !TM_DocsCheckNew.isActive())
        TM_DocsCheckNew.start();
}

void TDM::Set_SelectSQL()
{
    SelectSQL = DocList::SelectSQL(m_program.Settings.RecordsLimit());
}

void TDM::FinishCheckTask(int timeoutMs)
{
    // The incoming check may be writing into the temporary folder: it ends (or the wait runs out) before the
    // folder is removed.
    WCThread.FinishAllTasks(timeoutMs);
}

// ---- database ------------------------------------------------------------------------------------------

void TDM::TM_OnStartTimer()
{
    TM_OnStart.stop();
    emit startTimerFired();
    // The inbox: documents addressed to one of the own participants, of the kinds the list shows.
    const TListCondition inbox = DocList::InboxCondition(m_program.Own.Get_IDUsers());
    WhereSQL = inbox.sql;
    WhereParams = inbox.params;

    ::Log(u"Открытие базы FIREDAC"_s, u"DB"_s);
    QString error;
    TDatabase& database = m_program.Database;
    const bool existed = QFileInfo::exists(database.FileName());
    FbDamage::ClearLast();
    bool ok = database.Connect(error);
    // The database stays open through the connections just attached (or was never opened).
    EndEarlyAttach();
    if (ok) {
        ::Log(u"Открытие базы FIREDAC"_s, u"DB"_s);
        ::Log(u"Запрос к базе"_s, u"DB"_s);
        ok = m_program.Store.DB_GetFolders(Folders, error);
    }
    if (!ok) {
        ::Log(u"Ошибка при подключении к базе"_s, std::runtime_error(error.toStdString()), u"DB"_s);
        // Without an address the sentence would end in nothing: it is left out.
        const QString email = TProgramSettings::SupportEmail().trimmed();
        emit databaseConnectFailed(u"Ошибка при подключении к базе данных:\r\n"_s + error + u"\r\n"_s
            + (existed ? DamagedAtStartAdvice(FbDamage::LastFault()) : QString())
            + (email.isEmpty() ? QString() : u"Передайте информацию на email: "_s + email + u" "_s + u"\r\n"_s)
            + u"Сейчас будет сформирован отчет по данной ошибке, нажмите \"ОК\""_s);
        return;
    }
    // Building the indexes (on the first start after an upgrade of a large database, seconds) and the status
    // repair, which reads the whole table, run once the first rows are shown, in the background, in that
    // order; the list is loaded again when the repair changed a status. The incoming check waits for both.
    m_repairPending = true;
    if (!DocumentListRunning()) {
        emit waitPanelRequested(u"Запрос информации ..."_s);
        emit documentListRequested(OrderSQL);
        StartDocumentList(OrderSQL);
    }
    if (!DocumentListRunning())
        StartStatusRepair();
    ::Log(u"Запрос к базе - завершен"_s, u"DB"_s);
    TM_DocsCheckNew.setInterval(1000);
    TM_DocsCheckNew.start();
}

QString TDM::DamagedAtStartAdvice(FbDamage::Fault fault) const
{
    // Another program holding the file, a file that may not be opened or a full disk: the engine's text
    // says it, and nothing is wrong with the database.
    if (fault != FbDamage::Fault::Damage && fault != FbDamage::Fault::Other)
        return {};
    const QString file = QDir::toNativeSeparators(m_program.Database.FileName());
    return u"\r\nБаза данных может быть повреждена. Что поможет: закройте программу и переименуйте файл "_s + file
        + u" (сохраните его, он нужен для разбора ошибки); при следующем запуске программа создаст новую пустую "
          u"базу. Затем восстановите базу из архивной копии: «Настройки» → «Работа с базой данных» → "
          u"«Восстановить из архивной копии»; документы, полученные после создания копии, будут загружены заново "
          u"из папок «Обработанные».\r\n\r\n"_s;
}

void TDM::CreateIndexs(TDocumentStore& store)
{
    CreateIndex(
        store, u"IDX_USERS_FILETYPE"_s, u"CREATE INDEX IDX_USERS_FILETYPE ON DOCS (ID_AUTHOR,ID_RECIPIENT,FILETYPE)"_s);
    CreateIndex(store, u"IDX_PARENTFILEGUID_FILETYPE"_s,
        u"CREATE INDEX IDX_PARENTFILEGUID_FILETYPE ON DOCS (PARENTFILEGUID,FILETYPE)"_s);
    // "Удаленные" and the user's folders are chosen by folder alone: without it they read the whole table.
    CreateIndex(store, u"IDX_ID_FOLDER"_s, u"CREATE INDEX IDX_ID_FOLDER ON DOCS (ID_FOLDER)"_s);
    for (const DocList::SortIndex& index : DocList::SortIndexes())
        CreateIndex(store, index.name, index.statement);
    DropRetiredIndexes(store);
}

void TDM::DropRetiredIndexes(TDocumentStore& store)
{
    // Looked up in the database, not the ini: an index left behind without the ini knowing is paid for by
    // every document stored all the same.
    QList<QVariantMap> rows;
    QString error;
    if (!store.QueryRows(
            u"SELECT TRIM(RDB$INDEX_NAME) AS NAME FROM RDB$INDICES WHERE RDB$RELATION_NAME = 'DOCS'"_s, rows, error)) {
        ::Log(u"Ошибка при чтении списка индексов "_s + error, u"DB"_s);
        return;
    }
    const QString ini = AppPaths::IniFile();
    for (const QVariantMap& row : std::as_const(rows)) {
        const QString name = row.value(u"NAME"_s).toString();
        if (!DocList::RetiredIndexes().contains(name))
            continue;
        ::Log(u"Удаление индекса "_s + name, u"DB"_s);
        if (!store.ExecuteQuery(u"DROP INDEX "_s + name, error)) {
            // Tried again at the next start.
            ::Log(u"Ошибка при удалении индекса "_s + name + u" "_s + error, u"DB"_s);
            continue;
        }
        ::Log(u"Удален индекс "_s + name, u"DB"_s);
        // A later version that builds an index of that name again finds it still to be made.
        INI_Write(u"DB"_s, name, u"0"_s, ini);
    }
}

void TDM::CreateIndex(TDocumentStore& store, const QString& name, const QString& statement)
{
    const QString ini = AppPaths::IniFile();
    if (INI_Read(u"DB"_s, name, u"0"_s, ini) != u"0"_s)
        return;
    ::Log(u"Создание индекса "_s + name, u"DB"_s);
    QString error;
    if (!store.ExecuteQuery(statement, error)) {
        ::Log(u"Ошибка при создании индекса "_s + name + u" "_s + error, u"DB"_s);
        INI_Write(u"DB"_s, name, u"2"_s, ini);
        INI_Write(u"DB"_s, name + u"_Error"_s, error, ini);
        return;
    }
    ::Log(u"Создан индекс "_s + name, u"DB"_s);
    INI_Write(u"DB"_s, name, u"1"_s, ini);
}

void TDM::StartEarlyAttach()
{
    // A database still to be created is created by the start timer's attach.
    if (!QFileInfo::exists(m_program.Database.Params().database))
        return;
    // The engine's environment is set on this thread, before another one can read it.
    FbEngine::prepareEnvironment();
    m_earlyConnection = std::make_unique<FbConnection>();
    m_earlyAttach = std::make_unique<TWorkerJob>(u"EarlyAttach"_s);
    const bool started
        = m_earlyAttach->Start([connection = m_earlyConnection.get(), params = m_program.Database.Params()] {
              // A failure is the start timer's to tell.
              QString ignored;
              if (!connection->open(params, ignored))
                  connection->close();
          });
    if (!started)
        m_earlyAttach.reset();
}

void TDM::EndEarlyAttach()
{
    // The job's deletion waits for the attach.
    m_earlyAttach.reset();
    if (m_earlyConnection) {
        m_earlyConnection->close();
        m_earlyConnection.reset();
    }
}

std::unique_ptr<TDatabase> TDM::TakeViewingPair()
{
    return std::move(m_viewingPair);
}

void TDM::GiveBackViewingPair(std::unique_ptr<TDatabase> pair)
{
    const TDatabase& database = m_program.Database;
    if (!pair || m_viewingPair || MaintenanceActive || !database.IsConnected() || !pair->IsConnected()
        || pair->Params().database != database.Params().database)
        return;
    m_viewingPair = std::move(pair);
}

void TDM::CloseConnections()
{
    EndEarlyAttach();
    m_program.Database.Disconnect();
    qEDO_Docs_Thread.Close();
    m_checkStoreHooks = {};
}

// ---- document list -------------------------------------------------------------------------------------

bool TDM::StartDocumentList(const QString& order)
{
    // A backup, restore or validation holds the database; its end asks for the list again.
    if (m_docListRunning || StopWork())
        return false;
    // The worker never reads this object: the row to keep and the statement go with the start.
    KeepFileGUID = qEDO_Docs.CurrentGuid();
    TDocListRequest request;
    request.select = SelectSQL;
    request.where = WhereSQL;
    request.params = WhereParams;
    request.order = order;
    request.database = m_program.Database.Params();
    request.handOverFile = DocsHandOverFile();
    m_docListRunning = tskRelayPanelGetData.START(QVariant::fromValue(request));
    return m_docListRunning;
}

void TDM::tskRelayPanelGetDataExecute(QVariant& param)
{
    const TDocListRequest request = param.value<TDocListRequest>();
    TDocListResult result;
    result.order = request.order;
    result.ok = qEDO_Docs_Thread.RequestData(request, true, result.error);
    result.written = qEDO_Docs_Thread.FileWritten();
    if (!result.ok)
        XLog(result.error);
    param = QVariant::fromValue(result);
}

void TDM::tskRelayPanelGetDataFinish(const QVariant& param)
{
    m_docListRunning = false;
    const TDocListResult result = param.value<TDocListResult>();
    XLog(u"TaskGetDataFinish..."_s);
    emit documentListLoaded();
    if (result.ok)
        OrderSQL = result.order;
    const QString file = DocsHandOverFile();
    XLog(u"TaskGetDataFinish. Размер ответа: "_s + QString::number(QFileInfo(file).size()));
    // A load that wrote nothing (the new statement and the previous one both failed) keeps the rows
    // shown; a file of an earlier run is never taken for this one's list. Either way the list could not be
    // read, and an empty grid must not pass for an empty inbox: the window says so.
    QString unreadable = result.written ? QString() : result.error;
    if (result.written && QFileInfo::exists(file)) {
        QString error;
        if (!qEDO_Docs.LoadFromFile(file, error)) {
            XLog(u"TaskGetDataFinish. Exception "_s + error);
            unreadable = error;
        } else if (!KeepFileGUID.isEmpty()) {
            qEDO_Docs.LocateGuid(KeepFileGUID);
        }
    }
    m_docListError = unreadable;
    emit documentListRead(unreadable);
    XLog(u"TaskGetDataFinish.End"_s);
    if (m_repairPending)
        StartStatusRepair();
    else if (m_reloadAfterList)
        StartDocumentList(OrderSQL);
    m_reloadAfterList = false;
}

void TDM::StartStatusRepair()
{
    // The repair attaches a pair of its own: a backup, restore or validation that took its turn while the
    // first list load was ending holds the database, and the repair asks again until it is given back.
    if (StopWork()) {
        QTimer::singleShot(kRepairRetryMs, this, [this] {
            if (m_repairPending)
                StartStatusRepair();
        });
        return;
    }
    m_repairPending = false;
    if (m_repairRunning)
        return;
    m_repairRunning = tskRestoreDocsStatus.START(0);
}

void TDM::tskRestoreDocsStatusExecute(QVariant& param)
{
    int changed = 0;
    TDatabase db;
    QString error;
    if (!db.ConnectLike(m_program.Database, error)) {
        XLog(u"DB_RestoreDocsStatus. Ошибка при подключении к базе: "_s + error);
    } else {
        TDocumentStore store(db);
        // The repair looks for answers by their parent: the parent's index first.
        CreateIndexs(store);
        store.DB_RestoreDocsStatus(&changed);
    }
    param = changed;
}

void TDM::tskRestoreDocsStatusFinish(const QVariant& param)
{
    m_repairRunning = false;
    if (param.toInt() <= 0)
        return;
    // The list shown was read before the repair: once more with the statuses it set.
    if (!StartDocumentList(OrderSQL) && DocumentListRunning())
        m_reloadAfterList = true;
}
