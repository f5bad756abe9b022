// The main window's commands: the rest of the menu bar and of the list popup, and what the commands that
// need no window of their own do (sending a prepared file, viewing a file, sending again, signing an
// informal file).

#include "TFrm_Exchange.h"

#include "AppPaths.h"
#include "DocKinds.h"
#include "FileIdentity.h"
#include "FnsSchema.h"
#include "HandOverRecords.h"
#include "IDocumentWindows.h"
#include "OutgoingFile.h"
#include "ProgramServices.h"
#include "TFrm_DocFilter.h"
#include "TFrm_SendFile.h"
#include "Unit_DataModule.h"
#include "Unit_Dialogs.h"
#include "Unit_FS.h"
#include "Unit_Files.h"
#include "Unit_Log.h"
#include "Unit_Shell.h"

#include <QAction>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace {

// The addresses of the help page and the product site are settings of the installation; only a web page
// is ever opened from them.
void OpenWebAddress(QWidget* parent, const QString& key)
{
    // A missing setting reads as an empty string. That has no scheme, so it ends in the same
    // warning as a wrong address.
    const QString address = INI_Read(u"Install"_s, key, QString(), AppPaths::IniFile()).trimmed();
    const QUrl url(address);
    // QUrl gives the scheme in lower case, so an address written with HTTPS in capitals passes.
    // One typed without a scheme is refused, since its scheme is empty.
    if (!url.isValid() || (url.scheme() != u"https"_s && url.scheme() != u"http"_s)) {
        Dialogs::OpenWarning(parent, u"Не указан адрес страницы: "_s + address);
        return;
    }
    if (!OpenProgram(u"xdg-open"_s, {url.toString()}))
        Dialogs::OpenWarning(parent, u"Не удалось открыть страницу: "_s + url.toString());
}

} // namespace

// Makes an entry and names it, the name being what MenuAction later looks it up by. A null handler
// leaves the entry unconnected; the callers that pass one hide the entry as well.
QAction* TFrm_Exchange::AddEntry(
    QMenu* menu, const QString& name, const QString& caption, void (TFrm_Exchange::*handler)())
{
    QAction* a = menu->addAction(caption);
    a->setObjectName(name);
    if (handler)
        connect(a, &QAction::triggered, this, handler);
    return a;
}

// Searches the whole tree of child objects, so an entry inside a submenu, such as N50, is found
// too. The result is null for an unknown name, and callers test it.
QAction* TFrm_Exchange::MenuAction(const QString& name) const
{
    return findChild<QAction*>(name);
}

