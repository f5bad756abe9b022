/*
 * Shows one document as a web page in its own window and carries out what the user can do with it,
 * from printing and saving to signing or refusing. The page's source is HTMLText: a change to it
 * reaches the screen through LoadPage and then LoadQueuedPage. Buttons are governed by wishes in
 * m_wanted, which take effect when ApplyVisibility combines them with what CommandAvailable
 * allows. Page building, printing, PDF making and list loading share one wait panel, so each must
 * stop it and drop its cancel connection when it ends. Print, export and save also pair BeginWork
 * with EndWork. Answers and refusals go out through m_roads, then put a banner into the page and
 * pass the new status on.
 */
#include "TFrm_DocViewer.h"

#include "AwpConfig.h"
#include "ClarificationNotice.h"
#include "DocKinds.h"
#include "DocumentActions.h"
#include "DocumentView.h"
#include "FileModes.h"
#include "IDocumentQueries.h"
#include "IOwnParticipants.h"
#include "IServiceRequests.h"
#include "IUserNotices.h"
#include "LegacyAnswers.h"
#include "LinkedDocsGrid.h"
#include "LinkedDocsZipJob.h"
#include "PdfOnPrinter.h"
#include "PdfPieces.h"
#include "PrintTemplate.h"
#include "ProgramServices.h"
#include "SafeWebPage.h"
#include "SenderFileNames.h"
#include "SignatureReport.h"
#include "TDocInfo.h"
#include "TFrm_InvoiceKORSFAKT.h"
#include "TFrm_SendFile.h"
#include "TLinkedDocs.h"
#include "TPageAgree.h"
#include "TWorkerJob.h"
#include "UNIT_XML.h"
#include "Unit_Dialogs.h"
#include "Unit_FS.h"
#include "Unit_PDF.h"
#include "Unit_Shell.h"
#include "UserProfile.h"
#include "WaitPanel.h"
#include "WindowParts.h"
#include "wcthread.h"

#include <QAction>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHash>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPageLayout>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWebEngineSettings>
#include <QWebEngineView>

using namespace Qt::StringLiterals;

namespace {

using Control = TFrm_DocViewer::Control;

// The invoice-only kinds take no answer title; their recipient may only refuse.
bool InvoiceOnly(DocKind type)
{
    return DocKinds::InvoiceOnly(type);
}

// Translates the button names of the outside interface into this window's controls. The linked
// documents' case leaves the switch and takes the return below it, which also gives the function a
// result for a value outside the list.
Control ControlOf(IDocViewer::Button button)
{
    switch (button) {
    case IDocViewer::Button::btn_agree:
        return Control::btn_agree;
    case IDocViewer::Button::btn_cancel:
        return Control::btn_cancel;
    case IDocViewer::Button::btnCreateKORSFAKT:
        return Control::btnCreateKORSFAKT;
    case IDocViewer::Button::btn_LinkedFiles:
        break;
    }
    return Control::btn_LinkedFiles;
}

// A kind without a title is named by its file: FILENAME "a1" gives "Документ a1".
QString SimpleName(const TDocument& document)
{
    const QString title = DocKinds::Title(document.FILETYPE);
    return title.isEmpty() ? u"Документ "_s + document.FILENAME : title;
}

// The platform's text for a print without a printer, and how the user reads it.
const QString kNoDefaultPrinter = u"There is no default printer currently selected"_s;

// The two %d are not filled in here; the text is handed on as it stands in pageNumberText, and the
// numbers are put in while the PDF is made.
QString PageFooter(const QString& name)
{
    return name + u" "_s + u" стр. %d из %d "_s;
}

// The statuses after which a document takes no answer; true when the status was one of them and was told.
// The two commands word the cancellation apart.
bool ToldFinalStatus(QWidget* parent, int status, const QString& cancellationText)
{
    // The two handed-over statuses are not final: they fall to the default and give false, so
    // btn_agreeClick can still ask whether to send again.
    switch (status) {
    case DocStatus::Answered:
        Dialogs::Message(parent, u"Документ уже был подписан"_s);
        return true;
    case DocStatus::Refused:
        Dialogs::Message(parent, u"Документ был отлонен"_s);
        return true;
    case DocStatus::CancellationProposed:
        Dialogs::Message(parent, cancellationText);
        return true;
    default:
        return false;
    }
}

// The style's icons, made once for all the windows (the style draws each one anew on every request) and
// gone with the style.
class StyleIcons : public QObject
{
public:
    using QObject::QObject;
    // Keyed by the number of the QStyle::StandardPixmap value.
    QHash<int, QIcon> icons;
};

// The cache is a child of the style and is found by its object name, so another style gets a cache
// of its own. StyleIcons has no Q_OBJECT, hence dynamic_cast instead of qobject_cast; a missing
// child gives null and leads to a new cache. The const_cast is needed because a QObject parent
// must not be const.
QIcon StandardIcon(const QStyle* style, QStyle::StandardPixmap which)
{
    static const QString name = u"qv-viewer-icons"_s;
    auto* cache = dynamic_cast<StyleIcons*>(style->findChild<QObject*>(name, Qt::FindDirectChildrenOnly));
    if (!cache) {
        cache = new StyleIcons(const_cast<QStyle*>(style));
        cache->setObjectName(name);
    }
    auto it = cache->icons.find(int(which));
    if (it == cache->icons.end())
        it = cache->icons.insert(int(which), style->standardIcon(which));
    // The icon is returned by value, which is cheap as QIcon shares its data, and it stays valid
    // if a later insert moves the hash's entries.
    return *it;
}

// A document's signature beside it: ".sig", else ".p7s".
QString SignatureOf(const QString& file)
{
    // Without this an empty path would turn into a bare ".p7s". The ".p7s" name is returned
    // without a look at the disk: for "a.xml" with neither signature present the result is still
    // "a.xml.p7s", so a result is no proof that the file exists.
    if (file.isEmpty())
        return {};
    const QString sig = file + u".sig"_s;
    return QFileInfo::exists(sig) ? sig : file + u".p7s"_s;
}

} // namespace

// Both references are kept for the window's whole life, so the program services and the roads must
// outlive it. The window deletes itself when closed: a pointer kept outside needs a guard such as
// QPointer. FormCreate comes last because it already uses both references.
TFrm_DocViewer::TFrm_DocViewer(TProgramServices& program, IViewerRoads& roads, QWidget* parent)
    : QWidget(parent, Qt::Window)
    , m_program(program)
    , m_roads(roads)
{
    setAttribute(Qt::WA_DeleteOnClose);
    FormCreate();
}

using DocumentActions::TLinkedDocsArchive;
using Road = IViewerRoads::Road;

// The order matters: what can still call back into the window goes first, the page last. Each
// deleted pointer is set to null at once, so code reached during the rest of the teardown sees
// that nothing is there.
TFrm_DocViewer::~TFrm_DocViewer()
{
    // A build still reading is stopped and waited for: its progress reaches a window that is still whole.
    delete m_build;
    m_build = nullptr;
    // The archive's worker ends before anything of the window goes.
    delete m_zip;
    m_zip = nullptr;
    // A load still running delivers nothing to a window that is gone.
    if (TaskGetLinkedDocs)
        TaskGetLinkedDocs->PreDestroy();
    // TaskGetLinkedDocs was created on this thread object, so the task is detached first and the
    // thread ends after it, still inside the destructor's body while the members its work uses
    // exist.
    WCThread.reset();
    // The page goes before the view that shows it.
    if (m_view)
        m_view->setPage(nullptr);
    // The page is borrowed with SafeWebPage::Take and may serve another viewer later, so it is
    // given back here and not deleted.
    SafeWebPage::GiveBack(m_page);
}

