// The 2020 УПД page: what differs from the 5.01 form, on a probe template; and its dispatch row, with the
// templates read from the program folder at each rendering.

#include "DocumentView.h"
#include "Unit_FNSFormatsConverters2020.h"
#include "UpdFixture.h"

#include "Cp1251.h"
#include "PrintTestUtil.h"
#include "TempHome.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <functional>

using namespace Qt::StringLiterals;
using PrintTest::DocumentsData;
using PrintTest::kUpd2020;
using UpdFixture::Probe;
using UpdFixture::ReadProbe;

namespace {

// The bare names of the fixture files. Changed copies are written under them in the temporary
// folder, so that a copy is named like the title it came from.
const QString kSellerFile = QFileInfo(kUpd2020.sellerFile).fileName();
const QString kBuyerFile = QFileInfo(kUpd2020.buyerFile).fileName();

// The page without its line breaks (the rows and the saved file add their own).
QString OneLine(QString text)
{
    return text.remove(u'\r').remove(u'\n');
}

// Endings of the keys that describe a party. Joined to a prefix they give the full key, as
// СвСчФакт.ГрузОтпр and .Адрес give СвСчФакт.ГрузОтпр.Адрес.
const QStringList kPartyKeys = {u".OKPO"_s, u".СтруктПодр"_s, u".ИнфДляУчаст"_s, u".ИдСв"_s, u".ИННКПП"_s, u".Адрес"_s,
    u".Контакт"_s, u".БанкРекв"_s};

// Fills a probe page holding the given keys and reads it back as a map from key to value. The
// goods table is added under the name table; row is the template of one goods row and is empty
// unless a test needs the rows.
QMap<QString, QString> Page(
    const TNSCHFDOPPR& seller, const TNSCHFDOPPOK& buyer, const QStringList& keys, const QString& row = QString())
{
    QString page = Probe(keys) + u"table=[#table#]\n"_s;
    Upd2020Print::Fills(seller, buyer, row).applyTo(page);
    return ReadProbe(page);
}

} // namespace

