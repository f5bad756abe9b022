/*
 * Turns a document file into an HTML page and puts it into a viewer. The card is first completed
 * from the file and its name; its type then selects a row of a table joined once from the table of
 * kinds and the print forms here, and that row's member pointer renders the page. `Build` wraps
 * the rendering with the cut of long tables and the notices, and serves both the page-only path
 * and the viewing one. Viewing takes one of three ways: service documents, large files read aside
 * by a worker, and the rest directly. Most builders read the answer beside the document first,
 * then convert the title together with it.
 */
#include "DocumentView.h"

#include "ActPrint.h"
#include "DocKinds.h"
#include "FnsXml.h"
#include "FormatRevision.h"
#include "IOwnParticipants.h"
#include "ServiceDocViews.h"
#include "UNIT_XML.h"
#include "UkdPrint.h"
#include "Unit_FNSFormatsConverters.h"
#include "Unit_FNSFormatsConverters2020.h"
#include "Unit_FS.h"
#include "Unit_Log.h"

#include "TTemplates.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QLocale>

#include <optional>

using namespace Qt::StringLiterals;

namespace {

// The fallback text: both entry points set it before their first check, so a refusal with no
// reason of its own still says something.
const QString kCannotShow = u"Документ не может быть отображен в программе"_s;
// Replaces whatever the builder reported once the row cut says that the reading was stopped.
const QString kCancelled = u"Открытие документа отменено"_s;

using DocKinds::View;

// What a print form gives the views of its codes. Which codes it shows, and when their answer buttons are
// set, is the table of kinds'.
struct TViewForm
{
    // The key that joins a form to the table of kinds; several document codes may share one form.
    View form;
    const char16_t* view;
    // Called on a const object from `Build`, so a builder has to be a const member.
    TViewKind::Builder build;
    // Looked up by name only in the builders of the two УПД forms. The correction, TOVTORG and
    // REZRUISP builders below take their text straight from the `TTemplates` member, so changing
    // their names here does not change their pages.
    const char16_t* mainTemplate;
    const char16_t* rowTemplate;
    // The templates of the codes that are an invoice alone, where the form has others for them.
    const char16_t* invoiceMainTemplate;
    // Taken only when the invoice main template is set, so the two have to be given together.
    const char16_t* invoiceRowTemplate;
    // Offers the correction button, provided the document's author is one of the program's own
    // participants.
    bool createCorrectionWhenOwn;
    // Works only together with the BeforeFill buttons; the AfterShow ones decide on the refusal by
    // themselves.
    bool hideCancelWhenAnswered;
    // On success the info text then carries the building and filling times. A document read aside
    // reports none.
    bool timing;
    // The builder writes into the caller's card, so sender and recipient taken from the title come
    // back to the caller. Otherwise it writes into a copy. Service views and documents read aside
    // use a copy whatever this says.
    bool onCallersRecord;
};

// The templates of the 2020 УПД are file names, read at each rendering; the builders of the legacy kinds
// live with the legacy forms.
// clang-format off
const TViewForm kForms[] = {
//   form                         view                                    builder                                                 main template              row template                   invoice alone                                  correction hide   timing caller's
    {View::Invoice,               u"InvoiceView",                         &TDocumentViews::GetHTML_Invoice,                       u"Invoice_HTML",           u"Invoice_HTML_Table",         nullptr,          nullptr,                     true,      true,  true,  false},
    {View::CorrectionInvoice,     u"InvoiceView",                         &TDocumentViews::GetHTML_Invoice,                       u"InvoiceKORSFAKT_HTML",   u"InvoiceKORSFAKT_HTML_Table", nullptr,          nullptr,                     true,      true,  true,  false},
    {View::SendingConfirmation,   u"PDOTPR_View",                         &TDocumentViews::GetHTML_PDOTPR,                        u"",                       u"",                           nullptr,          nullptr,                     false,     false, false, false},
    {View::ReceiptConfirmation,   u"PDPOL_View",                          &TDocumentViews::GetHTML_PDPOL,                         u"",                       u"",                           nullptr,          nullptr,                     false,     false, false, false},
    {View::Upd501,                u"UniversalTransferDocument_View",      &TDocumentViews::GetHTML_UniversalTransferDocument,     u"UTD",                    u"UTD_Table",                  u"SCHFDOPPR",     u"SCHFDOPPR_Table",          true,      true,  true,  true},
    {View::Ukd501,                u"UniversalCorrectionDocument_View",    &TDocumentViews::GetHTML_UniversalCorrectionDocument,   u"KORSCHFDOPPR",           u"",                           nullptr,          nullptr,                     false,     true,  true,  false},
    {View::LegacyAct,             u"ACTView",                             &TDocumentViews::GetHTML_ACT,                           u"ACT_HTML",               u"",                           nullptr,          nullptr,                     false,     false, true,  false},
    {View::Act501,                u"REZRUISPView",                        &TDocumentViews::GetHTML_REZRUISP,                      u"REZRUISP",               u"",                           nullptr,          nullptr,                     false,     false, true,  false},
    {View::LegacyTorg12,          u"TORG12View",                          &TDocumentViews::GetHTML_TORG12,                        u"TORG12_HTML",            u"TORG12_Table_HTML",          nullptr,          nullptr,                     false,     false, true,  false},
    {View::Torg501,               u"TOVTORG_View",                        &TDocumentViews::GetHTML_TOVTORG,                       u"TOVTORG",                u"",                           nullptr,          nullptr,                     false,     true,  true,  true},
    {View::ClarificationNotice,   u"UVUTOCHView",                         &TDocumentViews::GetHTML_UVUTOCH,                       u"",                       u"",                           nullptr,          nullptr,                     false,     false, false, false},
    {View::ReceiptNotice,         u"IZVPOLView",                          &TDocumentViews::GetHTML_IZVPOL,                        u"",                       u"",                           nullptr,          nullptr,                     false,     false, false, false},
    {View::Upd,                   u"UTD_View",                            &TDocumentViews::GetHTML_UTD2020,                       u"NSCHFDOPPR.cpl",         u"NSCHFDOPPR.table.cpl",       u"NSCHF.cpl",     u"NSCHF.table.cpl",          true,      true,  true,  true},
    {View::Ukd,                   u"UniversalCorrectionDocument736_View", &TDocumentViews::GetHTML_UniversalCorrectionDocument736, u"NKORSCHFDOPPR",         u"",                           nullptr,          nullptr,                     false,     true,  true,  false},
};
// clang-format on

const TViewForm* FormOf(View view)
{
    // Null is a normal result: it marks a kind without a print form, which the type table then
    // leaves out.
    for (const TViewForm& form : kForms) {
        if (form.form == view)
            return &form;
    }
    return nullptr;
}

// The long table of each form that has one: the element that holds the rows, and a row. The legacy TORG-12
// and act are read as text, not as a tree, and keep the 1,000 rows of their own forms.
struct TRowTable
{
    // Matched against the kind's form, so all codes of one form share the same table and row
    // elements.
    View form;
    const char16_t* table;
    const char16_t* row;
};
// Being listed here has two effects: `Build` limits the rows put on the page, and `RunView` may
// read a large file aside. A form that is absent gets neither.
const TRowTable kRowTables[] = {
    {View::Invoice, u"ТаблСчФакт", u"СведТов"},
    {View::CorrectionInvoice, u"ТаблКСчФ", u"СведТов"},
    {View::Upd501, u"ТаблСчФакт", u"СведТов"},
    {View::Upd, u"ТаблСчФакт", u"СведТов"},
    {View::Ukd501, u"ТаблКСчФ", u"СведТов"},
    {View::Ukd, u"ТаблКСчФ", u"СведТов"},
    {View::Torg501, u"СодФХЖ2", u"СвТов"},
    {View::Act501, u"ОписРабот", u"Работа"},
};

const TRowTable* RowTableOf(View view)
{
    for (const TRowTable& table : kRowTables) {
        if (table.form == view)
            return &table;
    }
    return nullptr;
}

QString Count(qint64 n)
{
    // Digits are grouped the Russian way: 12345 becomes 12 345, with a no-break space between the
    // groups.
    return QLocale(QLocale::Russian, QLocale::Russia).toString(n);
}

} // namespace

