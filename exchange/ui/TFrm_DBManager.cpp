/*
 * Runs the maintenance of the database from one dialog. Backup, restore and validation are worker
 * jobs: a click handler has runJob() prepare the job and block the buttons, then hands it to
 * StartJob, and the job's end comes back through DBManagerThreadFinish(), which frees the buttons
 * and shows the outcome. The report is built directly in its click handler without a job. The
 * enabled state of DBPanel is the only busy mark, and JobRunning() reads it.
 */
#include "TFrm_DBManager.h"

#include "DbReport.h"
#include "IWorkerJobs.h"
#include "ProgramServices.h"
#include "TFrm_ShowInfo.h"
#include "Unit_Dialogs.h"
#include "Unit_FS.h"
#include "Unit_Shell.h"
#include "Unit_WorkThread.h"

#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {
// Shared by the save dialog of the backup and the open dialog of the restore.
const QString kFilter = u"База Quillvane.ЭДО|*.hvdb2"_s;
}

TFrm_DBManager::TFrm_DBManager(TProgramServices& program, IWorkerJobs& jobs, QWidget* parent)
    : QDialog(parent)
    , m_program(program)
    , m_jobs(jobs)
{
    StartJob = [](TThreadWork* job) { job->Start(); };
    setWindowTitle(u"Работа с базой данных"_s);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(315, 315);
    auto* layout = new QVBoxLayout(this);
    PB_Wait = new QProgressBar(this);
    PB_Wait->setRange(0, 0); // marquee
    PB_Wait->setTextVisible(false);
    PB_Wait->hide();
    DBPanel = new QWidget(this);
    auto* panel = new QVBoxLayout(DBPanel);
    btnBackup = new QPushButton(u"Создать архивную копию базы"_s, DBPanel);
    btnRestore = new QPushButton(u"Восстановить из архивной копии"_s, DBPanel);
    btnReport = new QPushButton(u"Просмотреть отчет по текущей базе"_s, DBPanel);
    btnValidate = new QPushButton(u"Проверить корректность данных"_s, DBPanel);
    cmbx_validatemode = new QComboBox(DBPanel);
    cmbx_validatemode->addItems({u"Анализ данных"_s, u"Только проверка"_s, u"Исправить ошибки"_s, u"Удалить мусор"_s});
    // Adding items to an empty combo box selects the first one, so the selection is removed
    // afterwards to let the placeholder show. ValidationTask() then gets -1 and treats it like
    // entry 0.
    cmbx_validatemode->setCurrentIndex(-1);
    cmbx_validatemode->setPlaceholderText(u"Анализ"_s);
    for (QWidget* w :
        {static_cast<QWidget*>(btnBackup), static_cast<QWidget*>(btnRestore), static_cast<QWidget*>(btnReport),
            static_cast<QWidget*>(btnValidate), static_cast<QWidget*>(cmbx_validatemode)})
        panel->addWidget(w);
    panel->addStretch();
    layout->addWidget(DBPanel);
    layout->addWidget(PB_Wait);
    connect(btnBackup, &QPushButton::clicked, this, &TFrm_DBManager::btnBackupClick);
    connect(btnRestore, &QPushButton::clicked, this, &TFrm_DBManager::btnRestoreClick);
    connect(btnReport, &QPushButton::clicked, this, &TFrm_DBManager::btnReportClick);
    connect(btnValidate, &QPushButton::clicked, this, &TFrm_DBManager::btnValidateClick);
}

int TFrm_DBManager::NoticeSeconds(const QString& file)
{
    // A file of 250 MB gives 25 + 5 = 30 seconds; anything below 10 MB gives 5.
    return int(FSize_Mb(file) / 10) + 5;
}