// Builds the widgets in dependency order. ApplyVisibility has to be the last step: it uses
// Panel_LinkedFiles without a null check and needs the tool bar's actions and the first wishes in
// place.
void TFrm_DocViewer::FormCreate()
{
    setWindowTitle(u"Просмотр документа"_s);
    CloseOnEscape(this);
    resize(1200, 800);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* bar = new QToolBar(this);
    bar->setObjectName(u"ToolBar"_s);
    bar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    bar->setIconSize(QSize(20, 20));
    layout->addWidget(bar);

    struct ToolButtonRow
    {
        Control control;
        const char16_t* name;
        const char16_t* caption;
        const char16_t* hint;
        QStyle::StandardPixmap icon;
        // The first wish only, not a promise: btn_addfiles starts as true here, yet stays hidden
        // while the roads do not offer attachments.
        bool shown;
    };
    // The order is the tool bar's; "Отправить документ" takes the place of the identifiers button.
    const ToolButtonRow rows[] = {
        {Control::btn_Print, u"btn_Print", u"Печать", u"Распечатать ...", QStyle::SP_FileDialogDetailedView, true},
        {Control::sBitBtn2, u"sBitBtn2", u"", u"Настройки печати", QStyle::SP_FileDialogListView, true},
        {Control::btn_ExportToPDF, u"btn_ExportToPDF", u"PDF", u"Сохранить в PDF ...", QStyle::SP_FileIcon, true},
        {Control::btn_SaveToFile, u"btn_SaveToFile", u"Сохранить", u"Сохранить ...", QStyle::SP_DialogSaveButton, true},
        {Control::btn_addfiles, u"btn_addfiles", u"", u"Добавить документы", QStyle::SP_FileDialogNewFolder, true},
        {Control::btnSendDoc, u"btnSendDoc", u"Отправить документ", u"", QStyle::SP_ArrowRight, false},
        {Control::btnDocInfo, u"btnDocInfo", u"", u"Информация о документе", QStyle::SP_MessageBoxInformation, true},
        {Control::btn_LinkedFiles, u"btn_LinkedFiles", u"Связанные документы", u"", QStyle::SP_FileLinkIcon, true},
        {Control::btnCheckCMS, u"btnCheckCMS", u"Проверить подпись", u"", QStyle::SP_DialogApplyButton, false},
        {Control::btnCreateKORSFAKT, u"btnCreateKORSFAKT", u"Создать УКД", u"", QStyle::SP_FileDialogNewFolder, false},
        {Control::btn_agree, u"btn_agree", u"Подписать", u"", QStyle::SP_DialogYesButton, false},
        {Control::btn_cancel, u"btn_cancel", u"Отклонить", u"", QStyle::SP_DialogNoButton, false},
    };
    // Both arrays are indexed by the Control value, so the rows can be reordered on the tool bar
    // without touching the enum. The action is kept for showing and hiding, the button for clicks,
    // hints and enabling.
    for (const ToolButtonRow& row : rows) {
        auto* button = new QToolButton(bar);
        button->setObjectName(QString::fromUtf16(row.name));
        button->setText(QString::fromUtf16(row.caption));
        button->setToolTip(QString::fromUtf16(row.hint));
        button->setIcon(StandardIcon(style(), row.icon));
        // A button with an empty caption, such as sBitBtn2, shows its icon alone, so no room is
        // kept for text.
        button->setToolButtonStyle(
            QString::fromUtf16(row.caption).isEmpty() ? Qt::ToolButtonIconOnly : Qt::ToolButtonTextBesideIcon);
        m_actions[int(row.control)] = bar->addWidget(button);
        m_buttons[int(row.control)] = button;
        m_wanted[int(row.control)] = row.shown;
    }
    connect(m_buttons[int(Control::btn_Print)], &QToolButton::clicked, this, &TFrm_DocViewer::btn_PrintClick);
    connect(m_buttons[int(Control::sBitBtn2)], &QToolButton::clicked, this, &TFrm_DocViewer::PrinterSetupClick);
    connect(
        m_buttons[int(Control::btn_ExportToPDF)], &QToolButton::clicked, this, &TFrm_DocViewer::btn_ExportToPDFClick);
    connect(m_buttons[int(Control::btn_SaveToFile)], &QToolButton::clicked, this, &TFrm_DocViewer::btn_SaveToFileClick);
    connect(m_buttons[int(Control::btnDocInfo)], &QToolButton::clicked, this, &TFrm_DocViewer::btnDocInfoClick);
    connect(m_buttons[int(Control::btnSendDoc)], &QToolButton::clicked, this, &TFrm_DocViewer::btnSendDocClick);
    connect(m_buttons[int(Control::btnCheckCMS)], &QToolButton::clicked, this, &TFrm_DocViewer::btnCheckCMSClick);
    connect(
        m_buttons[int(Control::btn_LinkedFiles)], &QToolButton::clicked, this, &TFrm_DocViewer::btn_LinkedFilesClick);
    connect(m_buttons[int(Control::btn_cancel)], &QToolButton::clicked, this, &TFrm_DocViewer::btn_cancelClick);
    connect(m_buttons[int(Control::btn_agree)], &QToolButton::clicked, this, &TFrm_DocViewer::btn_agreeClick);
    connect(m_buttons[int(Control::btnCreateKORSFAKT)], &QToolButton::clicked, this,
        &TFrm_DocViewer::btnCreateKORSFAKTClick);
    connect(m_buttons[int(Control::btn_addfiles)], &QToolButton::clicked, this, &TFrm_DocViewer::btn_addfilesClick);

    m_view = new QWebEngineView(this);
    // A borrowed page may come from an earlier window, so its fonts are set again here. Setting
    // both the standard and the serif family covers text that names no font as well as text that
    // asks for a serif one; the PDF jobs started from HTMLText use the same family.
    m_page = SafeWebPage::Take();
    m_page->settings()->setFontFamily(QWebEngineSettings::StandardFont, u"Times New Roman"_s);
    m_page->settings()->setFontFamily(QWebEngineSettings::SerifFont, u"Times New Roman"_s);
    m_view->setPage(m_page);
    // A page the last viewer gave back would show its document until the empty one is in.
    if (m_page->Clearing()) {
        // The hidden view keeps its place in the layout; otherwise the widgets below would move up
        // and jump back once it is shown. It comes back with whichever is first, the cleared
        // signal or a loaded document.
        QSizePolicy keepsPlace = m_view->sizePolicy();
        keepsPlace.setRetainSizeWhenHidden(true);
        m_view->setSizePolicy(keepsPlace);
        m_view->hide();
        connect(m_page, &SafeWebPage::cleared, m_view, &QWidget::show);
    }
    // Only copying: the page's own menu would offer going back, reloading, saving and viewing the source.
    m_view->setContextMenuPolicy(Qt::ActionsContextMenu);
    m_view->addAction(m_page->action(QWebEnginePage::Copy));
    m_view->addAction(m_page->action(QWebEnginePage::SelectAll));
    // The wait panel is stopped only when m_asideLoading says that BuildAside left it up for this
    // load. A panel put up by a print or an export running at the same moment stays.
    connect(m_page, &SafeWebPage::documentLoaded, this, [this](bool ok) {
        m_loaded = true;
        m_view->show();
        if (m_asideLoading) {
            m_asideLoading = false;
            PanelWait->Stop();
        }
        emit pageLoaded(ok);
    });
    layout->addWidget(m_view, 1);
    // The page takes every key, an Escape pressed after a click into it too.
    CloseOnEscapeIn(this, m_view);

    // The linked documents are shown below the page once loaded.
    CreateLinkedPanel(this);
    layout->addWidget(Panel_LinkedFiles);
    m_wanted[int(Control::Panel_LinkedFiles)] = false;

    PanelWait = new TWaitPanel(this);
    PanelWait->setObjectName(u"PanelWait"_s);

    CreateRefusalTab();
    ApplyVisibility();
}