// The environment keeps the addresses of the templates and the clock and a reference to the
// participants, so all three must outlive it and every copy of it. The own ids are asked anew at
// each call, so a change in them is seen at once.
TViewEnvironment ViewEnvironmentOf(
    const TTemplates& templates, const IOwnParticipants& own, TDocViewerFactory createViewer, const TClock& clock)
{
    return {&templates, [&own] { return own.OwnIds(); }, std::move(createViewer), PathDoc, &clock};
}

TDocumentViews::TDocumentViews(TViewEnvironment environment)
    : m_env(std::move(environment))
{
}

// Built at the first call and not changed afterwards, so pointers and references to its rows stay
// valid for the run. `Find` hands out such pointers and the reading aside keeps one in its
// callbacks.
const std::vector<TViewKind>& TDocumentViews::Table()
{
    // A kind is viewed once the table of kinds gives it a print form.
    static const std::vector<TViewKind> table = [] {
        std::vector<TViewKind> kinds;
        for (const DocKinds::Kind& kind : DocKinds::All()) {
            const TViewForm* form = FormOf(kind.view);
            if (!form)
                continue;
            // Both conditions are needed. An invoice-only code of the Upd form gets NSCHF.cpl and
            // NSCHF.table.cpl, while one of the Invoice form, which has no separate pair, keeps
            // Invoice_HTML.
            const bool invoiceAlone = kind.invoiceOnly && form->invoiceMainTemplate;
            // The values are matched to the fields of `TViewKind` by position. Several neighbours
            // are plain flags, so a swapped pair would still compile; keep the order in step with
            // the struct.
            kinds.push_back(
                {kind.code, form->view, form->build, invoiceAlone ? form->invoiceMainTemplate : form->mainTemplate,
                    invoiceAlone ? form->invoiceRowTemplate : form->rowTemplate,
                    DocKinds::OffersSigningBeforeFill(kind.code), form->createCorrectionWhenOwn,
                    form->hideCancelWhenAnswered, form->timing, form->onCallersRecord,
                    DocKinds::ViewButtonsOf(kind.code), kind.view});
        }
        return kinds;
    }();
    return table;
}

