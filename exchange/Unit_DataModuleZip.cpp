#include "Unit_DataModule.h"

#include "ArchiveEntries.h"
#include "ProgramServices.h"
#include "TDatabase.h"
#include "Unit_FS.h"
#include "Unit_Log.h"
#include "Unit_Shell.h"
#include "ZipExport.h"

#include <QDir>
#include <QFileInfo>

using namespace Qt::StringLiterals;

// The zip export of the list without print forms: the worker exports and packs on an attachment of its
// own, the dialogs before and the messages after belong to the main thread.

void TDM::InitZipTask()
{
    tskRelayPanelExportToZip.SetOnExecute(
        [this](TTask* task, quint16, QVariant& param) { tskRelayPanelExportToZipExecute(task, param); });
    tskRelayPanelExportToZip.SetOnFinish(
        [this](TTask*, quint16, const QVariant& param) { tskRelayPanelExportToZipFinish(param); });
}

bool TDM::StartExportToZip(const QList<TDocument>& rows, const QString& archive)
{
    if (rows.isEmpty())
        return false;
    ZipExport::Job job;
    job.rows = rows;
    job.archive = archive;
    QString error;
    // Made now, so an export started in the same second gets a folder of its own.
    const QString tempDir = m_program.TempDir();
    job.stagingDir = MakeStagingFolder(tempDir, m_program.Clock.Now(), error);
    if (job.stagingDir.isEmpty()) {
        XLog(error);
        return false;
    }
    job.database = m_program.Database.Params();
    job.hooks = m_program.Own.StoreHooks();
    job.supportEmail = TProgramSettings::SupportEmail();
    job.errorDir = tempDir;
    job.clock = &m_program.Clock;
    return tskRelayPanelExportToZip.START(QVariant::fromValue(job));
}

void TDM::tskRelayPanelExportToZipExecute(TTask* task, QVariant& param)
{
    const ZipExport::Job job = param.value<ZipExport::Job>();
    ZipExport::Result result;
    result.archive = job.archive;
    result.stagingDir = job.stagingDir;
    TDatabase db;
    QString error;
    if (!db.ConnectLike(job.database, error)) {
        result.error = error;
    } else {
        TDocumentStore store(db, job.hooks);
        result = ZipExport::Run(job, store, [task] { return task->GetTerminated(); });
    }
    param = QVariant::fromValue(result);
}

void TDM::tskRelayPanelExportToZipFinish(const QVariant& param)
{
    const ZipExport::Result result = param.value<ZipExport::Result>();
    // What the desktop would not open is said with where it lies.
    const auto open = [this](const QString& file) {
        if (!OpenFile(file))
            m_program.Notices.ShowMessageFrm(NotOpenedText(file));
    };
    if (!result.packed) {
        XLog(u"Не удалось создать архив из документов: "_s + result.error);
        const QString text = u"Не удалось создать архив из документов.\r\n"_s + result.error;
        if (ZipExportWarn)
            ZipExportWarn(text);
        else
            m_program.Notices.ShowMessageFrm(text);
        if (QFileInfo::exists(result.stagingDir))
            open(result.stagingDir);
    } else {
        m_program.Notices.Show_Inf_Form(u"Документы успешно записаны в архив"_s, result.archive, 0, 5);
        open(result.archive);
    }
    // The list stays in the per-run folder (removed at exit) rather than going while it may be unread.
    if (!result.errorFile.isEmpty())
        open(result.errorFile);
    m_program.Notices.Show_Inf_Form(u"Сохранение документов"_s, u"Завершено"_s, 0, 5);
    emit zipExportFinished(result.packed, result.error);
}