void TFrm_DocViewer::CreateRefusalTab()
{
    // Over the page, below the tool bar, until the refusal is sent or dropped.
    Page_Cancel = new QTabWidget(this);
    Page_Cancel->setObjectName(u"Page_Cancel"_s);
    auto* tab = new QWidget(Page_Cancel);
    auto* layout = new QVBoxLayout(tab);
    auto* label = new QLabel(u" \r\n Укажите причину отказа в подписании документа:\r\n "_s, tab);
    label->setObjectName(u"Label1"_s);
    QFont bold = label->font();
    bold.setBold(true);
    label->setFont(bold);
    layout->addWidget(label);
    TextCancel = new QPlainTextEdit(tab);
    TextCancel->setObjectName(u"TextCancel"_s);
    layout->addWidget(TextCancel, 1);
    const auto buttons = AddButtonsRight(
        layout, tab, {{u"Отправить отказ"_s, u"btn_sendcancel"_s}, {u"Отмена"_s, u"btn_closecancel"_s}});
    // The buttons come back in the order of the list given above: the first sends, the second
    // closes.
    QPushButton* send = buttons[0];
    QPushButton* close = buttons[1];
    Page_Cancel->addTab(tab, u" Отклонение документа "_s);
    // The tab belongs to no layout and keeps this place. It reaches 144 + 560 = 704 across and 48
    // + 320 = 368 down, well inside the 1000 by 650 that FormShow ensures at the first showing.
    Page_Cancel->setGeometry(144, 48, 560, 320);
    Page_Cancel->hide();
    connect(send, &QPushButton::clicked, this, &TFrm_DocViewer::btn_sendcancelClick);
    connect(close, &QPushButton::clicked, this, &TFrm_DocViewer::btn_closecancelClick);
}

// A widget gets a show event each time it is shown again, while the sizing in FormShow must not
// undo what the user did since. The flag is set before the call, so a show event raised from
// inside it cannot repeat it.
void TFrm_DocViewer::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!m_shownOnce) {
        m_shownOnce = true;
        FormShow();
    }
}

// Cancel only asks the build to stop. The finish callback in BuildAside then sees the cancelled
// job and leaves the window alone, and the destructor waits for the worker.
void TFrm_DocViewer::closeEvent(QCloseEvent* event)
{
    // A page still being built is not wanted any more: its reading stops, and nothing fills the window.
    if (m_build)
        m_build->Cancel();
    QWidget::closeEvent(event);
}

// Only enlarges: 800 by 700 becomes 1000 by 700, while the 1200 by 800 from FormCreate stays.
// Page_Agree is null unless someone asked for it before the first showing.
void TFrm_DocViewer::FormShow()
{
    resize(qMax(width(), 1000), qMax(height(), 650));
    if (Page_Agree) {
        Page_Agree->hide();
        Page_Agree->move(144, 48);
    }
}

// ---- buttons ----------------------------------------------------------------------------------------

bool TFrm_DocViewer::CommandAvailable(Control control) const
{
    // This is the half of visibility that the window cannot decide by itself: what the roads offer
    // and, for answering and refusing, the document's kind. It is asked again at each
    // ApplyVisibility, because Document is still empty when FormCreate runs and is filled by
    // ShowHTML.
    switch (control) {
    case Control::btnCheckCMS:
        return m_roads.Offers(Road::SignatureReport);
    case Control::btn_cancel:
        // Only where the refusal would do something: the gate of btn_cancelClick passes no other kind.
        return m_roads.Offers(Road::Refusal) && DocKinds::Refusable(Document.FILETYPE);
    case Control::btn_agree:
        // Only where a tab answers the kind: btn_agreeClick opens nothing for any other.
        return m_roads.Offers(Road::Answer) && AnswerTitles::TabFor(Document.FILETYPE) != AnswerTitles::Tab::None;
    case Control::btnCreateKORSFAKT:
        return m_roads.Offers(Road::Correction);
    case Control::btn_addfiles:
        return m_roads.Offers(Road::Attachments);
    default:
        return true;
    }
}

// Records a wish and applies it. With no road for answers, SetVisible(btn_agree, true) leaves
// IsSetVisible true and ButtonShown false; the wish survives and counts again once the command is
// available.
void TFrm_DocViewer::SetVisible(Control control, bool visible)
{
    m_wanted[int(control)] = visible;
    ApplyVisibility();
}

bool TFrm_DocViewer::IsSetVisible(Control control) const
{
    return m_wanted[int(control)];
}

// Tells what is shown, not what was wished. isHidden looks at the panel's own state, so the answer
// does not depend on the window itself being on screen. The panel has no action on the tool bar,
// which is why it is handled apart.
bool TFrm_DocViewer::ButtonShown(Control control) const
{
    if (control == Control::Panel_LinkedFiles)
        return !Panel_LinkedFiles->isHidden();
    return m_actions[int(control)] && m_actions[int(control)]->isVisible();
}

// Works everything out anew from m_wanted, so it may be called at any time and as often as needed.
// Code that writes m_wanted directly has to call it afterwards.
void TFrm_DocViewer::ApplyVisibility()
{
    for (int i = 0; i < kControlCount; ++i) {
        const auto control = Control(i);
        const bool shown = m_wanted[i] && CommandAvailable(control);
        // A tool bar shows its widgets through their actions.
        if (control == Control::Panel_LinkedFiles)
            Panel_LinkedFiles->setVisible(shown);
        else if (m_actions[i])
            m_actions[i]->setVisible(shown);
    }
}

void TFrm_DocViewer::SetButtonVisible(Button button, bool visible)
{
    SetVisible(ControlOf(button), visible);
}

// Returns the wish, not what is on the screen: it can be true for a button that CommandAvailable
// keeps hidden.
bool TFrm_DocViewer::ButtonVisible(Button button) const
{
    return IsSetVisible(ControlOf(button));
}

bool TFrm_DocViewer::OwnRecipient() const
{
    if (Document.ID_RECIPIENT.isEmpty())
        return false;
    // The id is searched together with its quotes, so AB1 does not match inside 'AB12'. This
    // relies on OwnIds listing the ids in single quotes; both sides are put in upper case, so
    // letter case does not matter.
    return m_program.Own.OwnIds().toUpper().contains(u'\'' + Document.ID_RECIPIENT.toUpper() + u'\'');
}

// ---- page -------------------------------------------------------------------------------------------

void TFrm_DocViewer::ShowHTML(const TDocument& document, const QString& html)
{
    // The blocks below run from permission to restriction, and a later one wins: an own recipient
    // turns the answer buttons on, then a final status, a draft, a view-only document or an
    // unknown profile takes them away. Wishes are not reset first, so what an earlier call or
    // SetVisible set stays unless a block here changes it.
    Document = document;
    HTMLText = html;
    LoadPage();
    setWindowTitle(u"Просмотр документа: "_s + Document.FILENAME);

    if (OwnRecipient()) {
        if (!InvoiceOnly(Document.FILETYPE))
            m_wanted[int(Control::btn_agree)] = true;
        m_wanted[int(Control::btn_cancel)] = true;
    }
    const int status = Document.ID_STATUS;
    // btn_agreeClick and btn_cancelClick judge by this copy, not by Document.ID_STATUS. A status
    // changed afterwards reaches it with the next ShowHTML.
    m_agreeTag = status;
    if (status == DocStatus::Answered || status == DocStatus::Refused || status == DocStatus::CancellationProposed) {
        m_wanted[int(Control::btn_agree)] = false;
        m_wanted[int(Control::btn_cancel)] = false;
    }
    // The flags are texts, and "1" alone means yes. A draft has nothing to answer and no linked
    // documents to offer, so those controls go and sending takes their place.
    if (Document.LocalDraft == u"1"_s) {
        for (Control c : {Control::btn_agree, Control::btn_cancel, Control::Panel_LinkedFiles, Control::btn_addfiles,
                 Control::btnDocInfo, Control::btn_LinkedFiles})
            m_wanted[int(c)] = false;
        // A file its schema refuses is shown, but never offered for sending.
        QString refusal;
        // For a view-only draft the check is skipped, as the left side already gives true and
        // refusal stays empty. The true does not last: the view-only block below takes the button
        // away again.
        m_wanted[int(Control::btnSendDoc)]
            = Document.ViewOnly == u"1"_s || DocumentActions::PassesCheck(m_program.Documents, Document, refusal);
        if (!refusal.isEmpty())
            m_program.Notices.WriteLog(u"Проверка по схеме: "_s + Document.FilePath + u"\r\n"_s + refusal);
    }
    // Applies to documents that are not drafts too, and must follow the draft block, which may
    // just have turned sending on.
    if (Document.ViewOnly == u"1"_s) {
        for (Control c : {Control::btnSendDoc, Control::btn_SaveToFile, Control::btnCreateKORSFAKT})
            m_wanted[int(c)] = false;
    }
    // Comes last so that nothing above can turn the answer buttons back on: btn_agreeClick needs
    // the recipient's profile to fill the answer. The log lines name the document, because the
    // user sees only that the buttons are missing.
    if (QString error; !m_roads.KnowsProfile(Document.ID_RECIPIENT, error)) {
        m_wanted[int(Control::btn_agree)] = false;
        m_wanted[int(Control::btn_cancel)] = false;
        m_program.Notices.WriteLog(error);
        m_program.Notices.WriteLog(u"FileAddress: "_s + Document.FilePath);
        m_program.Notices.WriteLog(u"DOCNUMBER: "_s + Document.DOCNUMBER);
        m_program.Notices.WriteLog(u"ID_RECIPIENT: "_s + Document.ID_RECIPIENT);
    }
    ApplyVisibility();
}