// Adds the entries in the order they appear on screen, so moving a call moves the entry. The
// create, documents and list popup menus must exist already, since their pointers are used
// unchecked.
void TFrm_Exchange::CreateCommandEntries()
{
    // "Создать и отправить", after the УПД entries.
    AddEntry(m_menuCreate, u"N17"_s, u"Отправить созданный XML-документ"_s, &TFrm_Exchange::SendCreatedXmlClick);
    AddEntry(
        m_menuCreate, u"N22"_s, u"Произвольные документы (.doc\\.pdf\\.jpg)"_s, &TFrm_Exchange::SendInformalFilesClick);
    N37 = m_menuCreate->addAction(u"Создание АКТ-ов и Товарных накладных"_s);
    N37->setObjectName(u"N37"_s);
    connect(N37, &QAction::triggered, this, &TFrm_Exchange::CreateActsAndWaybillsClick);

    QMenu* docs = m_menuDocuments;
    // Kept in a local, like the synchronization entry below, so that the aboutToShow handler can
    // switch it each time the menu opens.
    QAction* invite = AddEntry(
        docs, u"N29"_s, u"Роуминг. Пригласить к ЭДО\\Отказать в ЭДО"_s, &TFrm_Exchange::RoamingInvitationClick);
    docs->addSeparator();
    AddEntry(docs, u"MenuDocSearch"_s, u"Поиск документов"_s, &TFrm_Exchange::MenuDocSearchClick);
    AddEntry(docs, u"Menu_DocsCheck"_s, u"Получить из Quillvane.АРМ"_s, &TFrm_Exchange::Menu_DocsCheckClick);
    docs->addSeparator();
    AddEntry(docs, u"N11"_s, u"Просмотр из файла ..."_s, &TFrm_Exchange::ViewFromFileClick);
    docs->addSeparator();
    AddEntry(docs, u"N4"_s, u"Сохранить текущие документы в zip-архив ..."_s, &TFrm_Exchange::SaveListToZipClick);
    AddEntry(docs, u"zip1"_s, u"Сохранить документы по папкам + PDF  в zip-архив ..."_s,
        &TFrm_Exchange::SaveFoldersWithPdfToZipClick);
    // The zip task of the data module is not offered.
    QAction* n28 = AddEntry(docs, u"N28"_s, u"Сохранить документы без PDF"_s, nullptr);
    n28->setVisible(false);
    n28->setEnabled(false);
    AddEntry(docs, u"N23"_s, u"Сохранить текущий реестр документов в файл ..."_s, &TFrm_Exchange::SaveRegisterClick);
    docs->addSeparator();
    QAction* sync = AddEntry(docs, u"N25"_s, u"Синхронизация данных"_s, &TFrm_Exchange::SynchronizationClick);
    AddEntry(docs, u"N43"_s, u"Подписать документы"_s, nullptr)->setVisible(false);
    // The quick retrieval window's entry is hidden (CreateServiceEntries plugs the window in).
    AddEntry(docs, u"N45"_s, u"Синхронизация документов"_s, nullptr)->setVisible(false);
    // Both windows are plugged in as functions that may be set after this method has run. Asking
    // at each opening picks that up, whereas a state set once here would stay as it was at the
    // start.
    connect(docs, &QMenu::aboutToShow, this, [this, invite, sync] {
        invite->setEnabled(bool(ShowSendInvite));
        sync->setEnabled(bool(ShowSynchronization));
    });

    m_menuReports = menuBar()->addMenu(u"  Отчеты  "_s);
    AddEntry(
        m_menuReports, u"N30"_s, u"Тов.накладные, Счета-фактуры, Даты и Сумма"_s, &TFrm_Exchange::PairsReportClick);
    AddEntry(m_menuReports, u"J2"_s, u"Отчет о работе программы ..."_s, &TFrm_Exchange::DiagnosticReportClick);
    // Shown once the settings window is plugged in (CreateServiceEntries).
    QAction* settings = menuBar()->addAction(u"  Настройки  "_s);
    settings->setObjectName(u"N1"_s);
    settings->setVisible(false);
    // An action placed straight on the menu bar has no submenu and fires on the click itself.
    // Search, help and the site work this way.
    QAction* find = menuBar()->addAction(u" Поиск "_s);
    find->setObjectName(u"N42"_s);
    connect(find, &QAction::triggered, this, &TFrm_Exchange::MenuDocSearchClick);
    QAction* help = menuBar()->addAction(u"Помощь"_s);
    help->setObjectName(u"G3"_s);
    connect(help, &QAction::triggered, this, &TFrm_Exchange::HelpClick);
    QAction* site = menuBar()->addAction(u"Сайт Quillvane.ЭДО"_s);
    site->setObjectName(u"N51"_s);
    connect(site, &QAction::triggered, this, &TFrm_Exchange::SiteClick);

    // The list popup: signing and sending again before the folder entries, the notices after them.
    QAction* first = m_gridMenu->actions().value(0);
    pMenu_SigDoc = new QAction(u"Подписать документ"_s, m_gridMenu);
    pMenu_SigDoc->setObjectName(u"pMenu_SigDoc"_s);
    connect(pMenu_SigDoc, &QAction::triggered, this, &TFrm_Exchange::pMenu_SigDocClick);
    m_gridMenu->insertAction(first, pMenu_SigDoc);
    auto* n6 = new QAction(u"Связанные документы"_s, m_gridMenu);
    n6->setObjectName(u"N6"_s);
    connect(n6, &QAction::triggered, this, &TFrm_Exchange::LinkedDocsClick);
    m_gridMenu->insertAction(first, n6);
    auto* n8 = new QAction(u"Сохранить в zip-архив ..."_s, m_gridMenu);
    n8->setObjectName(u"N8"_s);
    connect(n8, &QAction::triggered, this, &TFrm_Exchange::SaveCurrentToZipClick);
    m_gridMenu->insertAction(first, n8);
    pMenu_SendDocAgain = new QAction(u"Повторить отправку"_s, m_gridMenu);
    pMenu_SendDocAgain->setObjectName(u"pMenu_SendDocAgain"_s);
    connect(pMenu_SendDocAgain, &QAction::triggered, this, &TFrm_Exchange::pMenu_SendDocAgainClick);
    m_gridMenu->insertAction(first, pMenu_SendDocAgain);
    m_gridMenu->insertSeparator(first);
    // From here on entries are appended, so they land after the folder entries that were in the
    // popup before.
    m_gridMenu->addSeparator();
    AddEntry(m_gridMenu, u"N47"_s, u"Отправить извещение о получении"_s, &TFrm_Exchange::SendReceiptNoticeClick);
    QMenu* more = m_gridMenu->addMenu(u"Дополнительно"_s);
    more->menuAction()->setObjectName(u"N49"_s);
    AddEntry(
        more, u"N50"_s, u"Отправить предложение об аннулировании"_s, &TFrm_Exchange::SendCancellationProposalClick);
}