// Null means that the type has no print form; callers then report that the document cannot be
// shown.
const TViewKind* TDocumentViews::Find(DocKind type)
{
    for (const TViewKind& kind : Table()) {
        if (kind.type == type)
            return &kind;
    }
    return nullptr;
}

bool TDocumentViews::AuthoredHere(const TDocument& document) const
{
    // Without this check an empty author would be searched for as a bare pair of quotes.
    if (!m_env.ownIds || document.ID_AUTHOR.isEmpty())
        return false;
    // The id is searched for with its quotes, so ab1 is not found inside 'ab12'. Letter case is
    // ignored.
    return m_env.ownIds().contains(u'\'' + document.ID_AUTHOR + u'\'', Qt::CaseInsensitive);
}

// Path, name and size are always replaced from the file, while a hash, type or GUID already on the
// card is kept. It fails only when the type stays unknown, and by then the card has already been
// changed.
bool TDocumentViews::CompleteCard(const QString& fileName, TDocument& document, bool withSha1, QString& error) const
{
    document.FilePath = fileName;
    document.FILENAME = QFileInfo(fileName).fileName();
    document.FILESIZE = static_cast<quint32>(FSizeX64(fileName));
    // Hashing reads the file's contents, so it is done only on request and only when the card has
    // no hash yet.
    if (withSha1 && document.FILESHA1.isEmpty())
        document.FILESHA1 = File_SHA1_s(fileName);
    // A type already set by the caller wins over what the file would be recognised as.
    if (document.FILETYPE == DocKinds::None)
        document.FILETYPE = Get_PrimeDocType(fileName, DocKinds::None);
    if (document.FILETYPE == DocKinds::None) {
        error = u"Неизвестный тип документа"_s;
        return false;
    }
    QString guid;
    // The type decides whether the card is usable; a name that does not parse only leaves these fields empty.
    (void)Get_USERS_FromFileName(fileName, document.ID_AUTHOR, document.ID_RECIPIENT, document.DocDateText, guid);
    // The GUID is parsed into a local first, so that the name's value cannot replace one the card
    // already has.
    if (document.FILEGUID.isEmpty())
        document.FILEGUID = guid;
    return true;
}

// Returns whether the document was shown. The info text is not a sign of failure: on success it
// may hold the timings, so callers have to go by the result.
bool TDocumentViews::DocumentView(const QString& fileName, TDocument& document, QString& info)
{
    Log(u"@DocumentView("_s + fileName + u')');
    info = kCannotShow;
    // Informal files are refused before the card is completed, so their card stays untouched.
    if (document.FILETYPE == DocKinds::InformalFile)
        return false;
    if (!CompleteCard(fileName, document, true, info))
        return false;
    const QString type = QString::number(document.FILETYPE.code());
    XLog(u"@DocumentView FILETYPE ["_s + type + u"]..."_s);
    bool result = false;
    // A type without a row leaves both the false result and the general text set above.
    if (const TViewKind* kind = Find(document.FILETYPE))
        result = RunView(*kind, document, info);
    XLog(u"@DocumentView FILETYPE ["_s + type + u"]... end onErr=["_s + info + u']');
    return result;
}

