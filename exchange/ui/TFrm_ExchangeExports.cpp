// The main window's exports and reports: the list, one document or the list by folders as a zip archive,
// the register of the list, the pairs report and the diagnostic report.

#include "TFrm_Exchange.h"

#include "DiagnosticReport.h"
#include "DocKinds.h"
#include "HandOverRecords.h"
#include "IDocumentWindows.h"
#include "OutgoingFile.h"
#include "ProgramServices.h"
#include "TArchiveExport.h"
#include "TDocGridModel.h"
#include "TDocList.h"
#include "TFrm_Reports.h"
#include "Unit_CDS_Extensions.h"
#include "Unit_DataModule.h"
#include "Unit_Dialogs.h"
#include "Unit_FS.h"
#include "Unit_Log.h"
#include "Unit_Shell.h"
#include "Unit_WorkThread.h"

#include <QFileInfo>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>

using namespace Qt::StringLiterals;

namespace {

// The folder export's print forms through the document windows; none while they are not handed over.
TArchiveExport::PrintForms PrintFormsOf(IDocumentWindows* documents)
{
    // An empty function stands for no print forms, so the caller can pass the result on without a
    // test of its own.
    if (!documents)
        return {};
    // The plain pointer is captured, not ownership: the document windows must live as long as the
    // export that calls this. The result comes back through done, not as a return value.
    return [documents](const QString& file, const TDocument& document, bool withSignatures,
               const TArchiveExport::PrintFormsDone& done) {
        documents->ExportPrintForms(file, document, withSignatures, done);
    };
}

// StartArchiveExport takes its mode as an int. These constants are the enum's values in that form,
// and the method casts them back when it makes the job.
constexpr int kModeList = int(TArchiveExport::Mode::List);
constexpr int kModeSingle = int(TArchiveExport::Mode::Single);
constexpr int kModeFolders = int(TArchiveExport::Mode::Folders);

} // namespace

// Copies the listed rows into a list of their own, which later changes of the table do not touch.
// A row that cannot be read is left out, so the result may be shorter than RecordCount().
QList<TDocument> TFrm_Exchange::ListedDocuments() const
{
    QList<TDocument> rows;
    const TDocsTable& table = m_dm.qEDO_Docs.Table();
    for (int r = 0; r < m_dm.qEDO_Docs.RecordCount(); ++r) {
        TDocument d;
        if (Get_DocumentInfoFromRow(table, r, d))
            rows << d;
    }
    return rows;
}

void TFrm_Exchange::SaveListToZipClick()
{
    // One export at a time, as there is a single m_export to hold the job. An empty list ends here
    // too, before the user is asked for a file name.
    if (ExportRunning() || m_dm.qEDO_Docs.RecordCount() == 0)
        return;
    QString archive = u"Документы "_s + m_program.Clock.Now().toString(u"yyyyMMdd hhmmss"_s) + u".zip"_s;
    if (!Dialogs::SaveFile(this, u"Zip-архив|*.zip"_s, u".zip"_s, archive))
        return;
    StartArchiveExport(kModeList, ListedDocuments(), archive, false);
}

void TFrm_Exchange::SaveCurrentToZipClick()
{
    // The row is copied before the dialog opens, so the document saved is the one that was current
    // when the command was chosen.
    TDocument current;
    QString error;
    if (ExportRunning() || !m_dm.qEDO_Docs.Get_DocumentInfoFromCurrentRecord(current, error))
        return;
    QString archive = u"Документы "_s + m_program.Clock.Now().toString(u"yyyyMMdd hhmmss"_s) + u".zip"_s;
    if (!Dialogs::SaveFile(this, u"Zip-архив|*.zip"_s, u".zip"_s, archive))
        return;
    StartArchiveExport(kModeSingle, {current}, archive, false);
}