// Sets the state of the popup from the current row. The row is read once, the general state is
// applied to all the top entries, and the entries with conditions of their own are set afterwards,
// because the loop would overwrite them.
void TFrm_Exchange::pmDocsPopup()
{
    TDocument current;
    QString error;
    const bool row = m_dm.qEDO_Docs.Get_DocumentInfoFromCurrentRecord(current, error);
    // actions() lists the top level alone. The submenu's own entry is switched here, but N50
    // inside it is not, hence the separate step for it below.
    for (QAction* a : m_gridMenu->actions())
        a->setEnabled(row);
    // Signing from the list is offered for informal files alone; pMenu_SigDocClick tests the same
    // type again.
    pMenu_SigDoc->setEnabled(row && current.FILETYPE == DocKinds::InformalFile);
    // Hidden rather than greyed out: the entry appears just for a document whose exchange ended in
    // an error.
    pMenu_SendDocAgain->setVisible(row && current.ID_STATUS == DocStatus::ExchangeError);
    // The notices open in the document windows, so without those the entry stays disabled even on
    // a valid row.
    if (QAction* n47 = MenuAction(u"N47"_s))
        n47->setEnabled(row && m_documents);
    if (QAction* n50 = MenuAction(u"N50"_s))
        n50->setEnabled(row && m_documents);
}

// ---- Документы --------------------------------------------------------------------------------------