void TFrm_DocViewer::LoadPage()
{
    // Cleared at once, although the load itself waits: BuildAside tests m_loaded right after its
    // done callback and must see that the new page is still to come.
    m_loaded = false;
    // An open fills the page and then adds the signatures' table to it: one load for both, started when
    // the table is in (LoadQueuedPage) or, without it, on the next turn of the event loop.
    if (m_loadQueued)
        return;
    m_loadQueued = true;
    // The call is bound to this window, so it is dropped if the window is destroyed before the
    // event loop reaches it.
    QMetaObject::invokeMethod(this, &TFrm_DocViewer::LoadQueuedPage, Qt::QueuedConnection);
}

void TFrm_DocViewer::LoadQueuedPage()
{
    // One request can arrive here twice. ShowHTML queues a call, btnCheckCMSClick then loads the
    // page directly and clears the flag, and the queued call finds it false and returns, so the
    // page is not loaded a second time.
    if (!m_loadQueued)
        return;
    m_loadQueued = false;
    m_page->setDocumentHtml(HTMLText);
}

// show does nothing for a window already visible, perhaps behind others; raise and activateWindow
// bring that one to the front as well.
void TFrm_DocViewer::Show()
{
    show();
    raise();
    activateWindow();
}

// Passes the document and its answer, each with its signature path, to the road; when it succeeds,
// the page is asked for again. LoadQueuedPage stands outside the condition, so a page that
// ShowHTML has queued is loaded now even when there is no report.
void TFrm_DocViewer::btnCheckCMSClick()
{
    QString error;
    if (m_roads.SignatureReport(Document.FilePath, SignatureOf(Document.FilePath), Document.AnswerFilePath,
            SignatureOf(Document.AnswerFilePath), HTMLText, error))
        LoadPage();
    // The page is whole now: what the open does after it (the viewed mark, the list's reload) need not
    // hold its load back.
    LoadQueuedPage();
}

bool TFrm_DocViewer::BuildAside(
    const QString& caption, std::function<void(const AsideProgress& progress)> build, AsideDone done)
{
    // One build at a time, since the panel, the tool bar and m_build serve a single job. False
    // means that neither callback of this request will run, so the caller has to deal with it. The
    // build callback runs on the worker and must not touch widgets; done runs afterwards for the
    // window and returns an error text, empty for success.
    if (m_build)
        return false;
    auto* job = new TWorkerJob(u"PageBuild"_s, this);
    m_build = job;
    // Nothing on the tool bar has a document to work on until the page is there.
    findChild<QToolBar*>(u"ToolBar"_s)->setEnabled(false);
    PanelWait->Start(caption);
    PanelWait->CancelButton()->show();
    // Cancelling closes the window: closeEvent then cancels the job, and the window goes with the
    // build it was opened for.
    connect(PanelWait, &TWaitPanel::cancelClicked, this, &QWidget::close);
    Show();
    // Called on the worker thread, so it only asks the job whether it was cancelled and posts the
    // drawing to the window's thread. The false it returns is the sign for the build to stop
    // reading.
    const AsideProgress progress = [this, job](const QString& text, qint64 part, qint64 whole) {
        if (job->Cancelled())
            return false;
        QMetaObject::invokeMethod(
            this,
            [this, text, part, whole] {
                // A report posted just before the end can arrive after the finish callback has
                // cleared m_build. Without this test it would write an old caption over whatever
                // the panel shows by then.
                if (!m_build)
                    return;
                PanelWait->SetCaption(text);
                QProgressBar* bar = PanelWait->Bar();
                // A whole of 0 means that the size is not known: the bar is hidden and the text
                // alone shows the progress.
                bar->setVisible(whole > 0);
                bar->setRange(0, int(qMin<qint64>(whole, INT_MAX)));
                bar->setValue(int(qMin(part, whole)));
            },
            Qt::QueuedConnection);
        return true;
    };
    const bool started = job->Start([build = std::move(build), progress] { build(progress); },
        [this, job, done = std::move(done)] {
            // Cleared first, so late progress reports are ignored. The job is deleted later
            // because this code is still running in its callback. A cancelled job ends here with
            // the panel up and the tool bar disabled, as the window is closing anyway.
            m_build = nullptr;
            job->deleteLater();
            if (job->Cancelled())
                return;
            // The panel is shared: with this connection left in place, cancelling a later print or
            // PDF would close the whole window.
            disconnect(PanelWait, &TWaitPanel::cancelClicked, this, nullptr);
            PanelWait->Stop();
            findChild<QToolBar*>(u"ToolBar"_s)->setEnabled(true);
            const QString error = done();
            if (!error.isEmpty()) {
                Dialogs::Error(this, error);
                close();
                return;
            }
            // The engine lays a long table out for a while yet.
            if (!m_loaded) {
                // Set only while the load is still running. Had the page finished already, no
                // documentLoaded would follow to stop the panel started here.
                m_asideLoading = true;
                PanelWait->Start(u"Отображение документа ..."_s);
            }
        });
    return started;
}

// Get_DocInfo works on a copy, so its changes do not touch the shown document; when it fails, the
// number and date come from Document as it is. The result serves for file names too, so characters
// that would break a path become spaces: number "12/3" is written as "12 3".
QString TFrm_DocViewer::GetDocSimplename() const
{
    QString name = SimpleName(Document);
    TDocument copy = Document;
    QDateTime statusTime = copy.DT_STATUS;
    QString error;
    const TDocument& source = Get_DocInfo(copy, statusTime, error) ? copy : Document;
    name += u" № "_s + source.DOCNUMBER + u" от "_s + source.DocDateText;
    for (QChar c : u":\\/*?<>|"_s)
        name.replace(c, u' ');
    return name;
}

// ---- wait panel and long work -----------------------------------------------------------------------

void TFrm_DocViewer::ShowWait(bool shown)
{
    if (shown)
        PanelWait->Start(u"Подождите ..."_s);
    else
        PanelWait->Stop();
}

bool TFrm_DocViewer::WaitPanelShown() const
{
    return !PanelWait->isHidden();
}

// A count and not a flag, because saving does not ask Busy and its PDF may be made while a print
// is still running.
void TFrm_DocViewer::BeginWork()
{
    ++m_busy;
}

// Signals the end of each job, also while others are still running: whoever waits for a quiet
// window has to check Busy as well.
void TFrm_DocViewer::EndWork()
{
    if (m_busy > 0)
        --m_busy;
    emit workFinished();
}

