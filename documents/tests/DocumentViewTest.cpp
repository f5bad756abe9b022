/*
 * Opens documents through TDocumentViews with viewers that record, then checks which buttons were
 * visible when the page arrived and at the end, what page came out, and what the caller's card and
 * info hold. A Fixture supplies a temporary home, short templates and a viewer factory; a test
 * puts its files there, calls DocumentView and reads the newest viewer. A refused opening must
 * return false, explain itself in info and create no viewer. The type table is also checked
 * directly, code by code. Later tests swap in viewers that build aside or write the page to disk,
 * and an environment tied to live settings.
 */
#include "DocumentView.h"
#include "UpdFixture.h"

#include "Cp1251.h"
#include "FnsLongTitle.h"
#include "IOwnParticipants.h"
#include "PrintTestUtil.h"
#include "TempHome.h"

#include <QFile>
#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

#include <algorithm>

using namespace Qt::StringLiterals;
using Button = IDocViewer::Button;

namespace {

// Remembers what the dispatch did to it: the buttons when the page arrived and at the end.
class RecordingViewer : public IDocViewer
{
public:
    // The button's enum value is the index into four flags, so a value above 3 would write past
    // the array; a longer enum needs both arrays extended.
    void SetButtonVisible(Button button, bool visible) override { visibleNow[static_cast<int>(button)] = visible; }
    bool ButtonVisible(Button button) const override { return visibleNow[static_cast<int>(button)]; }
    // The flags are copied at the moment the page arrives, so a later change shows only in
    // visibleNow. This lets a test tell a button offered before filling from one withdrawn
    // afterwards.
    void ShowHTML(const TDocument& document, const QString& html) override
    {
        shown = document;
        page = html;
        std::copy(std::begin(visibleNow), std::end(visibleNow), std::begin(visibleAtFill));
    }
    // Calls are appended to one string, so their order is checked too: Show followed by
    // btnCheckCMSClick gives "Show CheckCMS", and a repeated or reversed call gives another text.
    void Show() override { calls += u"Show "_s; }
    void btnCheckCMSClick() override { calls += u"CheckCMS"_s; }

    // The flags at 0 to 2 start hidden, so finding one of those visible proves that the dispatch
    // switched it on; the flag at 3 starts visible.
    bool visibleNow[4] = {false, false, false, true};
    // Stays all false if ShowHTML is not called, so atFill then reports each button as hidden.
    bool visibleAtFill[4] = {};
    TDocument shown;
    QString page;
    QString calls;
};

// Holds what its TDocumentViews refers to. The lambdas in views capture this, so a Fixture must
// not be copied or moved. views is declared last: it is built after the members it uses and
// destroyed before them.
struct Fixture
{
    TempHome home;
    TTemplates templates;
    // Ids stand in single quotes, joined by commas when there are several. This default names
    // neither participant of the seller title, 2VQ1001 or 2VQ2002. The lambda in views reads the
    // field at each question, so a test may change it after construction.
    QString ownIds = u"'2vq7'"_s;
    std::vector<std::shared_ptr<RecordingViewer>> viewers;
    TDocumentViews views {TViewEnvironment {&templates, [this] { return ownIds; }, [this] { return newViewer(); }, {}}};

    Fixture()
    {
        // The two pairs differ in words and brackets, so the page alone shows which pair was
        // picked: three rows give [1][2][3] with УПД and (1)(2)(3) with СФ.
        templates.UTD = u"<body>УПД #НомерСчФ# #table#</body>"_s;
        templates.UTD_Table = u"[#НомСтр#]"_s;
        templates.SCHFDOPPR = u"<body>СФ #НомерСчФ# #table#</body>"_s;
        templates.SCHFDOPPR_Table = u"(#НомСтр#)"_s;
    }

    // The seller fixture under its own name, its function replaced.
    QString seller(const QString& function = u"СЧФДОП"_s)
    {
        QFile in(UpdFixture::SellerFile());
        in.open(QIODevice::ReadOnly);
        // The Cyrillic attribute is searched in decoded text, and the result is encoded back so
        // that the reader meets Cp1251 bytes again. With function СЧФ, Функция="СЧФДОП" becomes
        // Функция="СЧФ".
        QString text = Cp1251::decode(in.readAll());
        text.replace(u"Функция=\"СЧФДОП\""_s, u"Функция=\""_s + function + u'"');
        const QString target = home.path(QFileInfo(UpdFixture::SellerFile()).fileName());
        QFile out(target);
        // WriteOnly truncates, so a second call in the same Fixture replaces the earlier file. The
        // QFile destructor flushes and closes it before the caller can open the returned path.
        out.open(QIODevice::WriteOnly);
        out.write(Cp1251::encode(text));
        return target;
    }

    QString buyer() { return copy(UpdFixture::BuyerFile()); }

    QString copy(const QString& source)
    {
        const QString target = home.path(QFileInfo(source).fileName());
        // QFile::copy does not overwrite an existing target, so without this removal a repeated
        // call would silently keep the old content.
        QFile::remove(target);
        QFile::copy(source, target);
        return target;
    }

    std::shared_ptr<RecordingViewer> newViewer()
    {
        // There is one entry for each viewer asked for, so the size of the vector tells how many
        // openings got that far. Shared ownership keeps a recording readable after the dispatch
        // has let go of it.
        viewers.push_back(std::make_shared<RecordingViewer>());
        return viewers.back();
    }