namespace {

// The checks of a file chosen for sending or viewing: its FNS identifier and a known type.
bool RecognisedFile(IUserNotices& notices, const QString& file, DocKind& type)
{
    // The identifier comes first: a file without one is reported as an unknown format, and its
    // type is not asked for. In that case the caller's type is left untouched.
    if (FileIdentity::Identifier(file).isEmpty()) {
        notices.ShowMessageFrm(u"Формат документа не распознан\r\n"_s + file);
        return false;
    }
    // None is handed in as the fallback and compared with right after, so an unknown type can be
    // told from a known one.
    type = FileIdentity::DocType(file, DocKinds::None);
    if (type == DocKinds::None) {
        notices.ShowMessageFrm(u"Тип документа не распознан\r\n"_s + file);
        return false;
    }
    return true;
}

void TellReadFailure(QWidget* parent, const QString& file, const QString& error)
{
    const QString text
        = u"Выявлена ошибка при чтении файла:\r\n"_s + file + u"\r\n"_s + u"Описание ошибки:"_s + u"\r\n"_s + error;
    TDM::Log(text);
    Dialogs::Error(parent, text);
}

// Steps shared by sending a prepared file and viewing one: the chosen file must be an FNS document of a
// known type; it is opened as a local draft. False, told already, when it is not shown.
bool OpenChosenFile(TFrm_Exchange& window, bool viewOnly, TDocument& document, QString& info)
{
    QString file;
    // A cancelled dialog ends quietly: the user chose nothing, so there is nothing to tell.
    if (!Dialogs::SelectFile(&window, u"XML-документ|*.xml"_s, file))
        return false;
    DocKind type;
    // The type has to be settled before the document record is filled, because DocumentClear below
    // would wipe anything written into it earlier.
    if (!RecognisedFile(window.Program().Notices, file, type))
        return false;
    // A file that leaves is checked as on every other road out: the operator would refuse it after signing.
    // Only the check is taken here; the viewer it opens in hands it over.
    if (!viewOnly) {
        // A failed check is told twice: the log gets the file and the error, the user gets the
        // error alone. The caller adds no message of its own when the check returns false.
        TOutgoingTexts texts;
        texts.checkFailed = {{TToldTo::Log, u"Проверка по схеме: {file}\r\n{error}"_s},
            {TToldTo::Message, u"Документ не прошел проверку по схеме и не будет отправлен:\r\n{error}"_s}};
        TOutgoingFile road(window.Program().Documents, texts);
        if (!road.WriteAndCheck(TOutgoing::Written(file, TSchemaCheck::WhenFns)))
            return false;
    }
    // Cleared first and filled after, so that the record carries just the type and the draft marks
    // into the viewer. ViewOnly is set for viewing alone and stays cleared on the way to sending.
    DocumentClear(document);
    document.FILETYPE = type;
    document.LocalDraft = u"1"_s;
    if (viewOnly)
        document.ViewOnly = u"1"_s;
    // The info text serves both outcomes: after success ViewFromFileClick shows it as additional
    // information, after a failure it is used as the description of the error.
    if (!window.DocumentWindows() || !window.DocumentWindows()->DocumentView(file, document, info)) {
        TellReadFailure(&window, file, info);
        return false;
    }
    return true;
}

} // namespace

void TFrm_Exchange::SendCreatedXmlClick()
{
    // Asked before the file dialog, so the user does not choose a file that could not be handed
    // over. ViewFromFileClick leaves this out because it sends nothing.
    if (!m_program.Awp.CheckAWP_Run(m_program.Notices))
        return;
    TDocument document;
    QString info;
    (void)OpenChosenFile(*this, false, document, info);
}

void TFrm_Exchange::ViewFromFileClick()
{
    TDocument document;
    QString info;
    if (!OpenChosenFile(*this, true, document, info))
        return;
    // The date text of the document wins. The sending date stands in when that text is empty and
    // the sending date is valid; with neither, the line in the box stays blank.
    const QString date = document.DocDateText.isEmpty() && document.DT_SEND.isValid()
        ? document.DT_SEND.toString(u"dd.MM.yyyy"_s)
        : document.DocDateText;
    // Read from the record after the viewer has been called with it, so the box shows the record
    // as that call left it.
    Dialogs::Information(this,
        u"Информация о документе:\r\nОтправитель: "_s + document.ID_AUTHOR + u"\r\n"_s + u"Получатель: "_s
            + document.ID_RECIPIENT + u"\r\n"_s + u"Дата документа: "_s + date + u"\r\n"_s + u"Размер файла: "_s
            + QString::number(document.FILESIZE) + u"\r\n"_s + u"Хеш-файла: "_s + document.FILESHA1 + u"\r\n"_s
            + u"Тип файла: "_s + QString::number(document.FILETYPE.code()) + u"\r\n"_s + u"Идентификатор: "_s
            + document.FILEGUID + u"\r\n"_s + u"Дополнительная информация:\r\n"_s + info);
}