void TFrm_DocViewer::PageToPdf(
    const QString& pdfFile, const QString& footer, std::function<void(bool, const QString&)> done)
{
    // The PDF object is a child of the window: if the window goes first, the job goes with it and
    // done is never called, so done may use the window freely. Orientation 1 is landscape, the
    // same value PrinterSheet gives for it.
    TPdfPageSettings sheet;
    sheet.orientation = 1;
    sheet.openAfter = true;
    sheet.pageNumberText = footer;
    sheet.pageBytes = HTMLText.size();
    auto* pdf = new THtml2Pdf(this);
    connect(pdf, &THtml2Pdf::finished, this, [pdf, done](bool ok, const QString& error) {
        pdf->deleteLater();
        done(ok, error);
    });
    // A job of its own is never busy, so it always starts and its finish always comes. A page of a long table
    // printed as shown would take the engine the whole table at once: its text goes in pieces instead.
    if (PdfPieces::Split(HTMLText).size() > 1)
        (void)pdf->start(HTMLText, pdfFile, sheet, u"Times New Roman"_s, 12);
    else
        (void)pdf->startFromPage(m_page, pdfFile, sheet);
}

// ---- print ------------------------------------------------------------------------------------------

void TFrm_DocViewer::btn_PrintClick()
{
    if (Busy())
        return;
    QPrinter& printer = Dialogs::SharedPrinter();
    // Until the setup has been confirmed once, it comes before the print dialog. Cancelling the
    // setup does not stop the print; cancelling the dialog after it does.
    if (!Dialogs::PrinterSetupConfirmed() && Dialogs::PrintSetup(this, printer))
        Dialogs::SetPrinterSetupConfirmed(true);
    if (!Dialogs::Print(this, printer))
        return;
    // Without a printer the platform would print nowhere; it is told as the user's system says it.
    const bool pdfOut = printer.outputFormat() == QPrinter::PdfFormat;
    // m_printsIntoFile, when set, decides in place of the printer's own format whether the pages
    // go to a file.
    const bool toFile = m_printsIntoFile ? m_printsIntoFile(printer) : pdfOut;
    // Two ways of having nowhere to print: PDF output without a file name, or a real printer
    // neither chosen nor set as the system's default.
    if ((pdfOut && printer.outputFileName().isEmpty())
        || (!pdfOut && printer.printerName().isEmpty() && QPrinterInfo::defaultPrinterName().isEmpty())) {
        // PrintFinished ends with EndWork, so the work has to be begun even for a print that never
        // starts; otherwise it would take away another job's count.
        BeginWork();
        PrintFinished(false);
        return;
    }
    BeginWork();
    if (PdfPieces::Split(HTMLText).size() > 1) {
        if (toFile)
            PrintToFileInPieces(printer);
        else
            PrintInPieces(printer);
        return;
    }
    // Connected for one print only: a lasting connection would add up, and the second print would
    // call PrintFinished, and so EndWork, twice. The view prints asynchronously, so the printer
    // must live until the signal; the shared printer does.
    connect(m_view, &QWebEngineView::printFinished, this, &TFrm_DocViewer::PrintFinished,
        Qt::ConnectionType(Qt::AutoConnection | Qt::SingleShotConnection));
    m_view->print(&printer);
}

namespace {

// The PDF of a print keeps the printer's orientation and margins, without page numbers, as the view prints.
TPdfPageSettings PrinterSheet(const QPrinter& printer)
{
    // Margins are read in millimetres and divided by ten, which gives centimetres: 20 mm becomes
    // 2.0.
    const QPageLayout layout = printer.pageLayout();
    const QMarginsF mm = layout.margins(QPageLayout::Millimeter);
    TPdfPageSettings sheet;
    sheet.orientation = layout.orientation() == QPageLayout::Landscape ? 1 : 0;
    sheet.marginLeft = mm.left() / 10;
    sheet.marginTop = mm.top() / 10;
    sheet.marginRight = mm.right() / 10;
    sheet.marginBottom = mm.bottom() / 10;
    sheet.pageNumbers = false;
    return sheet;
}

} // namespace

void TFrm_DocViewer::PrintToFileInPieces(const QPrinter& printer)
{
    // The view prints a page whole, and a long table took the page engine gigabytes and minutes for it: a
    // print into a file is the page's PDF made in pieces, on the printer's sheet and with its range of pages.
    TPdfPageSettings sheet = PrinterSheet(printer);
    // The page numbers are taken over only when the user chose a range; in the other modes the
    // sheet keeps its defaults.
    if (printer.printRange() == QPrinter::PageRange) {
        sheet.fromPage = printer.fromPage();
        sheet.toPage = printer.toPage();
    }
    auto* pdf = new THtml2Pdf(this);
    ShowPdfProgress(pdf, u"Печать документа ..."_s);
    connect(pdf, &THtml2Pdf::finished, this, [this, pdf](bool ok, const QString& error) {
        pdf->deleteLater();
        // The panel outlives this job, so its cancel button is released before the panel is
        // stopped. Reading pdf->cancelled() after deleteLater is fine, as the object is deleted
        // only when control returns to the event loop.
        disconnect(PanelWait, &TWaitPanel::cancelClicked, pdf, nullptr);
        PanelWait->Stop();
        PiecesPrinted(pdf->cancelled(), ok, error);
    });
    (void)pdf->start(HTMLText, printer.outputFileName(), sheet, u"Times New Roman"_s, 12);
}

// Two jobs follow one another: THtml2Pdf writes the file, then TPdfOnPrinter paints it. The cancel
// button is handed from the first to the second. Each way out stops the panel and ends in
// PiecesPrinted once, which closes the work begun in btn_PrintClick.
void TFrm_DocViewer::PrintInPieces(QPrinter& printer)
{
    // The view lays a page out whole for the printer too: the page's PDF is made in pieces, on the printer's
    // sheet, and its pages painted onto the printer one at a time, each page once and in the printer's range.
    auto folder = std::make_shared<QTemporaryDir>(GetTempDirectoryString() + u"qv-print-XXXXXX"_s);
    // Both callbacks hold the folder through the shared pointer, so it outlives this function and
    // stays while the file is being painted. After a failed or cancelled first job nothing removes
    // it by hand; it goes when the last callback holding it is destroyed.
    const QString file = folder->filePath(u"print.pdf"_s);
    TPdfPageSettings sheet = PrinterSheet(printer);
    auto* pdf = new THtml2Pdf(this);
    ShowPdfProgress(pdf, u"Печать документа ..."_s);
    // The printer is captured by reference and used long after this function has returned, so the
    // caller must pass one that lives on, as btn_PrintClick does with the shared printer.
    connect(pdf, &THtml2Pdf::finished, this, [this, pdf, folder, file, &printer](bool ok, const QString& error) {
        pdf->deleteLater();
        disconnect(PanelWait, &TWaitPanel::cancelClicked, pdf, nullptr);
        if (pdf->cancelled() || !ok) {
            PanelWait->Stop();
            PiecesPrinted(pdf->cancelled(), ok, error);
            return;
        }
        auto* paint = new TPdfOnPrinter(printer, this);
        connect(PanelWait, &TWaitPanel::cancelClicked, paint, &TPdfOnPrinter::cancel);
        connect(paint, &TPdfOnPrinter::progress, this, [this](int done, int total) {
            PanelWait->SetCaption(u"Печать документа: лист %1 из %2"_s.arg(done).arg(total));
            // Whole percent, rounded down: sheet 3 of 8 gives 300 / 8 = 37.
            PanelWait->Bar()->setValue(done * 100 / total);
        });
        connect(paint, &TPdfOnPrinter::finished, this, [this, paint, folder](bool printed, const QString& why) {
            paint->deleteLater();
            disconnect(PanelWait, &TWaitPanel::cancelClicked, paint, nullptr);
            PanelWait->Stop();
            // Removed as soon as the painting is over, without waiting for the callbacks to be
            // destroyed.
            folder->remove();
            PiecesPrinted(paint->cancelled(), printed, why);
        });
        PanelWait->SetCaption(u"Печать документа ..."_s);
        PanelWait->Bar()->setValue(0);
        paint->start(file);
    });
    (void)pdf->start(HTMLText, file, sheet, u"Times New Roman"_s, 12);
}

