/*
 * Checks how service documents become HTML pages and how a clarification notice is put at the top
 * of another document's page. A test writes a template and a fixture copy into a temporary home,
 * then DocumentView reads the copy, picks the template by the КНД found in it, fills the keys and
 * shows the result in a viewer obtained from the environment. That viewer only records what it is
 * told, so the tests read the page, the button states and the call order from it afterwards. The
 * template has to be on disk before the view is opened. PathDoc is also tested directly, on a page
 * string that it changes in place.
 */
#include "ServiceDocViews.h"
#include "DocumentView.h"

#include "Cp1251.h"
#include "TempHome.h"
#include "Unit_FS.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using Button = IDocViewer::Button;

namespace {

// Records the calls of a view instead of drawing. The names of the calls are joined into one
// string, so a single comparison checks which calls came, how often and in what order.
class Viewer : public IDocViewer
{
public:
    // The enum value is the array index, so the four buttons must have the values 0 to 3.
    void SetButtonVisible(Button button, bool visible) override { visible_[int(button)] = visible; }
    bool ButtonVisible(Button button) const override { return visible_[int(button)]; }
    void ShowHTML(const TDocument&, const QString& html) override
    {
        page = html;
        calls += u"ShowHTML "_s;
    }
    void Show() override { calls += u"Show "_s; }
    void btnCheckCMSClick() override { calls += u"CheckCMS"_s; }

    // All buttons start visible, so a button found hidden was hidden by the view.
    bool visible_[4] = {true, true, true, true};
    QString page;
    QString calls;
};

QString Fixture(const QString& name)
{
    // Fixtures are read from the source tree, where they belong to the formats module.
    return QStringLiteral(QV_SOURCE_DIR) + u"/formats/tests/data/"_s + name;
}

// Every key a service template may hold, each between brackets, so that the page shows what filled it.
const QStringList kKeys = {u"Recipient.ID"_s, u"IdentFile"_s, u"AppVersion"_s, u"FormVersion"_s, u"KND"_s,
    u"LoadDate"_s, u"LoadTime"_s, u"SourceDocName"_s, u"Base64Signature"_s, u"Sender.ID"_s, u"Sender.Organization"_s,
    u"Sender.Organization.INN"_s, u"Sender.Organization.KPP"_s, u"SourceDocSender.ID"_s,
    u"SourceDocSender.Organization"_s, u"SourceDocSender.Organization.INN"_s, u"SourceDocSender.Organization.KPP"_s,
    u"SourceDocRecipient.ID"_s, u"SourceDocRecipient.Organization"_s, u"SourceDocRecipient.Organization.INN"_s,
    u"SourceDocRecipient.Organization.KPP"_s, u"Signer.ID"_s, u"Signer.UserFullName"_s, u"Signer.Family"_s,
    u"Signer.FirstName"_s, u"Signer.SecondName"_s, u"Signer.UserStatus"_s, u"Signer.Organization"_s,
    u"Signer.Organization.INN"_s, u"Signer.Organization.KPP"_s, u"Text"_s};

QString Probe()
{
    QString probe = u"<body>"_s;
    // A key such as KND becomes the line "|KND=[#knd#]". After filling, the text between the
    // brackets is the value, or still "#knd#" if nothing replaced it.
    for (const QString& key : kKeys)
        probe += u'|' + key + u"=[#"_s + key.toLower() + u"#]\n"_s; // letter case of a key does not matter
    return probe + u"</body>"_s;
}

// The value a probe page shows for a key; "#key#" when the key was left as it stood.
QString Value(const QString& page, const QString& key)
{
    // The leading bar makes the whole key match: without it "Sender.ID=[" would also be found
    // inside "SourceDocSender.ID=[".
    const QString start = u'|' + key + u"=["_s;
    const qsizetype at = page.indexOf(start);
    // A page without the key's line, such as an empty one, gives a result that differs from both
    // an unfilled key and an empty value.
    if (at < 0)
        return u"<missing>"_s;
    const qsizetype from = at + start.size();
    // The value ends at the first closing bracket, so an expected value must not contain one.
    return page.mid(from, page.indexOf(u']', from) - from);
}

// Everything one view test needs. The viewer factory captures this and the views hold the address
// of templates, so an Env must stay where it was built and not be copied or moved.
struct Env
{
    TempHome home;
    TTemplates templates;
    // Shares ownership of each viewer, which lets a test look at it after DocumentView has
    // returned.
    std::vector<std::shared_ptr<Viewer>> viewers;
    TDocumentViews views {TViewEnvironment {&templates, [] { return QString(); },
        [this] {
            viewers.push_back(std::make_shared<Viewer>());
            return viewers.back();
        },
        PathDoc}};