void TFrm_Exchange::SendInformalFilesClick()
{
    if (!m_program.Awp.CheckAWP_Run(m_program.Notices))
        return;
    // One shared window serves the menu and the viewers, so it may still hold a parent document
    // from an earlier use. The dialog hook is handed over at each call.
    TFrm_SendFile& send = TFrm_SendFile::Instance(Program());
    send.ExecDialog = ExecDialog;
    // From the menu the files go alone: the window starts clean rather than keep the parent's label and
    // parties that a viewer left in it. A sending still under way is left to finish.
    const bool fromViewer = !send.ParentDocGUID.isEmpty() || !send.ParentDocInfo->text().isEmpty();
    // A visible window opened from the menu is just raised and keeps the files already chosen in
    // it. A hidden one is emptied, and so is one with a parent document, visible or not, unless it
    // is sending.
    if (!send.Sending() && (send.isHidden() || fromViewer)) {
        send.Reset();
        send.ClearDocInfoClick();
    }
    send.show();
    send.raise();
}

void TFrm_Exchange::RoamingInvitationClick()
{
    // The function is tested first, so with no window plugged in the workstation check is not made
    // and nothing is told. SynchronizationClick keeps the same order.
    if (ShowSendInvite && m_program.Awp.CheckAWP_Run(m_program.Notices))
        ShowSendInvite();
}

void TFrm_Exchange::SynchronizationClick()
{
    if (ShowSynchronization && m_program.Awp.CheckAWP_Run(m_program.Notices))
        ShowSynchronization();
}

void TFrm_Exchange::MenuDocSearchClick()
{
    // A plugged-in search takes the place of the own window entirely; m_docFilter is then not
    // created.
    if (ShowDocFilter) {
        ShowDocFilter();
        return;
    }
    if (!m_docFilter) {
        // Created at the first use and kept as a child of this window, so a second call shows the
        // same object again.
        m_docFilter = new TFrm_DocFilter(Program(), *this, this);
        m_docFilter->ExecDialog = ExecDialog;
    }
    m_docFilter->show();
    m_docFilter->raise();
}

void TFrm_Exchange::Menu_DocsCheckClick()
{
    m_dm.Docs_CheckNewByUser();
}

void TFrm_Exchange::HelpClick()
{
    OpenWebAddress(this, u"HelpURL"_s);
}

void TFrm_Exchange::SiteClick()
{
    OpenWebAddress(this, u"SiteURL"_s);
}

// ---- the list popup ---------------------------------------------------------------------------------