void TFrm_Exchange::SaveFoldersWithPdfToZipClick()
{
    if (ExportRunning() || m_dm.qEDO_Docs.RecordCount() == 0)
        return;
    // The rows as they are now: a list reload during the export must not move it.
    const QList<TDocument> rows = ListedDocuments();
    QString archive = u"Документы и PDF "_s + m_program.Clock.Now().toString(u"yyyyMMdd hhmmss"_s) + u".zip"_s;
    if (!Dialogs::SaveFile(this, u"Zip-архив|*.zip"_s, u".zip"_s, archive))
        return;
    // The comparison is case-sensitive: a name ending in .ZIP gets a second ending and becomes
    // .ZIP.zip, while one ending in .zip stays as it is.
    if (QFileInfo(archive).suffix() != u"zip"_s)
        archive += u".zip"_s;
    // Answering no does not stop the export; the PDF files are then made without the signature
    // information.
    const bool withSignatures
        = Dialogs::Confirm(this, u"Выполнить проверку электронных подписей и добавить в PDF документ информацию?"_s);
    StartArchiveExport(kModeFolders, rows, archive, withSignatures);
}

void TFrm_Exchange::StartArchiveExport(
    int mode, const QList<TDocument>& rows, const QString& archive, bool withSignatures)
{
    QString error;
    // The job needs a folder to collect files in, so this comes first. An empty path means
    // failure, and returning here leaves the wait state, the progress bar and m_export as they
    // were.
    const QString staging = MakeStagingFolder(m_program.TempDir(), m_program.Clock.Now(), error);
    if (staging.isEmpty()) {
        Dialogs::Warning(this, u"Обнаружена ошибка при сохранении документов: \r\n"_s + error);
        return;
    }
    m_export = new TArchiveExport(m_program.Store, TArchiveExport::Mode(mode), rows, staging, archive, this);
    // The print forms matter to the folder export alone; for the other two modes the signature
    // argument is false and is not used.
    if (mode == kModeFolders)
        m_export->SetPrintForms(PrintFormsOf(m_documents.get()), withSignatures);
    connect(m_export, &TArchiveExport::progress, this, [this](int position) {
        PB->setValue(position);
        emit exportStep(position);
    });
    // Both signals are connected before Start(), so neither a first step nor an early end can be
    // missed.
    connect(m_export, &TArchiveExport::finished, this, &TFrm_Exchange::onArchiveExportFinished);
    ShowWait(true);
    // One step per document: with 12 rows the bar runs from 0 to 12, and the job reports its
    // position on that scale.
    PB->setRange(0, int(rows.size()));
    PB->setValue(0);
    PB->setVisible(true);
    // A single document offers no cancel button.
    btnProccessCancel->setVisible(mode != kModeSingle);
    m_export->Start();
}

void TFrm_Exchange::onArchiveExportFinished()
{
    // The member is emptied at once while the local pointer keeps the job for the messages below.
    // deleteLater is needed because this slot runs from the job's own signal; a plain delete would
    // destroy the sender in the middle of its call and leave the later reads without an object.
    TArchiveExport* job = m_export;
    m_export = nullptr;
    job->deleteLater();
    const bool single = job->ExportMode() == TArchiveExport::Mode::Single;
    ShowWait(false);
    // The order decides which message wins: a failed export comes before a failed archive, and
    // both before a cancel. A job that was cancelled and then could not be packed is therefore
    // told as a packing failure.
    if (job->ExportFailed()) {
        XLog(u"Обнаружена ошибка при сохранении документов: "_s + job->ErrorText());
        Dialogs::Warning(this, u"Обнаружена ошибка при сохранении документов: \r\n"_s + job->ErrorText());
    } else if (job->PackFailed()) {
        XLog(u"Не удалось создать архив из документов: "_s + job->ErrorText());
        Dialogs::Warning(this, u"Не удалось создать архив из документов.\r\n"_s + job->ErrorText());
        // There is no archive to open here, so the folder with the collected files is opened
        // instead.
        Dialogs::OpenWritten(this, job->StagingFolder());
    } else if (job->Cancelled()) {
        // What went in before the cancel is packed; the user is told it is not the whole list.
        m_program.Notices.Show_Inf_Form(u"Сохранение документов отменено"_s,
            u"В архив записано документов: "_s + QString::number(job->Packed()) + u" из "_s
                + QString::number(job->Count()) + u"\r\n"_s + job->Archive(),
            0, 10);
        Dialogs::OpenWritten(this, job->Archive());
    } else {
        m_program.Notices.Show_Inf_Form(
            single ? u"Документ успешно сохранен в архив"_s : u"Документы успешно записаны в архив"_s, job->Archive(),
            0, 5);
        Dialogs::OpenWritten(this, job->Archive());
    }
    // Looked at after every outcome, because single documents may have failed even when the
    // archive as a whole was written.
    const QStringList errors = job->ErrorEntries();
    if (!errors.isEmpty()) {
        // Kept in the per-run folder until the program ends: the user reads it when they will.
        m_errorListFile = TDocumentStore::ExportTargetPath(m_program.TempDir(),
            u"Список ошибок "_s + m_program.Clock.Now().toString(u"yyyyMMdd hhmmss"_s) + u".txt"_s);
        // Joined without a separator, so the entries have to bring their own line ends.
        const QString text = u"Список ошибок при обработке данных (сообщите в тех.поддержку "_s
            + TProgramSettings::SupportEmail() + u"):\r\n"_s + errors.join(QString());
        QString error;
        // A list that could not be written goes to the log alone; the outcome of the export has
        // been told by then.
        if (Save_Text(text, GetFN(m_errorListFile), error))
            Dialogs::OpenWritten(this, m_errorListFile);
        else
            XLog(u"Список ошибок не записан: "_s + error);
    }
    // Sent last and on every path through this slot, so a listener finds the messages done and
    // m_export already empty.
    emit exportFinished();
}