    // Views of no own participant whose banner hook counts its calls.
    TDocumentViews countingBanners(int& banners)
    {
        // The hook refers to the caller's counter and the other lambdas to this Fixture, so both
        // must outlive the returned views. With an empty id list no document counts as the user's
        // own, and the correction button has to stay hidden.
        return TDocumentViews {TViewEnvironment {&templates, [] { return QString(); }, [this] { return newViewer(); },
            [&banners](const TDocument&, QString&) { ++banners; }}};
    }

    // Gives the newest viewer. Calling back() on an empty vector is undefined, so use this only
    // after an opening has been asserted to succeed.
    RecordingViewer& viewer() { return *viewers.back(); }
};

bool atFill(const RecordingViewer& v, Button b)
{
    return v.visibleAtFill[static_cast<int>(b)];
}

bool atEnd(const RecordingViewer& v, Button b)
{
    return v.visibleNow[static_cast<int>(b)];
}

// One opening and its expected outcome. A passedType of 0 leaves the type to be found from the
// file, and expectedType is what must stand on the card afterwards: 0 with function ДОП ends as
// 23.
struct ViewCase
{
    const char* what;
    QString function; // of the seller fixture
    int passedType; // FILETYPE on the card handed in
    bool withAnswer;
    int expectedType;
    bool signAtFill;
    bool refuseAtEnd;
    QString pagePrefix; // which template the page came from
};

// GoogleTest finds this overload through argument-dependent lookup and prints the row's label
// instead of a dump of its bytes.
void PrintTo(const ViewCase& c, std::ostream* out)
{
    *out << c.what;
}

class DispatchUpd : public ::testing::TestWithParam<ViewCase>
{
};

TEST_P(DispatchUpd, OpensTheViewer)
{
    const ViewCase& c = GetParam();
    Fixture f;
    TDocument doc;
    doc.FILETYPE = DocKind::FromStored(c.passedType);
    if (c.withAnswer)
        doc.AnswerFilePath = f.buyer();
    QString info;
    // ASSERT is needed on this line and the next, because viewer() below takes the last element of
    // a vector that is empty when the opening fails.
    ASSERT_TRUE(f.views.DocumentView(f.seller(c.function), doc, info)) << qPrintable(info);
    ASSERT_EQ(f.viewers.size(), 1u);
    const RecordingViewer& v = f.viewer();
    EXPECT_EQ(doc.FILETYPE, DocKind::FromStored(c.expectedType));
    EXPECT_EQ(atFill(v, Button::btn_agree), c.signAtFill);
    // Refusing is expected at filling in each row, with or without an answer; an answer withdraws
    // it only later. For type 21 with the buyer's file the flag is true here and false at the end.
    EXPECT_TRUE(atFill(v, Button::btn_cancel));
    EXPECT_EQ(atEnd(v, Button::btn_cancel), c.refuseAtEnd);
    EXPECT_TRUE(atEnd(v, Button::btn_LinkedFiles));
    EXPECT_TRUE(v.page.startsWith(c.pagePrefix)) << qPrintable(v.page);
    EXPECT_EQ(v.calls, u"Show CheckCMS"_s);
}

// For a card passed as 0 the function attribute decides: СЧФ gives 20, СЧФДОП gives 21 and ДОП
// gives 23. Among these only 20 takes the СФ templates and gets no signing button.
INSTANTIATE_TEST_SUITE_P(DocumentView, DispatchUpd,
    ::testing::Values(ViewCase {"type 0 with СЧФДОП is typed 21", u"СЧФДОП"_s, 0, false, 21, true, true,
                          u"<body>УПД УТ-0157 [1][2][3]"_s},
        ViewCase {
            "21 with its answer: refuse hidden after filling", u"СЧФДОП"_s, 21, true, 21, true, false, u"<body>УПД"_s},
        ViewCase {"20 takes the invoice templates and no signing", u"СЧФ"_s, 0, false, 20, false, true,
            u"<body>СФ УТ-0157 (1)(2)(3)"_s},
        ViewCase {"23 can be signed", u"ДОП"_s, 0, false, 23, true, true, u"<body>УПД"_s},
        ViewCase {"20 with an answer hides refuse too", u"СЧФ"_s, 0, true, 20, false, false, u"<body>СФ"_s}));

struct NoViewCase
{
    const char* what;
    int passedType;
    // A function and not a path, because the file must be written into the temporary home of a
    // Fixture, which exists only once the test body runs.
    std::function<QString(Fixture&)> file;
    QString info;
};

void PrintTo(const NoViewCase& c, std::ostream* out)
{
    *out << c.what;
}

class DispatchRefuses : public ::testing::TestWithParam<NoViewCase>
{
};

TEST_P(DispatchRefuses, OpensNothing)
{
    Fixture f;
    TDocument doc;
    doc.FILETYPE = DocKind::FromStored(GetParam().passedType);
    QString info;
    // The text is compared exactly, which separates two refusals: a document that has no view
    // here, and a file whose kind is unknown. In both cases the decision must fall before the
    // viewer factory is called.
    EXPECT_FALSE(f.views.DocumentView(GetParam().file(f), doc, info));
    EXPECT_EQ(info, GetParam().info);
    EXPECT_TRUE(f.viewers.empty());
}

INSTANTIATE_TEST_SUITE_P(DocumentView, DispatchRefuses,
    ::testing::Values(NoViewCase {"an informal file", 80, [](Fixture& f) { return f.seller(); },
                          u"Документ не может быть отображен в программе"_s},
        NoViewCase {"a buyer's title 22 opened alone", 0, [](Fixture& f) { return f.buyer(); },
            u"Документ не может быть отображен в программе"_s},
        NoViewCase {"a buyer's title 24 opened alone", 24, [](Fixture& f) { return f.buyer(); },
            u"Документ не может быть отображен в программе"_s},
        NoViewCase {"a kind whose print form is not built", 31, [](Fixture& f) { return f.seller(); },
            u"Документ не может быть отображен в программе"_s},
        NoViewCase {"a file of no known kind", 0,
            [](Fixture& f) {
                QFile out(f.home.path(u"note.txt"_s));
                out.open(QIODevice::WriteOnly);
                // Neither this content nor the name note.txt marks a known document, so type 0 on
                // the card stays unresolved. The buffered text reaches the disk when out is
                // destroyed at the end of the lambda.
                out.write("just text");
                return out.fileName();
            },
            u"Неизвестный тип документа"_s}));

TEST(DocumentView, MissingSellerTitleReportsTheReader)
{
    Fixture f;
    TDocument doc;
    // Type 21 has a view, so the opening gets past the type check and the refusal comes from the
    // absent file, with the reader's message instead of the general one.
    doc.FILETYPE = DocKind::FromStored(21);
    QString info;
    const QString missing = f.home.path(u"ON_SCHFDOPPR_missing.xml"_s);
    EXPECT_FALSE(f.views.DocumentView(missing, doc, info));
    EXPECT_EQ(info, u"Не найден файл: "_s + missing);
}

TEST(DocumentView, OwnDocumentOffersCorrectionWhateverTheCaseOfTheId)
{
    // The author's id 2VQ1001 comes in three spellings, the last one as the second entry of a
    // list, so neither letter case nor position may matter. Each round has its own Fixture and
    // therefore its own viewer.
    for (const QString& ownIds : {u"'2vq1001'"_s, u"'2VQ1001'"_s, u"'2vQ9','2Vq1001'"_s}) {
        Fixture f;
        f.ownIds = ownIds;
        TDocument doc;
        QString info;
        ASSERT_TRUE(f.views.DocumentView(f.seller(), doc, info)) << qPrintable(info);
        EXPECT_TRUE(atFill(f.viewer(), Button::btnCreateKORSFAKT)) << qPrintable(ownIds);
    }
    Fixture f;
    f.ownIds = u"'2vq2002'"_s; // the recipient, not the author
    TDocument doc;
    QString info;
    ASSERT_TRUE(f.views.DocumentView(f.seller(), doc, info));
    // Checked at the end and not at filling, so a button switched on late would be noticed as
    // well.
    EXPECT_FALSE(atEnd(f.viewer(), Button::btnCreateKORSFAKT));
}

TEST(DocumentView, CompletesTheCardAndReportsTimes)
{
    Fixture f;
    TDocument doc;
    QString info;
    const QString file = f.seller();
    ASSERT_TRUE(f.views.DocumentView(file, doc, info));
    EXPECT_EQ(doc.FilePath, file);
    EXPECT_EQ(doc.FILENAME, QFileInfo(file).fileName());
    EXPECT_EQ(doc.FILESIZE, QFileInfo(file).size());
    // A SHA-1 digest has 20 bytes, each written as two hex digits, hence 40 characters.
    EXPECT_EQ(doc.FILESHA1.size(), 40);
    EXPECT_EQ(doc.FILEGUID, u"1B2C3D4E-5F60-4172-8394-A5B6C7D8E9F0"_s);
    // The УПД view works on the caller's card: sender and recipient come from the title.
    EXPECT_EQ(doc.ID_AUTHOR, u"2VQ1001"_s);
    EXPECT_EQ(doc.ID_RECIPIENT, u"2VQ2002"_s);
    EXPECT_EQ(f.viewer().shown.FILEGUID, doc.FILEGUID);
    // Only the shape is matched, because the milliseconds differ from run to run; the anchors hold
    // info to exactly these two lines.
    static const QRegularExpression timing(u"^Создание документа: \\d+ мсек\r\nОтображение документа: \\d+ мсек$"_s);
    EXPECT_TRUE(timing.match(info).hasMatch()) << qPrintable(info);
}

TEST(DocumentView, BrokenAnswerStillShowsThePage)
{
    Fixture f;
    // The bars make an empty field visible: УТ-0157 is followed by || because the second field has
    // no source, while the third still gets a text although the answer cannot be read.
    f.templates.UTD = u"#НомерСчФ#|#Покупатель.НаимЭконСубСост#|#Покупатель.Подписант.ОблПолн#"_s;
    TDocument doc;
    doc.AnswerFilePath = f.home.path(u"answer.xml"_s);
    QFile broken(doc.AnswerFilePath);
    broken.open(QIODevice::WriteOnly);
    // The tags are left open, so this is not well-formed XML. The close() that follows puts the
    // buffered text on disk; without it the view could meet an empty file.
    broken.write("<Файл><ИнфПок");
    broken.close();
    QString info;
    ASSERT_TRUE(f.views.DocumentView(f.seller(), doc, info)) << qPrintable(info);
    EXPECT_EQ(f.viewer().page, u"УТ-0157||лицо, ответственное за подписание счетов-фактур"_s);
}

TEST(DocumentView, AnswerFillsTheBuyersPart)
{
    Fixture f;
    // The template consists of this one field, so the page equals the value taken from the answer
    // and nothing from the seller's title can mix in.
    f.templates.UTD = u"#Покупатель.Подписант.ФИО#"_s;
    TDocument doc;
    doc.AnswerFilePath = f.buyer();
    QString info;
    ASSERT_TRUE(f.views.DocumentView(f.seller(), doc, info));
    EXPECT_EQ(f.viewer().page, u"Петров Николай Андреевич"_s);
}

// The type table as the print forms were written for it: every code 0..255 finds its view, its templates
// and its buttons, or has no view.
TEST(DocumentView, TypeTable)
{
    using Codes = QSet<int>;
    // Both ends are included: span(21, 24) gives 21, 22, 23 and 24.
    const auto span = [](int first, int last) {
        Codes codes;
        for (int code = first; code <= last; ++code)
            codes.insert(code);
        return codes;
    };
    using B = DocKinds::ViewButtons;
    // Each row states what a group of codes must find. The groups do not overlap, so the find_if
    // below may stop at its first match. Above 100 one layout repeats from 160, 170 and 180: the
    // base code, then four codes, then five correction codes.
    const struct
    {
        Codes codes;
        QString view;
        QString mainTemplate;
        QString rowTemplate;
        B buttons;
    } forms[] = {
        {{1, 3}, u"InvoiceView"_s, u"Invoice_HTML"_s, u"Invoice_HTML_Table"_s, B::AfterShow},
        {{2, 4}, u"InvoiceView"_s, u"InvoiceKORSFAKT_HTML"_s, u"InvoiceKORSFAKT_HTML_Table"_s, B::AfterShow},
        {{10}, u"PDOTPR_View"_s, {}, {}, B::Service},
        {{11}, u"PDPOL_View"_s, {}, {}, B::Service},
        {{20}, u"UniversalTransferDocument_View"_s, u"SCHFDOPPR"_s, u"SCHFDOPPR_Table"_s, B::BeforeFill},
        {span(21, 24), u"UniversalTransferDocument_View"_s, u"UTD"_s, u"UTD_Table"_s, B::BeforeFill},
        {span(25, 29), u"UniversalCorrectionDocument_View"_s, u"KORSCHFDOPPR"_s, {}, B::BeforeFill},
        {{30}, u"ACTView"_s, u"ACT_HTML"_s, {}, B::ViewerRules},
        {{33}, u"REZRUISPView"_s, u"REZRUISP"_s, {}, B::ViewerRules},
        {{50}, u"TORG12View"_s, u"TORG12_HTML"_s, u"TORG12_Table_HTML"_s, B::ViewerRules},
        {{58}, u"TOVTORG_View"_s, u"TOVTORG"_s, {}, B::BeforeFill},
        {{70}, u"UVUTOCHView"_s, {}, {}, B::Service},
        {{82}, u"IZVPOLView"_s, {}, {}, B::Service},
        {{160, 170, 180}, u"UTD_View"_s, u"NSCHF.cpl"_s, u"NSCHF.table.cpl"_s, B::BeforeFill},
        {span(161, 164) + span(171, 174) + span(181, 184), u"UTD_View"_s, u"NSCHFDOPPR.cpl"_s,
            u"NSCHFDOPPR.table.cpl"_s, B::BeforeFill},
        {span(165, 169) + span(175, 179) + span(185, 189), u"UniversalCorrectionDocument736_View"_s, u"NKORSCHFDOPPR"_s,
            {}, B::BeforeFill},
    };
    // Signing follows the same repetition: 21, 23, 26 and 28 return as 161, 163, 166 and 168, and
    // again from 170 and 180. Code 58 stands apart.
    const Codes agree = {21, 23, 26, 28, 58, 161, 163, 166, 168, 171, 173, 176, 178, 181, 183, 186, 188};
    const Codes upd = span(20, 24) + span(160, 164) + span(170, 174) + span(180, 184);
    // Codes 25 to 29 are missing here but present in hideCancel: a correction document offers no
    // further correction, yet its refuse button still goes once an answer is there.
    const Codes correction = span(1, 4) + upd;
    const Codes hideCancel = span(1, 4) + span(20, 29) + Codes {58} + span(160, 189);
    const Codes noTiming = {10, 11, 70, 82};
    const Codes callersRecord = upd + Codes {58};
    int viewed = 0;
    for (int type = 0; type <= 255; ++type) {
        SCOPED_TRACE(type);
        // Find gives a null pointer for a code without a view, and the loop demands that for each
        // code forms leaves out. A new kind must therefore be entered in forms as well.
        const TViewKind* kind = TDocumentViews::Find(DocKind::FromStored(type));
        const auto form = std::find_if(
            std::begin(forms), std::end(forms), [type](const auto& form) { return form.codes.contains(type); });
        if (form == std::end(forms)) {
            EXPECT_EQ(kind, nullptr);
            continue;
        }
        ++viewed;
        ASSERT_NE(kind, nullptr);
        EXPECT_EQ(kind->type, DocKind::FromStored(type));
        EXPECT_EQ(QString::fromUtf16(kind->view), form->view);
        EXPECT_EQ(QString::fromUtf16(kind->mainTemplate), form->mainTemplate);
        EXPECT_EQ(QString::fromUtf16(kind->rowTemplate), form->rowTemplate);
        EXPECT_EQ(kind->buttons, form->buttons);
        EXPECT_EQ(kind->agree, agree.contains(type));
        EXPECT_EQ(kind->createCorrectionWhenOwn, correction.contains(type));
        EXPECT_EQ(kind->hideCancelWhenAnswered, hideCancel.contains(type));
        EXPECT_EQ(kind->timing, !noTiming.contains(type));
        EXPECT_EQ(kind->onCallersRecord, callersRecord.contains(type));
    }
    // Counts the codes matched by forms itself, so it notices a row lost from the expectation: 22
    // codes below 100 and the 30 from 160 to 189 make 52.
    EXPECT_EQ(viewed, 52);
}

// The TORG-12 5.01 view: signing offered before the page is filled, refusing hidden once an answer is
// there, the buyer's part from the answer, the banner asked for and the times reported.
TEST(DocumentView, Torg12SellerTitleOpensWithItsAnswer)
{
    Fixture f;
    // This kind has no separate row template, so the row pattern sits inside the page. The block
    // must vanish from the result and its filled copies appear at #Table#: two goods rows give
    // [1][2].
    f.templates.TOVTORG = u"<body>ТОРГ-12 #ИдентДок.НомДокПТ# #Table# #Покупатель.ДатаИнфПок#"
                          u"<TemplateHTMLTable>[#НомТов#]</TemplateHTMLTable></body>"_s;
    int banners = 0;
    TDocumentViews views = f.countingBanners(banners);
    const QString seller = f.copy(PrintTest::kTorg.sellerFile);
    struct Case
    {
        const char* what;
        QString answer;
        bool refuseAtEnd;
        QString page;
    };
    // Without an answer the date field becomes empty and leaves the space before the closing tag;
    // with the buyer's title the same place holds 02.02.2024.
    const Case cases[] = {
        {"without an answer", {}, true, u"<body>ТОРГ-12 ТН-17 [1][2] </body>"_s},
        {"with the buyer's title", f.copy(PrintTest::kTorg.buyerFile), false,
            u"<body>ТОРГ-12 ТН-17 [1][2] 02.02.2024</body>"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TDocument doc;
        doc.AnswerFilePath = c.answer;
        QString info;
        ASSERT_TRUE(views.DocumentView(seller, doc, info)) << qPrintable(info);
        EXPECT_EQ(doc.FILETYPE, DocKind::FromStored(58));
        // The rounds share one Fixture, so its list of viewers grows; viewer() takes the last one,
        // which belongs to this round.
        const RecordingViewer& v = f.viewer();
        EXPECT_TRUE(atFill(v, Button::btn_agree));
        EXPECT_TRUE(atFill(v, Button::btn_cancel));
        EXPECT_FALSE(atFill(v, Button::btnCreateKORSFAKT));
        EXPECT_EQ(atEnd(v, Button::btn_cancel), c.refuseAtEnd);
        EXPECT_EQ(v.page, c.page);
        EXPECT_EQ(v.calls, u"Show CheckCMS"_s);
        static const QRegularExpression timing(
            u"^Создание документа: \\d+ мсек\r\nОтображение документа: \\d+ мсек$"_s);
        EXPECT_TRUE(timing.match(info).hasMatch()) << qPrintable(info);
    }
    // One request for each of the two openings, whether an answer was there or not.
    EXPECT_EQ(banners, 2);
    const TViewKind* kind = TDocumentViews::Find(DocKind::FromStored(58));
    ASSERT_NE(kind, nullptr);
    EXPECT_EQ(QString::fromUtf16(kind->view), u"TOVTORG_View"_s);
    EXPECT_TRUE(kind->timing);
}

// The УКД views of both generations: signing offered for the titles that await an answer, refusing hidden
// once an answer is there, the buyer's part from the answer of the same generation, the banner asked for
// whatever the result, sender and recipient from the title, the times reported.
TEST(DocumentView, CorrectionDocumentOpensWithItsAnswer)
{
    Fixture f;
    const QString probe = u"<body>УКД #НомерКСчФ# #Table# #Покупатель.ДатаИнфПок#"
                          u"<TemplateHTMLTable>[#НомСтр#]</TemplateHTMLTable></body>"_s;
    f.templates.KORSCHFDOPPR = probe;
    // The leading N is the only difference between the two templates, so a page that begins with
    // it was built from the newer one.
    f.templates.NKORSCHFDOPPR = u"N"_s + probe;
    int banners = 0;
    TDocumentViews views = f.countingBanners(banners);

    // A file of the given name and ИдФайл prefix, the function replaced; the participants in its name are
    // not those of the title.
    auto title = [&f](const QString& source, const QString& prefix, const QString& newPrefix, const QString& from,
                     const QString& to) {
        QFile in(source);
        // EXPECT is used because ASSERT leaves the function without a value, which does not
        // compile in a lambda returning a QString.
        EXPECT_TRUE(in.open(QIODevice::ReadOnly));
        QString text = Cp1251::decode(in.readAll());
        // The new prefix goes both into ИдФайл and into the start of the file name, so the two
        // agree on the generation.
        text.replace(u"ИдФайл=\""_s + prefix, u"ИдФайл=\""_s + newPrefix);
        text.replace(from, to);
        // The hash over function and prefix keeps the written files apart in one folder. The call
        // for the newer answer replaces ФункцияПр by itself, which leaves that text unchanged.
        const QString target
            = f.home.path(newPrefix + u"2VQ8_2VQ9_20240325_"_s + QString::number(qHash(to + newPrefix)) + u".xml"_s);
        QFile out(target);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(Cp1251::encode(text));
        return target;
    };
    const QString seller = PrintTest::kUkd.sellerFile;
    const QString answer = PrintTest::kUkd.buyerFile;
    struct Case
    {
        const char* what;
        QString file;
        QString answer;
        int type;
        bool agree;
        bool refuseAtEnd;
        QString page;
    };
    // Prefix and function decide the type: КСЧФДИС gives 26, КСЧФ gives 25, and ДИС under the
    // newer prefix gives 168. The last row passes a seller's title as the answer: the date stays
    // empty, yet refusing is hidden, so the hiding does not depend on the answer being readable.
    const Case cases[] = {
        {"an answer awaited, none there", seller, {}, 26, true, true, u"<body>УКД К-0031 [1][2] </body>"_s},
        {"with the buyer's title", seller, answer, 26, true, false, u"<body>УКД К-0031 [1][2] 26.03.2024</body>"_s},
        {"a correction invoice alone takes no signing",
            title(
                seller, u"ON_KORSCHFDOPPR_"_s, u"ON_KORSCHFDOPPR_"_s, u"Функция=\"КСЧФДИС\""_s, u"Функция=\"КСЧФ\""_s),
            {}, 25, false, true, u"<body>УКД К-0031 [1][2] </body>"_s},
        {"the newer generation with its own answer",
            title(
                seller, u"ON_KORSCHFDOPPR_"_s, u"ON_NKORSCHFDOPPR_"_s, u"Функция=\"КСЧФДИС\""_s, u"Функция=\"ДИС\""_s),
            title(answer, u"ON_KORSCHFDOPPOK_"_s, u"ON_NKORSCHFDOPPOK_"_s, u"ФункцияПр"_s, u"ФункцияПр"_s), 168, true,
            false, u"N<body>УКД К-0031 [1][2] 26.03.2024</body>"_s},
        {"a broken answer still shows the page", seller, f.copy(UpdFixture::SellerFile()), 26, true, false,
            u"<body>УКД К-0031 [1][2] </body>"_s},
    };
    int expectedBanners = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TDocument doc;
        doc.AnswerFilePath = c.answer;
        QString info;
        ASSERT_TRUE(views.DocumentView(c.file, doc, info)) << qPrintable(info);
        ++expectedBanners;
        EXPECT_EQ(doc.FILETYPE, DocKind::FromStored(c.type));
        const RecordingViewer& v = f.viewer();
        EXPECT_EQ(atFill(v, Button::btn_agree), c.agree);
        EXPECT_TRUE(atFill(v, Button::btn_cancel));
        EXPECT_FALSE(atFill(v, Button::btnCreateKORSFAKT));
        EXPECT_EQ(atEnd(v, Button::btn_cancel), c.refuseAtEnd);
        EXPECT_EQ(v.page, c.page);
        // Read from the viewer's record and not from doc, because these types do not work on the
        // caller's record. The files written by title carry 2VQ8 and 2VQ9 in their names, so for
        // them these ids can come only from the content.
        EXPECT_EQ(v.shown.ID_AUTHOR, u"2VQ1001"_s);
        EXPECT_EQ(v.shown.ID_RECIPIENT, u"2VQ2002"_s);
        EXPECT_EQ(v.calls, u"Show CheckCMS"_s);
        static const QRegularExpression timing(
            u"^Создание документа: \\d+ мсек\r\nОтображение документа: \\d+ мсек$"_s);
        EXPECT_TRUE(timing.match(info).hasMatch()) << qPrintable(info);
    }
    // A seller title that cannot be read: no viewer, the reader's text, the banner still asked for.
    TDocument broken;
    broken.FILETYPE = DocKind::FromStored(26);
    QString info;
    // The cases above left their viewers in the Fixture, so the later count is compared with this
    // one and not with zero.
    const size_t opened = f.viewers.size();
    EXPECT_FALSE(views.DocumentView(f.copy(UpdFixture::BuyerFile()), broken, info));
    EXPECT_EQ(f.viewers.size(), opened);
    // The hook runs for the failed opening too: five successful ones and this one make 6.
    EXPECT_EQ(banners, expectedBanners + 1);
}

TEST(DocumentView, CorrectionDocumentKinds)
{
    // Each number starts a block of five codes in which the second and fourth can be signed: 26
    // and 28 in the first block, 166 and 168 in the next.
    for (const int first : {25, 165, 175, 185}) {
        for (int type = first; type < first + 5; ++type) {
            const TViewKind* kind = TDocumentViews::Find(DocKind::FromStored(type));
            ASSERT_NE(kind, nullptr) << type;
            const bool newer = type > 100;
            EXPECT_EQ(QString::fromUtf16(kind->view),
                newer ? u"UniversalCorrectionDocument736_View"_s : u"UniversalCorrectionDocument_View"_s);
            EXPECT_EQ(QString::fromUtf16(kind->mainTemplate), newer ? u"NKORSCHFDOPPR"_s : u"KORSCHFDOPPR"_s);
            EXPECT_EQ(kind->agree, type == first + 1 || type == first + 3) << type;
            EXPECT_FALSE(kind->createCorrectionWhenOwn);
            EXPECT_TRUE(kind->hideCancelWhenAnswered);
            EXPECT_TRUE(kind->timing);
            EXPECT_EQ(kind->buttons, DocKinds::ViewButtons::BeforeFill);
        }
    }
}

// A template that is nowhere is an error the user sees, never a blank page or an empty export.
TEST(DocumentView, TemplateFoundNowhereIsAnErrorNotABlankPage)
{
    // Supplies only the seller file. The views under test belong to g, built afresh in each round
    // so that just one template is empty.
    Fixture f;
    const QString file = f.seller();
    for (const bool rowMissing : {false, true}) {
        SCOPED_TRACE(rowMissing ? "row template" : "page template");
        Fixture g;
        if (rowMissing)
            g.templates.UTD_Table.clear();
        else
            g.templates.UTD.clear();
        const QString missing = rowMissing ? u"UTD_Table.cpl"_s : u"UTD.cpl"_s;
        TDocument doc;
        QString info;
        EXPECT_FALSE(g.views.DocumentView(file, doc, info));
        EXPECT_TRUE(g.viewers.empty()) << "no viewer opens on a blank page";
        // An empty field in TTemplates sends the search to a file under Templates in the home
        // folder, and the message must name that path, so the user learns which template is
        // absent.
        EXPECT_TRUE(info.startsWith(u"Не найден шаблон печатной формы: "_s + g.home.path(u"Templates/"_s) + missing))
            << qPrintable(info);
        // BuildPage gets a fresh card, so nothing the first attempt filled in can affect it.
        // Without a viewer involved, the same error text must come back.
        TDocument again;
        QString page, error;
        EXPECT_FALSE(g.views.BuildPage(file, again, page, error));
        EXPECT_EQ(error, info);
    }
}

// A viewer that builds aside at once, on the caller's thread: it records what the build told it and answers
// its progress with `reading` (false stops the build there).
class AsideViewer : public RecordingViewer
{
public:
    // The order is fixed: the caption is stored, build runs with the progress callback, then done
    // supplies the closing text. So captions[0] is the window's caption and captions[1] the first
    // progress text. done is called even when the callback has returned false.
    bool BuildAside(
        const QString& caption, std::function<void(const AsideProgress& progress)> build, AsideDone done) override
    {
        captions << caption;
        build([this](const QString& text, qint64 part, qint64 whole) {
            captions << text;
            told << std::pair {part, whole};
            return reading;
        });
        doneText = done();
        return true;
    }

