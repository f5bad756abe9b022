// The УКД titles: the amount form and the differences of the correction builder, the seller's and the
// buyer's title written, checked against the published schemas, typed and read back.

#include "FnsUkd501.h"
#include "FnsSchema.h"
#include "FnsTestUtil.h"
#include "UNIT_XML.h"

using namespace Qt::StringLiterals;

namespace {

// Checks the text arithmetic of corrections first and then the two titles that carry its results.
// The amount tests run tables of input and expected text through ToXmlMoney() and
// CallValuesXString3(). The title tests build a record with sellerTitle() or buyerTitle(), save
// it, and then either check, identify and read the file back or look at single elements of its
// XML. The function code passed to a builder decides which document type the file is identified
// as. The buyer's record quotes the seller's identifier, date and time, and kGuid is part of both
// identifiers, so these must be changed together.
const QString kGuid = u"7C1D2E3F-4A5B-4C6D-8E9F-0A1B2C3D4E5F"_s;

// The seller's director; the buyer's signer is he too, with the buyer's powers and organisation number.
TSCHF_Signers organisationSigner(quint8 powers, const QString& inn)
{
    return OrganisationSigner<TSCHF_Signers>(powers, u"Должностные обязанности"_s,
        {{}, inn, u"ООО \"Ромашка\""_s, u"Генеральный директор"_s, {}, {u"Иванов"_s, u"Иван"_s, u"Иванович"_s}});
}

// Gives every organisation the same address, so parties differ in name and numbers only. kpp may
// be empty, as it is for the buyer.
TSCHFDOPPR_User organisation(const QString& name, const QString& inn, const QString& kpp)
{
    TSCHFDOPPR_User u;
    u.ИдСв.СвЮЛУч = {name, inn, kpp};
    u.Адрес.Индекс = u"101000"_s;
    u.Адрес.КодРегион = u"77"_s;
    u.Адрес.Улица = u"Тверская"_s;
    u.Адрес.Дом = u"1"_s;
    return u;
}

// A seller title as the correction builder fills it: two rows, one a price rise at 20 %, one a quantity
// fall without tax; every amount already in the amount form, so what is read back equals what was set.
TKORSCHFDOPPR sellerTitle(const QString& function)
{
    TKORSCHFDOPPR r;
    TitleHead(r, u"ON_KORSCHFDOPPR_2VQ2_2VQ1_20240301_"_s + kGuid, u"2VQ1"_s, u"2VQ2"_s, r.ДатаИнфПр, r.ВремИнфПр,
        {u"1115127"_s, u"01.03.2024"_s, u"10.20.30"_s, u"ООО \"Ромашка\", ИНН/КПП 7701234567/770101001"_s,
            u"Доверенность № 5 от 01.01.2024"_s});
    r.Функция = function;
    // For КСЧФ these two members must stay empty: the writer leaves them out for that function, so
    // filled values would not come back and the comparison with the original record would fail.
    if (function != u"КСЧФ"_s) {
        r.ПоФактХЖ = u"Документ об изменении стоимости отгруженных товаров"_s;
        r.НаимДокОпр = u"Корректировочный счет-фактура и документ об изменении стоимости"_s;
    }

    TKORSCHFDOPPR_InvoiceInfo& i = r.СвКСчФ;
    i.НомерКСчФ = u"К-17"_s;
    i.ДатаКСчФ = u"01.03.2024"_s;
    i.КодОКВ = u"643"_s;
    // The first invoice has two corrections whose numbers and dates pair by position: "1" with
    // 12.02.2024, "2" with 14.02.2024. The second has none, so both forms are covered.
    i.СчФ = {{u"101"_s, u"10.02.2024"_s, QStringList {u"1"_s, u"2"_s}, QStringList {u"12.02.2024"_s, u"14.02.2024"_s}},
        {u"102"_s, u"11.02.2024"_s, {}, {}}};
    i.НомИспрКСчФ = u"1"_s;
    i.ДатаИспрКСчФ = u"02.03.2024"_s;
    i.СвПрод = organisation(u"ООО \"Ромашка\""_s, u"7701234567"_s, u"770101001"_s);
    i.СвПрод.Контакт = {u"+7 495 000-00-00"_s, u"info@romashka.test"_s};
    i.СвПрод.БанкРекв = {u"40702810900000000001"_s, u"АО Банк"_s, u"044525000"_s, u"30101810400000000225"_s};
    i.СвПокуп = organisation(u"АО \"Василёк\""_s, u"5009876546"_s, {});
    i.ДопСвФХЖ1 = {u"ГК-2024-1"_s, u"Российский рубль"_s, {}};
    i.ИнфПолФХЖ1.ИдФайлИнфПол = u"1A2B3C4D-0000-4000-8000-00000000000A"_s;
    i.ИнфПолФХЖ1.Идентиф = QStringList {u"Договор"_s};
    // The ampersand and angle brackets test escaping inside an attribute value.
    i.ИнфПолФХЖ1.Значен = QStringList {u"№ 7 & <доп>"_s};

    // Quantity 10 with the price going from 100.00 to 125.00: 1000.00 becomes 1250.00, tax at 20 %
    // goes from 200.00 to 250.00, and the sum with tax from 1200.00 to 1500.00. The four values
    // stand in the order before, after, decrease, increase, so 250.00, 50.00 and 300.00 are in the
    // last place.
    TKORSCHFDOPPR_Item rise;
    rise.НомСтр = u"1"_s;
    rise.НаимТов = u"Бумага офисная"_s;
    rise.ОКЕИ_Тов = {u"796"_s, u"796"_s};
    rise.КолТов = {u"10.00"_s, u"10.00"_s};
    rise.ЦенаТов = {u"100.00"_s, u"125.00"_s};
    rise.НалСт = {u"20%"_s, u"20%"_s};
    rise.СтТовБезНДС = {u"1000.00"_s, u"1250.00"_s, {}, u"250.00"_s};
    rise.Акциз = {u"без акциза"_s, u"без акциза"_s, {}, u"0.00"_s};
    rise.СумНал = {u"200.00"_s, u"250.00"_s, {}, u"50.00"_s};
    rise.СтТовУчНал = {u"1200.00"_s, u"1500.00"_s, {}, u"300.00"_s};
    rise.Идентиф = QStringList {u"Партия"_s};
    rise.Значен = QStringList {u"П-1"_s};
    rise.КорСчДебет = u"410100000"_s;
    rise.КорСчКредит = u"600100000"_s;

    // Quantity falls from 5 to 3 at 20.00, so 100.00 becomes 60.00 and the 40.00 goes into the
    // third place, the decrease. No unit codes are set, which covers a row without them.
    TKORSCHFDOPPR_Item fall;
    fall.НомСтр = u"2"_s;
    fall.НаимТов = u"Скрепки"_s;
    fall.КолТов = {u"5.00"_s, u"3.00"_s};
    fall.ЦенаТов = {u"20.00"_s, u"20.00"_s};
    fall.НалСт = {u"без НДС"_s, u"без НДС"_s};
    fall.СтТовБезНДС = {u"100.00"_s, u"60.00"_s, u"40.00"_s, {}};
    fall.Акциз = {u"без акциза"_s, u"без акциза"_s, {}, u"0.00"_s};
    // The tax is a phrase, not a number, so its difference is an increase of 0.00. It is set
    // explicitly because an empty pair is written as an increase of ".00" and would not be read
    // back as empty.
    fall.СумНал = {u"без НДС"_s, u"без НДС"_s, {}, u"0.00"_s};
    fall.СтТовУчНал = {u"100.00"_s, u"60.00"_s, u"40.00"_s, {}};
    r.ТаблКСчФ.СведТов = {rise, fall};
    r.ТаблКСчФ.ВсегоУвел = {u"1500.00"_s, u"1250.00"_s, u"50.00"_s};
    r.ТаблКСчФ.ВсегоУм = {u"60.00"_s, u"60.00"_s, u"без НДС"_s};

    TKORSCHFDOPPR_onFact3& f = r.СодФХЖ3;
    f.ИныеСвИзмСтоим = u"Изменение цены по допсоглашению"_s;
    f.ПередатДокум = u"Документы переданы"_s;
    f.СодОпер = u"Изменение стоимости товаров"_s;
    f.ДатаНапр = u"01.03.2024"_s;
    // The second basis has no number. The shape test relies on that when it expects НомОсн to be
    // absent from it.
    f.ОснКор = {{u"Дополнительное соглашение"_s, u"3"_s, u"28.02.2024"_s, u"к договору № 7"_s},
        {u"Письмо"_s, {}, u"29.02.2024"_s, {}}};

    TSCHF_Signers signer = organisationSigner(6, u"7701234567"_s);
    // Set for the seller only. The buyer's writer drops this value, so setting it in buyerTitle()
    // would break the comparison after reading.
    signer.ЮЛ.ГосРегИПВыдДов = u"ИФНС № 1"_s;
    TSCHF_Signers person = SignerOf<TSCHF_Signers>(0, 3, u"Доверенность № 9"_s);
    person.ФЛ = {u"нотариус Петрова"_s, u"500100732259"_s, u"бухгалтер"_s, {u"Белов"_s, u"Борис"_s, {}}};
    // A signer for the organisation and a private person, one kind filled in each, so both
    // branches are written and read in one title.
    r.Подписант = {signer, person};
    return r;
}

TKORSCHFDOPPOK buyerTitle(const QString& function)
{
    TKORSCHFDOPPOK r;
    TitleHead(r, u"ON_KORSCHFDOPPOK_2VQ1_2VQ2_20240302_"_s + kGuid, u"2VQ2"_s, u"2VQ1"_s, r.ДатаИнфПок, r.ВремИнфПок,
        {u"1115128"_s, u"02.03.2024"_s, u"11.22.33"_s, u"АО \"Василёк\", ИНН 5009876546"_s, u"Доверенность № 1"_s});
    // Must match the identifier, date and time in sellerTitle(), since this block says which
    // seller's title is being answered.
    r.ИдИнфПрод
        = {u"ON_KORSCHFDOPPR_2VQ2_2VQ1_20240301_"_s + kGuid, u"01.03.2024"_s, u"10.20.30"_s, {u"MIIBsignatureOne=="_s}};
    TKORSCHFDOPPOKContentFactEconomicLife4& c = r.СодФХЖ4;
    c.НаимДокОпрПр = u"Корректировочный счет-фактура"_s;
    // The function appears in the content only, not in the file identifier, so titles with
    // different functions share one identifier.
    c.ФункцияПр = function;
    c.НомДокИнфПр = u"К-17"_s;
    c.ДатаДокИнфПр = u"01.03.2024"_s;
    c.СвСоглас = {u"С изменением стоимости согласен"_s, u"02.03.2024"_s};
    c.ИдФайлИнфПол = u"1A2B3C4D-0000-4000-8000-00000000000B"_s;
    c.Идентиф = QStringList {u"Отдел"_s};
    c.Значен = QStringList {u"Закупки"_s};
    r.Подписант = {organisationSigner(3, u"5009876546"_s)}; // the only powers a buyer's signer has here
    return r;
}

} // namespace

