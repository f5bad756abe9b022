/*
 * Renders the page templates in the repository's Templates folder and checks the pages that come
 * out. Each Render function hides one document kind's way of filling a page behind the common
 * Renderer signature, and Kinds() ties template names to those functions. The table-driven tests
 * walk Kinds() or the folder itself, rendering with fixture records and with empty ones, and look
 * for leftover keys, files nobody renders and differences between full and simple forms. Other
 * tests change single values in copies of the fixtures, to see that each shows where it should and
 * that document text never turns into markup.
 */
#include "ActPrint.h"
#include "ClientDataSet.h"
#include "LegacyAct.h"
#include "LegacyInvoice.h"
#include "LegacyTorg12.h"
#include "SignatureCheckRequest.h"
#include "UkdPrint.h"
#include "Unit_FNSFormatsConverters.h"
#include "Unit_FNSFormatsConverters2020.h"
#include "UpdFixture.h"

#include "DocumentView.h"
#include "PrintTestUtil.h"
#include "TempHome.h"

#include "Unit_FS.h"

#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

using namespace Qt::StringLiterals;
using PrintTest::DocumentsData;
using PrintTest::FormatsData;
using PrintTest::kAct;
using PrintTest::Keys;
using PrintTest::kTorg;
using PrintTest::kUkd;
using PrintTest::kUpd2020;