void TFrm_Exchange::pMenu_SendDocAgainClick()
{
    // The workstation check, the row and the question come before the export, so stopping at any
    // of them leaves no file in the temporary folder. The row is copied before the question, so
    // the document sent is the one that was current when the command was chosen.
    if (!m_program.Awp.CheckAWP_Run(m_program.Notices))
        return;
    TDocument document;
    QString error;
    if (!m_dm.qEDO_Docs.Get_DocumentInfoFromCurrentRecord(document, error))
        return;
    if (!Dialogs::Confirm(this, u"Повторить отправку документа?"_s))
        return;
    ShowWait(true);
    // The export takes its target from the record, so the path must be set before DB_ExportFile is
    // called.
    document.FilePath = TDocumentStore::ExportTargetPath(m_program.TempDir(), document.FILENAME);
    QElapsedTimer clock;
    clock.start();
    const bool exported = m_program.Store.DB_ExportFile(document, error, 0);
    // Ended right after the export and before any message, so that no dialog opens while the wait
    // state is on.
    ShowWait(false);
    // Logged before the result is tested, so a failed export leaves its time and error in the log
    // as well.
    m_dm.Log(u"Экспорт документа ["_s + document.FILEGUID + u"]{"_s + document.DOCNAME + u"} из базы: "_s
        + QString::number(clock.elapsed()) + u" мсек. "_s + error);
    if (!exported) {
        Dialogs::Warning(this, u"Не удалось выполнить сохранение файла:\r\n"_s + error);
        return;
    }
    // Sent as it was stored: the file is not checked again.
    TOutgoingTexts texts;
    texts.handedOver
        = {{TToldTo::Information, u"Документ будет отправлен повторно.\r\nПроверьте его статус через 1 минуту"_s}};
    texts.handOverFailed = {{TToldTo::Log, u"Ошибка при повторной отправке документа: {error}"_s},
        {TToldTo::Warning, u"Не удалось выполнить отправку документа:\r\n{error}"_s}};
    // Warnings and information messages reach the user through the two callbacks, which open
    // dialogs over this window. The result of SendWritten can be dropped because both outcomes
    // have their texts.
    TOutgoingFile road(
        m_program.Documents, texts, [this](const QString& text) { Dialogs::Warning(this, text); }, {},
        [this](const QString& text) { Dialogs::Information(this, text); });
    (void)road.SendWritten(HandOverRecords::Again(document), TSchemaCheck::None);
}

void TFrm_Exchange::pMenu_SigDocClick()
{
    if (!Dialogs::Confirm(this, u"Подписать документ?"_s))
        return;
    TDocument document;
    QString error;
    // The type is tested again although the popup disables the entry for other kinds: its state
    // dates from the last opening, and the row is read anew here, after the question.
    if (!m_dm.qEDO_Docs.Get_DocumentInfoFromCurrentRecord(document, error)
        || document.FILETYPE != DocKinds::InformalFile)
        return;
    ShowWait(true);
    // Named by the identifier in upper case, not by the file name as in sending again.
    document.FilePath = TDocumentStore::ExportTargetPath(m_program.TempDir(), document.FILEGUID.toUpper());
    // Sending again passes 0 here; signing asks for the signatures along with the file.
    const bool exported = m_program.Store.DB_ExportFile(document, error, ExportFlag::Signatures);
    ShowWait(false);
    m_dm.Log(u"Экспорт документа ["_s + document.FILEGUID + u"] из базы "_s + error);
    if (!exported) {
        Dialogs::Warning(this, u"Не удалось выполнить поиск и сохранение файла:\r\n"_s + error);
        return;
    }
    // The workstation program signs the file and sends the signature back as an answer of the document.
    TOutgoingTexts texts;
    // The author of the document is named as the receiver, because the signature travels back to
    // whoever sent the file.
    texts.handedOver
        = {{TToldTo::Information, u"Документ будет подписан и направлен получателю: "_s + document.ID_AUTHOR}};
    texts.handOverFailed = {{TToldTo::Warning, u"Ошибка: {error}"_s}};
    TOutgoingFile road(
        m_program.Documents, texts, [this](const QString& text) { Dialogs::Warning(this, text); }, {},
        [this](const QString& text) { Dialogs::Information(this, text); });
    (void)road.SendWritten(
        HandOverRecords::SignBack(document, NewGuid(m_program.Documents), m_program.Clock.Now()), TSchemaCheck::None);
}

void TFrm_Exchange::SendReceiptNoticeClick()
{
    TDocument document;
    QString error;
    // Without document windows the command does nothing, and the pointer test stands first so that
    // the row is not even read. SendCancellationProposalClick follows the same pattern.
    if (m_documents && m_dm.qEDO_Docs.Get_DocumentInfoFromCurrentRecord(document, error))
        m_documents->ShowReceiptNotice(document);
}

void TFrm_Exchange::SendCancellationProposalClick()
{
    TDocument document;
    QString error;
    if (m_documents && m_dm.qEDO_Docs.Get_DocumentInfoFromCurrentRecord(document, error))
        m_documents->ShowCancellationProposal(document);
}