TEST(Upd2020Print, WhatTheFormShowsDifferently)
{
    struct Case
    {
        const char* what;
        std::function<void(TNSCHFDOPPR&)> change;
        // A case lists the keys it is about, and the other values of the page are not compared.
        QMap<QString, QString> expected; // key -> value on the page
    };
    const Case cases[] = {
        {"invoice and transfer document", [](TNSCHFDOPPR&) {}, {{u"Статус"_s, u"1"_s}}},
        {"transfer document only", [](TNSCHFDOPPR& r) { r.Функция = u"ДОП"_s; }, {{u"Статус"_s, u"2"_s}}},
        {"invoice only shows one blank", [](TNSCHFDOPPR& r) { r.Функция = u"СЧФ"_s; }, {{u"Статус"_s, u" "_s}}},
        {"payment documents with and without a sum", [](TNSCHFDOPPR&) {},
            {{u"ПРД"_s, u"К платежно-расчетным документам"_s},
                {u"ПРД.Список"_s, u"  № 318 от 11.03.2024 сумма: 1200.00, № 342 от 13.03.2024"_s}}},
        {"no payment document", [](TNSCHFDOPPR& r) { r.СвСчФакт.СвПРД.clear(); },
            {{u"ПРД"_s, QString()}, {u"ПРД.Список"_s, QString()}}},
        {"shipment documents",
            [](TNSCHFDOPPR& r) {
                // The document is added without a date, so its entry ends with the number: Акт 7,
                // against the dated entry before it.
                r.СвСчФакт.ДокПодтвОтгр.push_back({u"Акт"_s, u"7"_s, QString()});
            },
            {{u"СвСчФакт.ДокПодтвОтгр"_s, u"Универсальный передаточный документ УТ-0157 15.03.2024, Акт 7"_s}}},
        {"a basis with its identifier", [](TNSCHFDOPPR&) {},
            {{u"ОснПер"_s,
                u"  Договор поставки № 15-П  от 01.02.2024 доп.сведения: с приложениями документ-основание: "
                u"ДП-15-2024"_s}}},
        {"the shipper is the seller himself",
            [](TNSCHFDOPPR& r) {
                // With no shipper of his own and the remark in ОнЖе, the remark appears at the key
                // of the INN and the other shipper keys checked are blank.
                r.СвСчФакт.ГрузОтпр.clear();
                r.СвСчФакт.ОнЖе = u"он же"_s;
            },
            {{u"СвСчФакт.ГрузОтпр.ИННКПП"_s, u"он же"_s}, {u"СвСчФакт.ГрузОтпр.ИдСв"_s, QString()},
                {u"СвСчФакт.ГрузОтпр.Адрес"_s, QString()}, {u"СвСчФакт.ГрузОтпр.БанкРекв"_s, QString()}}},
        {"the first of two sellers",
            [](TNSCHFDOPPR& r) {
                // The second seller is appended after the fixture's own, and the form must still
                // name the first, ООО Звезда.
                TSCHFDOPPR_User second;
                second.ИдСв.СвЮЛУч = {u"ООО Второй"_s, u"7700000001"_s, {}};
                r.СвСчФакт.СвПрод.push_back(second);
            },
            {{u"СвСчФакт.СвПрод.ИдСв"_s, u"ООО Звезда"_s}}},
    };
    // The probe carries the same keys in all the cases, including those a given case does not
    // check.
    QStringList keys
        = {u"Статус"_s, u"ПРД"_s, u"ПРД.Список"_s, u"СвСчФакт.ДокПодтвОтгр"_s, u"ОснПер"_s, u"СвСчФакт.СвПрод.ИдСв"_s};
    for (const QString& k : kPartyKeys)
        keys.append(u"СвСчФакт.ГрузОтпр"_s + k);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The record is taken afresh for each case, so that a change does not carry over into the
        // next one.
        TNSCHFDOPPR seller = kUpd2020.seller();
        c.change(seller);
        const QMap<QString, QString> page = Page(seller, kUpd2020.buyer(), keys);
        for (auto it = c.expected.begin(); it != c.expected.end(); ++it)
            EXPECT_EQ(page.value(it.key()), it.value()) << qPrintable(it.key());
    }
}

TEST(Upd2020Print, WithoutConsigneeOrBuyerTitleNoKeyIsLeft)
{
    TNSCHFDOPPR seller = kUpd2020.seller();
    seller.СвСчФакт.ГрузПолуч.clear();
    // Keys of the buyer's part, tried first without a buyer title and then with one. The party
    // keys of the consignee are added below, because the consignee was removed from the seller's
    // title.
    QStringList keys
        = {u"Покупатель.Подписант.ОблПолн"_s, u"Покупатель.Подписант.Статус"_s, u"Покупатель.Подписант.ОснПолн"_s,
            u"Покупатель.Подписант.ОснПолнОрг"_s, u"Покупатель.ДатаПрин"_s, u"Покупатель.СвПрин.ФИО"_s};
    for (const QString& k : kPartyKeys)
        keys.append(u"СвСчФакт.ГрузПолуч"_s + k);
    // The probe is filled directly and not through Page, because the raw text is needed to look
    // for a # that remains.
    QString page = Probe(keys);
    Upd2020Print::Fills(seller, TNSCHFDOPPOK(), QString()).applyTo(page);
    // A key without a value has to be filled with a blank. If it were left out of the fills, its
    // own text would still stand on the page between two # signs.
    EXPECT_FALSE(page.contains(u'#')) << qPrintable(page);
    const QMap<QString, QString> values = ReadProbe(page);
    for (const QString& k : kPartyKeys)
        EXPECT_EQ(values.value(u"СвСчФакт.ГрузПолуч"_s + k), QString()) << qPrintable(k);
    EXPECT_EQ(values.value(u"Покупатель.СвПрин.ФИО"_s), QString());

    // With the answer the buyer's part is filled from it.
    const QMap<QString, QString> answered = Page(seller, kUpd2020.buyer(), keys);
    EXPECT_EQ(answered.value(u"Покупатель.СвПрин.ФИО"_s), u"Смирнова Ольга Павловна"_s);
    EXPECT_EQ(answered.value(u"Покупатель.ДатаПрин"_s), u"18.03.2024"_s);
}