    void templateFile(const QString& name, const QString& text)
    {
        QDir().mkpath(home.path(u"Templates"_s));
        QString error;
        // A failed ASSERT leaves only this helper; the calling test goes on and would then find no
        // template.
        ASSERT_TRUE(Save_Text(text, home.path(u"Templates/"_s + name), error)) << qPrintable(error);
    }

    // A fixture copied under its identifier, one text replaced.
    QString copy(const QString& fixture, const QString& from = {}, const QString& to = {})
    {
        QFile in(Fixture(fixture));
        // EXPECT and not ASSERT, because ASSERT can only be used in a function that returns void.
        EXPECT_TRUE(in.open(QIODevice::ReadOnly));
        QString text = Cp1251::decode(in.readAll());
        if (!from.isEmpty()) {
            // Without this check a replacement that matches nothing would leave the fixture as it
            // was, and the test would run on the wrong input.
            EXPECT_TRUE(text.contains(from)) << qPrintable(from);
            // Replaces every occurrence, so an element name changes in its opening and closing
            // tags alike and the XML stays well formed.
            text.replace(from, to);
        }
        // Takes what follows the first ИдФайл=" and cuts it at the next quote: ИдФайл="DP_X"
        // ВерсФорм="1.03" gives DP_X. The file name therefore agrees with the identifier inside.
        const QString ident = text.section(u"ИдФайл=\""_s, 1).section(u'"', 0, 0);
        const QString path = home.path(ident + u".xml"_s);
        QFile out(path);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // Written back in windows-1251, the encoding it was read in. The file is closed when this
        // function returns, before the caller opens it.
        out.write(Cp1251::encode(text));
        return path;
    }
};

struct KeyCase
{
    const char* fixture;
    int type;
    const char* knd;
    std::vector<std::pair<QString, QString>> values; // a selection; the rest is checked by the reader tests
};

TEST(ServiceDocViews, FillTheTemplateOfTheirKndAndHideTheAnswerButtons)
{
    const QString unfilled;
    // Values are given as they stand in HTML, so a quote in an organisation name is expected as
    // &quot;. A key the document has no value for is expected as the probe wrote it, in lower case
    // between # signs.
    const std::vector<KeyCase> cases = {
        {"DP_UVUTOCH_1.03.xml", 70, "1115113",
            {{u"Recipient.ID"_s, u"2VQ1001"_s}, {u"KND"_s, u"1115113"_s}, {u"LoadTime"_s, u"09:20:00"_s},
                {u"Sender.Organization"_s, u"ООО &quot;Берёза&quot;"_s}, {u"SourceDocSender.ID"_s, u"2VQ1001"_s},
                {u"SourceDocRecipient.ID"_s, u"#sourcedocrecipient.id#"_s},
                {u"Signer.UserStatus"_s, u"Главный бухгалтер"_s},
                // Escaped first, then the line break.
                {u"Text"_s, u"Цена не &lt;по договору&gt;<br>Исправьте строку 2"_s}}},
        {"DP_IZVPOL_1.03.xml", 82, "1115110",
            {{u"IdentFile"_s, u"DP_IZVPOL_2VQ1001_2VQ2002_20240405_0a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d"_s},
                {u"Base64Signature"_s, u"MIIBszCCAVqgAwIBAgIUUG9sdWNoZW5v"_s},
                {u"Sender.Organization.INN"_s, u"7701234567"_s}, {u"SourceDocSender.Organization"_s, u"АО Север"_s},
                {u"Signer.UserFullName"_s, u"Смирнова Анна Петровна"_s},
                // A receipt has no text: the key stays as the template has it.
                {u"Text"_s, u"#text#"_s}}},
        {"DP_PDPOL_1.03.xml", 11, "1115112",
            {{u"Sender.ID"_s, u"2VQ"_s}, {u"Sender.Organization"_s, u"ООО Халворн"_s},
                {u"SourceDocRecipient.ID"_s, u"2VQ2002"_s},
                {u"SourceDocRecipient.Organization.INN"_s, u"770123456789"_s}, {u"Signer.Family"_s, u"Козлов"_s},
                // An entrepreneur is named by his name.
                {u"SourceDocRecipient.Organization"_s, u"Орлов Илья"_s}, {u"AppVersion"_s, u"Оператор 3.1"_s}}},
        {"DP_PDOTPR_1.01.xml", 10, "1115111",
            {{u"FormVersion"_s, u"1.01"_s}, {u"LoadDate"_s, u"10.03.2015"_s},
                {u"SourceDocName"_s, u"ON_SFAKT_2VQ2002_2VQ1001_20150310_5B6C7D8E"_s},
                {u"SourceDocSender.Organization.KPP"_s, u"771201001"_s}, {u"Signer.SecondName"_s, u"Ильич"_s}}},
    };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.fixture);
        // A fresh home for each case holds just the template of that КНД. Choosing another one
        // would give an empty page, and each value would then read as missing.
        Env env;
        env.templateFile(QString::fromUtf8(c.knd) + u".cpl"_s, Probe());
        TDocument document;
        document.FILETYPE = DocKinds::None; // the type comes from the file
        // Filled beforehand to show that a successful call clears it.
        QString info = u"stale"_s;
        ASSERT_TRUE(env.views.DocumentView(env.copy(QString::fromUtf8(c.fixture)), document, info)) << qPrintable(info);
        EXPECT_EQ(document.FILETYPE, DocKind::FromStored(c.type));
        EXPECT_EQ(info, QString()); // no timing text
        // Stops the case here if no viewer was made, since front() of an empty vector is
        // undefined.
        ASSERT_EQ(env.viewers.size(), 1u);
        const Viewer& v = *env.viewers.front();
        for (const auto& [key, value] : c.values)
            EXPECT_EQ(Value(v.page, key), value) << qPrintable(key);
        for (Button b : {Button::btn_agree, Button::btn_cancel, Button::btnCreateKORSFAKT, Button::btn_LinkedFiles})
            EXPECT_FALSE(v.ButtonVisible(b)) << int(b);
        EXPECT_EQ(v.calls, u"ShowHTML Show CheckCMS"_s);
    }
}