// Cancelling is tested first, because a stopped job may also report failure and the user should
// not be shown an error for it. Each path reaches EndWork exactly once: directly when cancelled,
// otherwise through PrintFinished.
void TFrm_DocViewer::PiecesPrinted(bool cancelled, bool ok, const QString& error)
{
    if (cancelled) {
        m_program.Notices.Show_Inf_Form(u"Печать документа"_s, u"Печать отменена"_s, 0, 5);
        EndWork();
        return;
    }
    if (!ok)
        m_program.Notices.WriteLog(u"Ошибка при оправке документа на принтер: "_s + error);
    PrintFinished(ok);
}

// Sets only the first half: the caller's finished handler must disconnect the cancel button from
// the job and stop the panel. The range is set anew each time, because BuildAside may have left
// the bar counting to another total.
void TFrm_DocViewer::ShowPdfProgress(THtml2Pdf* pdf, const QString& caption)
{
    PanelWait->Start(caption);
    PanelWait->Bar()->setRange(0, 100);
    PanelWait->Bar()->setValue(0);
    PanelWait->Bar()->show();
    PanelWait->CancelButton()->show();
    connect(PanelWait, &TWaitPanel::cancelClicked, pdf, &THtml2Pdf::cancel);
    connect(pdf, &THtml2Pdf::progress, this, [this](int percent, const QString& stage) {
        PanelWait->SetCaption(stage);
        PanelWait->Bar()->setValue(percent);
    });
}

void TFrm_DocViewer::PrintFinished(bool ok)
{
    if (!ok) {
        QPrinter& printer = Dialogs::SharedPrinter();
        // The signal says only that the print failed, so the reason is worked out from the
        // printer's state. The log gets the platform's own wording, the user the translated one;
        // for other failures both texts are the same.
        const bool noPrinter = (printer.outputFormat() == QPrinter::PdfFormat && printer.outputFileName().isEmpty())
            || (printer.outputFormat() == QPrinter::NativeFormat && printer.printerName().isEmpty());
        const QString raised = noPrinter ? kNoDefaultPrinter : u"Не удалось напечатать документ"_s;
        QString shown = raised;
        shown.replace(kNoDefaultPrinter, u"В системе не выбран принтер по-умолчанию"_s);
        m_program.Notices.WriteLog(u"Ошибка при оправке документа на принтер: "_s + raised);
        m_program.Notices.Show_Inf_Form(
            u"Печать документа"_s, u"Выявлена ошибка при обращении к принтеру:\r\n"_s + shown, 0, 10);
    }
    EndWork();
}

// A setup confirmed here also spares the user the extra setup dialog at the next print.
void TFrm_DocViewer::PrinterSetupClick()
{
    if (Dialogs::PrintSetup(this, Dialogs::SharedPrinter()))
        Dialogs::SetPrinterSetupConfirmed(true);
}

// ---- PDF --------------------------------------------------------------------------------------------

void TFrm_DocViewer::btn_ExportToPDFClick()
{
    if (Busy())
        return;
    // The name serves both as the suggested file name and as the text at the foot of the pages.
    // The work begins only after the file dialog, so cancelling the dialog leaves nothing to undo.
    const QString name = GetDocSimplename();
    QString file = name + u".pdf"_s;
    if (!Dialogs::SaveFile(this, u"PDF|*.pdf"_s, u".pdf"_s, file))
        return;
    TPdfPageSettings sheet;
    sheet.orientation = 1;
    sheet.openAfter = true;
    sheet.pageNumberText = PageFooter(name);
    // The page goes to the PDF engine from memory: nothing but the chosen file is written.
    auto* pdf = new THtml2Pdf(this);
    BeginWork();
    ShowPdfProgress(pdf, u"Создание PDF ..."_s);
    connect(pdf, &THtml2Pdf::finished, this, [this, pdf, file](bool ok, const QString& error) {
        pdf->deleteLater();
        disconnect(PanelWait, &TWaitPanel::cancelClicked, pdf, nullptr);
        PanelWait->Stop();
        if (pdf->cancelled()) {
            m_program.Notices.Show_Inf_Form(
                u"Сохранение в PDF отменено"_s, u"Файл не записан: "_s + QFileInfo(file).fileName(), 0, 5);
        } else {
            FileModes::SetUsualMode(file);
            if (!ok) {
                Dialogs::Warning(this,
                    u"Не удалось выполнить сохранение в файл\r\n"_s + QFileInfo(file).fileName() + u"\r\n\r\n"_s
                        + error);
            } else if (pdf->notOpened()) {
                // The PDF was written but did not open: a warning of its own, so the user does not
                // take it for a failed export.
                Dialogs::OpenWarning(this, NotOpenedText(file));
            }
        }
        EndWork();
    });
    // A job of its own is never busy, so it always starts and its finish always comes.
    (void)pdf->start(HTMLText, file, sheet, u"Times New Roman"_s, 12);
}

// ---- save -------------------------------------------------------------------------------------------

void TFrm_DocViewer::btn_SaveToFileClick()
{
    QString chosen = SenderFileNames::ForContent(Document.FILENAME, Document.FilePath);
    // The panel goes up before the dialog, so each early return has to take it down. On the
    // successful path it stays until the PDF callback stops it.
    ShowWait(true);
    if (!Dialogs::SaveFile(this, u"XML|*.xml"_s, QString(), chosen)) {
        ShowWait(false);
        return;
    }
    QString warning;
    QString select;
    if (!DocumentActions::SaveDocumentFiles(m_program.Store, Document, chosen, warning, select)) {
        ShowWait(false);
        Dialogs::Warning(this, warning);
        // Even a failed save can name something to select; the folder is then shown after the
        // warning.
        if (!select.isEmpty())
            Dialogs::ShowWrittenInFolder(this, select);
        return;
    }
    m_program.Notices.Show_Inf_Form(u"Документ успешно сохранен в файл"_s, chosen, 0, 5);
    Dialogs::ShowWrittenInFolder(this, chosen);
    BeginWork();
    // The PDF takes the chosen name with its ending added: "a.xml" gives "a.xml.pdf". Its failure
    // goes only to the log, because the document itself has already been saved and reported.
    PageToPdf(chosen + u".pdf"_s, PageFooter(Document.DOCNUMBER), [this, chosen](bool ok, const QString& pdfError) {
        FileModes::SetUsualMode(chosen + u".pdf"_s);
        if (!ok)
            m_program.Notices.WriteLog(pdfError);
        ShowWait(false);
        EndWork();
    });
}

// ---- attachments ------------------------------------------------------------------------------------

void TFrm_DocViewer::btn_addfilesClick()
{
    if (!m_roads.Offers(Road::Attachments))
        return;
    m_buttons[int(Control::btn_addfiles)]->setToolTip(u"Отправитель документа: "_s + Document.ID_AUTHOR + u"\r\n"_s
        + u"Получатель документа: "_s + Document.ID_RECIPIENT + u"\r\n"_s + u"Пользователи программы: "_s
        + m_program.Own.OwnIds());
    m_roads.OpenAttachments(Document);
}

// ---- identifiers ------------------------------------------------------------------------------------

void TFrm_DocViewer::btnDocInfoClick()
{
    QString text = u"Глобальный идентификатор документа: "_s + Document.FILEGUID + u"\r\n"_s;
    if (!Document.PARENTFILEGUID.isEmpty())
        text += u"Глобальный идентификатор документа-родителя: "_s + Document.PARENTFILEGUID + u"\r\n"_s;
    text += u"Идентификатор отправителя: "_s + Document.ID_AUTHOR + u"\r\n"_s;
    text += u"Идентификатор получателя: "_s + Document.ID_RECIPIENT + u"\r\n"_s;
    m_program.Notices.ShowMessageFrm(text);
}