int TFrm_DBManager::ValidationTask(int modeIndex)
{
    // The cases follow the order in which the constructor fills cmbx_validatemode, so a new or
    // moved entry has to be changed in both places. Entry 0 and "none chosen" both fall to the
    // default, the analysis.
    switch (modeIndex) {
    case 1:
        return WorkTask::ValidateCheckOnly;
    case 2:
        return WorkTask::ValidateRepair;
    case 3:
        return WorkTask::ValidateSweep;
    default:
        return WorkTask::ValidateAnalyse;
    }
}

bool TFrm_DBManager::JobRunning() const
{
    return !DBPanel->isEnabled();
}

// The job is returned unstarted so that the caller can still add to it, as the restore does with
// its question. The panel is already disabled by then, so each call has to be followed by
// StartJob, or the buttons stay blocked. sizeOf only sets how long the notice stays and may be
// another file than the target.
TThreadWork* TFrm_DBManager::runJob(int task, const QString& target, const QString& notice, const QString& sizeOf)
{
    m_program.Notices.Show_Inf_Form(u"База данных"_s, notice, 0, NoticeSeconds(sizeOf));
    PB_Wait->show();
    DBPanel->setEnabled(false);
    auto* job = m_jobs.NewThreadWork();
    job->ThreadWorkTask = task;
    job->TargetFileName = target;
    // The dialog may be destroyed while the job still runs; the QPointer is null then and the end
    // of the job is ignored here.
    job->OnTerminate = [self = QPointer<TFrm_DBManager>(this)](TThreadWork* ended) {
        if (self)
            self->DBManagerThreadFinish(ended);
    };
    return job;
}

void TFrm_DBManager::btnBackupClick()
{
    // The time is written without colons because Windows does not allow them in file names:
    // 14:07:09 becomes 140709.
    QString file = u"База Quillvane.ЭДО "_s + m_program.Clock.Now().toString(u"yyyy.MM.dd hhmmss"_s) + u".hvdb2"_s;
    if (!Dialogs::SaveFile(this, kFilter, u"hvdb2"_s, file))
        return;
    // The archive has yet to be written, so the notice is timed by the size of the working
    // database.
    StartJob(runJob(WorkTask::Backup, file, u"Создание резервной копии..."_s, m_program.DatabaseFile()));
}

void TFrm_DBManager::btnRestoreClick()
{
    // Only finished archives carry ".hvdb2": a backup still running is written as ".hvdb2.bak".
    QString file;
    if (!Dialogs::SelectFile(this, kFilter, file))
        return;
    // The job holds the database from now on: the incoming check and every writer stop before the
    // archive is read and the documents counted, and stay stopped while the user compares the two, until
    // the restore has ended or was cancelled.
    TThreadWork* job = runJob(WorkTask::Restore, file, u"Чтение архивной копии..."_s, file);
    // Has to be set before StartJob. The job calls it with the counts it has read, and the
    // returned value decides whether the restore goes on. It opens a dialog, so it must run on the
    // GUI thread. If the window is gone there is nobody to ask, and that counts as a refusal.
    job->ConfirmRestore = [self = QPointer<TFrm_DBManager>(this)](TThreadWork* read) {
        if (!self)
            return false;
        if (!Dialogs::Confirm(self, self->RestoreQuestion(*read))) {
            self->m_program.Notices.Show_Inf_Form(u"База данных"_s, u"Восстановление отменено"_s, 0, 5);
            return false;
        }
        self->m_program.Notices.Show_Inf_Form(u"База данных"_s, u"Восстановление базы..."_s, 0,
            NoticeSeconds(TThreadWork::RestoreWorkFile(TProgramServices::DatabaseFile())));
        return true;
    };
    StartJob(job);
}