// ---- the register ----------------------------------------------------------------------------------

void TFrm_Exchange::SaveRegisterClick()
{
    QString file = u"Реестр документов ["_s + m_program.Clock.Now().toString(u"yyyy.MM.dd hh-mm-ss"_s) + u"].html"_s;
    if (!Dialogs::SaveFile(this, u"Реестр документов. Web-страница|*.html"_s, u".html"_s, file))
        return;
    ShowWait(true);
    // The register shows what the grid shows, with the file name added.
    const int fileNameColumn = TDocGridModel::ColumnOf(u"FILENAME"_s);
    ClientDataSet table;
    QList<int> columns;
    QStringList names;
    QStringList captions;
    for (int c = 0; c < m_grid->columnCount(); ++c) {
        // With column 1 hidden, columns 0 and 2 are taken. The file name column passes even when
        // it is hidden.
        if (EDOGrid->isColumnHidden(c) && c != fileNameColumn)
            continue;
        // Grid captions may be broken over lines; the register needs them on one. A column whose
        // caption is then empty is skipped, as it would have no heading.
        const QString caption = m_grid->headerData(c, Qt::Horizontal).toString().replace(u'\n', u' ').trimmed();
        if (caption.isEmpty())
            continue;
        // Fields are named by grid column, C2 for column 2, so two columns with the same caption
        // still get different names.
        const QString name = u"C"_s + QString::number(c);
        table.AddFieldDef(name, FieldType::String, 1000);
        // The three lists grow together, and position i means the same column in each. Taking
        // columns 0 and 2 gives names C0 and C2, so i = 1 below reads grid column 2 into C2.
        columns << c;
        names << name;
        captions << caption;
    }
    // The field definitions must be complete before the data set is created, and rows can be
    // appended only after that.
    table.CreateDataSet();
    for (int r = 0; r < m_grid->rowCount(); ++r) {
        table.Append();
        for (int i = 0; i < columns.size(); ++i)
            table.FieldByName(names[i]).SetAsString(m_grid->index(r, columns[i]).data().toString());
        table.Post();
    }
    TReportSettings settings;
    settings.Title = u"Реестр документов"_s;
    QString error;
    const bool saved = CDS_ExportToHTML(&table, file, settings, error, names, captions);
    ShowWait(false);
    if (!saved) {
        Dialogs::Message(this, u"Произошла ошибка при сохранении в файл:\r\n"_s + error);
        return;
    }
    m_program.Notices.Show_Inf_Form(
        QString(), u"Реестр успешно сохранен в файл: \r\n"_s + QFileInfo(file).fileName(), 0, 5);
    // The spreadsheet program of the desktop is whatever opens an HTML register there.
    Dialogs::OpenWritten(this, file);
}

// ---- the pairs report ------------------------------------------------------------------------------

