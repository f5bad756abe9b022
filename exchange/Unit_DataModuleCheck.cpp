// The data module's incoming check, its timer and the service requests.

#include "Unit_DataModule.h"

#include "FbDamage.h"
#include "ProgramServices.h"
#include "TDatabase.h"
#include "Unit_FS.h"
#include "Unit_Log.h"

#include <QDir>
#include <QFileInfo>
#include <QStorageInfo>
#include <QThread>

using namespace Qt::StringLiterals;

void TDM::InitCheckTask()
{
    connect(&TM_DocsCheckNew, &QTimer::timeout, this, &TDM::TM_DocsCheckNewTimer);
    CheckNewDocs.SetOnExecute(
        [this](TTask* task, quint16 msg, QVariant& param) { CheckNewDocsExecute(task, msg, param); });
    CheckNewDocs.SetOnMessage([this](TTask*, quint16 msg, const QVariant& param) { CheckNewDocsMessage(msg, param); });
    CheckNewDocs.SetOnFinish([this](TTask*, quint16, const QVariant& param) { CheckNewDocsFinish(param); });
    // Met on any connection, in any thread; told in the main thread.
    FbDamage::SetListener([this](FbDamage::Fault fault, const QString& text) {
        QMetaObject::invokeMethod(
            this,
            [this, fault, text] {
                if (fault == FbDamage::Fault::NoSpace)
                    DiskFullSeen(text);
                else
                    DatabaseDamageSeen(text);
            },
            Qt::QueuedConnection);
    });
}

void TDM::DiskFullSeen(const QString& engineText)
{
    m_diskFullAvailable = QStorageInfo(QFileInfo(m_program.Database.FileName()).absolutePath()).bytesAvailable();
    // The machine's time: a retry interval, which a stopped test clock would never let pass.
    m_diskFullSince = QDateTime::currentDateTime();
    // Told once until a check stores documents again; the check keeps its rhythm meanwhile.
    if (m_diskFull)
        return;
    m_diskFull = true;
    XLog(u"Недостаточно места на диске для базы данных: "_s + engineText, u"Errors"_s);
    m_program.Notices.ShowMessageFrm(u"Недостаточно места на диске для базы данных "_s
        + QDir::toNativeSeparators(m_program.Database.FileName())
        + u".\r\n\r\nНовые документы не сохраняются, пока на диске нет места; база данных не повреждена. "
          u"Освободите место на диске: проверка новых документов повторяется сама и сохранит все полученные "
          u"документы, как только место появится. Пакеты остаются в папках обмена до этого.\r\n\r\n"
          u"Подробности: "_s
        + engineText);
}

void TDM::DatabaseDamageSeen(const QString& engineText)
{
    // A database that could not be opened at all is the start-up's to tell (its box and the report).
    if (m_databaseDamaged || !m_program.Database.IsConnected())
        return;
    m_databaseDamaged = true;
    TM_DocsCheckNew.stop();
    XLog(u"База данных может быть повреждена: "_s + engineText, u"Errors"_s);
    m_program.Notices.ShowMessageFrm(u"Не удалось прочитать или записать базу данных "_s
        + QDir::toNativeSeparators(m_program.Database.FileName()) + u":\r\n"_s + engineText
        + u"\r\n\r\nБаза данных может быть повреждена. Восстановите её из резервной копии "
          u"или проверьте её: «Настройки» → «Работа с базой данных» → «Восстановить из архивной копии» или «Проверить "
          u"корректность данных».\r\n\r\n"
          u"Проверка новых документов остановлена до перезапуска программы или до окончания обслуживания базы; "
          u"полученные пакеты остаются в папках обмена и будут загружены потом."_s);
    // A running check says it at its end; otherwise the bar would go on telling the last check done.
    if (!m_checkActive)
        emit checkStatusChanged(CheckStatusPanels(m_check.WaitingIn(m_program.Awp.Get_CF2Dir(), u".CF2"_s)));
}

QStringList TDM::CheckStatusPanels(const TCheckNewDocs::Waiting& waiting) const
{
    // Checks stopped after damage are told as such, not as a check that ran.
    QStringList panels {
        m_databaseDamaged ? u"Проверка новых документов остановлена"_s : u"Проверка новых документов выполнена"_s,
        m_program.Clock.Now().toString(u"dd.MM.yyyy hh:mm:ss"_s),
        u"Размер базы: "_s + QString::number(FSize_Kb(m_program.Database.FileName())) + u" Кб"_s, QString()};
    panels[3] = u"Ожидает обработку: "_s + QString::number(waiting.count);
    return panels;
}

bool TDM::RoomForAnotherTry() const
{
    constexpr qint64 kMoreRoom = 1024 * 1024;
    constexpr qint64 kRetrySeconds = 300;
    const qint64 available = QStorageInfo(QFileInfo(m_program.Database.FileName()).absolutePath()).bytesAvailable();
    return available >= m_diskFullAvailable + kMoreRoom
        || m_diskFullSince.secsTo(QDateTime::currentDateTime()) >= kRetrySeconds;
}