// Makes the page without any viewer, and reads in place whatever the size. A service document goes
// through `Build` here, so a failed reading gives an error, whereas the viewing path still shows
// its page.
bool TDocumentViews::BuildPage(
    const QString& fileName, TDocument& document, QString& page, QString& error, bool withSha1)
{
    error = kCannotShow;
    if (document.FILETYPE == DocKinds::InformalFile)
        return false;
    if (!CompleteCard(fileName, document, withSha1, error))
        return false;
    const TViewKind* kind = Find(document.FILETYPE);
    if (!kind)
        return false;
    TDocument copy = document;
    // The builder may rewrite the card, for example its sender and recipient; the choice here
    // decides whether the caller sees that.
    TDocument& target = kind->onCallersRecord ? document : copy;
    error.clear();
    return Build(*kind, target, page, error);
}

QString TDocumentViews::ShownRowsNotice(qint64 shown, qint64 rows)
{
    // The text names the total first and the shown part second, the reverse of the parameters.
    // With 1000 shown of 25000 it says 25 000 in the table and the first 1 000 on the page.
    return u"Документ слишком велик для показа целиком: строк в его таблице "_s + Count(rows)
        + u", на странице первые "_s + Count(shown)
        + u". Итоги, подписи и остальные сведения показаны полностью; все строки есть в файле документа "
          u"(«Сохранить»)."_s;
}

// Renders one document with its notices; an empty `progress` means that nobody follows the
// reading. On failure the error text is set even if the builder gave none.
bool TDocumentViews::Build(
    const TViewKind& kind, TDocument& target, QString& page, QString& error, const TRowsProgress& progress) const
{
    // Declared before the scope so that it outlives it: the counts of rows are read from it after
    // the scope has ended.
    FnsXml::RowCut cut;
    std::optional<FnsXml::RowCutScope> scope;
    if (const TRowTable* rows = RowTableOf(kind.form)) {
        cut.table = QString::fromUtf16(rows->table);
        cut.row = QString::fromUtf16(rows->row);
        // Two limits apply, by rows and by bytes, so fewer than `kRows` rows may be kept. That is
        // why the notice reports the number kept and not the limit.
        cut.keepRows = TShownRows::kRows;
        cut.keepBytes = TShownRows::kBytes;
        if (progress) {
            // Holds a reference to the parameter, which is enough because the scope that uses the
            // cut ends before this method returns.
            cut.progress = [&progress](const FnsXml::RowCut& c) { return progress(c.rows, c.expected); };
        }
        scope.emplace(target.FilePath, cut);
    }
    const bool built = (this->*kind.build)(target, page, error);
    // Ends the cut as soon as the builder is done, so that the notices below are not worked out
    // under it.
    scope.reset();
    // Tested before the builder's result, so a cancelled reading is reported as cancelled whether
    // the builder succeeded or failed.
    if (cut.stopped) {
        error = kCancelled;
        return false;
    }
    if (!built) {
        // A reader that finds no title element fails without a text; the user still learns why nothing opens.
        error = FormatRevision::Explained(error.isEmpty() ? kCannotShow : error, target);
        return false;
    }
    QStringList notices = FormatRevision::Notices(target);
    if (cut.Cut())
        notices << ShownRowsNotice(cut.kept, cut.rows);
    FormatRevision::AddNotices(page, notices);
    return true;
}

bool TDocumentViews::RunView(const TViewKind& kind, TDocument& document, QString& info)
{
    if (kind.buttons == DocKinds::ViewButtons::Service)
        return RunServiceView(kind, document, info);
    info.clear();
    if (kind.buttons == DocKinds::ViewButtons::AfterShow)
        XLog(u"@x1"_s);
    // A true result here means that the viewer has taken over: info stays empty, and a later
    // reading error goes to the window instead of the caller. If reading aside is declined, the
    // document is built in place below.
    if (RowTableOf(kind.form) && FSizeX64(document.FilePath) > TShownRows::kAsideBytes && RunAside(kind, document))
        return true;
    QElapsedTimer clock;
    clock.start();
    TDocument copy = document;
    TDocument& target = kind.onCallersRecord ? document : copy;
    QString page;
    QString error;
    const bool built = Build(kind, target, page, error);
    const qint64 builtAt = clock.elapsed();
    if (!built) {
        info = error;
        return false;
    }
    // Created only after the page exists, so a document that fails to build opens no window on
    // this path.
    const std::shared_ptr<IDocViewer> viewer = m_env.createViewer ? m_env.createViewer() : nullptr;
    if (!viewer) {
        info = kCannotShow;
        return false;
    }
    const qint64 filling = Fill(kind, *viewer, target, page);
    if (kind.timing) {
        info = u"Создание документа: "_s + QString::number(builtAt) + u" мсек\r\n"_s + u"Отображение документа: "_s
            + QString::number(filling) + u" мсек"_s;
    }
    return true;
}