void TFrm_Exchange::PairsReportClick()
{
    // Made once and kept, so the same dialog object comes back at the next report. The hook, when
    // set, runs the dialog in place of exec().
    if (!m_reports)
        m_reports = new TFrm_Reports(m_program.Clock, this);
    const int result = ExecDialog ? ExecDialog(*m_reports) : m_reports->exec();
    if (result != QDialog::Accepted)
        return;
    // The job is made after the dialog was accepted, so a cancelled report leaves no unstarted
    // work behind.
    auto* job = m_dm.NewThreadWork();
    job->ThreadWorkTask = WorkTask::Report;
    job->ReportFlag = 1;
    job->DateFrom = m_reports->DateFrom();
    job->DateTo = m_reports->DateTo();
    job->ExtractItemIndex = m_reports->ExtractItemIndex();
    // The work may end after the window is gone. The guarded pointer is null then, and the handler
    // returns before touching any member.
    QPointer<TFrm_Exchange> self(this);
    job->OnTerminate = [self](TThreadWork* finished) {
        if (!self)
            return;
        // onFinishReport
        self->ShowWait(false);
        // An error does not skip the rest: files that were written but not opened are still named,
        // and reportFinished is sent either way.
        if (!finished->ErrorText.isEmpty())
            self->m_program.Notices.Show_Inf_Form(u"Создание отчета"_s, u"Ошибка: "_s + finished->ErrorText, 0, 30);
        // The report lies under "Отчеты/" whether the desktop could open it or not.
        for (const QString& file : std::as_const(finished->UnopenedFiles))
            Dialogs::OpenWarning(self, NotOpenedText(file));
        emit self->reportFinished();
    };
    job->Start();
    ShowWait(true);
    m_program.Notices.Show_Inf_Form(u"Создание отчета"_s, u"Подождите, выполняется анализ данных..."_s, 0, 30);
}

// ---- the diagnostic report -------------------------------------------------------------------------

void TFrm_Exchange::DiagnosticReportClick()
{
    QString archive
        = u"Отчет о работе Quillvane.ЭДО ["_s + m_program.Clock.Now().toString(u"yyyyMMdd hhmmss"_s) + u"].rqev1"_s;
    if (!Dialogs::SaveFile(this, u"Отчет о работе Quillvane.ЭДО|*.rqev1"_s, u".rqev1"_s, archive))
        return;
    m_program.Notices.Show_Inf_Form(u"Подождите"_s, u"Сбор данных..."_s, 0, 10);
    QString error;
    QString work = MakeStagingFolder(m_program.TempDir(), m_program.Clock.Now(), error);
    // Without a work folder Write is not called, and the error text comes from MakeStagingFolder.
    // Both failures share one message.
    if (work.isEmpty() || !DiagnosticReport::Write(archive, work, m_program.Clock.Now().date(), error)) {
        // The work folder is removed on this path as well as after success; an empty path means
        // there is none to remove.
        if (!work.isEmpty())
            FullRemoveDir(work, true, false, true);
        m_program.Notices.Show_Inf_Form(u"Создание отчета"_s, u"Ошибка: "_s + error, 0, 30);
        return;
    }
    FullRemoveDir(work, true, false, true);
    m_program.Notices.Show_Inf_Form(u"Создание отчета"_s, u"Успешно выполнено"_s, 0, 5);
    // The archive is shown before the sending is tried, so the user has the file whatever comes of
    // the hand-over.
    Dialogs::ShowWrittenInFolder(this, archive);
    // The report goes to the maker's support through the workstation program, from the own participant
    // the workstation shows first.
    const QString recipient = DiagnosticReport::SupportParticipantId();
    const QList<TOwnUser> users = m_program.Awp.OwnUsers();
    // A missing sender or recipient is a matter for the log alone: the report itself was created,
    // and the user has been told so.
    if (!IsValidParticipantId(recipient) || users.isEmpty()) {
        XLog(u"Отчет о работе не передан в Quillvane.АРМ: не задан участник тех.поддержки или отправитель"_s);
        return;
    }
    TCF1Document doc = HandOverRecords::AsIs(archive, NewGuid(m_program.Documents), DocKinds::InformalFile,
        {u"2VQ"_s + users.first().ID.trimmed(), recipient});
    doc.Private = true;
    TOutgoingTexts texts;
    texts.handedOver
        = {{TToldTo::Notify, u"Отчет будет передан через Quillvane.АРМ, спасибо!"_s, u"Отправка отчета"_s, 5}};
    texts.handOverFailed = {{TToldTo::Log, u"Отчет о работе не передан в Quillvane.АРМ: {error}"_s}};
    // No dialog callbacks are passed, unlike in the list popup's commands, since these texts go to
    // a notice and to the log.
    TOutgoingFile road(m_program.Documents, texts);
    (void)road.SendWritten(doc, TSchemaCheck::None);
}