TEST(ServiceDocViews, OpenEvenWhenTheReaderFails)
{
    Env env;
    env.templateFile(u"1115110.cpl"_s, Probe());
    // No Документ: the КНД is unknown, so the page is the empty template of no file.
    const QString broken = env.copy(u"DP_IZVPOL_1.03.xml"_s, u"Документ"_s, u"Докум"_s);
    TDocument document;
    // Type 82 goes with КНД 1115110 in the table above, and that template exists here. The empty
    // page thus shows that the template follows what was read from the file, not the type handed
    // in.
    document.FILETYPE = DocKind::FromStored(82);
    QString info;
    // The failure is reported through the result and info, yet the viewer is still created and
    // shown.
    EXPECT_FALSE(env.views.DocumentView(broken, document, info));
    EXPECT_EQ(info, u"Не найден узел \"Документ\""_s);
    ASSERT_EQ(env.viewers.size(), 1u);
    EXPECT_EQ(env.viewers.front()->page, QString());
    EXPECT_EQ(env.viewers.front()->calls, u"ShowHTML Show CheckCMS"_s);
}

// The КНД names a file: only seven digits do.
TEST(ServiceDocViews, TheKndNamesATemplateOnlyAsSevenDigits)
{
    Env env;
    env.templateFile(u"1115113.cpl"_s, u"<body>notice #KND#</body>"_s);
    QString error;
    // Lies one level above Templates, exactly where "../x" plus ".cpl" would lead if the КНД were
    // joined to the path unchecked.
    ASSERT_TRUE(Save_Text(u"<body>outside</body>"_s, env.home.path(u"x.cpl"_s), error));
    EXPECT_EQ(ServiceDocTemplate(u"1115113"_s).trimmed(), u"<body>notice #KND#</body>"_s);
    // The last value has seven digits but no template file, which gives an empty text just like a
    // malformed КНД.
    for (const QString& knd : {u"../x"_s, u"111511"_s, u"11151130"_s, u"1115113/../../x"_s, QString(), u"1115114"_s})
        EXPECT_EQ(ServiceDocTemplate(knd), QString()) << qPrintable(knd);

    // A clarification notice of the next КНД is typed 80 by its file; handed in as 70 it opens with an
    // empty page, not with another kind's template.
    TDocument document;
    document.FILETYPE = DocKind::FromStored(70);
    QString info;
    const QString other = env.copy(u"DP_UVUTOCH_1.03.xml"_s, u"КНД=\"1115113\""_s, u"КНД=\"../x\""_s);
    // A КНД that names no template is not a failure: the call succeeds and the page is empty.
    EXPECT_TRUE(env.views.DocumentView(other, document, info));
    EXPECT_EQ(env.viewers.back()->page, QString());
}