// Sets the buttons, shows the page and returns the milliseconds spent in `ShowHTML` alone.
// BeforeFill buttons are set ahead of the page and AfterShow ones after the window is shown; the
// order matters wherever the viewer itself changes buttons.
qint64 TDocumentViews::Fill(
    const TViewKind& kind, IDocViewer& viewer, const TDocument& target, const QString& page) const
{
    using Button = IDocViewer::Button;
    // The path on the card is not enough: the answer counts only while its file exists.
    const bool answered = !target.AnswerFilePath.isEmpty() && QFileInfo::exists(target.AnswerFilePath);
    if (kind.buttons == DocKinds::ViewButtons::BeforeFill) {
        viewer.SetButtonVisible(Button::btn_cancel, true);
        viewer.SetButtonVisible(Button::btn_agree, kind.agree);
        if (kind.createCorrectionWhenOwn && AuthoredHere(target))
            viewer.SetButtonVisible(Button::btnCreateKORSFAKT, true);
    }
    QElapsedTimer clock;
    clock.start();
    viewer.ShowHTML(target, page);
    const qint64 filling = clock.elapsed();
    // The refusal was made visible before the fill; an existing answer takes it away again before
    // the window appears.
    if (kind.buttons == DocKinds::ViewButtons::BeforeFill && kind.hideCancelWhenAnswered && answered)
        viewer.SetButtonVisible(Button::btn_cancel, false);
    viewer.Show();
    viewer.btnCheckCMSClick();
    if (kind.buttons == DocKinds::ViewButtons::AfterShow) {
        // The legacy invoices take no answer here: only the correction, and the refusal while none exists.
        if (kind.createCorrectionWhenOwn && AuthoredHere(target))
            viewer.SetButtonVisible(Button::btnCreateKORSFAKT, true);
        viewer.SetButtonVisible(Button::btn_agree, false);
        viewer.SetButtonVisible(Button::btn_cancel, !answered);
    }
    return filling;
}