void TDM::Docs_CheckNew(int Delay)
{
    // A backup, restore or validation holds the database: no check may start until it ends, however it
    // is asked for (the menu, a hand-over, the end of an earlier check); the job's end arms the timer.
    if (StopWork())
        return;
    // A damaged database fails every import the same way: the packets wait in their folders instead.
    if (m_databaseDamaged)
        return;
    TM_DocsCheckNew.stop();
    UpdateFileName = m_program.Awp.Get_AWP_Dir_Requests() + u"Quillvane.Exchange.update"_s;
    NewVersionFound = false;
    const AwpConfig& awp = m_program.Awp;
    CF1Dir = awp.Get_CF1Dir();
    CF2Dir = awp.Get_CF2Dir();
    if (m_checkActive)
        return;
    DocsChanged = false;
    // The worker gets copies: nothing it reads changes while it runs.
    m_checkFolders = {CF1Dir, CF2Dir, awp.Get_AWP_Dir_Requests(), UpdateFileName};
    m_checkStoreHooks = m_program.Own.StoreHooks();
    m_noSpaceAtCheckStart = FbDamage::Count(FbDamage::Fault::NoSpace);
    m_checkActive = CheckNewDocs.START(TCheckNewDocs::kStartCode, Delay);
}

void TDM::Docs_CheckNewByUser()
{
    CheckStartedByUser = true;
    Docs_CheckNew(3);
}

void TDM::TM_DocsCheckNewTimer()
{
    TM_DocsCheckNew.stop();
    TM_DocsCheckNew.setInterval(30000);
    // A backup, restore or validation keeps the check away from the database; a check started
    // otherwise arms the timer again when it ends.
    if (StopWork())
        return;
    // The start-up status repair writes on its own connection: the check waits for its end.
    if (StatusRepairRunning()) {
        TM_DocsCheckNew.setInterval(1000);
        TM_DocsCheckNew.start();
        return;
    }
    // A full disk: the check tries again once there is more room than when the write failed, and in any
    // case every few minutes (a quota's room is not seen in the free space).
    if (m_diskFull && !RoomForAnotherTry()) {
        TM_DocsCheckNew.start();
        return;
    }
    // The workstation program may have written its configuration after this program started.
    m_program.ReReadAwpConfig();
    if (UsersSyncPending) {
        RunSynchronization();
        UsersSyncPending = false;
    }
    Docs_CheckNew(2);
}

void TDM::CheckNewDocsExecute(TTask* task, quint16 msg, QVariant& param)
{
    const int delay = param.toInt();
    param = false;
    // A damaged database ends the turn like a close: the packet in hand goes back to its folder.
    auto terminated
        = [task, damage = FbDamage::Count()] { return task->GetTerminated() || FbDamage::Count() != damage; };
    TDatabase db;
    QString error;
    if (!db.ConnectLike(m_program.Database, error)) {
        XLog(u"Ошибка при подключении к базе: "_s + error, u"Errors"_s);
        return;
    }
    TDocumentStore store(db, m_checkStoreHooks);
    TUsersDirectory users(db, {[folder = m_checkFolders.RequestsDir] { return folder; }, terminated, &m_program.Clock});
    TCheckNewDocs::Hooks hooks;
    hooks.terminated = terminated;
    hooks.progress = [task](int count, int index) {
        task->PostMessage(TCheckNewDocs::kMsgProgress, QVariantList {count, index});
    };
    hooks.userMessage = [task](const QString& text) { task->PostMessage(TCheckNewDocs::kMsgUser, text); };
    hooks.clock = &m_program.Clock;
    m_check.SetHooks(hooks);
    param = m_check.Execute(msg, delay, m_checkFolders, store, users);
}

void TDM::CheckNewDocsMessage(quint16 msg, const QVariant& param)
{
    if (msg == TCheckNewDocs::kMsgProgress) {
        const QVariantList values = param.toList();
        const int count = values.value(0).toInt();
        const int index = values.value(1).toInt();
        DocsChanged = true;
        emit checkProgress(
            count, index, u"Обработка документов: "_s + QString::number(index) + u" из "_s + QString::number(count));
    } else if (msg == TCheckNewDocs::kMsgUser) {
        m_program.Notices.ShowMessageFrm(param.toString());
    }
}

void TDM::CheckNewDocsFinish(const QVariant& param)
{
    m_checkActive = false;
    NewVersionFound = param.toBool();
    // Every waiting entry is counted; only one the turn did not read brings the next turn closer: a packet
    // that failed, or one that can never be read, waits for the usual 30 s.
    const TCheckNewDocs::Waiting waiting = m_check.WaitingIn(CF2Dir, u".CF2"_s);
    emit checkStatusChanged(CheckStatusPanels(waiting));
    // A turn that worked on packets and met no full disk: there is room again.
    const bool noSpaceInTurn = FbDamage::Count(FbDamage::Fault::NoSpace) != m_noSpaceAtCheckStart;
    if (m_diskFull && DocsChanged && !noSpaceInTurn)
        m_diskFull = false;
    // Packets kept back by a full disk wait for the timer's turn, not for a new check every few seconds.
    if (waiting.untried > 0 && !m_diskFull)
        Docs_CheckNew(5);
    if (CheckStartedByUser)
        m_program.Notices.Show_Inf_Form(u"Документы"_s, u"Проверка завершена"_s, 0, 5);
    CheckStartedByUser = false;
    if (DocsChanged)
        emit updateDocsRequested();
    if (!m_databaseDamaged)
        TM_DocsCheckNew.start();
    if (NewVersionFound && !UpdateReminderDeferred) {
        const QString version = u"Новая версия: "_s + FileVersion(UpdateFileName);
        emit newVersionFound(version);
        if (m_announcedUpdate != version) {
            m_announcedUpdate = version;
            m_program.Notices.Show_Inf_Form(u"Внимание"_s, u"Найдено важное обновление для программы"_s, 0, 10);
        }
    }
}

// ---- directory synchronisation ------------------------------------------------------------------------

void TDM::RunSynchronization()
{
    QString error;
    if (!m_program.Requests.Users_RequestChanges(error))
        XLog(u"Ошибка при запросе справочника участников: "_s + error);
}