// ---- sending a document made here -------------------------------------------------------------------

void TFrm_DocViewer::btnSendDocClick()
{
    // Nothing is handed over unless this check passes. It gets the notices, so no message is added
    // here.
    if (!m_program.Awp.CheckAWP_Run(m_program.Notices))
        return;
    QString message;
    if (DocumentActions::SendDocument(m_program.Store, m_program.Documents, Document, message)
        != DocumentActions::SendResult::Handed) {
        m_program.Notices.ShowMessageFrm(message);
        return;
    }
    m_program.Notices.Show_Inf_Form(QString(),
        u"Документ направлен в Quillvane.АРМ, после успешного подписания и отправки будет доступен в исходящих"_s, 0,
        5);
    // Hidden after a successful hand-over, so the same draft is not sent twice from this window.
    SetVisible(Control::btnSendDoc, false);
}

// ---- correction document ----------------------------------------------------------------------------

void TFrm_DocViewer::btnCreateKORSFAKTClick()
{
    if (!m_roads.Offers(Road::Correction))
        return;
    QString error;
    // The export comes first because the correction window is given a path and a kind, not the
    // document itself.
    if (!m_program.Store.DB_ExportFile(Document, error, ExportFlag::All)) {
        Dialogs::Message(this, u"Выявлена ошибка при сохранении данных:\r\n"_s + error);
        return;
    }
    if (!m_roads.OpenCorrection(Document.FilePath, Document.FILETYPE, error))
        Dialogs::Message(this, error);
}

// ---- linked documents -------------------------------------------------------------------------------

using LinkedDocsGrid::WorkFolder;

// Brings together the grid, the loading task and the archive job. The task and the job are made
// once per window and started again for each request, so their connections are made here and not
// at the clicks.
void TFrm_DocViewer::CreateLinkedPanel(QWidget* parent)
{
    Panel_LinkedFiles = new QWidget(parent);
    Panel_LinkedFiles->setObjectName(u"Panel_LinkedFiles"_s);
    auto* layout = new QVBoxLayout(Panel_LinkedFiles);
    layout->setContentsMargins(6, 4, 6, 6);
    auto* caption = new QLabel(u"Связанные документы"_s, Panel_LinkedFiles);
    QFont bold = caption->font();
    bold.setBold(true);
    caption->setFont(bold);
    layout->addWidget(caption);
    DBGridEh1 = LinkedDocsGrid::Create(Panel_LinkedFiles);
    DBGridEh1->setMinimumHeight(140);
    layout->addWidget(DBGridEh1);
    auto* row = new QHBoxLayout();
    row->addWidget(new QLabel(u"Имя файла"_s, Panel_LinkedFiles));
    m_linkedFileName = new QLineEdit(Panel_LinkedFiles);
    m_linkedFileName->setReadOnly(true);
    row->addWidget(m_linkedFileName, 1);
    auto* saveAll = new QPushButton(u"Сохранить файлы  ..."_s, Panel_LinkedFiles);
    saveAll->setObjectName(u"sBitBtn1"_s);
    row->addWidget(saveAll);
    m_linkedPB = new QProgressBar(Panel_LinkedFiles);
    m_linkedPB->setVisible(false);
    row->addWidget(m_linkedPB);
    layout->addLayout(row);
    connect(saveAll, &QPushButton::clicked, this, &TFrm_DocViewer::SaveLinkedDocsClick);
    connect(DBGridEh1, &QTableWidget::cellDoubleClicked, this, [this] { OpenLinkedDocClick(); });
    connect(DBGridEh1, &QTableWidget::currentCellChanged, this, [this](int current) {
        // With no current row the index is -1 and there is no item, so the name field is emptied.
        // The file name is kept as extra data on the cell of column 1.
        const QTableWidgetItem* item = DBGridEh1->item(current, 1);
        m_linkedFileName->setText(item ? item->data(Qt::UserRole + 1).toString() : QString());
    });

    WCThread = std::make_unique<TWCThread>(u"WCThread"_s);
    TaskGetLinkedDocs = new TTask(WCThread.get(), u"TaskGetLinkedDocs"_s);
    TaskGetLinkedDocs->SetOnExecute([this](TTask*, quint16, QVariant& param) {
        // Worker thread: the window's copy is filled on the main thread when the task ends.
        LinkedDocsGrid::RunLoad(m_loadLinked, param);
    });
    TaskGetLinkedDocs->SetOnFinish(
        [this](TTask*, quint16, const QVariant& result) { TaskGetLinkedDocsFinish(result); });

    m_zip = new TLinkedDocsZipJob(m_program.Database, m_program.Own.StoreHooks(), this);
    LinkedDocsGrid::TellZipOutcome(m_program.Notices, this, m_zip);
    connect(m_zip, &TLinkedDocsZipJob::progress, this, [this](int done) { m_linkedPB->setValue(done); });
    connect(m_zip, &TLinkedDocsZipJob::pageWanted, this, &TFrm_DocViewer::ArchivePage);
    connect(m_zip, &TLinkedDocsZipJob::documentFailed, this, [this](const QString& error) {
        Dialogs::Warning(this, u"Выявлена ошибка при сохранении данных:\r\n"_s + error);
    });
    connect(m_zip, &TLinkedDocsZipJob::written, this,
        [this](const QString& target) { Dialogs::ShowWrittenInFolder(this, target); });
    connect(m_zip, &TLinkedDocsZipJob::finished, this, [this] {
        m_linkedPB->setVisible(false);
        emit archiveFinished();
    });
}

bool TFrm_DocViewer::ArchiveRunning() const
{
    return m_zip && m_zip->Running();
}

bool TFrm_DocViewer::LinkedDocsLoading() const
{
    return TaskGetLinkedDocs && TaskGetLinkedDocs->GetIsRunning();
}

void TFrm_DocViewer::btn_LinkedFilesClick()
{
    // Disabled until the load ends, in TaskGetLinkedDocsFinish or in the refusal branch below. If
    // a load is already running, the wait panel just stays up for that load's end to take down.
    m_buttons[int(Control::btn_LinkedFiles)]->setEnabled(false);
    ShowWait(true);
    if (LinkedDocsLoading())
        return;
    // The worker reads m_loadLinked, so it is replaced only after the test above has shown that no
    // load is running. The loader brings its own connection because it runs on another thread.
    m_loadLinked = LinkedDocs::OwnConnectionLoader(m_program.Database);
    // Only a task whose thread has ended refuses; without this the wait would never end.
    if (!TaskGetLinkedDocs->START(QVariant(Document.FILEGUID))) {
        m_program.Notices.WriteLog(u"Не удалось запустить загрузку связанных документов"_s);
        ShowWait(false);
        m_buttons[int(Control::btn_LinkedFiles)]->setEnabled(true);
    }
}

void TFrm_DocViewer::TaskGetLinkedDocsFinish(const QVariant& result)
{
    // When nothing could be taken over, the grid keeps its rows, but the steps below still run:
    // the wait ends, the panel appears and the button that opened it goes.
    if (LinkedDocsGrid::TakeLoaded(m_program, this, result, m_linked))
        FillLinkedGrid();
    m_buttons[int(Control::btn_LinkedFiles)]->setEnabled(true);
    m_wanted[int(Control::btn_LinkedFiles)] = false;
    ShowWait(false);
    m_wanted[int(Control::Panel_LinkedFiles)] = true;
    ApplyVisibility();
    emit linkedDocsLoaded();
}

void TFrm_DocViewer::FillLinkedGrid()
{
    LinkedDocsGrid::Fill(DBGridEh1, m_linked);
}

void TFrm_DocViewer::OpenLinkedDocClick()
{
    LinkedDocsGrid::OpenCurrentRow(m_program, this, DBGridEh1, m_roads);
}