QString TFrm_DBManager::RestoreQuestion(const TThreadWork& job)
{
    const QString format = u"dd.MM.yyyy hh:mm:ss"_s;
    // A negative count means that counting failed, and the user reads that in place of a number.
    auto count = [](qint64 n) { return n >= 0 ? QString::number(n) : u"(не удалось подсчитать)"_s; };
    QString text = u"Восстановить базу данных из архивной копии?\r\n"_s + QFileInfo(job.TargetFileName).fileName()
        + u"\r\n\r\n"_s + u"Архивная копия от "_s
        + (job.BackupDate.isValid() ? job.BackupDate.toString(format) : u"(дата неизвестна)"_s) + u": документов "_s
        + count(job.BackupDocuments) + u"\r\n"_s + u"Текущая база на "_s + m_program.Clock.Now().toString(format)
        + u": документов "_s + count(job.CurrentDocuments) + u"\r\n\r\n"_s;
    // Subtracted only when both counts are known. With 100 documents in the archive and 120 after
    // the restore, 20 are announced as loaded again and 120 as the final total.
    const qint64 brought
        = job.RestoredDocuments >= 0 && job.BackupDocuments >= 0 ? job.RestoredDocuments - job.BackupDocuments : 0;
    if (brought > 0)
        text += u"Документы, полученные после создания копии, будут загружены в восстановленную базу заново из "
                u"обработанных пакетов (папки «Обработанные»): документов "_s
            + QString::number(brought) + u". После восстановления в базе будет документов "_s
            + QString::number(job.RestoredDocuments) + u"."_s;
    else
        text += u"Документов, полученных после создания копии, в обработанных пакетах нет: восстановленная база "
                u"будет такой, какой была при создании копии."_s;
    // Added after either text above, because documents that cannot be loaded again do not depend
    // on how many can.
    if (!job.NotBroughtBack.isEmpty())
        text += u"\r\nНе удастся загрузить заново документов: "_s + QString::number(job.NotBroughtBack.size())
            + u" (их файлов больше нет в папках обмена или они не читаются; подробности в журнале dbmanager)."_s;
    text += u"\r\n\r\nТекущая база будет сохранена рядом под именем с датой. Проверка новых документов "
            u"остановлена до конца восстановления."_s;
    return text;
}

void TFrm_DBManager::btnValidateClick()
{
    // The target is the working database itself, which also gives the notice its time.
    StartJob(runJob(ValidationTask(cmbx_validatemode->currentIndex()), m_program.DatabaseFile(),
        u"Проверка корректности базы..."_s, m_program.DatabaseFile()));
}

void TFrm_DBManager::DBManagerThreadFinish(TThreadWork* job)
{
    // The window is made idle before anything is shown or emitted, so JobRunning() is already
    // false for whoever receives jobFinished.
    DBPanel->setEnabled(true);
    PB_Wait->hide();
    const QString caption = u"Информация"_s + u" "_s + m_program.Clock.Now().toString(u"yyyy.MM.dd hh:mm:ss"_s);
    // An error wins over a result: a job that has both shows only the error, and a job with
    // neither ends without a window. show() does not wait, so jobFinished is emitted while the
    // text is still open.
    if (!job->ErrorText.isEmpty()) {
        auto* info = new TFrm_ShowInfo(caption, u"Выявлены ошибки при обработке информации:\r\n"_s + job->ErrorText);
        info->show();
    } else if (!job->ResultText.isEmpty()) {
        // A job that worked says what it did, so that its end is not only the marquee stopping.
        auto* info = new TFrm_ShowInfo(caption, job->ResultText);
        info->show();
    }
    emit jobFinished();
}

void TFrm_DBManager::btnReportClick()
{
    // The report is built within this call, so there is neither a marquee nor a jobFinished
    // signal. The panel is enabled again on success and failure alike, and an early return added
    // here would have to do the same.
    DBPanel->setEnabled(false);
    QString file, error;
    if (GetReportDB(m_program.Store, m_jobs.MaintenanceFlag(), m_program.Notices, file, error, m_program.Clock)) {
        m_program.Notices.Show_Inf_Form(u"База данных"_s, u"Открытие отчета..."_s, 0, 3);
        Dialogs::OpenWritten(this, file);
    } else {
        m_program.Notices.Show_Inf_Form(u"Ошибка"_s, error, 0, 15);
    }
    DBPanel->setEnabled(true);
}
