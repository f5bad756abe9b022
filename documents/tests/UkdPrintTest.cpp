// The УКД print form: the keys of a probe page filled from the test document and its buyer's title,
// each case changing one thing.

#include "UkdPrint.h"
#include "PrintTestUtil.h"

#include <gtest/gtest.h>

#include <functional>

using namespace Qt::StringLiterals;
using PrintTest::kUkd;

namespace {

using UkdCase = PrintTest::KeyCase<TKORSCHFDOPPR, TKORSCHFDOPPOK>;

// A change that alters nothing. It is given where a case needs the buyer's title as the fixture
// has it; an empty function in its place means that there is no buyer's title at all.
const auto withBuyer = [](TKORSCHFDOPPOK&) {};

// The expected row for the seller's signer, six cells in order: name, the organisation's text,
// powers, status, basis of the powers, and a last one that is blank here. Quotation marks in the
// organisation's name are expected escaped.
const QString kSignerRow
    = u"<TR><TD>&nbsp;Соколов Андрей Викторович&nbsp;</TD>"
      u"<TD>&nbsp;ИННЮЛ: 7701234567 организация: ООО &quot;Северная Звезда&quot; должность: Генеральный "
      u"директор&nbsp;</TD>"
      u"<TD>&nbsp;лицо, ответственное за оформление свершившегося события и за подписание счетов-фактур&nbsp;</TD>"
      u"<TD>&nbsp;работник организации&nbsp;</TD><TD>&nbsp;Должностные обязанности&nbsp;</TD><TD>&nbsp;&nbsp;</TD>"
      u"</TR>"_s;

// Gives the filled keys of a case as a map from key to value. The seller goes in as a record and
// the buyer's title as a function, since it depends on the case whether there is one.
QMap<QString, QString> Render(const UkdCase& c)
{
    return c.render(
        kUkd.seller(), {}, [] { return kUkd.buyer(); }, UkdPrint::Fills);
}

using UkdKeys = PrintTest::KeyTest<UkdCase>;

// One body serves the whole table below; the expected value is compared in the way the case asks
// for in match.
TEST_P(UkdKeys, ProbePage)
{
    const UkdCase& c = GetParam();
    PrintTest::ExpectKey(Render(c), c.key, c.expected, c.match);
}

// A case gives its description, the change to the seller's title, the change to the buyer's, the
// key and the expected value. With {} for the first change the seller's title stays as in the
// fixture; with {} for the second the form is filled without a buyer's title. To add a case,
// change one thing and name one key.
INSTANTIATE_TEST_SUITE_P(UkdPrint, UkdKeys,
    ::testing::Values(
        // Header and invoice data.
        UkdCase {"document names differing only in case print once",
            [](TKORSCHFDOPPR& r) {
                // The two names are compared without regard to letter case, and the spelling of
                // ПоФактХЖ is the one printed.
                r.ПоФактХЖ = u"Документ об изменении стоимости"_s;
                r.НаимДокОпр = u"документ ОБ изменении стоимости"_s;
            },
            {}, u"ПоФактХЖ"_s, u"Документ об изменении стоимости"_s},
        UkdCase {"the second name of the same text is blank",
            [](TKORSCHFDOPPR& r) {
                // The other half of the same rule: НаимДокОпр goes blank when it repeats ПоФактХЖ,
                // here Документ against ДОКУМЕНТ.
                r.ПоФактХЖ = u"Документ"_s;
                r.НаимДокОпр = u"ДОКУМЕНТ"_s;
            },
            {}, u"НаимДокОпр"_s, QString()},
        UkdCase {"different document names both print", {}, {}, u"НаимДокОпр"_s,
            u"Корректировочный счет-фактура и документ об изменении стоимости"_s},
        UkdCase {"currency with its code", {}, {}, u"КодОКВ"_s, u"Российский рубль (643)"_s},
        UkdCase {"an invoice with two corrections lists all three, no final comma", {}, {}, u"СвКСчФ.СчФ"_s,
            u" № УТ-0157 от 15.03.2024, ИСчФ № 1 от 18.03.2024, ИСчФ № 2 от 20.03.2024 "_s},
        UkdCase {"no correction of the document", {}, {}, u"НомИспрКСчФ"_s, u"-"_s},
        UkdCase {"state contract only when set", {}, {}, u"ДопСвФХЖ1.ИдГосКон"_s, QString()},
        UkdCase {"currency name with its caption", {}, {}, u"ДопСвФХЖ1.НаимОКВ"_s, u"валюта: Российский рубль"_s},
        UkdCase {"text information pairs", {}, {}, u"ИнфПолФХЖ1.ТекстИнф"_s, u" Договор=№ 12/24 от 10.01.2024 "_s},
        UkdCase {"broken text information shows nothing",
            [](TKORSCHFDOPPR& r) { r.СвКСчФ.ИнфПолФХЖ1.Значен->append(u"лишнее"_s); }, {}, u"ИнфПолФХЖ1.ТекстИнф"_s,
            QString()},
        // Party block C.
        UkdCase {"organisation without КПП keeps the separator",
            [](TKORSCHFDOPPR& r) { r.СвКСчФ.СвПрод.ИдСв.СвЮЛУч.КПП.clear(); }, {}, u"СвПрод.ИННКПП"_s,
            u"7701234567 / "_s},
        UkdCase {"organisation name", {}, {}, u"СвПрод.Наим"_s, u"ООО &quot;Северная Звезда&quot;"_s},
        UkdCase {"organisation КПП apart", {}, {}, u"СвПрод.КПП"_s, u"770101001"_s},
        UkdCase {"ОКПО unchanged", {}, {}, u"СвПрод.ОКПО"_s, u"12345678"_s},
        UkdCase {
            "entrepreneur buyer's name with single blanks", {}, {}, u"СвПокуп.Наим"_s, u"Кузнецов Олег Петрович"_s},
        UkdCase {"entrepreneur's INN without КПП", {}, {}, u"СвПокуп.ИННКПП"_s, u"500100732259"_s},
        UkdCase {"entrepreneur's registration", {}, {}, u"СвПокуп.СвГосРегИП"_s, u"ОГРНИП 304500116000157"_s},
        UkdCase {"unregistered organisation",
            [](TKORSCHFDOPPR& r) {
                // The fixture's buyer is an entrepreneur, so the whole identification is reset
                // before the unregistered organisation is set. Otherwise two kinds of party would
                // be filled at once.
                r.СвКСчФ.СвПокуп.ИдСв = {};
                r.СвКСчФ.СвПокуп.ИдСв.СвЮлНеУч = {u"Филиал Альфа"_s, u"иностранная"_s};
            },
            {}, u"СвПокуп.ИныеСвед"_s, u"иностранная"_s},
        UkdCase {"a party of no case shows no name", [](TKORSCHFDOPPR& r) { r.СвКСчФ.СвПокуп.ИдСв = {}; }, {},
            u"СвПокуп.Наим"_s, QString()},
        UkdCase {"party address", {}, {}, u"СвПокуп.Адрес"_s, u"141400,  код региона: 50, Химки, ул. Ленина, 3"_s},
        // Totals, the third block and the bases.
        UkdCase {"rows at the key Table", {}, {}, u"Table"_s,
            u"{1:Бумага офисная А4, пачка 500 л.}{2:Папка-регистратор 75 мм}"_s},
        UkdCase {"decrease total of the tax", {}, {}, u"ВсегоУм.СумНал"_s, u"180.00"_s},
        UkdCase {"basis with a date and no number", {}, {}, u"СодФХЖ3.ОснКор"_s,
            u" Дополнительное соглашение  № 3 от 22.03.2024 доп.сведения: к договору № 12/24, Акт возврата  от "
            u"24.03.2024 "_s},
        UkdCase {"basis of the change of cost, worded for the seller's block", {}, {},
            u"Основание изменения стоимости"_s,
            u" Дополнительное соглашение № 3 от 22.03.2024 доп.информация: к договору № 12/24, Акт возврата  от "
            u"24.03.2024 "_s},
        UkdCase {"direction date with its caption", {}, {}, u"Продавец.ДатаНапр"_s, u"Дата направления: 25.03.2024"_s},
        UkdCase {"no direction date, no caption", [](TKORSCHFDOPPR& r) { r.СодФХЖ3.ДатаНапр.clear(); }, {},
            u"Продавец.ДатаНапр"_s, QString()},
        // Seller's signers.
        UkdCase {"six-cell row with the organisation's own text", {}, {}, u"Подписанты"_s, kSignerRow},
        UkdCase {"first signer's position", {}, {}, u"Продавец.Должность"_s, u"Генеральный директор"_s},
        UkdCase {"first signer's organisation when the composer is another",
            [](TKORSCHFDOPPR& r) { r.НаимЭконСубСост = u"ООО Бухгалтерия-Сервис"_s; }, {},
            u"Продавец.НаимЭконСубСост"_s, u"ООО &quot;Северная Звезда&quot;"_s},
        // Line [12] shows the composer's name and the signer's organisation: a name it holds shows once.
        UkdCase {"first signer's organisation named by the composer already", {}, {}, u"Продавец.НаимЭконСубСост"_s,
            QString()},
        UkdCase {"first signer's organisation, the composer himself in other letter case",
            [](TKORSCHFDOPPR& r) { r.НаимЭконСубСост = u" ооо \"северная звезда\""_s; }, {},
            u"Продавец.НаимЭконСубСост"_s, QString()},
        UkdCase {"first signer's text",
            [](TKORSCHFDOPPR& r) {
                // The signer is emptied first, because the fixture's first signer is an
                // organisation's and its ЮЛ part would stay beside the ИП one. The expected text
                // then joins the INN, the registration and the other information, each behind its
                // caption.
                r.Подписант.front() = {};
                r.Подписант.front().ИП = {u"500100732259"_s, u"ОГРНИП 1"_s, u"сам"_s, {u"Орлов"_s, u"Ян"_s, {}}};
            },
            {}, u"ExtInfo"_s, u"ИННФЛ: 500100732259 СвГосРегИП: ОГРНИП 1 иные сведения: сам"_s},
        UkdCase {"entrepreneur signer's other information",
            [](TKORSCHFDOPPR& r) {
                // As in the case before, but without a registration, and the other information is
                // read at a key of its own, with no caption.
                r.Подписант.front() = {};
                r.Подписант.front().ИП = {u"500100732259"_s, {}, u"сам"_s, {u"Орлов"_s, u"Ян"_s, {}}};
            },
            {}, u"Продавец.ИныеСвед"_s, u"сам"_s},
        UkdCase {
            "no signers, no name", [](TKORSCHFDOPPR& r) { r.Подписант.clear(); }, {}, u"Продавец.ФИО"_s, QString()},
        // Buyer's title.
        UkdCase {"buyer's agreement date", {}, withBuyer, u"Покупатель.ДатаПринT"_s, u"Дата принятия: 26.03.2024"_s},
        UkdCase {"buyer's agreement date alone", {}, withBuyer, u"Покупатель.ДатаПрин"_s, u"26.03.2024"_s},
        UkdCase {"buyer's title without a date shows the direction date", {},
            [](TKORSCHFDOPPOK& r) { r.СодФХЖ4.СвСоглас.ДатаСоглас.clear(); }, u"Покупатель.ДатаПрин"_s,
            u"25.03.2024"_s},
        UkdCase {"buyer's operation", {}, withBuyer, u"Покупатель.СодОпер"_s, u"С изменением стоимости согласен"_s},
        UkdCase {"buyer's signer name", {}, withBuyer, u"Покупатель.Подписант.ФИО"_s, u"Кузнецов Олег Петрович"_s},
        UkdCase {"buyer's signer powers", {}, withBuyer, u"Покупатель.Подписант.ОблПолн"_s,
            u"лицо, ответственное за оформление свершившегося события"_s},
        UkdCase {"without a buyer's title no powers", {}, {}, u"Покупатель.Подписант.ОблПолн"_s, QString()},
        UkdCase {"without a buyer's title no status", {}, {}, u"Покупатель.Подписант.Статус"_s, QString()},
        UkdCase {"without a buyer's title no basis", {}, {}, u"Покупатель.Подписант.ОснПолнОрг"_s, QString()},
        UkdCase {"without a buyer's title no date", {}, {}, u"Покупатель.ДатаПрин"_s, QString()},
        UkdCase {"without a buyer's title no dated caption", {}, {}, u"Покупатель.ДатаПринT"_s, QString()}));

// One row of the goods table: each pair, the two differences and the row's extras.
TEST(UkdPrint, GoodsRowKeys)
{
    // Row 0 is a rise in cost and row 1 a fall. A difference fills one key of its pair and leaves
    // the other blank: row 0 has 1000.00 at СтТовБезНДС.СтоимУвел and nothing at
    // СтТовБезНДС.СтоимУм.
    const TKORSCHFDOPPR seller = kUkd.seller();
    // The cases index rows 0 and 1, so the test must stop here if the fixture has fewer.
    ASSERT_EQ(seller.ТаблКСчФ.СведТов.size(), 2u);
    const struct
    {
        int row;
        const char* key;
        QString expected;
    } cases[] = {
        {0, "ЦенаТовПосле", u"375.00"_s},
        {0, "СтТовБезНДС.СтоимУвел", u"1000.00"_s},
        {0, "СтТовБезНДС.СтоимУм", QString()},
        {0, "АкцизДо", u"без акциза"_s},
        {0, "СумНалРазн.СумУвел", u"200.00"_s},
        {0, "ИнфПолФХЖ2", u"Артикул=БА4-500"_s},
        {1, "СтТовУчНал.СтоимУм", u"1080.00"_s},
        {1, "СумНалРазн.СумУм", u"180.00"_s},
        {1, "ДопСведТов.КорСчКредит", u"411000000"_s},
        {1, "ДопСведТов.КорСчДебет", QString()},
        {1, "НалСтДо", u"20%"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        const PrintTemplate::FillList fills = UkdPrint::RowFills(seller.ТаблКСчФ.СведТов[c.row]);
        bool filled = false;
        // A blank value and a key that was not filled both read as an empty string. The flag tells
        // them apart, so the cases expecting a blank also prove that the key is known.
        EXPECT_EQ(fills.valueOf(QString::fromUtf8(c.key), &filled), c.expected);
        EXPECT_TRUE(filled);
    }
}

// The renderer as the dispatch calls it: the reader's failure is the result, with no page.
TEST(UkdPrint, ReaderDecidesTheResult)
{
    // The row section stands after #Table#, yet its copies appear at #Table# and the section
    // itself leaves the page. The two goods rows of the fixture give [1][2].
    const QString templateText
        = u"<body>№ #НомерКСчФ# #Table#<TemplateHTMLTable>[#НомСтр#]</TemplateHTMLTable></body>"_s;
    TKORSCHFDOPPR seller;
    // The text marks the page: the first call must replace it, while the failing call further down
    // must leave it.
    QString page = u"untouched"_s;
    QString error;
    ASSERT_TRUE(KORSCHFDOPPRToHTML(kUkd.sellerFile, templateText, page, seller, {}, error)) << qPrintable(error);
    EXPECT_EQ(page, u"<body>№ К-0031 [1][2]</body>"_s);
    // The record is handed back filled as well, so the caller can use the title without reading it
    // again.
    EXPECT_EQ(seller.СвКСчФ.НомерКСчФ, u"К-0031"_s);

    TNKORSCHFDOPPR newer;
    // The first call has filled the page, so the mark is set again before the call that has to
    // fail.
    page = u"untouched"_s;
    EXPECT_FALSE(NKORSCHFDOPPRToHTML(PrintTest::DocumentsData(u"missing.xml"_s), templateText, page, newer, {}, error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(page, u"untouched"_s);
}

// The shipped templates with the test document: values holding markup or keys show as written.
TEST(UkdPrint, DocumentValuesShowAsText)
{
    // Both templates are filled from the same kind of record, TKORSCHFDOPPR, although the second
    // one is named for the other layout.
    for (const QString& name : {u"KORSCHFDOPPR.cpl"_s, u"NKORSCHFDOPPR.simple.cpl"_s}) {
        SCOPED_TRACE(qPrintable(name));
        TKORSCHFDOPPR seller = kUkd.seller();
        seller.СвКСчФ.СвПрод.ИдСв.СвЮЛУч.НаимОрг = u"<script>alert(1)</script>"_s;
        seller.ТаблКСчФ.СведТов[0].НаимТов = u"<img src=x onerror=alert(1)>"_s;
        seller.Подписант.front().ЮЛ.НаимОрг = u"</b><iframe>"_s;
        // A number spelled like a key: a second pass over values already filled in would turn it
        // into the file's identifier.
        seller.СвКСчФ.НомерКСчФ = u"#ИдФайл#"_s;
        TKORSCHFDOPPOK buyer = kUkd.buyer();
        buyer.НаимЭконСубСост = u"<b>Кузнецов</b>"_s;
        QString page = PrintTest::ShippedTemplate(name);
        // Most checks below look for something that must be absent, and an empty page would pass
        // those without showing anything.
        ASSERT_FALSE(page.isEmpty());
        UkdPrint::ApplyTo(page, seller, buyer);
        PrintTest::ExpectInjectedValuesShownAsText(page);
        EXPECT_FALSE(page.contains(u"<b>Кузнецов</b>"_s));
        // Besides being absent as markup, the value has to be present in escaped form; a value
        // dropped from the page would fail here.
        EXPECT_TRUE(page.contains(u"&lt;b&gt;Кузнецов&lt;/b&gt;"_s));
    }
}

} // namespace

// Every signer of the buyer's title shows: the first in his block, the others on a line each below it.
TEST(UkdPrint, FurtherBuyerSignersShow)
{
    // The expected value is left empty, since the test compares the beginning of the text itself
    // and does not go through ExpectKey.
    UkdCase c {"two buyer signers", {},
        [](TKORSCHFDOPPOK& r) {
            // The second signer has no patronymic, and the expected line joins position, surname
            // and first name with single blanks.
            TSCHF_Signers second;
            second.ЮЛ.ФИО = {u"Сидорова"_s, u"Анна"_s, {}};
            second.ЮЛ.Должн = u"Кладовщик"_s;
            r.Подписант.push_back(second);
        },
        u"Покупатель.Подписанты"_s, {}};
    const QMap<QString, QString> values = Render(c);
    EXPECT_TRUE(values.value(c.key).startsWith(u"Подписал также: Кладовщик Сидорова Анна; "_s))
        << qPrintable(values.value(c.key));
    // The same case with the buyer's title unchanged has one signer, who is shown in his own
    // block, so the further line must be blank.
    c.buyer = withBuyer;
    EXPECT_EQ(Render(c).value(c.key), QString()) << "one signer, no further line";
}