    bool reading = true;
    QStringList captions;
    QList<std::pair<qint64, qint64>> told;
    QString doneText;
};

TEST(DocumentView, ALargeFileIsReadAsideAndSaysFirstWhatItShows)
{
    const QString tooLarge = u"Документ слишком велик для показа целиком:\nстрок в его таблице 6\u00A0000, на странице "
                             u"будут\nпервые из них, не более 5\u00A0000. Итоги, подписи и остальные\nсведения будут "
                             u"показаны полностью.\n\n"_s;
    const struct
    {
        const char* what;
        int rows; // 0: the fixture as it is
        bool reading;
        QStringList firstCaptions; // the window's caption, then the first progress
        bool shown;
        QString doneText; // {file} for the file's path
    } cases[] = {
        {"a small file is built in place", 0, true, {}, true, {}},
        {"a large one aside, told its rows before their reading", 6000, true,
            {u"Чтение документа (2 МБ) ..."_s, tooLarge + u"Прочитано строк: 0 из 6\u00A0000"_s}, true, {}},
        {"closing its window stops the reading", 6000, false,
            {u"Чтение документа (2 МБ) ..."_s, tooLarge + u"Прочитано строк: 0 из 6\u00A0000"_s}, false,
            u"Выявлена ошибка при чтении файла:\r\n{file}\r\nОписание ошибки:\r\nОткрытие документа отменено"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempHome home;
        TTemplates templates;
        templates.UTD = u"<body>#НомерСчФ# #table#</body>"_s;
        templates.UTD_Table = u"[#НомСтр#]"_s;
        std::vector<std::shared_ptr<AsideViewer>> viewers;
        TDocumentViews views(TViewEnvironment {&templates, [] { return QString(); },
            [&viewers, &c] {
                viewers.push_back(std::make_shared<AsideViewer>());
                // Set before the viewer is handed out, because the progress callback reads it
                // while DocumentView is still running.
                viewers.back()->reading = c.reading;
                return viewers.back();
            },
            {}});
        const QString file = home.path(QFileInfo(UpdFixture::SellerFile()).fileName());
        ASSERT_TRUE(c.rows ? WriteLongTitle(UpdFixture::SellerFile(), u"СведТов"_s, c.rows, file)
                           : QFile::copy(UpdFixture::SellerFile(), file));
        TDocument doc;
        QString info;
        // True even for the stopped reading: once the work has gone aside, its failure is reported
        // through done and not through this result or info.
        ASSERT_TRUE(views.DocumentView(file, doc, info)) << qPrintable(info);
        ASSERT_EQ(viewers.size(), 1u);
        const AsideViewer& v = *viewers.front();
        // Progress texts after the first are left out of the comparison. For the small file the
        // expected list is empty, which holds only if BuildAside was not called, since it stores
        // the caption first.
        EXPECT_EQ(v.captions.mid(0, 2), c.firstCaptions);
        if (c.rows) {
            ASSERT_FALSE(v.told.isEmpty());
            EXPECT_EQ(v.told.front(), (std::pair<qint64, qint64> {0, c.rows}));
            // Both sides must agree: a reading stopped at the first report leaves one entry, a
            // completed one leaves more.
            EXPECT_EQ(v.told.size() == 1, !c.reading);
            EXPECT_TRUE(info.isEmpty()) << qPrintable(info);
        }
        // The case is const and replace changes a string in place, hence the copy.
        EXPECT_EQ(v.doneText, QString(c.doneText).replace(u"{file}"_s, file));
        EXPECT_EQ(v.calls, c.shown ? u"Show CheckCMS"_s : QString());
        if (c.shown) {
            EXPECT_TRUE(v.page.contains(u"[1][2][3]"_s));
            // Only the page of 6000 rows may carry the notice, as that is more than the 5000
            // announced in the text above; the small file must show none.
            EXPECT_EQ(v.page.contains(TDocumentViews::ShownRowsNotice(TShownRows::kRows, c.rows)), c.rows > 0);
            EXPECT_TRUE(atFill(v, Button::btn_agree));
            EXPECT_EQ(v.shown.FilePath, file);
        }
    }
}

TEST(DocumentView, PageFileViewerWritesThePage)
{
    TempHome home;
    TTemplates templates;
    templates.UTD = u"<body>#НомерСчФ#</body>"_s;
    // The page has no #table#, yet the row template must not be empty, because a missing one stops
    // the opening with an error.
    templates.UTD_Table = u"-"_s;
    std::shared_ptr<TPageFileViewer> last;
    TDocumentViews views(TViewEnvironment {&templates, [] { return QString(); },
        [&] {
            last = std::make_shared<TPageFileViewer>(home.path(u"pages"_s));
            return last;
        },
        {}});
    TDocument doc;
    QString info;
    const QString file = home.path(u"ON_SCHFDOPPR_2VQ2002_2VQ1001_20240315_1B2C3D4E-5F60-4172-8394-A5B6C7D8E9F0.xml"_s);
    QFile::copy(UpdFixture::SellerFile(), file);
    ASSERT_TRUE(views.DocumentView(file, doc, info)) << qPrintable(info);
    ASSERT_TRUE(last);
    QFile page(last->PagePath());
    ASSERT_TRUE(page.open(QIODevice::ReadOnly)) << qPrintable(last->PagePath());
    // The page is stored as Cp1251 and ends with a line break that the template does not contain.
    EXPECT_EQ(Cp1251::decode(page.readAll()), u"<body>УТ-0157</body>\r\n"_s);
}

} // namespace

namespace {

// The own participants as a data module keeps them: a field read at each question.
struct OwnIdsField : IOwnParticipants
{
    QString OwnIds() const override { return ids; }
    QStringList Get_IDUsers() const override { return {}; }
    TDocumentStore::Hooks StoreHooks() const override { return {}; }
    QString ids;
};

TEST(DocumentView, ProgramEnvironmentFollowsTheTemplatesAndOwnIds)
{
    TempHome home;
    QFile::copy(UpdFixture::SellerFile(), home.path(QFileInfo(UpdFixture::SellerFile()).fileName()));
    TTemplates templates;
    OwnIdsField own;
    std::shared_ptr<RecordingViewer> viewer;
    // templates and own are consulted again at each opening, so both must outlive views. The
    // assignment in the lambda keeps the viewer for the checks below and returns it as well.
    TDocumentViews views(ViewEnvironmentOf(
        templates, own, [&] { return viewer = std::make_shared<RecordingViewer>(); }, TClock::Machine()));
    // Changed after the views were made: the next view sees them as they are then.
    templates.UTD = u"из модуля #НомерСчФ#"_s;
    templates.UTD_Table = u"-"_s;
    own.ids = u"'2vq1001'"_s;
    TDocument doc;
    QString info;
    ASSERT_TRUE(views.DocumentView(home.path(QFileInfo(UpdFixture::SellerFile()).fileName()), doc, info));
    EXPECT_EQ(viewer->page, u"из модуля УТ-0157"_s);
    // ids was empty when views was made, so a visible button proves that the id list was read at
    // the opening.
    EXPECT_TRUE(atFill(*viewer, Button::btnCreateKORSFAKT));
}

} // namespace