// Opens the viewer first and lets it run the building and then the filling. The caller's card is
// only copied, so nothing the builder writes returns to it.
bool TDocumentViews::RunAside(const TViewKind& kind, const TDocument& document) const
{
    const std::shared_ptr<IDocViewer> viewer = m_env.createViewer ? m_env.createViewer() : nullptr;
    if (!viewer)
        return false;
    // What the worker reads is its own: the card, and the templates as they stand now (the settings may
    // reload the program's while it reads).
    struct Aside
    {
        // Declared before `views`, which points to it, so that it is destroyed after them.
        TTemplates templates;
        // Optional because it can be made only when the copied templates have their final address.
        std::optional<TDocumentViews> views;
        TDocument document;
        QString page;
        QString error;
        bool built = false;
    };
    // Shared by both callbacks, which may run after this method has returned. Its address does not
    // move, so the pointer to its templates stays valid.
    auto aside = std::make_shared<Aside>();
    if (m_env.templates)
        aside->templates = *m_env.templates;
    TViewEnvironment environment = m_env;
    environment.templates = &aside->templates;
    // The window already exists and the worker's views only build and fill, so they need no
    // factory.
    environment.createViewer = {};
    aside->views.emplace(std::move(environment));
    aside->document = document;
    // Adding half a megabyte before the shift rounds to the nearest: 1572864 bytes plus 524288
    // gives 2097152, shown as 2 МБ, while one byte less shows 1.
    const QString caption
        = u"Чтение документа ("_s + Count((FSizeX64(document.FilePath) + (1 << 19)) >> 20) + u" МБ) ..."_s;
    // The kind is a row of the type table, which lives for the run.
    const auto build = [aside, &kind](const IDocViewer::AsideProgress& tell) {
        // The answer of `tell` is passed back unchanged to the row cut, which is how the viewer
        // can influence the reading.
        const auto progress = [&tell](qint64 read, qint64 expected) {
            // With no total to count towards, the caption carries no numbers and the progress is 0
            // of 0.
            if (expected <= 0)
                return tell(u"Чтение документа ..."_s, 0, 0);
            QString caption = u"Прочитано строк: "_s + Count(read) + u" из "_s + Count(expected);
            // Decided by the number of rows alone; a table shortened by its bytes is announced on
            // the finished page.
            if (expected > TShownRows::kRows) {
                // In lines, as the window's panel shows its caption.
                caption.prepend(u"Документ слишком велик для показа целиком:\nстрок в его таблице "_s + Count(expected)
                    + u", на странице будут\nпервые из них, не более "_s + Count(TShownRows::kRows)
                    + u". Итоги, подписи и остальные\nсведения будут показаны полностью.\n\n"_s);
            }
            return tell(caption, read, expected);
        };
        aside->built = aside->views->Build(kind, aside->document, aside->page, aside->error, progress);
    };
    // A plain pointer, because the callback is handed to this same viewer: if the viewer stored a
    // callback that owns it, it would keep itself alive.
    IDocViewer* shown = viewer.get();
    // An empty text means success; otherwise the text is the error for the viewer to show. It
    // reads what the build callback left, so it has to run after that one has finished.
    const auto done = [aside, &kind, shown]() -> QString {
        if (!aside->built) {
            const QString message = u"Выявлена ошибка при чтении файла:\r\n"_s + aside->document.FilePath + u"\r\n"_s
                + u"Описание ошибки:"_s + u"\r\n"_s + aside->error;
            XLog(message);
            return message;
        }
        (void)aside->views->Fill(kind, *shown, aside->document, aside->page);
        // The page may be large and the callbacks can hold this data on, so the text is released
        // once the viewer has it.
        aside->page.clear();
        return {};
    };
    return viewer->BuildAside(caption, build, done);
}

// Shows the page even when the reading failed, with the reader's text in info. A false result
// therefore does not mean that no window opened; only a missing viewer does that.
bool TDocumentViews::RunServiceView(const TViewKind& kind, TDocument& document, QString& info)
{
    info.clear();
    TDocument copy = document;
    QString page;
    const bool read = (this->*kind.build)(copy, page, info);
    FormatRevision::AddNotices(page, FormatRevision::Notices(copy));
    const std::shared_ptr<IDocViewer> viewer = m_env.createViewer ? m_env.createViewer() : nullptr;
    if (!viewer) {
        info = kCannotShow;
        return false;
    }
    viewer->ShowHTML(copy, page);
    viewer->Show();
    using Button = IDocViewer::Button;
    // These documents take no answer, so the buttons are hidden last, after the window has been
    // filled and shown.
    for (Button b : {Button::btn_LinkedFiles, Button::btn_agree, Button::btn_cancel, Button::btnCreateKORSFAKT})
        viewer->SetButtonVisible(b, false);
    viewer->btnCheckCMSClick();
    return read;
}

void TDocumentViews::AddNoticeBanner(const TDocument& document, QString& page) const
{
    // The banner is an optional hook; without it the page stays as it was rendered.
    if (m_env.noticeBanner)
        m_env.noticeBanner(document, page);
}

// Reads the buyer's answer if there is one, finds both templates and renders the two parts
// together. An unreadable answer is only logged, while a missing template ends the view.
bool TDocumentViews::GetHTML_UniversalTransferDocument(TDocument& document, QString& page, QString& error) const
{
    TSCHFDOPPOK buyer;
    const QString answer = document.AnswerFilePath;
    if (!answer.isEmpty() && QFileInfo::exists(answer)) {
        QString readError;
        QStringList messages;
        if (!ON_SCHFDOPPOK_Read(answer, buyer, readError, &messages)) {
            XLog(readError);
            for (const QString& message : messages)
                XLog(message);
            // A failed reading may have filled some fields; starting afresh keeps half an answer
            // off the page.
            buyer = TSCHFDOPPOK();
        }
    }
    // The buyer's part always has a signer to print, an empty one when the answer names none.
    if (buyer.ИнфПок.Подписант.empty())
        buyer.ИнфПок.Подписант.resize(1);

    // The row already holds the right pair, SCHFDOPPR for a code that is an invoice alone and UTD
    // otherwise. The literals serve only a type without a row.
    const TViewKind* kind = Find(document.FILETYPE);
    const QString mainName = QString::fromUtf16(kind ? kind->mainTemplate : u"UTD");
    const QString rowName = QString::fromUtf16(kind ? kind->rowTemplate : u"UTD_Table");
    QString mainTemplate, rowTemplate;
    // Stands in for absent templates, so that the lookup below runs the same way and reports the
    // missing name itself.
    const TTemplates none;
    const TTemplates& templates = m_env.templates ? *m_env.templates : none;
    if (!templates.FindTemplate(mainName, mainTemplate, error) || !templates.FindTemplate(rowName, rowTemplate, error))
        return false;

    TSCHFDOPPR seller;
    const bool ok = UniversalTransferDocumentToHTML(
        document.FilePath, mainTemplate, rowTemplate, QString(), page, seller, buyer, error);
    if (ok) {
        // Sender and recipient as the title names them, not as the file name does.
        document.ID_AUTHOR = seller.ИдОтпр;
        document.ID_RECIPIENT = seller.ИдПол;
        AddNoticeBanner(document, page);
    }
    // Needed after success and failure alike, and only after the ids have been copied out of the
    // title.
    Free_SCHFDOPPR(seller);
    return ok;
}