// ---- the banner -------------------------------------------------------------------------------------

QString Notice(const QString& signer, const QString& text)
{
    // Both arguments go into the XML unescaped: signer as the attributes of Подписант, text as
    // element content. A caller must pass them already escaped or in CDATA.
    return u"<?xml version=\"1.0\" encoding=\"windows-1251\"?>\r\n<Файл ИдФайл=\"DP_UVUTOCH_2VQ1_2VQ2_20240405_"
           u"3a4b5c6d-7e8f-4a9b-8c1d-2e3f4a5b6c7d\" ВерсФорм=\"1.03\">\r\n<Документ КНД=\"1115113\">\r\n"
           u"<СвУведУточ><ТекстУведУточ>"_s
        + text + u"</ТекстУведУточ></СвУведУточ>\r\n<Подписант "_s + signer
        + u">\r\n<ФИО Фамилия=\"Смирнова\" Имя=\"Анна\" Отчество=\"Петровна\"/>\r\n</Подписант>\r\n</Документ>\r\n</Файл>"_s;
}

// The banner replaces the opening body tag and is built as head, signer's position, middle, notice
// text, tail. Without a notice text to show, the page must stay exactly as it was.
TEST(ServiceDocViews, PathDocPutsTheNoticeAtTheTopOfThePage)
{
    const QString head = u"<body><b>Смирнова Анна Петровна ("_s;
    const QString middle = u")<br>Уведомление об уточнении:</b><br><font color=\"red\"><b>"_s;
    const QString tail = u"</b></font><hr>"_s;
    struct C
    {
        const char* what;
        QString answer; // the answer file's text; empty for none
        QString page;
        QString expected;
    };
    // Has a ТекстУведУточ element of its own but is no clarification notice, so finding that
    // element is not enough to add a banner.
    const QString buyer
        = u"<?xml version=\"1.0\" encoding=\"windows-1251\"?>\r\n<Файл ИдФайл=\"ON_NSCHFDOPPOK_2VQ1_2VQ2_"
          u"20240405_3a4b5c6d-7e8f-4a9b-8c1d-2e3f4a5b6c7d\"><Документ><ТекстУведУточ>Текст"
          u"</ТекстУведУточ></Документ></Файл>"_s;
    // The first page opens with BODY in capitals and comes back with body, so the tag is found in
    // either case and written anew. The CR LF inside the notice turns into one <br>. In the third
    // case the XML entities are decoded on reading and must be escaped again for the page,
    // together with the CDATA part.
    const C cases[] = {
        {"a notice in CDATA, lines as <br>",
            Notice(u"Должность=\"Бухгалтер\""_s, u"<![CDATA[Строка 1\r\nСтрока 2]]>"_s), u"<BODY>страница</body>"_s,
            head + u"Бухгалтер"_s + middle + u"Строка 1<br>Строка 2"_s + tail + u"страница</body>"_s},
        {"Должн alone inside the brackets", Notice(u"Должн=\"Главный бухгалтер\""_s, u"Нет подписи"_s), u"<body>x"_s,
            head + u"Главный бухгалтер"_s + middle + u"Нет подписи"_s + tail + u"x"_s},
        {"what the notice and its signer say stays text",
            Notice(u"Должн=\"&lt;i&gt;Директор\""_s, u"Цена &lt;script&gt; <![CDATA[<b>жирно</b>]]>"_s), u"<body>"_s,
            head + u"&lt;i&gt;Директор"_s + middle + u"Цена &lt;script&gt; &lt;b&gt;жирно&lt;/b&gt;"_s + tail},
        {"an empty notice", Notice(u"Должн=\"Бухгалтер\""_s, QString()), u"<body>x"_s, u"<body>x"_s},
        {"a buyer's title as the answer", buyer, u"<body>x"_s, u"<body>x"_s},
        {"no answer", QString(), u"<body>x"_s, u"<body>x"_s},
    };
    for (const C& c : cases) {
        SCOPED_TRACE(c.what);
        TempHome home;
        TDocument document;
        // With no answer text the path stays empty, which is how a document without an answer
        // looks to PathDoc.
        if (!c.answer.isEmpty()) {
            document.AnswerFilePath = home.path(u"answer.xml"_s);
            QString error;
            ASSERT_TRUE(Save_Text(c.answer, document.AnswerFilePath, error));
        }
        QString page = c.page;
        PathDoc(document, page);
        EXPECT_EQ(page, c.expected);
    }
}

} // namespace