TEST(UkdAmounts, ToXmlMoney)
{
    // A comma becomes a point and the decimals are padded to two, but longer fractions are neither
    // cut nor rounded: "1.234" stays as it is. Empty text gives ".00" without a leading zero, and
    // the shape test finds exactly that text in the written file.
    const std::pair<QString, QString> cases[] = {
        {u"12,5"_s, u"12.50"_s},
        {u"7"_s, u"7.00"_s},
        {u"1.234"_s, u"1.234"_s},
        {u""_s, u".00"_s},
        {u"0.5"_s, u"0.50"_s},
        {u"1250.00"_s, u"1250.00"_s},
        {u"-3,1"_s, u"-3.10"_s},
    };
    for (const auto& [text, expected] : cases) {
        SCOPED_TRACE(s(text));
        EXPECT_EQ(ToXmlMoney(text), expected);
    }
}

// A value of -1, also written -1.00, counts as absent, and so does text that is not a number. With
// both values present, growth goes to the increase, and a fall or no change to the decrease. With
// one present, that value itself goes to the decrease if it is the one before, or to the increase
// if it is the one after. With neither, the increase is 0.
TEST(UkdAmounts, DifferencesOfBeforeAndAfter)
{
    struct Case
    {
        const char* name;
        QString before, after;
        QString decrease, increase;
    };
    // Results are rounded to hundredths with halves going upward: 2.345 gives 2.35, but -2.345
    // gives -2.34. Trailing zeros are dropped, so 2.50 less 1.500 is "1". Numbers may have up to
    // 20 whole digits and 18 decimals; one digit more makes the text no number. The result may be
    // longer than the input allows, as the largest difference rounds up to 21 digits.
    const Case cases[] = {
        {"growth", u"10"_s, u"12,5"_s, {}, u"2.5"_s},
        {"no_change_is_a_decrease_of_zero", u"10"_s, u"10"_s, u"0"_s, {}},
        {"fall", u"100.00"_s, u"60.00"_s, u"40"_s, {}},
        {"half_rounds_up", u"0"_s, u"2.345"_s, {}, u"2.35"_s},
        {"exact_decimal_difference", u"0.1"_s, u"0.3"_s, {}, u"0.2"_s},
        {"growth_from_a_negative_value", u"-2.346"_s, u"0"_s, {}, u"2.35"_s},
        {"only_before", u"-2.346"_s, u"-1"_s, u"-2.35"_s, {}},
        {"only_before_small_fraction", u"-2.341"_s, u"abc"_s, u"-2.34"_s, {}},
        {"only_after", u"-1"_s, u"12,5"_s, {}, u"12.5"_s},
        {"neither", u"abc"_s, u""_s, {}, u"0"_s},
        {"blank_thousands_are_not_a_number", u"1 000,5"_s, u"1000"_s, {}, u"1000"_s},
        {"minus_one_with_decimals_is_absent", u"-1.00"_s, u"5"_s, {}, u"5"_s},
        {"eighteen_decimals_round_to_nothing", u"0"_s, u"0.000000000000000005"_s, {}, u"0"_s},
        {"zero_and_negative_zero", u"-0"_s, u"0.000"_s, u"0"_s, {}},
        {"nineteen_decimals_are_not_a_number", u"0.0000000000000000001"_s, u"3"_s, {}, u"3"_s},
        {"a_half_kopeck_decrease_rounds_up", u"0.005"_s, u"0"_s, u"0.01"_s, {}},
        {"trailing_zeros_and_signs", u"+1.500"_s, u"2.50"_s, {}, u"1"_s},
        {"a_negative_half_rounds_toward_zero", u"-2.345"_s, u"x"_s, u"-2.34"_s, {}},
        {"blanks_around_are_not_a_number", u" 5"_s, u"7 "_s, {}, u"0"_s},
        {"the_largest_difference", u"-99999999999999999999.999999999999999999"_s, u"0"_s, {},
            u"100000000000000000000"_s},
        {"the_largest_whole_value", u"99999999999999999999"_s, u"-1"_s, u"99999999999999999999"_s, {}},
        {"twenty_one_whole_digits_are_not_a_number", u"100000000000000000000"_s, u"1"_s, {}, u"1"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both results start as "stale" to prove that each is overwritten, including the one that
        // must end empty. The inputs must stay as typed, so "12,5" keeps its comma.
        XString3 value {c.before, c.after, u"stale"_s, u"stale"_s};
        CallValuesXString3(value);
        EXPECT_EQ(value.До, c.before);
        EXPECT_EQ(value.После, c.after);
        EXPECT_EQ(value.Ум, c.decrease);
        EXPECT_EQ(value.Увел, c.increase);
    }
}

TEST(UkdSellerTitle, WrittenCheckedTypedAndReadBack)
{
    QV_NEEDS_SHARED_DATA();
    // One writer serves three document types; the function alone leads to 25, 26 or 28.
    const std::pair<QString, int> cases[] = {{u"КСЧФ"_s, 25}, {u"КСЧФДИС"_s, 26}, {u"ДИС"_s, 28}};
    TempHome home;
    // The revisions of the form as published; the list's newer one is not among them, and the oldest,
    // which the creation form passes first, refuses the 20 % rate.
    for (const QString& revision : {u"01"_s, u"02"_s, u"03"_s})
        copyXsd(home, u"ON_KORSCHFDOPPR_1_996_01_05_01_"_s + revision + u".xsd"_s);
    for (const auto& [function, type] : cases) {
        SCOPED_TRACE(s(function));
        const TKORSCHFDOPPR rec = sellerTitle(function);
        const QString path = home.path(rec.ИдФайл + u".xml"_s);
        // Starts with text to show that a successful save clears the message of an earlier call.
        QString error = u"stale"_s;
        ASSERT_TRUE(KORSCHFDOPPR_Save(path, rec, error)) << s(error);
        EXPECT_EQ(error, QString());
        // xsd goes in as the default schema of the form and comes out as the one FindXSD settled
        // on, which is why the revision is tested only after that call.
        QString xsd = XsdFile(QString::fromUtf16(XSD_ON_KORSCHFDOPPR));
        ASSERT_TRUE(FindXSD(path, xsd));
        EXPECT_TRUE(xsd.endsWith(u"/ON_KORSCHFDOPPR_1_996_01_05_01_03.xsd"_s)) << s(xsd);
        EXPECT_TRUE(Check_XML(path, xsd, error)) << s(error);
        // The three cases have the same file identifier and so the same path, each overwriting the
        // last. The type can therefore come only from the content, not from the file name.
        EXPECT_EQ(Get_PrimeDocType(path, DocKinds::None), DocKind::FromStored(type));

        TKORSCHFDOPPR back;
        ASSERT_TRUE(KORSCHFDOPPR_Read(path, back, error)) << s(error);
        EXPECT_EQ(back, rec);
    }

    // A buyer not registered with the tax service goes out under the form's own element and comes back.
    TKORSCHFDOPPR rec = sellerTitle(u"КСЧФ"_s);
    // Clears the registered organisation set by sellerTitle() first, so the buyer is left with a
    // single kind of identity.
    rec.СвКСчФ.СвПокуп.ИдСв = {};
    rec.СвКСчФ.СвПокуп.ИдСв.СвЮлНеУч.НаимОрг = u"Globex GmbH"_s;
    rec.СвКСчФ.СвПокуп.ИдСв.СвЮлНеУч.ИныеСвед = u"Германия"_s;
    const QString path = home.path(rec.ИдФайл + u".xml"_s);
    QString error;
    ASSERT_TRUE(KORSCHFDOPPR_Save(path, rec, error)) << s(error);
    // The schema is named directly here instead of being searched for, so this part depends on
    // revision 03 alone.
    EXPECT_TRUE(Check_XML(path, XsdFile(u"ON_KORSCHFDOPPR_1_996_01_05_01_03.xsd"_s), error)) << s(error);
    TKORSCHFDOPPR back;
    ASSERT_TRUE(KORSCHFDOPPR_Read(path, back, error)) << s(error);
    EXPECT_EQ(back, rec);
}

TEST(UkdSellerTitle, NewerGenerationReadsIntoTheSameFields)
{
    TempHome home;
    const TKORSCHFDOPPR rec = sellerTitle(u"КСЧФДИС"_s);
    const QString path = home.path(u"seller.xml"_s);
    QString error;
    ASSERT_TRUE(KORSCHFDOPPR_Save(path, rec, error)) << s(error);
    // The same body under the newer prefix: the readers check no prefix.
    QString body = Cp1251::decode(readBytes(path));
    // The attribute name is part of the search text, so the file identifier is the only place
    // where the prefix changes.
    body.replace(u"ИдФайл=\"ON_KORSCHFDOPPR_"_s, u"ИдФайл=\"ON_NKORSCHFDOPPR_"_s);
    const QString newer = home.path(u"ON_NKORSCHFDOPPR_2VQ2_2VQ1_20240301_"_s + kGuid + u".xml"_s);
    writeBytes(newer, Cp1251::encode(body));

    TNKORSCHFDOPPR back;
    ASSERT_TRUE(NKORSCHFDOPPR_Read(newer, back, error)) << s(error);
    TKORSCHFDOPPR expected = rec;
    expected.ИдФайл.replace(u"ON_KORSCHFDOPPR_"_s, u"ON_NKORSCHFDOPPR_"_s);
    EXPECT_EQ(back, expected);
    // The same body gave 26 under the older prefix. The readers ignore the prefix, but the
    // document type depends on it.
    EXPECT_EQ(Get_PrimeDocType(newer, DocKinds::None), DocKind::FromStored(166));
}

TEST(UkdSellerTitle, ShapeOfTheWrittenBlocks)
{
    TempHome home;
    TKORSCHFDOPPR rec = sellerTitle(u"КСЧФ"_s);
    // Filled, yet left out for a correction invoice alone.
    rec.ПоФактХЖ = u"Документ"_s;
    rec.НаимДокОпр = u"Документ"_s;
    // A reference into rec; the changes below have to reach the record that is saved.
    TKORSCHFDOPPR_Item& first = rec.ТаблКСчФ.СведТов[0];
    // With both differences empty the writer still outputs one, an increase of ".00", and no
    // decrease.
    first.СумНал.Ум.clear();
    first.СумНал.Увел.clear();
    first.КорСчДебет.clear();
    first.СтТовУчНал.После.clear();
    // Only the comma changes to a point here, so the quantity is written as "10.5".
    first.КолТов.До = u"10,5"_s;
    // One empty total is enough to drop the whole ВсегоУм block although its other two values are
    // filled. ВсегоУвел is untouched and must remain.
    rec.ТаблКСчФ.ВсегоУм.СтТовУчНалВсего.clear();
    // A basis without a name is not skipped: it is written with the word "отсутствует" in its
    // place, so the count stays at two.
    rec.СодФХЖ3.ОснКор[1].НаимОсн.clear();
    FnsXml::Document doc;
    const FnsXml::Node root = writtenRoot(doc, KORSCHFDOPPR_Save, rec, home.path(u"shape.xml"_s));
    const FnsXml::Node document = root.find(u"Документ"_s);
    EXPECT_FALSE(document.hasAttr(u"ПоФактХЖ"_s));
    EXPECT_FALSE(document.hasAttr(u"НаимДокОпр"_s));
    const FnsXml::Node row = root.find(u"СведТов"_s);
    // A quantity as the invoice wrote it, not in the amount form ("10.50").
    EXPECT_EQ(row.attr(u"КолТовДо"_s), u"10.5"_s);
    EXPECT_EQ(row.child(u"СумНалРазн"_s).child(u"СумУвел"_s).text(), u".00"_s);
    EXPECT_TRUE(row.child(u"СумНалРазн"_s).child(u"СумУм"_s).isNull());
    EXPECT_EQ(row.child(u"СтТовУчНал"_s).attr(u"СтоимПослеИзм"_s), u".00"_s);
    // The block stays for the sake of the credit account alone; an empty account leaves out its
    // own attribute and nothing more.
    const FnsXml::Node ext = row.child(u"ДопСведТов"_s);
    EXPECT_EQ(ext.attr(u"КорСчКредит"_s), u"600100000"_s);
    EXPECT_FALSE(ext.hasAttr(u"КорСчДебет"_s));
    // "без акциза" is a phrase, so it goes into БезАкциз, and the element for an amount must not
    // appear beside it.
    EXPECT_TRUE(row.child(u"АкцизДо"_s).child(u"СумАкциз"_s).isNull());
    EXPECT_EQ(row.child(u"АкцизДо"_s).child(u"БезАкциз"_s).text(), u"без акциза"_s);
    const FnsXml::Node table = root.find(u"ТаблКСчФ"_s);
    EXPECT_FALSE(table.child(u"ВсегоУвел"_s).isNull());
    EXPECT_TRUE(table.child(u"ВсегоУм"_s).isNull());
    const std::vector<FnsXml::Node> bases = root.find(u"СодФХЖ3"_s).children(u"ОснКор"_s);
    ASSERT_EQ(bases.size(), 2u);
    EXPECT_EQ(bases[1].attr(u"НаимОсн"_s), u"отсутствует"_s);
    EXPECT_FALSE(bases[1].hasAttr(u"НомОсн"_s));
    // The issuer goes under the УКД's own attribute name.
    EXPECT_EQ(root.find(u"Подписант"_s).child(u"ЮЛ"_s).attr(u"ГосРегИППодп"_s), u"ИФНС № 1"_s);
}

TEST(UkdSellerTitle, WriterRefusesAnotherPrefix)
{
    TempHome home;
    // The buyer's prefix differs from the seller's only in its last letters, so the refusal shows
    // that the writer compares the whole prefix.
    expectIdentifierRefused(KORSCHFDOPPR_Save, sellerTitle(u"ДИС"_s), u"ON_KORSCHFDOPPOK_2VQ1_2VQ2_20240301_"_s + kGuid,
        home, u" @KORSCHFDOPPR_Save"_s);
}

TEST(UkdBuyerTitle, WrittenCheckedTypedAndReadBack)
{
    QV_NEEDS_SHARED_DATA();
    const std::pair<QString, int> cases[] = {{u"КСЧФДИС"_s, 27}, {u"ДИС"_s, 29}};
    TempHome home;
    const QString xsd = sharedXsd(u"ON_KORSCHFDOPPOK_1_996_02_05_01_03.xsd"_s);
    for (const auto& [function, type] : cases) {
        SCOPED_TRACE(s(function));
        const TKORSCHFDOPPOK rec = buyerTitle(function);
        // The function is added to the name because both cases share one file identifier and would
        // otherwise write to the same path.
        const QString path = home.path(rec.ИдФайл + function + u".xml"_s);
        TKORSCHFDOPPOK back;
        // A fatal failure inside the helper ends only the helper. This wrapper stops the test as
        // well, so an unfilled record is never compared below.
        ASSERT_NO_FATAL_FAILURE(writeCheckRead(KORSCHFDOPPOK_Save, KORSCHFDOPPOK_Read, rec, path, xsd, type, back));
        EXPECT_EQ(back, rec);
    }
}

TEST(UkdBuyerTitle, ReadingStartsFromAnEmptyRecord)
{
    TempHome home;
    QString error;
    const TKORSCHFDOPPOK full = buyerTitle(u"ДИС"_s);
    const QString fullPath = home.path(u"full.xml"_s);
    ASSERT_TRUE(KORSCHFDOPPOK_Save(fullPath, full, error)) << s(error);

    // Without СодФХЖ4: true, nothing of the content and no signers, though the file has a Подписант.
    QString body = Cp1251::decode(readBytes(fullPath));
    const qsizetype from = body.indexOf(u"<СодФХЖ4"_s);
    // The end position lies just behind the closing tag, so the cut takes the element with both
    // its tags and leaves well-formed XML.
    const qsizetype to = body.indexOf(u"</СодФХЖ4>"_s) + QStringLiteral("</СодФХЖ4>").size();
    ASSERT_GT(from, 0);
    const QString noContent = home.path(u"no-content.xml"_s);
    // remove() changes the string it is called on, so it works on a copy of body.
    writeBytes(noContent, Cp1251::encode(QString(body).remove(from, to - from)));

    const QString noTitle = writeCp1251Xml(home, u"no-title.xml"_s,
        u"<Файл ИдФайл=\"ON_KORSCHFDOPPOK_x\" ВерсФорм=\"5.01\"><СвУчДокОбор ИдОтпр=\"2VQ2\" ИдПол=\"2VQ1\"/></Файл>"_s);

    // One record serves all the reads, and the full title is loaded before each incomplete file.
    // Anything a reader failed to clear would show up as a leftover.
    TKORSCHFDOPPOK rec;
    ASSERT_TRUE(KORSCHFDOPPOK_Read(fullPath, rec, error)) << s(error);
    ASSERT_EQ(rec, full);

    ASSERT_TRUE(KORSCHFDOPPOK_Read(noContent, rec, error)) << s(error);
    EXPECT_EQ(rec.КНД, full.КНД);
    EXPECT_EQ(rec.СодФХЖ4.ФункцияПр, QString());
    EXPECT_EQ(rec.СодФХЖ4.СвСоглас, TKORSCHFDOPPOKStatementChange {});
    EXPECT_TRUE(rec.Подписант.empty());
    // The lists must exist and be empty, which is not the same as having no value: code that
    // dereferences them after reading depends on this.
    ASSERT_TRUE(rec.СодФХЖ4.Идентиф && rec.СодФХЖ4.Значен);
    EXPECT_TRUE(rec.СодФХЖ4.Идентиф->isEmpty());

    ASSERT_TRUE(KORSCHFDOPPOK_Read(fullPath, rec, error));
    // Without Документ the result is false and the message stays empty, so a caller has to go by
    // the result. The record is changed all the same: the identifier comes from the new file and
    // the earlier content is gone.
    EXPECT_FALSE(NKORSCHFDOPPOK_Read(noTitle, rec, error));
    EXPECT_EQ(error, QString());
    EXPECT_EQ(rec.ИдФайл, u"ON_KORSCHFDOPPOK_x"_s);
    EXPECT_EQ(rec.КНД, QString());
    EXPECT_TRUE(rec.Подписант.empty());
    ASSERT_TRUE(rec.СодФХЖ4.Идентиф && rec.СодФХЖ4.Значен);
    EXPECT_TRUE(rec.СодФХЖ4.Значен->isEmpty());
}

TEST(UkdBuyerTitle, OptionalBlocksLeftOut)
{
    TempHome home;
    TKORSCHFDOPPOK rec = buyerTitle(u"КСЧФДИС"_s);
    // Only the date is dropped, so СвСоглас itself must remain with its СодОпер.
    rec.СодФХЖ4.СвСоглас.ДатаСоглас.clear();
    // The identifier and both lists are emptied together, which leaves the block with nothing to
    // carry, so it is expected to be absent and not written empty.
    rec.СодФХЖ4.ИдФайлИнфПол.clear();
    rec.СодФХЖ4.Идентиф = QStringList {};
    rec.СодФХЖ4.Значен = QStringList {};
    // The value is set so that its absence means something: the writer must drop it under both the
    // record's name and the name used in the seller's title.
    rec.Подписант[0].ЮЛ.ГосРегИПВыдДов = u"ИФНС № 2"_s;
    FnsXml::Document doc;
    const FnsXml::Node root = writtenRoot(doc, KORSCHFDOPPOK_Save, rec, home.path(u"optional.xml"_s));
    const FnsXml::Node agreed = root.find(u"СвСоглас"_s);
    EXPECT_TRUE(agreed.hasAttr(u"СодОпер"_s));
    EXPECT_FALSE(agreed.hasAttr(u"ДатаСоглас"_s));
    EXPECT_TRUE(root.find(u"ИнфПолФХЖ4"_s).isNull());
    // The buyer's schema has no issuer attribute at all.
    const FnsXml::Node org = root.find(u"Подписант"_s).child(u"ЮЛ"_s);
    EXPECT_FALSE(org.hasAttr(u"ГосРегИПВыдДов"_s));
    EXPECT_FALSE(org.hasAttr(u"ГосРегИППодп"_s));
}