bool TDocumentViews::GetHTML_UTD2020(TDocument& document, QString& page, QString& error) const
{
    // Only a 2020 buyer title is the buyer's part; a broken one stops the view with the reader's text.
    TNSCHFDOPPOK buyer;
    const QString answer = document.AnswerFilePath;
    if (!answer.isEmpty() && QFileInfo::exists(answer)) {
        QString identifier;
        Get_IdentFileName(answer, identifier);
        // A buyer title of a revision the reader does not read is left out: the page says so, and shows the
        // seller's title.
        const bool readable = FormatRevision::UnreadVersion(answer, Get_PrimeDocType(answer, DocKinds::None)).isEmpty();
        // The reader comes last in the condition, so it runs only for a buyer title of a revision
        // it knows. Any other answer leaves the buyer's part empty without stopping the view.
        if (identifier.contains(u"NSCHFDOPPOK"_s) && readable && !ON_NSCHFDOPPOK_Read(answer, buyer, error))
            return false;
    }

    const TViewKind* kind = Find(document.FILETYPE);
    QString templates[2];
    const char16_t* names[2]
        = {kind ? kind->mainTemplate : u"NSCHFDOPPR.cpl", kind ? kind->rowTemplate : u"NSCHFDOPPR.table.cpl"};
    for (int i = 0; i < 2; ++i) {
        const QString name = QString::fromUtf16(names[i]);
        const QString path = TTemplates::TemplateFile(name);
        templates[i] = TTemplates::ReadTemplateFile(path);
        if (templates[i].isEmpty()) {
            // A file that exists but gave no text is named by its path; otherwise the message
            // lists the places searched.
            error = u"Не найден шаблон печатной формы: "_s
                + (QFileInfo(path).isFile() ? path : TTemplates::SearchedPaths(name));
            return false;
        }
    }

    TNSCHFDOPPR seller;
    const bool ok = UTD2020DocumentToHTML(document.FilePath, templates[0], templates[1], page, seller, buyer, error, 0);
    if (ok)
        AddNoticeBanner(document, page);
    Free_NSCHFDOPPR(seller);
    return ok;
}

// The converter reads the answer itself, from the path given to it. The result may be true with an
// error text left, which `BuildPage` passes on, so its callers should test the result and not the
// text.
bool TDocumentViews::GetHTML_TOVTORG(TDocument& document, QString& page, QString& error) const
{
    const QString mainTemplate = m_env.templates ? m_env.templates->TOVTORG : QString();
    TTOVTORGPR seller;
    QStringList messages;
    const bool ok
        = TOVTORGToHTML(document.FilePath, mainTemplate, page, seller, document.AnswerFilePath, error, &messages);
    // On success an error text is the answer's: the page shows without the buyer's part, and the log says why.
    if (!ok || !error.isEmpty()) {
        for (const QString& message : messages)
            XLog(message);
        XLog(error);
    }
    AddNoticeBanner(document, page);
    TOVTORGPR_Free(seller);
    return ok;
}