void TFrm_DocViewer::SaveLinkedDocsClick()
{
    // One archive at a time, and none before the list has been loaded.
    if (m_zip->Running() || !m_linked.Active())
        return;
    QString target = u"Документы "_s + GetDocSimplename() + u".zip"_s;
    if (!Dialogs::SaveFile(this, u"Zip-архив|*.zip"_s, QString(), target))
        return;
    const QList<TLinkedDocsArchive::Row> rows = TLinkedDocsArchive::RowsOf(m_linked);
    m_linkedPB->setRange(0, int(rows.size()));
    m_linkedPB->setValue(0);
    m_linkedPB->setVisible(true);
    // A refused start brings no finished signal, so the bar is hidden here. The bar counts
    // documents: with 5 rows it runs from 0 to 5, as the job's progress gives the number done.
    if (!m_zip->Start(rows, target, WorkFolder(m_program.TempDir(), m_program.Clock.Now(), u"yyMMddhhmmss"_s),
            TLinkedDocsArchive::SignatureNames::Sgn, Document))
        m_linkedPB->setVisible(false);
}

void TFrm_DocViewer::ArchivePage()
{
    // Every linked document is in: the page shown goes in as PDF, then the document itself. The name is the
    // document's as a base name, so a stored name with folders in it leads neither the PDF out of the
    // per-run folder nor its entry out of the archive.
    const QString name
        = QFileInfo(TDocumentStore::ExportTargetPath(m_program.TempDir(), Document.FILENAME + u".pdf"_s)).fileName();
    // Joined without a separator, so TempDir must end with one.
    const QString pdf = m_program.TempDir() + name;
    PageToPdf(pdf, PageFooter(GetDocSimplename()), [this, pdf, name](bool ok, const QString& error) {
        if (!ok)
            m_program.Notices.WriteLog(error);
        // The job gets an answer in both cases: an empty path tells it that there is no PDF of the
        // page, where no call at all would leave its request open.
        m_zip->AddPage(ok ? pdf : QString(), name);
    });
}

// ---- refusal ----------------------------------------------------------------------------------------

void TFrm_DocViewer::btn_cancelClick()
{
    // The status comes first, so the user learns why nothing can be refused; a kind that takes no
    // refusal is passed over silently.
    if (ToldFinalStatus(this, m_agreeTag, u"Документ - предложено аннулировать"_s))
        return;
    if (!DocKinds::Refusable(Document.FILETYPE))
        return;
    Page_Cancel->show();
    Page_Cancel->raise();
    TextCancel->setFocus();
}

void TFrm_DocViewer::btn_closecancelClick()
{
    // Only hidden: the reason typed so far is still there when the tab is opened again.
    Page_Cancel->hide();
}

void TFrm_DocViewer::btn_sendcancelClick()
{
    if (!m_roads.Offers(Road::Refusal))
        return;
    const QString reason = TextCancel->toPlainText();
    QString error;
    if (!m_roads.Refuse(Document, reason, error)) {
        // The tab stays open with its text, so the user can try again without retyping the reason.
        Dialogs::Warning(this, error);
        return;
    }
    // The reason is the user's text: escaped before its lines become breaks of the page.
    QString lines = PrintTemplate::HtmlEscape(reason);
    // The pair goes before the single line feed; the other way round the pair would already be
    // split and a stray carriage return would stay in the text.
    lines.replace(u"\r\n"_s, u"<br>"_s).replace(u'\n', u"<br>"_s);
    const QString banner = u"<body><font color=\"red\"><b>Сформировано уведомление об уточнении</b></font><br><hr>"_s
        + lines + u"<hr>"_s;
    QString page = HTMLText;
    // The banner begins with the body tag it replaces, so the page keeps its tag. Letter case does
    // not matter, but a tag with attributes does not match, and such a page stays without the
    // banner.
    page.replace(u"<body>"_s, banner, Qt::CaseInsensitive);
    // Document still has its old status here, so ShowHTML can turn both answer buttons on again
    // for an own recipient. That is why they are hidden after this call and not before it.
    ShowHTML(Document, page);
    Page_Cancel->hide();
    SetVisible(Control::btn_agree, false);
    SetVisible(Control::btn_cancel, false);
    // Set before UpdateStatus, which has to receive the new value.
    Document.ID_STATUS = DocStatus::RefusalHandedOver;
    m_roads.UpdateStatus(Document);
}

// ---- answer titles ----------------------------------------------------------------------------------

TPageAgree* TFrm_DocViewer::AgreePage() const
{
    // Six tabs of fields were a good part of every window's making, and most documents are only looked at:
    // the page is made when first asked for, hidden, where the window's start would have put it.
    if (!Page_Agree)
        const_cast<TFrm_DocViewer*>(this)->CreateAgreePage();
    return Page_Agree;
}

// Placed like the refusal tab, outside any layout. It reaches 144 + 660 = 804 across and 48 + 560
// = 608 down, so it still fits the smallest opening size of 1000 by 650.
void TFrm_DocViewer::CreateAgreePage()
{
    Page_Agree = new TPageAgree(m_roads, this);
    Page_Agree->setGeometry(144, 48, 660, 560);
    Page_Agree->hide();
    connect(Page_Agree, &TPageAgree::answerSigned, this, &TFrm_DocViewer::AnswerSigned);
    connect(Page_Agree, &TPageAgree::label5Clicked, this, &TFrm_DocViewer::Label5Click);
}

void TFrm_DocViewer::btn_agreeClick()
{
    if (!m_roads.Offers(Road::Answer))
        return;
    // Clock and profiles both come from this road, so the date offered and the user's data belong
    // to the same service.
    const AnswerTitles::TRoad road = m_roads.AnswerRoad();
    (void)AgreePage();
    Page_Agree->PrepareDates(NowLocal(road.services).date(), Document.DT_SEND);
    if (ToldFinalStatus(this, m_agreeTag, u"Документ - предложено аннулирование"_s))
        return;
    // A handed-over answer or refusal is still waiting to be sent, so it may be repeated, but only
    // after the user agrees; other statuses go straight on.
    switch (m_agreeTag) {
    case DocStatus::AnswerHandedOver:
        if (!Dialogs::Confirm(this,
                u"Временный статус у документа:\r\nожидается отправка Вашего согласия с документом\r\n\r\nОтправить "
                u"повторно?"_s))
            return;
        break;
    case DocStatus::RefusalHandedOver:
        if (!Dialogs::Confirm(this,
                u"Временный статус у документа:\r\nожидается отправка Вашего отказа\r\n\r\nОтправить повторно?"_s))
            return;
        break;
    default:
        break;
    }
    TUserProfile profile;
    QString error;
    // A missing profile service, a failed read and an unknown recipient end alike: the page is not
    // shown, as there is nothing to fill its fields from.
    if (!road.services.profiles || !road.services.profiles->UserProfile(Document.ID_RECIPIENT, profile, error)) {
        Dialogs::Warning(this, u"Нет информации в профиле о пользователе: "_s + Document.ID_RECIPIENT);
        return;
    }
    const int tab = int(AnswerTitles::TabFor(Document.FILETYPE));
    Page_Agree->SetDocument(Document);
    Page_Agree->FillFromProfile(tab, profile);
    (void)Page_Agree->ShowTab(tab);
}

void TFrm_DocViewer::Label5Click()
{
    Dialogs::Message(this, Document.FILEGUID);
}

// The banner comes ready from the answer page and takes the place of the body tag, so it has to
// contain that tag itself. As with a refusal, the buttons are hidden after ShowHTML, which may
// have turned them on, and UpdateStatus comes last to get the new status.
void TFrm_DocViewer::AnswerSigned(const QString& banner)
{
    QString page = HTMLText;
    page.replace(u"<body>"_s, banner, Qt::CaseInsensitive);
    ShowHTML(Document, page);
    Document.ID_STATUS = DocStatus::AnswerHandedOver;
    SetVisible(Control::btn_agree, false);
    Page_Agree->hide();
    SetVisible(Control::btn_cancel, false);
    m_roads.UpdateStatus(Document);
}