namespace {

// Points into the source tree through a path set at build time, so the templates tested are the
// repository's own and not an installed copy. The result ends in a slash, and callers append the
// file name directly.
QString TemplatesDir()
{
    return QStringLiteral(QV_SOURCE_DIR) + u"/Templates/"_s;
}

// Fills a main template with the records of a document of its kind; `row` is the row template's text.
using Renderer = std::function<QString(const QString& main, const QString& row, bool emptyRecords)>;

// Fills collects the values and builds the goods rows from the row template; applyTo then replaces
// the keys in the page in place. The empty variant pairs a default seller title with a missing
// buyer, the poorest input the form has to survive.
QString RenderUpd(const QString& main, const QString& row, bool emptyRecords)
{
    QString page = main;
    if (emptyRecords)
        UpdPrint::Fills(TSCHFDOPPR(), UpdFixture::NoBuyer(), row).applyTo(page);
    else
        UpdPrint::Fills(UpdFixture::Seller(), UpdFixture::Buyer(), row).applyTo(page);
    return page;
}

// The same two steps as RenderUpd for the 2020 format, where both titles are default-constructed
// in the empty case.
QString RenderUpd2020(const QString& main, const QString& row, bool emptyRecords)
{
    QString page = main;
    if (emptyRecords)
        Upd2020Print::Fills({}, {}, row).applyTo(page);
    else
        Upd2020Print::Fills(kUpd2020.seller(), kUpd2020.buyer(), row).applyTo(page);
    return page;
}

// A legacy document without any values: the raw-text readers take any text, the invoice readers a bare
// header.
QString EmptyLegacyFile(const QString& identifier)
{
    // Static, so the folder outlives the call and the returned path stays valid until the test
    // program ends. The identifier serves as both file name and ИдФайл, so the two agree.
    static QTemporaryDir dir;
    const QString path = dir.filePath(identifier + u".xml"_s);
    QString error;
    const QString text = u"<?xml version=\"1.0\" encoding=\"windows-1251\"?>\r\n<Файл ИдФайл=\""_s + identifier
        + u"\"><СвУчДокОбор/><Документ/></Файл>\r\n"_s;
    // Pads a short text to 120 characters with spaces after the root element, where XML allows
    // white space. A longer text is left whole, since leftJustified does not cut it by default.
    EXPECT_TRUE(Save_Text(text.leftJustified(120, u' '), path, error));
    return path;
}

// The converter works from a file and not from records, so the empty case needs a real file on
// disk. The finished page comes back in the Html field of the record it fills.
QString RenderInvoice(const QString& main, const QString& row, bool emptyRecords)
{
    TInvoiceInfo rec;
    QString error;
    const QString file = emptyRecords ? EmptyLegacyFile(u"ON_SFAKT_A_B_20150310_9A8B7C6D-5E4F-4A3B-2C1D-0E9F8A7B6C5D"_s)
                                      : FormatsData(u"ON_SFAKT_invoice.xml"_s);
    EXPECT_TRUE(InvoiceToHTML(file, main, row, QString(), rec, error)) << qPrintable(error);
    return rec.Html;
}

// Works as RenderInvoice does, but the correction's record wraps an invoice record, so the page is
// in Info.Html.
QString RenderCorrection(const QString& main, const QString& row, bool emptyRecords)
{
    TKorInvoiceInfo rec;
    QString error;
    const QString file = emptyRecords
        ? EmptyLegacyFile(u"ON_KORSFAKT_A_B_20150310_9A8B7C6D-5E4F-4A3B-2C1D-0E9F8A7B6C5D"_s)
        : FormatsData(u"ON_KORSFAKT_correction.xml"_s);
    EXPECT_TRUE(ON_KORSFAKT_XmlToHTML(file, main, row, QString(), rec, error)) << qPrintable(error);
    return rec.Info.Html;
}

// The act has no row template, so the second argument is ignored. The name and the position are
// passed in for the empty document too; they do not come from the file.
QString RenderAct(const QString& main, const QString&, bool emptyRecords)
{
    TACT_Info info;
    QString html, error;
    const QString file = emptyRecords
        ? EmptyLegacyFile(u"DP_IAKTPRM_A_B_20150310_9A8B7C6D-5E4F-4A3B-2C1D-0E9F8A7B6C5D"_s)
        : DocumentsData(u"DP_IAKTPRM_2VQ1001_2VQ2002_20240322_7A8B9C0D-1E2F-4A3B-8C4D-5E6F7A8B9C0D.xml"_s);
    EXPECT_TRUE(ACT_CreateHTMLFromXML(file, main, u"Кузнецов Олег"_s, u"Директор"_s, {}, info, html, error));
    return html;
}

// Takes two steps: TORG12_Load reads the seller's and the buyer's files into one record, and the
// conversion fills both templates from it. An empty buyer path stands for a note the buyer has not
// answered, and loading must succeed without it.
QString RenderTorg12(const QString& main, const QString& row, bool emptyRecords)
{
    const QString file = emptyRecords
        ? EmptyLegacyFile(u"DP_OTORG12_A_B_20150310_9A8B7C6D-5E4F-4A3B-2C1D-0E9F8A7B6C5D"_s)
        : DocumentsData(u"DP_OTORG12_2VQ1001_2VQ2002_20240320_3C4D5E6F-7081-4293-A4B5-C6D7E8F90A1B.xml"_s);
    const QString buyer = emptyRecords
        ? QString()
        : DocumentsData(u"DP_PTORG12_2VQ1001_2VQ2002_20240321_5E6F7081-92A3-44B5-86C7-D8E9F0A1B2C3.xml"_s);
    TTORG12 rec;
    QString html, error;
    EXPECT_TRUE(TORG12_Load(file, buyer, rec, error));
    EXPECT_TRUE(TORG12_ConvertToHTML(TDocument(), rec, main, row, html, error));
    return html;
}

QString RenderTovtorg(const QString& main, const QString&, bool emptyRecords)
{
    const TTOVTORGPR seller = emptyRecords ? TTOVTORGPR() : kTorg.seller();
    const TTOVTORGPOK buyer = emptyRecords ? TTOVTORGPOK() : kTorg.buyer();
    QString page = main;
    // The goods rows of this form are sections of the page itself. They have to be taken out
    // before ApplyTo, which needs them as the patterns for its rows.
    const Torg12Print::Sections sections = Torg12Print::TakeSections(page);
    // A null buyer means there is no buyer title, which is not the same as a title with empty
    // fields.
    Torg12Print::ApplyTo(page, seller, emptyRecords ? nullptr : &buyer, sections);
    return page;
}

// Unlike the TOVTORG form, this one takes both titles by reference, so a missing customer is given
// as a default-constructed record.
QString RenderRezruisp(const QString& main, const QString&, bool emptyRecords)
{
    QString page = main;
    ActPrint::ApplyTo(page, emptyRecords ? TREZRUISP() : kAct.seller(), emptyRecords ? TREZRUZAK() : kAct.buyer());
    return page;
}

// The service documents' pages are filled by their views, which read the template named by the document's
// КНД from the program folder; the empty records are a bare document of that КНД.
Renderer RenderService(int type, const char* knd, const char* fixture, const char* prefix)
{
    // Copies the pointers into the closure, which lives on in Kinds() after this function has
    // returned. That works because the callers pass string literals, which last as long as the
    // program.
    return [=](const QString& main, const QString&, bool emptyRecords) {
        TempHome home;
        QString error;
        const QString name = QString::fromUtf8(knd);
        QDir().mkpath(home.path(u"Templates"_s));
        // The view finds its template by name, so the text under test is saved under that name in
        // a temporary home before BuildPage runs. This is how the main argument reaches a renderer
        // that takes no template.
        EXPECT_TRUE(Save_Text(main, home.path(u"Templates/"_s + name + u".cpl"_s), error)) << qPrintable(error);
        QString file = FormatsData(QString::fromUtf8(fixture));
        if (emptyRecords) {
            // The file name begins with the kind's prefix, and its base name is repeated as ИдФайл
            // below, so the name and the content tell the same kind.
            file = home.path(QString::fromUtf8(prefix) + u"A_B_20150310_9A8B7C6D-5E4F-4A3B-2C1D-0E9F8A7B6C5D.xml"_s);
            const QString text = u"<?xml version=\"1.0\" encoding=\"windows-1251\"?>\r\n<Файл ИдФайл=\""_s
                + QFileInfo(file).completeBaseName() + u"\"><Документ КНД=\""_s + name + u"\"/></Файл>\r\n"_s;
            EXPECT_TRUE(Save_Text(text, file, error));
        }
        // Declared before the views, which receive its address, so it is destroyed after them.
        TTemplates none;
        TDocumentViews views(TViewEnvironment {&none, {}, {}, {}});
        TDocument document;
        document.FILETYPE = DocKind::FromStored(type);
        QString page;
        EXPECT_TRUE(views.BuildPage(file, document, page, error)) << qPrintable(error);
        return page;
    };
}

// Both titles are default-constructed in the empty case, so the correction form is tried with no
// lines and no parties at all.
QString RenderUkd(const QString& main, const QString&, bool emptyRecords)
{
    QString page = main;
    UkdPrint::ApplyTo(
        page, emptyRecords ? TKORSCHFDOPPR() : kUkd.seller(), emptyRecords ? TKORSCHFDOPPOK() : kUkd.buyer());
    return page;
}

// The protocol of a signature check: one signature row, or none.
QString RenderCMSProtocol(const QString& main, const QString&, bool emptyRecords)
{
    ClientDataSet report;
    // FN_SIGNATURE is defined here but gets no value in the row below, so the protocol is also
    // tried with a null field. With no rows at all, the keys outside the repeated block must still
    // be cleared from the page.
    for (const char16_t* name : {u"FN", u"FN_SIGNATURE", u"SignerFullName", u"MessageDigest"})
        report.AddFieldDef(QString::fromUtf16(name), FieldType::String, 255);
    report.AddFieldDef(u"DT_Check"_s, FieldType::DateTime);
    report.CreateDataSet();
    if (!emptyRecords) {
        report.Append();
        report.FieldByName(u"FN"_s).SetAsString(u"/tmp/doc.xml"_s);
        report.FieldByName(u"SignerFullName"_s).SetAsString(u"Иванов Иван Иванович"_s);
        report.FieldByName(u"MessageDigest"_s).SetAsString(u"0A1B2C"_s);
        report.FieldByName(u"DT_Check"_s).SetAsDateTime(QDateTime(QDate(2024, 3, 15), QTime(10, 0)));
        report.Post();
    }
    return CMSProtocolHtml(report, main, QDateTime(QDate(2024, 3, 15), QTime(11, 0)), u"Quillvane.ЭДО"_s);
}

// One print form: where its templates lie and how to fill them. The names are without extension
// because the tests add ".cpl" or ".simple.cpl" themselves.
struct TemplateKind
{
    const char* main; // base name of the page template
    const char* row; // base name of its row template; empty when the rows are sections of the page
    Renderer render;
    // When false, the simplified file is not looked for; when true, its absence fails
    // NoKeyIsLeftUnfilled.
    bool simple = true; // there is a simplified variant beside it
};

// Every template the repository ships, by the renderer that fills it. A template missing here is one
// nobody renders: the check below fails for it, so a new print form adds its row.
const std::vector<TemplateKind>& Kinds()
{
    // Built once, on first use. Forms that share a renderer, such as UTD and SCHFDOPPR, differ
    // only in their templates.
    static const std::vector<TemplateKind> kinds = {
        {"UTD", "UTD_Table", RenderUpd},
        {"SCHFDOPPR", "SCHFDOPPR_Table", RenderUpd},
        {"Invoice_HTML", "Invoice_HTML_Table", RenderInvoice},
        {"InvoiceKORSFAKT_HTML", "InvoiceKORSFAKT_HTML_Table", RenderCorrection},
        {"ACT_HTML", "", RenderAct},
        {"TORG12_HTML", "TORG12_Table_HTML", RenderTorg12},
        {"TOVTORG", "", RenderTovtorg},
        {"KORSCHFDOPPR", "", RenderUkd},
        {"NKORSCHFDOPPR", "", RenderUkd},
        {"REZRUISP", "", RenderRezruisp},
        {"1115110", "", RenderService(82, "1115110", "DP_IZVPOL_1.03.xml", "DP_IZVPOL_"), false},
        {"1115111", "", RenderService(10, "1115111", "DP_PDOTPR_1.03.xml", "DP_PDOTPR_"), false},
        {"1115112", "", RenderService(11, "1115112", "DP_PDPOL_1.03.xml", "DP_PDPOL_"), false},
        {"1115113", "", RenderService(70, "1115113", "DP_UVUTOCH_1.03.xml", "DP_UVUTOCH_"), false},
        // The 2020 pairs name their row ".table" and have no simplified variant.
        {"NSCHFDOPPR", "NSCHFDOPPR.table", RenderUpd2020, false},
        {"NSCHF", "NSCHF.table", RenderUpd2020, false},
        // The signature check protocol repeats a block of its own page.
        {"ReportCMS", "", RenderCMSProtocol, false},
    };
    return kinds;
}

// The statement templates of the linked-documents query and of the database report share the folder and
// the extension; they are SQL, not pages.
bool IsStatementTemplate(const QString& file)
{
    // The first test is a prefix, so any file whose name starts with LinkedDocs is skipped, while
    // the second wants exactly DBR.cpl. Case is ignored in both.
    return file.startsWith(u"LinkedDocs"_s, Qt::CaseInsensitive)
        || file.compare(u"DBR.cpl"_s, Qt::CaseInsensitive) == 0;
}

TEST(Templates, EveryFileBelongsToARenderer)
{
    const QStringList files = QDir(TemplatesDir()).entryList({u"*.cpl"_s}, QDir::Files);
    // An empty list would mean a wrong folder, and the loop below would then pass without having
    // looked at anything.
    ASSERT_FALSE(files.isEmpty());
    for (const QString& file : files) {
        if (IsStatementTemplate(file))
            continue;
        // Takes the name up to the first dot, so variants fall together: "UTD_Table.simple.cpl"
        // gives "UTD_Table". "NSCHF.table.cpl" gives "NSCHF", so a 2020 row template is recognised
        // by its page's name.
        const QString base = file.section(u'.', 0, 0);
        bool known = false;
        for (const TemplateKind& kind : Kinds())
            known = known || base == QString::fromUtf8(kind.main) || base == QString::fromUtf8(kind.row);
        EXPECT_TRUE(known) << "no renderer fills " << qPrintable(file);
    }
}

// Renders each form in each variant twice. The fixture pass finds keys the renderer does not know;
// the empty pass finds those it fills only when a value is there.
TEST(Templates, NoKeyIsLeftUnfilled)
{
    for (const TemplateKind& kind : Kinds()) {
        for (const QString& variant : {u".cpl"_s, u".simple.cpl"_s}) {
            if (!kind.simple && variant != u".cpl"_s)
                continue;
            const QString main = Get_Text(TemplatesDir() + QString::fromUtf8(kind.main) + variant);
            // Tests the first character: an empty name means the form has no row template, and the
            // renderer gets an empty string.
            const QString row
                = *kind.row ? Get_Text(TemplatesDir() + QString::fromUtf8(kind.row) + variant) : QString();
            // An empty text holds no keys and would pass the check below, so a template that did
            // not load has to stop the test here.
            ASSERT_FALSE(main.isEmpty()) << kind.main << qPrintable(variant);
            if (*kind.row) {
                ASSERT_FALSE(row.isEmpty()) << kind.row << qPrintable(variant);
            }
            for (const bool empty : {false, true}) {
                const QString page = kind.render(main, row, empty);
                // Compared with an empty list and not by count, so a failure prints the keys that
                // were left.
                EXPECT_EQ(Keys(page), QStringList())
                    << kind.main << qPrintable(variant) << (empty ? " with empty records" : " with the fixture");
            }
        }
    }
}

// Values every full and simple form of their kind has a place for: each shows on the page, whatever block of
// the page holds it.
TEST(Templates, EveryFormShowsTheValuesItHasAPlaceFor)
{
    const QString position = u"Главный бухгалтер-ревизор"_s;
    const QString buyerInfo = u"Пломба=ПЛ-5521"_s;
    const QString basis = u"Доверенность № 77-Б"_s;
    const QString composer = u"ООО Составитель заказчика"_s;
    const QString composerBasis = u"Договор поручения № 4"_s;
    // Both UPD titles are filled alike: the organisation's signer given the position, the buyer a seal.
    const auto updPage = [&](auto seller, auto buyer, auto fills) {
        // The titles are taken by value, so these edits stay out of the fixtures that other tests
        // use. Only signers with an organisation's ИНН get the position, which keeps it to a
        // single place on the page.
        for (auto& s : seller.Подписант) {
            if (!s.ЮЛ.ИННЮЛ.isEmpty())
                s.ЮЛ.Должн = position;
        }
        // Two parallel lists, a name and its value at the same index. The form joins them, which
        // gives the "Пломба=ПЛ-5521" looked for below.
        buyer.ИнфПок.СодФХЖ4.ИнфПолФХЖ4.Идентиф = QStringList {u"Пломба"_s};
        buyer.ИнфПок.СодФХЖ4.ИнфПолФХЖ4.Значен = QStringList {u"ПЛ-5521"_s};
        // Captures copies of the changed titles, because the parameters are gone once updPage
        // returns.
        return [seller, buyer, fills](const QString& main, const QString& row) {
            QString page = main;
            fills(seller, buyer, row).applyTo(page);
            return page;
        };
    };
    // The generic lambda is there to pass Fills on as a value; updPage itself does not know which
    // of the two formats it fills.
    const auto upd = updPage(TSCHFDOPPR(UpdFixture::Seller()), TSCHFDOPPOK(UpdFixture::Buyer()),
        [](const auto& seller, const auto& buyer, const QString& row) { return UpdPrint::Fills(seller, buyer, row); });
    const auto upd2020 = updPage(TNSCHFDOPPR(kUpd2020.seller()), TNSCHFDOPPOK(kUpd2020.buyer()),
        [](const auto& seller, const auto& buyer, const QString& row) {
            return Upd2020Print::Fills(seller, buyer, row);
        });
    // Puts the basis of authority on the buyer's first signer, so the fixture must have at least
    // one. The sections are taken before the page is filled, as in RenderTovtorg.
    const auto torg = [&](const QString& main, const QString&) {
        TTOVTORGPOK buyer = kTorg.buyer();
        buyer.Подписант.front().ОснПолн = basis;
        QString page = main;
        const Torg12Print::Sections sections = Torg12Print::TakeSections(page);
        Torg12Print::ApplyTo(page, kTorg.seller(), &buyer, sections);
        return page;
    };
    // Names an organisation that drew up the customer's title and its grounds for doing so; the
    // two are separate fields and each is looked for on the page.
    const auto act = [&](const QString& main, const QString&) {
        TREZRUZAK customer = kAct.buyer();
        customer.НаимЭконСубСост = composer;
        customer.ОснДоверОргСост = composerBasis;
        QString page = main;
        ActPrint::ApplyTo(page, kAct.seller(), customer);
        return page;
    };
    const struct
    {
        const char* main;
        const char* row;
        std::function<QString(const QString&, const QString&)> render;
        // Only the values this form has room for. SCHFDOPPR and NSCHF list the position alone,
        // while the fuller forms filled from the same records list the buyer's information as
        // well.
        QStringList values;
    } cases[] = {
        {"UTD.cpl", "UTD_Table.cpl", upd, {position, buyerInfo}},
        {"UTD.simple.cpl", "UTD_Table.simple.cpl", upd, {position, buyerInfo}},
        {"SCHFDOPPR.cpl", "SCHFDOPPR_Table.cpl", upd, {position}},
        {"SCHFDOPPR.simple.cpl", "SCHFDOPPR_Table.simple.cpl", upd, {position}},
        {"NSCHFDOPPR.cpl", "NSCHFDOPPR.table.cpl", upd2020, {position, buyerInfo}},
        {"NSCHF.cpl", "NSCHF.table.cpl", upd2020, {position}},
        {"TOVTORG.cpl", "", torg, {basis}},
        {"TOVTORG.simple.cpl", "", torg, {basis}},
        {"REZRUISP.cpl", "", act, {composer, composerBasis}},
        {"REZRUISP.simple.cpl", "", act, {composer, composerBasis}},
    };
    for (const auto& c : cases) {
        // Adds the template's name to failures inside the loop, whose messages otherwise give only
        // the value.
        SCOPED_TRACE(c.main);
        const QString main = Get_Text(TemplatesDir() + QString::fromUtf8(c.main));
        const QString row = *c.row ? Get_Text(TemplatesDir() + QString::fromUtf8(c.row)) : QString();
        ASSERT_FALSE(main.isEmpty());
        const QString page = c.render(main, row);
        for (const QString& value : c.values)
            EXPECT_EQ(page.count(PrintTemplate::HtmlEscape(value)), 1) << qPrintable(value);
    }
}

// Picks the two UPD forms out of Kinds(). Both have a row template and a simplified variant, and
// the tests below use both without checking.
std::vector<TemplateKind> UpdKinds()
{
    std::vector<TemplateKind> upd;
    for (const TemplateKind& kind : Kinds()) {
        if (std::string(kind.main) == "UTD" || std::string(kind.main) == "SCHFDOPPR")
            upd.push_back(kind);
    }
    return upd;
}

// The simple forms differ from the full ones in layout, not in the facts they print: the same keys, but for
// the signer block, which has a variant of its own.
TEST(Templates, FullAndSimpleFormsPrintTheSameFacts)
{
    // Reduces a template to its set of keys. Sorting and dropping duplicates makes order and
    // repetition irrelevant: keys A, B, A and keys B, A both become A, B. The signer block's v2
    // key is renamed first, so the two versions of the block count as one.
    auto keySet = [](const QString& file) {
        QStringList keys = Keys(Get_Text(TemplatesDir() + file));
        keys.replaceInStrings(u"#Подписанты.v2#"_s, u"#Подписанты#"_s);
        keys.sort();
        keys.removeDuplicates();
        return keys;
    };
    // The УПД 5.01 forms; the legacy forms keep the layouts of their own time.
    for (const TemplateKind& kind : UpdKinds()) {
        // Page and row are compared separately, so a key moved from one to the other counts as a
        // difference.
        for (const char* base : {kind.main, kind.row}) {
            const QString name = QString::fromUtf8(base);
            EXPECT_EQ(keySet(name + u".cpl"_s), keySet(name + u".simple.cpl"_s)) << base;
        }
    }
}

// The recommended УПД forms number their goods rows.
TEST(Templates, EveryGoodsRowIsNumbered)
{
    // Looks at the template text and not at a rendered page, so the key must be in the row pattern
    // itself, in the full and the simplified variant alike.
    for (const TemplateKind& kind : UpdKinds()) {
        for (const QString& variant : {u".cpl"_s, u".simple.cpl"_s}) {
            const QString row = Get_Text(TemplatesDir() + QString::fromUtf8(kind.row) + variant);
            EXPECT_TRUE(row.contains(u"#НомСтр#"_s)) << kind.row << qPrintable(variant);
        }
    }
}

TEST(Templates, PagesLoadNothingAndRunNothing)
{
    // Goes by the folder and not by Kinds(), so a template is checked here even before it has a
    // renderer.
    const QStringList files = QDir(TemplatesDir()).entryList({u"*.cpl"_s}, QDir::Files);
    // Covers scripts, frames, style imports and anything that names an address to load. The
    // pattern ignores case and allows spaces before "=" and "(", as HTML and CSS readers may.
    static const QRegularExpression outside(u"<script|\\bsrc\\s*=|url\\s*\\(|@import|https?:|<link|<iframe|<object"_s,
        QRegularExpression::CaseInsensitiveOption);
    for (const QString& file : files) {
        if (IsStatementTemplate(file))
            continue;
        const QString text = Get_Text(TemplatesDir() + file);
        EXPECT_FALSE(outside.match(text).hasMatch()) << qPrintable(file);
        // Row templates are fragments with no body of their own. The first test covers names such
        // as TORG12_Table_HTML, the second the ".table." names of the 2020 forms.
        if (file.contains(u"_Table"_s) || file.contains(u".table."_s))
            continue;
        // The notice banner goes after "<body>", the signature table before "</body>".
        EXPECT_EQ(text.count(u"<body>"_s, Qt::CaseInsensitive), 1) << qPrintable(file);
        EXPECT_EQ(text.count(u"</body>"_s, Qt::CaseInsensitive), 1) << qPrintable(file);
    }
}

TEST(Templates, DocumentValuesCannotAddMarkup)
{
    TSCHFDOPPR seller = UpdFixture::Seller();
    // The values sit in different blocks of the page: the seller, the invoice number, the carrier
    // and the last signer. The number imitates a key, which must be shown as text and not filled
    // with the file's identifier.
    seller.СвСчФакт.СвПрод.ИдСв.СвЮЛУч.НаимОрг = u"<script>alert(1)</script>"_s;
    seller.СвСчФакт.НомерСчФ = u"#ИдФайл#"_s;
    seller.СвПродПер.СвПер.ТранГруз.Перевозчик.ИдСв.СвЮЛУч.НаимОрг = u"<img src=x onerror=alert(1)>"_s;
    seller.Подписант.back().ЮЛ.НаимОрг = u"</b><iframe>"_s;
    const QString main = Get_Text(TemplatesDir() + u"UTD.cpl"_s);
    QString page = main;
    UpdPrint::Fills(seller, UpdFixture::Buyer(), Get_Text(TemplatesDir() + u"UTD_Table.cpl"_s)).applyTo(page);
    PrintTest::ExpectInjectedValuesShownAsText(page);
}

TEST(Templates, Upd2020DocumentValuesCannotAddMarkup)
{
    TNSCHFDOPPR seller = kUpd2020.seller();
    // Index 0 throughout, so the fixture must have a seller, a goods line with an item code and a
    // shipping document. The item code reaches the page by way of the row template, the others
    // through the main one.
    seller.СвСчФакт.СвПрод[0].ИдСв.СвЮЛУч.НаимОрг = u"<script>alert(1)</script>"_s;
    seller.ТаблСчФакт.СведТов[0].ДопСведТов.НомСредИдентТов[0].КИЗ = {u"<img src=x onerror=alert(1)>"_s};
    seller.СвСчФакт.ДокПодтвОтгр[0].НомДокОтгр = u"#ИдФайл#"_s;
    // Both forms are filled from the same changed record and an empty buyer title.
    for (const char* base : {"NSCHFDOPPR", "NSCHF"}) {
        const QString name = QString::fromUtf8(base);
        QString page = Get_Text(TemplatesDir() + name + u".cpl"_s);
        Upd2020Print::Fills(seller, TNSCHFDOPPOK(), Get_Text(TemplatesDir() + name + u".table.cpl"_s)).applyTo(page);
        EXPECT_FALSE(page.contains(u"<script"_s, Qt::CaseInsensitive)) << base;
        EXPECT_FALSE(page.contains(u"<img"_s, Qt::CaseInsensitive)) << base;
        // The escaped text has to be present as well: a page that simply dropped the value would
        // pass the two checks above.
        EXPECT_TRUE(page.contains(u"&lt;script&gt;alert(1)&lt;/script&gt;"_s)) << base;
        EXPECT_TRUE(page.contains(u"КИЗ:  &lt;img"_s)) << base;
        // "#" is written as "&#35;", so a later replacement pass finds no key in the value.
        EXPECT_TRUE(page.contains(u"&#35;ИдФайл&#35;"_s)) << base;
    }
}

// The legacy fixtures carry names holding "<b>": on every legacy page they show as written.
TEST(Templates, LegacyDocumentValuesCannotAddMarkup)
{
    // Rendered with the fixture files, not the empty ones, because the marked names are in those
    // files.
    const QString torg = RenderTorg12(
        Get_Text(TemplatesDir() + u"TORG12_HTML.cpl"_s), Get_Text(TemplatesDir() + u"TORG12_Table_HTML.cpl"_s), false);
    // Each name is checked both ways where its whole text is known: present in escaped form and
    // absent as markup.
    EXPECT_TRUE(torg.contains(u"Ручка &lt;b&gt;синяя&lt;/b&gt;"_s));
    EXPECT_FALSE(torg.contains(u"<b>синяя"_s));
    EXPECT_FALSE(torg.contains(u"<b>Север"_s));
    // The act renderer ignores its row argument, hence the empty one.
    const QString act = RenderAct(Get_Text(TemplatesDir() + u"ACT_HTML.cpl"_s), {}, false);
    EXPECT_TRUE(act.contains(u"&lt;b&gt;вентиляции&lt;/b&gt;"_s));
    EXPECT_FALSE(act.contains(u"<b>вентиляции"_s));
    EXPECT_FALSE(act.contains(u"<b>№ 5"_s));
}

} // namespace