// Serves both generations of the correction document: `newer` selects the reader, the template and
// the converter together, while the seller and buyer structures are common to both.
bool TDocumentViews::BuildCorrectionPage(TDocument& document, QString& page, QString& error, bool newer) const
{
    TKORSCHFDOPPOK buyer;
    if (!document.AnswerFilePath.isEmpty()) {
        QString readError;
        QStringList messages;
        const bool read = newer ? NKORSCHFDOPPOK_Read(document.AnswerFilePath, buyer, readError, &messages)
                                : KORSCHFDOPPOK_Read(document.AnswerFilePath, buyer, readError, &messages);
        if (!read) {
            // The page shows without the buyer's part.
            XLog(readError);
            for (const QString& message : messages)
                XLog(message);
            buyer = TKORSCHFDOPPOK();
        }
    }
    const QString templateText
        = m_env.templates ? (newer ? m_env.templates->NKORSCHFDOPPR : m_env.templates->KORSCHFDOPPR) : QString();
    TKORSCHFDOPPR seller;
    QStringList messages;
    const bool ok = newer ? NKORSCHFDOPPRToHTML(document.FilePath, templateText, page, seller, buyer, error, &messages)
                          : KORSCHFDOPPRToHTML(document.FilePath, templateText, page, seller, buyer, error, &messages);
    AddNoticeBanner(document, page);
    if (!ok) {
        for (const QString& message : messages)
            XLog(message);
    }
    // Sender and recipient as the title names them, not as the file name does.
    document.ID_AUTHOR = seller.ИдОтпр;
    document.ID_RECIPIENT = seller.ИдПол;
    Free_KORSCHFDOPPR(seller);
    return ok;
}

bool TDocumentViews::GetHTML_UniversalCorrectionDocument(TDocument& document, QString& page, QString& error) const
{
    return BuildCorrectionPage(document, page, error, false);
}

bool TDocumentViews::GetHTML_UniversalCorrectionDocument736(TDocument& document, QString& page, QString& error) const
{
    return BuildCorrectionPage(document, page, error, true);
}

// The kind of the answer decides its use: a customer title is read into the page, a clarification
// notice adds the banner, and anything else is left out.
bool TDocumentViews::GetHTML_REZRUISP(TDocument& document, QString& page, QString& error) const
{
    const QString mainTemplate = m_env.templates ? m_env.templates->REZRUISP : QString();
    const QString answer = document.AnswerFilePath;
    // With no answer file the type stays None, which matches neither use below.
    const DocKind answerType
        = !answer.isEmpty() && QFileInfo(answer).isFile() ? Get_PrimeDocType(answer, DocKinds::None) : DocKinds::None;
    TREZRUZAK customer;
    if (DocKinds::IsKind(answerType, DocKinds::Family::Act501, DocKinds::Role::BuyerTitle)) {
        QString readError;
        QStringList messages;
        // An unreadable customer title leaves the customer's part empty; the page still shows the act.
        if (!REZRUZAK_Read(answer, customer, readError, &messages)) {
            for (const QString& message : messages)
                XLog(message);
            XLog(readError);
            customer = TREZRUZAK();
        }
    }
    TREZRUISP executor;
    QStringList messages;
    const bool ok = REZRUISPToHTML(document.FilePath, mainTemplate, page, executor, customer, error, &messages);
    if (!ok) {
        for (const QString& message : messages)
            XLog(message);
        XLog(error);
    } else if (answerType == DocKinds::ClarificationNotice) {
        AddNoticeBanner(document, page);
    }
    REZRUISP_Free(executor);
    return ok;
}

TPageFileViewer::TPageFileViewer(QString folder)
    : m_folder(std::move(folder))
{
    // A folder such as out becomes out/. An empty one stays empty, because a lone slash would turn
    // the file's path into one from the root.
    if (!m_folder.isEmpty() && !m_folder.endsWith(u'/'))
        m_folder += u'/';
}

void TPageFileViewer::SetButtonVisible(Button button, bool visible)
{
    // Only remembered, so that `ButtonVisible` can tell what a view asked for.
    m_visible[static_cast<int>(button)] = visible;
}

bool TPageFileViewer::ButtonVisible(Button button) const
{
    return m_visible[static_cast<int>(button)];
}

void TPageFileViewer::ShowHTML(const TDocument& document, const QString& html)
{
    // The extension is added to the full name: folder out/ and file a.xml give out/a.xml.html. A
    // failed save is logged and its text kept in `m_error`, since the caller gets no result.
    m_path = m_folder + document.FILENAME + u".html"_s;
    if (!Save_Text(html, m_path, m_error))
        XLog(m_error);
}

// There is no window here; this and the signature check are empty so that the same filling code
// can run against files.
void TPageFileViewer::Show() { }

void TPageFileViewer::btnCheckCMSClick() { }