TEST(Upd2020Print, GoodsRowKeys)
{
    const QStringList rowKeys
        = {u"НомСтр"_s, u"КодПроисх"_s, u"НомерТД"_s, u"ЕдИзмПрослеж"_s, u"НаимЕдИзмПрослеж"_s, u"КолВЕдПрослеж"_s,
            u"IdentificationNumbersInfo"_s, u"ПрТовРаб"_s, u"КодТов"_s, u"ИнфПолФХЖ2"_s, u"КорСчДебет"_s};
    TNSCHFDOPPR seller = kUpd2020.seller();
    QString page = u"#table#"_s;
    // The row template is a probe itself, wrapped in braces. The page is the table alone, so after
    // filling it is a run of {...} groups, one for each goods row.
    Upd2020Print::Fills(seller, TNSCHFDOPPOK(), u"{"_s + Probe(rowKeys) + u"}"_s).applyTo(page);
    // Cutting at the closing brace gives one text per row, and the empty piece after the last
    // brace is dropped. The check for two pieces protects the indexes used below.
    const QStringList rows = page.split(u'}', Qt::SkipEmptyParts);
    ASSERT_EQ(rows.size(), 2);
    const QMap<QString, QString> paper = ReadProbe(rows[0]);
    // The two blanks in front belong to the value, as they do for the customs declaration number
    // and the traceability values that follow.
    EXPECT_EQ(paper.value(u"КодПроисх"_s), u"  156"_s);
    EXPECT_EQ(paper.value(u"НомерТД"_s), u"  10005030/120224/0012345"_s);
    EXPECT_EQ(paper.value(u"ЕдИзмПрослеж"_s), u"  796"_s);
    EXPECT_EQ(paper.value(u"КолВЕдПрослеж"_s), u"  40"_s);
    // One entry with a transport package and two marking codes, one with a package number.
    EXPECT_EQ(paper.value(u"IdentificationNumbersInfo"_s),
        u"<br>  ИдТрансУпак: 046070000000000001 КИЗ:  010460700000000121ABC,  010460700000000121ABD НомУпак:  "
        u"PACK-1"_s);
    EXPECT_EQ(paper.value(u"КодТов"_s), u"БУМ-А4"_s);
    EXPECT_EQ(paper.value(u"ИнфПолФХЖ2"_s), u"<br>ИнфПолФХЖ2: , Партия=П-03"_s);
    // The 2020 rows have no correspondent accounts: the key stays for the template to lack.
    EXPECT_EQ(paper.value(u"КорСчДебет"_s), u"#КорСчДебет#"_s);
    const QMap<QString, QString> service = ReadProbe(rows[1]);
    // The second row has no customs data, and its list of marking codes is blank as a whole,
    // without the line break that opens a filled one.
    EXPECT_EQ(service.value(u"КодПроисх"_s), QString());
    EXPECT_EQ(service.value(u"IdentificationNumbersInfo"_s), QString());
}

namespace {

// A program folder with small templates and the document views over it. The views hold the address
// of templates and a function that captures this object, so an instance must stay where it was
// made. The members are destroyed in reverse order, so views goes before the things it refers to.
struct ViewFixture
{
    TempHome home;
    TTemplates templates;
    std::vector<std::shared_ptr<TPageFileViewer>> viewers;
    // The viewer function keeps the viewers it makes, so a test can look at the page and the
    // buttons, and an empty list shows that no viewer was asked for. The user's identifier comes
    // in quotes and in lower case.
    TDocumentViews views {TViewEnvironment {&templates, [] { return u"'2vq1001'"_s; },
        [this] {
            viewers.push_back(std::make_shared<TPageFileViewer>(home.path(u"pages"_s)));
            return viewers.back();
        },
        {}}};

    ViewFixture()
    {
        // The program folder's templates, in a folder named in another letter case.
        QDir().mkpath(home.path(u"templates"_s));
        // The two forms have different marks, УПД with square brackets and СФ with round ones, so
        // the text of a page tells which pair of templates was taken.
        write(u"templates/NSCHFDOPPR.cpl"_s, u"<body>УПД #НомерСчФ# #Покупатель.ДатаПрин# #table#</body>"_s);
        write(u"templates/nschfdoppr.table.cpl"_s, u"[#НомСтр#]"_s);
        write(u"templates/NSCHF.cpl"_s, u"<body>СФ #НомерСчФ# #table#</body>"_s);
        write(u"templates/NSCHF.table.cpl"_s, u"(#НомСтр#)"_s);
        QDir().mkpath(home.path(u"pages"_s));
    }

    // Writes a text in windows-1251 under the program folder, replacing a file of the same name.
    // Titles go through here as well as templates.
    void write(const QString& name, const QString& text) const
    {
        QFile f(home.path(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(Cp1251::encode(text));
    }

    // The seller fixture with its function replaced, under a name of its variant.
    QString seller(const QString& function, const QString& prefix = u"ON_NSCHFDOPPR_"_s) const
    {
        QFile in(kUpd2020.sellerFile);
        // The function returns a value, so the check is EXPECT_TRUE; the ASSERT form could not be
        // used here.
        EXPECT_TRUE(in.open(QIODevice::ReadOnly));
        QString text = Cp1251::decode(in.readAll());
        // The fixture is an invoice and transfer document. The replacement works on the literal
        // attribute, so the fixture must go on spelling it this way.
        text.replace(u"Функция=\"СЧФДОП\""_s, u"Функция=\""_s + function + u'"');
        text.replace(u"ИдФайл=\"ON_NSCHFDOPPR_"_s, u"ИдФайл=\""_s + prefix);
        // The prefix is changed in the file's name as well as in ИдФайл, so that the two agree.
        // The constant is copied first because replace works in place.
        const QString name = QString(kSellerFile).replace(u"ON_NSCHFDOPPR_"_s, prefix);
        write(name, text);
        return home.path(name);
    }
};

} // namespace

// The kind is found from the function and the prefix in the file, and it decides the templates and
// the buttons. СЧФ gives 160 under the plain prefix and 170 under ON_NSCHFDOPPRPROS_; both use the
// СФ form and offer no agreement.
TEST(Upd2020View, TypeRowsAndTheirTemplates)
{
    struct Case
    {
        const char* what;
        QString function;
        QString prefix;
        int type;
        bool agree;
        QString page;
    };
    // The УПД pages have two blanks before the rows: the date of acceptance stands between them in
    // the template and is blank without an answer.
    const Case cases[] = {
        {"invoice only", u"СЧФ"_s, u"ON_NSCHFDOPPR_"_s, 160, false, u"<body>СФ УТ-0157 (1)(2)</body>"_s},
        {"invoice and transfer document", u"СЧФДОП"_s, u"ON_NSCHFDOPPR_"_s, 161, true,
            u"<body>УПД УТ-0157  [1][2]</body>"_s},
        {"transfer document only", u"ДОП"_s, u"ON_NSCHFDOPPR_"_s, 163, true, u"<body>УПД УТ-0157  [1][2]</body>"_s},
        {"traceability invoice", u"СЧФ"_s, u"ON_NSCHFDOPPRPROS_"_s, 170, false, u"<body>СФ УТ-0157 (1)(2)</body>"_s},
        {"marked goods", u"СЧФДОП"_s, u"ON_NSCHFDOPPRMARK_"_s, 181, true, u"<body>УПД УТ-0157  [1][2]</body>"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new folder and a new list of viewers for each case, so the single viewer expected
        // below belongs to this case.
        ViewFixture f;
        // The record goes in without a type, so the type checked afterwards was set by the view
        // from the file.
        TDocument doc;
        QString info;
        ASSERT_TRUE(f.views.DocumentView(f.seller(c.function, c.prefix), doc, info)) << qPrintable(info);
        EXPECT_EQ(doc.FILETYPE, DocKind::FromStored(c.type));
        ASSERT_EQ(f.viewers.size(), 1u);
        EXPECT_EQ(f.viewers[0]->ButtonVisible(IDocViewer::Button::btn_agree), c.agree);
        EXPECT_TRUE(f.viewers[0]->ButtonVisible(IDocViewer::Button::btnCreateKORSFAKT)); // authored here
        // The viewer shows the page from a file, and that file is read back here, so the check
        // covers what was saved and not just what was built.
        QFile page(f.viewers[0]->PagePath());
        ASSERT_TRUE(page.open(QIODevice::ReadOnly));
        EXPECT_EQ(OneLine(Cp1251::decode(page.readAll())), c.page);
    }
}

TEST(Upd2020View, TheAnswerAndItsFaults)
{
    ViewFixture f;
    const QString seller = f.seller(u"СЧФДОП"_s);
    // A 2020 buyer title fills the buyer's part.
    TDocument doc;
    // The answer is found through the record, not passed as an argument. Its date, 18.03.2024,
    // fills the place left empty in the pages of the test above.
    doc.AnswerFilePath = kUpd2020.buyerFile;
    QString page, error;
    ASSERT_TRUE(f.views.BuildPage(seller, doc, page, error)) << qPrintable(error);
    EXPECT_EQ(OneLine(page), u"<body>УПД УТ-0157 18.03.2024 [1][2]</body>"_s);

    // A broken one stops the view with the reader's text.
    f.write(u"ON_NSCHFDOPPOK_broken.xml"_s, u"<Файл ИдФайл=\"ON_NSCHFDOPPOK_1\"><ИнфПок"_s);
    TDocument broken;
    broken.AnswerFilePath = f.home.path(u"ON_NSCHFDOPPOK_broken.xml"_s);
    QString info;
    EXPECT_FALSE(f.views.DocumentView(seller, broken, info));
    EXPECT_TRUE(info.startsWith(u"Чтение документа: "_s)) << qPrintable(info);
    // The page is built before a viewer is made, so a failure leaves no empty viewer behind.
    EXPECT_TRUE(f.viewers.empty());

    // An answer of another kind (a clarification notice) is not the buyer's part.
    f.write(u"DP_UVUTOCH_notice.xml"_s, u"<Файл ИдФайл=\"DP_UVUTOCH_1\"><Документ/></Файл>"_s);
    TDocument notice;
    notice.AnswerFilePath = f.home.path(u"DP_UVUTOCH_notice.xml"_s);
    // The page variable still holds the first result with the buyer's date, so the expected text
    // also shows that it was written anew.
    ASSERT_TRUE(f.views.BuildPage(seller, notice, page, error)) << qPrintable(error);
    EXPECT_EQ(OneLine(page), u"<body>УПД УТ-0157  [1][2]</body>"_s);

    // A missing template is an error, not a blank page.
    QFile::remove(f.home.path(u"templates/nschfdoppr.table.cpl"_s));
    // Earlier pages of this test were made with the template just removed and the same TTemplates
    // object. The failure shows that the templates are read again for each page and not kept.
    TDocument again;
    EXPECT_FALSE(f.views.BuildPage(seller, again, page, error));
    EXPECT_TRUE(error.startsWith(u"Не найден шаблон печатной формы: "_s)) << qPrintable(error);
}

// The samples of the newer layout identify as 2020 kinds and render on the shipped templates.
TEST(Upd2020View, NewerRevisionSamplesRender)
{
    QV_NEEDS_SHARED_DATA();
    TempHome home;
    // The shipped templates are copied into the temporary folder under their own names, the page
    // and the row template for both forms.
    for (const QString& name : {u"NSCHF.cpl"_s, u"NSCHF.table.cpl"_s, u"NSCHFDOPPR.cpl"_s, u"NSCHFDOPPR.table.cpl"_s}) {
        QDir().mkpath(home.path(u"Templates"_s));
        ASSERT_TRUE(QFile::copy(QStringLiteral(QV_SOURCE_DIR "/Templates/") + name, home.path(u"Templates/"_s + name)));
    }
    TTemplates templates;
    // Building a page needs the templates alone; the other functions of the environment serve the
    // viewer and stay empty.
    TDocumentViews views {TViewEnvironment {&templates, {}, {}, {}}};
    for (const char* name : {"upd-schf.xml", "upd_example.xml", "upd_example_utf8.xml"}) {
        SCOPED_TRACE(name);
        TDocument doc;
        QString page, error;
        ASSERT_TRUE(views.BuildPage(SharedTestData(u"fns/samples/"_s + QString::fromUtf8(name)), doc, page, error))
            << qPrintable(error);
        // The kinds in the table of type rows above begin at 160.
        EXPECT_GE(doc.FILETYPE.code(), 160);
        // Looks for a key left on the page: letters, digits, underscores and dots between two #
        // signs. #НомерСчФ# matches, while a style colour such as #fff; does not, because the
        // semicolon comes before another # sign.
        const QRegularExpressionMatch key = QRegularExpression(u"#[\\p{L}\\p{N}_.]+#"_s).match(page);
        EXPECT_FALSE(key.hasMatch()) << qPrintable(key.captured());
        EXPECT_TRUE(page.contains(u"<body>"_s));
    }
}

// A revision the reader does not read opens with what could be read, and the page names the revision: of
// the document itself, and of a buyer title that is then left out rather than refusing the whole page.
TEST(Upd2020View, RevisionsTheReaderDoesNotReadAreNamed)
{
    ViewFixture f;
    // Copies a fixture into the program folder with another ВерсФорм and gives back its path. The
    // rest of the content stays as in 5.01, so a reader can still find most of it.
    auto variant = [&f](const QString& source, const QString& name, const QString& version) {
        QFile in(DocumentsData(source));
        EXPECT_TRUE(in.open(QIODevice::ReadOnly));
        const QString text
            = Cp1251::decode(in.readAll()).replace(u"ВерсФорм=\"5.01\""_s, u"ВерсФорм=\""_s + version + u'"');
        f.write(name, text);
        return f.home.path(name);
    };
    const QString seller503 = variant(kSellerFile, kSellerFile, u"5.03"_s);
    const QString buyer502 = variant(kBuyerFile, kBuyerFile, u"5.02"_s);
    const QString notice503 = u"Версия формата 5.03 не поддерживается"_s;
    const QString notice502 = u"Версия формата 5.02 ответного титула не поддерживается"_s;

    TDocument doc;
    QString page, error;
    ASSERT_TRUE(f.views.BuildPage(seller503, doc, page, error)) << qPrintable(error);
    // The remark comes directly after the body tag, ahead of the content of the form.
    EXPECT_TRUE(page.startsWith(u"<body><div class=\"qv-revision\""_s)) << qPrintable(page);
    EXPECT_TRUE(page.contains(notice503)) << qPrintable(page);
    EXPECT_TRUE(OneLine(page).endsWith(u"УПД УТ-0157  [1][2]</body>"_s)) << "what could be read is shown";

    // A 5.02 buyer title over a 5.01 seller title: the seller's page, without the buyer's part.
    const QString seller501 = f.seller(u"СЧФДОП"_s);
    // f.seller has just written over the file behind seller503, since both are named kSellerFile
    // in the same folder. The 5.03 page therefore has to be built before this point.
    TDocument answered;
    answered.AnswerFilePath = buyer502;
    QString info;
    // An answer of an unread revision does not stop the view, unlike the broken XML in the test
    // above: the viewer opens and the page carries the remark.
    ASSERT_TRUE(f.views.DocumentView(seller501, answered, info)) << qPrintable(info);
    ASSERT_EQ(f.viewers.size(), 1u);
    QFile shown(f.viewers[0]->PagePath());
    ASSERT_TRUE(shown.open(QIODevice::ReadOnly));
    const QString viewed = Cp1251::decode(shown.readAll());
    EXPECT_TRUE(viewed.contains(notice502)) << qPrintable(viewed);
    // The seller's title is 5.01 here, so the remark about the document itself must be absent and
    // the one about the answer stands alone.
    EXPECT_FALSE(viewed.contains(notice503));
    EXPECT_FALSE(viewed.contains(u"18.03.2024"_s)) << "the buyer's date is not taken from an unread revision";

    // When nothing at all could be read, the refusal names the revision too.
    f.write(u"ON_NSCHFDOPPR_empty.xml"_s,
        u"<?xml version=\"1.0\" encoding=\"windows-1251\"?>\n"
        u"<Файл ИдФайл=\"ON_NSCHFDOPPR_1\" ВерсФорм=\"5.03\"><Прочее/></Файл>"_s);
    TDocument empty;
    // The record already has the type of an invoice and transfer document, 161, when the page is
    // asked for.
    empty.FILETYPE = DocKind::FromStored(161);
    // The file has the root element and its version but none of the parts of a title. The remark
    // about the revision then becomes the beginning of the error text.
    EXPECT_FALSE(f.views.BuildPage(f.home.path(u"ON_NSCHFDOPPR_empty.xml"_s), empty, page, error));
    EXPECT_EQ(error, u"Версия формата 5.03 не поддерживается. Документ не может быть отображен в программе"_s)
        << qPrintable(error);

    // The revisions the readers read say nothing.
    TDocument plain;
    plain.AnswerFilePath = kUpd2020.buyerFile;
    ASSERT_TRUE(f.views.BuildPage(seller501, plain, page, error)) << qPrintable(error);
    // The class name of the remark is looked for, so a remark of either wording would be noticed.
    EXPECT_FALSE(page.contains(u"qv-revision"_s));
}

// Values the titles carry and the page shows: the buyer's acceptance result and its discrepancy document,
// the buyer's operation and further signers; the goods' kind code and traceability batch.
TEST(Upd2020Print, TheTitlesValuesReachThePage)
{
    // The fixture's buyer accepts with discrepancies. A second signer is added to the record, so
    // one filled page can show the first signer in his block and the other on the further line.
    TNSCHFDOPPOK buyer = kUpd2020.buyer();
    TNSCHF_Signers second;
    second.ОблПолн = 1;
    second.ЮЛ.ФИО = {u"Сидорова"_s, u"Анна"_s, {}};
    second.ЮЛ.Должн = u"Кладовщик"_s;
    buyer.ИнфПок.Подписант.push_back(second);
    const QStringList keys = {
        u"Покупатель.СодОпер"_s, u"Покупатель.КодСодОпер"_s, u"Покупатель.Подписанты"_s, u"Покупатель.Подписант.ФИО"_s};
    QMap<QString, QString> page = Page(kUpd2020.seller(), buyer, keys);
    EXPECT_EQ(page.value(u"Покупатель.СодОпер"_s), u"Товары приняты с расхождениями"_s);
    // The code of the result is shown in words, followed by the discrepancy document with its
    // number, date and file.
    EXPECT_EQ(page.value(u"Покупатель.КодСодОпер"_s),
        u"Товары (работы, услуги, права) приняты с расхождениями (претензией); документ о расхождениях: Акт о "
        u"расхождениях № АР-3 от 18.03.2024 (файл AR-3-FILE)"_s);
    EXPECT_TRUE(page.value(u"Покупатель.Подписанты"_s).startsWith(u"Подписал также: Кладовщик Сидорова Анна; "_s))
        << qPrintable(page.value(u"Покупатель.Подписанты"_s));
    EXPECT_FALSE(page.value(u"Покупатель.Подписанты"_s).contains(page.value(u"Покупатель.Подписант.ФИО"_s)))
        << "the first signer has his own block";

    // Without an answer nothing of it shows.
    page = Page(kUpd2020.seller(), TNSCHFDOPPOK(), keys);
    // The first three keys are compared; the fourth, the signer's name, is in the list for the
    // check on the further signers above.
    for (const QString& key : keys.mid(0, 3))
        EXPECT_EQ(page.value(key), QString()) << qPrintable(key);

    // The row's fills are taken straight from RowFills, without a probe page, as no template is
    // needed to compare single values.
    const PrintTemplate::FillList row = Upd2020Print::RowFills(kUpd2020.seller().ТаблСчФакт.СведТов.front());
    EXPECT_EQ(row.valueOf(u"КодВидТов"_s), u"4802569000"_s);
    // Joined as the customs lists are.
    EXPECT_EQ(row.valueOf(u"НомТовПрослеж"_s), u"  10702070/010224/0000001/1"_s);
    EXPECT_EQ(row.valueOf(u"КолВЕдПрослеж"_s), u"  40"_s);
}

// Parties the 2020 form names otherwise: a private person (СвФЛУчастФХЖ), an organisation or an
// entrepreneur given without an INN.
TEST(Upd2020Print, PartiesWithoutAnOrganisationsInn)
{
    TempHome home;
    // A case replaces the seller's identification in the XML itself, so the reader is tested along
    // with the page. The organisation then shows its КПП with no separator before it, and the
    // entrepreneur keeps a blank where the patronymic would follow.
    const struct
    {
        const char* what;
        QString idSv;
        QString name, innKpp;
    } cases[] = {
        {"private person",
            u"<СвФЛУчастФХЖ ИННФЛ=\"500100732259\"><ФИО Фамилия=\"Белова\" Имя=\"Ольга\" Отчество=\"Ивановна\"/>"
            "</СвФЛУчастФХЖ>"_s,
            u"Белова Ольга Ивановна"_s, u"500100732259"_s},
        {"organisation without INN", u"<СвЮЛУч НаимОрг=\"Филиал Север\" ДефИННЮЛ=\"-\" КПП=\"770101001\"/>"_s,
            u"Филиал Север"_s, u"770101001"_s},
        {"entrepreneur without INN", u"<СвИП ДефИННФЛ=\"-\"><ФИО Фамилия=\"Орлов\" Имя=\"Ян\"/></СвИП>"_s,
            u"Орлов Ян "_s, QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QFile in(kUpd2020.sellerFile);
        ASSERT_TRUE(in.open(QIODevice::ReadOnly));
        QString text = Cp1251::decode(in.readAll());
        const QString seller = u"<СвЮЛУч НаимОрг=\"ООО Звезда\" ИННЮЛ=\"7701234567\" КПП=\"770101001\"/>"_s;
        // The replacement needs this exact text. If the fixture were written differently, replace
        // would do nothing and the case would test the unchanged seller; the check stops the test
        // with the real reason.
        ASSERT_TRUE(text.contains(seller));
        text.replace(seller, c.idSv);
        const QString path = home.path(kSellerFile);
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(Cp1251::encode(text));
        // Closing writes out what QFile still holds in its buffer. The reader opens the file by
        // its path while this object is alive and could otherwise find it incomplete.
        out.close();
        TNSCHFDOPPR rec;
        QString error;
        ASSERT_TRUE(ON_NSCHFDOPPR_Read(path, rec, error)) << qPrintable(error);
        const QMap<QString, QString> page
            = Page(rec, TNSCHFDOPPOK(), {u"СвСчФакт.СвПрод.ИдСв"_s, u"СвСчФакт.СвПрод.ИННКПП"_s});
        EXPECT_EQ(page.value(u"СвСчФакт.СвПрод.ИдСв"_s), c.name);
        EXPECT_EQ(page.value(u"СвСчФакт.СвПрод.ИННКПП"_s), c.innKpp);
    }
}
