/*
 * Checks the printed УПД key by key, for the page as a whole and for a single goods row, and then
 * runs the conversion from an XML file to a page. The page cases take fresh fixture records, apply
 * one small change, render a probe of the keys and compare one value. The row cases do the same
 * with the fills of the second goods row. The last three tests call
 * UniversalTransferDocumentToHTML directly and look at its result, the page, the record it hands
 * back and the error text. Blanks and commas in the expected strings are part of the output under
 * test, so they must not be tidied.
 */
#include "PrintTestUtil.h"
#include "Unit_FNSFormatsConverters.h"
#include "UpdFixture.h"

#include <gtest/gtest.h>

#include <functional>

using namespace Qt::StringLiterals;

namespace {

using PrintTest::Match;
using UpdCase = PrintTest::KeyCase<TSCHFDOPPR, TSCHFDOPPOK>;

// For cases that need the seller record exactly as Seller() builds it.
const auto same = [](TSCHFDOPPR&) {};
// Changes nothing, but its presence matters: cases with {} in this place expect the page of
// NoBuyer(), while cases with this function expect the values of Buyer().
const auto withBuyer = [](TSCHFDOPPOK&) {};
// Seller() fills in an employee, so that entry is emptied before the private person is set;
// otherwise the record would name two people for one handover. In ФЛПер the other information
// comes first and the power of attorney second.
const auto privatePersonHandsOver = [](TSCHFDOPPR& r) {
    r.СвПродПер.СвПер.СвЛицПер.РабОргПрод = {};
    r.СвПродПер.СвПер.СвЛицПер.ИнЛицо.ФЛПер = {u"паспорт"_s, u"Доверенность 5"_s, {u"Котов"_s, u"Олег"_s, QString()}};
};

// Each row holds name, identity, powers, status, basis and the organisation's basis. The private
// person has no position, so no <br> line follows the name, and no organisation basis, so the last
// cell holds just its two &nbsp;. The director's row has both. The adjacent literals join into one
// string without line breaks, which matters because the probe reads a value from a single line.
const QString kSixCells
    = u"<TR><TD>&nbsp;Белова Анна Юрьевна&nbsp;</TD>"
      u"<TD>&nbsp;ГосРегИПВыдДов: 77 012345678 ИННФЛ:770123456789 иные сведения: по доверенности&nbsp;</TD>"
      u"<TD>&nbsp;лицо, совершившее сделку, операцию&nbsp;</TD>"
      u"<TD>&nbsp;уполномоченное физическое лицо (в том числе ИП)&nbsp;</TD>"
      u"<TD>&nbsp;Доверенность 3&nbsp;</TD><TD>&nbsp;&nbsp;</TD></TR>"
      u"<TR><TD>&nbsp;Иванов Алексей Викторович&nbsp;<br>&nbsp;Генеральный директор&nbsp;</TD>"
      u"<TD>&nbsp;ИННЮЛ: 7701234567 <b>ООО Звезда</b>&nbsp;</TD>"
      u"<TD>&nbsp;лицо, совершившее сделку, операцию и ответственное за ее оформление и за подписание "
      u"счетов-фактур&nbsp;</TD>"
      u"<TD>&nbsp;работник организации&nbsp;</TD><TD>&nbsp;Должностные обязанности&nbsp;</TD>"
      u"<TD>&nbsp;Устав&nbsp;</TD></TR>"_s;

// Two signers, a private person first: the first row has no position, the second its Должн.
const QString kThreeCells
    = u"<TR><TD>&nbsp;лицо, совершившее сделку, операцию&nbsp;</TD>"
      u"<TD>&nbsp;ГосРегИПВыдДов: 77 012345678 ИННФЛ:770123456789 иные сведения: по доверенности&nbsp;</TD>"
      u"<TD>&nbsp;Белова Анна Юрьевна&nbsp; </TD></TR>"
      u"<TR><TD>&nbsp;лицо, совершившее сделку, операцию и ответственное за ее оформление и за "
      u"подписание счетов-фактур&nbsp;</TD>"
      u"<TD>&nbsp;ИННЮЛ: 7701234567 <b>ООО Звезда</b>&nbsp;</TD>"
      u"<TD>&nbsp;Иванов Алексей Викторович&nbsp; Генеральный директор</TD></TR>"_s;

// The carrier has its own address and bank format, different from the party blocks: no comma
// follows the region, and the account label is written with a backslash, which is doubled here
// only as a C++ escape. The text ends after the BIC because the fixture's carrier has no
// correspondent account.
const QString kCarrier = u"Автотранспорт ТН № ТН-4411 от 15.03.2024 Перевозчик:  организация: ООО Путь ИНН: 7712345670 "
                         u"КПП: 771201001 адрес:  109012, код региона: 77 Тверская,  2  <b>БанкРекв:</b>  "
                         u"р\\с: 40702810500000098765 банк: АО Банк Дорожный БИК: 044525999"_s;

// The page of a probe template that names every key the renderer fills, read back.
QMap<QString, QString> Render(const UpdCase& c)
{
    // Buyer is passed as a function and NoBuyer() as a finished record, so the case can choose
    // between them. The seller is built anew on each call, so no change leaks into another case.
    return c.render(UpdFixture::Seller(), UpdFixture::NoBuyer(), UpdFixture::Buyer, UpdPrint::Fills);
}

using UpdKeys = PrintTest::KeyTest<UpdCase>;

// Each case renders a page of its own and checks one key, so a failure points to one change and
// one value.
TEST_P(UpdKeys, ProbePage)
{
    const UpdCase& c = GetParam();
    PrintTest::ExpectKey(Render(c), c.key, c.expected, c.match);
}

// The values of a case are its description, the change to the seller, the change to the buyer or
// {}, the key, the expected text and, where a plain comparison does not fit, the kind of match.
// QString() as expected text stands for an empty value, since Qt treats null and empty strings as
// equal in comparisons.
INSTANTIATE_TEST_SUITE_P(UpdPrint, UpdKeys,
    ::testing::Values(
        // Header and invoice data.
        UpdCase {"function СЧФДОП is status 1", same, {}, u"Статус"_s, u"1"_s},
        UpdCase {"function ДОП is status 2", [](TSCHFDOPPR& r) { r.Функция = u"ДОП"_s; }, {}, u"Статус"_s, u"2"_s},
        UpdCase {"function СЧФ is status 1", [](TSCHFDOPPR& r) { r.Функция = u"СЧФ"_s; }, {}, u"Статус"_s, u"1"_s},
        UpdCase {"header", same, {}, u"СвОЭДОтпр.НаимОрг"_s, u"ООО Халворн"_s},
        UpdCase {"the composer of the seller's part", same, {}, u"Продавец.НаимЭконСубСост"_s,
            u"ООО Звезда, ИНН/КПП 7701234567/770101001"_s},
        UpdCase {"no correction number", same, {}, u"НомИспрСчФ"_s, u"---"_s},
        UpdCase {"no correction date", same, {}, u"ДатаИспрСчФ"_s, u"---"_s},
        UpdCase {"a correction",
            [](TSCHFDOPPR& r) {
                // Number and date are set together as a real correction has them, though only the
                // date is checked. Left unset, each prints as "---".
                r.СвСчФакт.НомИспрСчФ = u"2"_s;
                r.СвСчФакт.ДатаИспрСчФ = u"16.03.2024"_s;
            },
            {}, u"ДатаИспрСчФ"_s, u"16.03.2024"_s},
        UpdCase {"currency 643", same, {}, u"ОКВ"_s, u"Российский рубль"_s},
        UpdCase {"currency 840", [](TSCHFDOPPR& r) { r.СвСчФакт.КодОКВ = u"840"_s; }, {}, u"ОКВ"_s, u"- - -"_s},
        UpdCase {"two payment documents", same, {}, u"ПРД"_s, u"К платежно-расчетным документам"_s},
        UpdCase {"the payment list begins with a blank", same, {}, u"ПРД.Список"_s,
            u"  № 318 от 11.03.2024, № 342 от 13.03.2024"_s},
        UpdCase {"one payment document",
            [](TSCHFDOPPR& r) {
                // Both lists are cut to one entry so that they still pair up. The heading then
                // changes from the plural "документам" to the singular "документу".
                r.СвСчФакт.НомерПРД = QStringList {u"318"_s};
                r.СвСчФакт.ДатаПРД = QStringList {u"11.03.2024"_s};
            },
            {}, u"ПРД"_s, u"К платежно-расчетному документу"_s},
        UpdCase {"no payment document", [](TSCHFDOPPR& r) { r.СвСчФакт.НомерПРД.reset(); }, {}, u"ПРД"_s, QString()},
        // Party block A: organisation, unregistered organisation, entrepreneur, ГАР and foreign addresses.
        UpdCase {"seller name", same, {}, u"СвСчФакт.СвПрод.ИдСв"_s, u"ООО Звезда"_s},
        UpdCase {"seller INN / KPP", same, {}, u"СвСчФакт.СвПрод.ИННКПП"_s, u"7701234567 / 770101001"_s},
        UpdCase {"buyer without KPP", same, {}, u"СвСчФакт.СвПокуп.ИННКПП"_s, u"5001234560"_s},
        UpdCase {"seller OKPO, Latin key", same, {}, u"СвСчФакт.СвПрод.OKPO"_s, u" ОКПО: 12345678"_s},
        UpdCase {"address with index: two blanks after its comma", same, {}, u"СвСчФакт.СвПрод.Адрес"_s,
            u"125009,  код региона: 77, Москва, ул. Тверская, 7"_s},
        UpdCase {"address with a 5-character index and region 07", same, {}, u"СвСчФакт.ГрузПолуч.Адрес"_s,
            u" код региона: 7, Нальчик"_s},
        UpdCase {"foreign address", same, {}, u"СвСчФакт.ГрузОтпр.Адрес"_s, u"Код страны: 276, Berlin, Hauptstr. 1"_s},
        UpdCase {
            "ГАР address", same, {}, u"СвСчФакт.СвПокуп.Адрес"_s, u"КодГАР: 0c5b2444-70a0-4932-980c-b4dc0d3f02b5"_s},
        UpdCase {"contacts", same, {}, u"СвСчФакт.СвПрод.Контакт"_s,
            u"Тел. +7 495 1234567 эл.почта: sales@zvezda.example"_s},
        UpdCase {"bank details", same, {}, u"СвСчФакт.СвПрод.БанкРекв"_s,
            u"Р/с: 40702810900000012345, банк: ПАО Банк, БИК: 044525225, к/с: 30101810400000000225"_s},
        UpdCase {"entrepreneur name", same, {}, u"СвСчФакт.ГрузПолуч.ИдСв"_s,
            u"Орлов Иван Ильич Реквизиты свидетельства: 304500116000157 Иные сведения: по субботам"_s},
        UpdCase {"entrepreneur INN", same, {}, u"СвСчФакт.ГрузПолуч.ИННКПП"_s, u"500100732259"_s},
        UpdCase {"entrepreneur extra information", same, {}, u"СвСчФакт.ГрузПолуч.ИнфДляУчаст"_s,
            u" доп.информация: ворота 2"_s},
        UpdCase {"unregistered organisation", same, {}, u"СвСчФакт.ГрузОтпр.ИдСв"_s,
            u"Filiale GmbH Иные сведения: без регистрации"_s},
        UpdCase {"unregistered organisation has no INN", same, {}, u"СвСчФакт.ГрузОтпр.ИННКПП"_s, QString()},
        UpdCase {"branch", same, {}, u"СвСчФакт.ГрузОтпр.СтруктПодр"_s, u" подразделение: склад 3"_s},
        UpdCase {"a party of no case shows nothing", [](TSCHFDOPPR& r) { r.СвСчФакт.ГрузОтпр = TSCHFDOPPR_User(); }, {},
            u"СвСчФакт.ГрузОтпр.ИдСв"_s, QString()},
        UpdCase {
            "extension 1", same, {}, u"ДопСвФХЖ1"_s, u"Ид.ГосКонтракта: 0373100000124000011 Курс валюты: 1.0000"_s},
        UpdCase {"text information pairs", same, {}, u"ИнфПолФХЖ1"_s, u"  Договор=15-П, Склад=Основной"_s},
        UpdCase {"text information with its file",
            [](TSCHFDOPPR& r) { r.СвСчФакт.ИнфПолФХЖ1.ИдФайлИнфПол = u"6A7B8C9D-0E1F-4A2B-9C3D-4E5F6A7B8C9D"_s; }, {},
            u"ИнфПолФХЖ1"_s, u"ИдФайлИнфПол: 6A7B8C9D-0E1F-4A2B-9C3D-4E5F6A7B8C9D, Договор=15-П, Склад=Основной"_s},
        UpdCase {"text information of unequal lists",
            [](TSCHFDOPPR& r) { r.СвСчФакт.ИнфПолФХЖ1.Значен = QStringList {u"15-П"_s}; }, {}, u"ИнфПолФХЖ1"_s,
            QString()},
        // Goods table.
        UpdCase {"rows in list order", same, {}, u"table"_s, u"{1:Бумага А4}{2:Картридж}"_s},
        UpdCase {"totals", same, {}, u"СумНалВсего"_s, u"6040.00"_s},
        // Third block.
        UpdCase {"basis lines", same, {}, u"ОснПер"_s,
            u"  Договор поставки № 15-П  от 01.02.2024, Заказ   доп.сведения: по телефону"_s},
        UpdCase {"seller's employee hands over: position", same, {}, u"СвЛицПер.Должность"_s,
            u"Кладовщик  Основание полномочий: Приказ 12-к"_s},
        UpdCase {"seller's employee hands over: name", same, {}, u"СвЛицПер.ФИО"_s, u"Сидоров Пётр Ильич"_s},
        UpdCase {
            "a private person hands over: no position", privatePersonHandsOver, {}, u"СвЛицПер.Должность"_s, QString()},
        UpdCase {"a private person hands over: other information", privatePersonHandsOver, {}, u"СвЛицПер.ИныеСвед"_s,
            u"паспорт доверенность: Доверенность 5"_s},
        UpdCase {"a representative hands over",
            [](TSCHFDOPPR& r) {
                // As with the private person, the employee from Seller() has to go first. The
                // representative's two empty fields add no label to the expected text, which holds
                // only the organisation and the power of attorney.
                r.СвПродПер.СвПер.СвЛицПер.РабОргПрод = {};
                r.СвПродПер.СвПер.СвЛицПер.ИнЛицо.ПредОргПер = {u"Экспедитор"_s, QString(), u"ООО Курьер"_s,
                    u"Доверенность 8"_s, QString(), {u"Лисин"_s, u"Ян"_s, QString()}};
            },
            {}, u"СвЛицПер.ИныеСвед"_s, u" организация: ООО Курьер доверенность: Доверенность 8"_s},
        UpdCase {"carrier organisation with address and bank", same, {}, u"Перевозчик"_s, kCarrier},
        UpdCase {"carrier without a correspondent account", same, {}, u"Перевозчик"_s, u"к\\с"_s, Match::Lacks},
        UpdCase {"carrier with a correspondent account and no BIC",
            [](TSCHFDOPPR& r) {
                // Removing the BIC and adding the account shows that the two are independent: the
                // account label follows the bank name directly, with no BIC label between them.
                // The match is Contains because the rest of the carrier line is already covered by
                // kCarrier.
                r.СвПродПер.СвПер.ТранГруз.Перевозчик.БанкРекв.БИК.clear();
                r.СвПродПер.СвПер.ТранГруз.Перевозчик.БанкРекв.КорСчет = u"30101810400000000999"_s;
            },
            {}, u"Перевозчик"_s, u"банк: АО Банк Дорожный к\\с: 30101810400000000999"_s, Match::Contains},
        UpdCase {"carrier entrepreneur's name in bold",
            [](TSCHFDOPPR& r) {
                // A reference, so the assignments reach the record. Emptying the whole carrier
                // removes the organisation, address and bank details together; setting СвИП alone
                // would leave two identities in one party.
                TSCHFDOPPR_User& c = r.СвПродПер.СвПер.ТранГруз.Перевозчик;
                c = {};
                c.ИдСв.СвИП = {u"500100732259"_s, QString(), QString(), {u"Рыжов"_s, u"Ефим"_s, u"Львович"_s}};
            },
            {}, u"Перевозчик"_s, u" Перевозчик:  ИННФЛ: 500100732259 ФИО: <b>Рыжов Ефим Львович</b>"_s,
            Match::Contains},
        UpdCase {"no transport at all", [](TSCHFDOPPR& r) { r.СвПродПер.СвПер.ТранГруз = {}; }, {}, u"Перевозчик"_s,
            QString()},
        UpdCase {"thing made under contract", same, {}, u"СвПерВещи"_s,
            u"Сведения о передаче вещи, изготовленной по договору подряда:  Дата: 14.03.2024"_s},
        // Seller's signers.
        UpdCase {"six-cell signer rows", same, {}, u"Подписанты"_s, kSixCells},
        UpdCase {"three-cell signer rows", same, {}, u"Подписанты.v2"_s, kThreeCells},
        // Buyer's title.
        UpdCase {"buyer composer", same, withBuyer, u"Покупатель.НаимЭконСубСост"_s, u"ООО Поляна"_s},
        UpdCase {"acceptance date", same, withBuyer, u"Покупатель.ДатаПрин"_s, u"18.03.2024"_s},
        UpdCase {"buyer's employee accepts", same, withBuyer, u"Покупатель.СвПрин.ФИО"_s, u"Смирнова Ольга Павловна"_s},
        UpdCase {"buyer's employee basis", same, withBuyer, u"Покупатель.СвПрин.ОснПолн"_s, u"Приказ 4"_s},
        UpdCase {"a private person accepts with a power of attorney", same,
            [](TSCHFDOPPOK& b) {
                // The reference must not become a copy, or the changes would be lost. ФЛПрин takes
                // the power of attorney first and the other information second, the reverse of
                // ФЛПер on the seller's side, and ОснПолн is expected to show the first of them.
                auto& who = b.ИнфПок.СодФХЖ4.СвПрин.СвЛицПрин;
                who.РабОргПок = {};
                who.ИнЛицо.ФЛПрин = {u"Доверенность 11"_s, u"водитель"_s, {u"Котов"_s, u"Олег"_s, QString()}};
            },
            u"Покупатель.СвПрин.ОснПолн"_s, u"Доверенность 11"_s},
        UpdCase {"buyer signer powers", same, withBuyer, u"Покупатель.Подписант.ОблПолн"_s,
            u"лицо, совершившее сделку, операцию и ответственное за ее оформление"_s},
        UpdCase {
            "buyer signer organisation", same, withBuyer, u"Покупатель.Подписант.ГосРег"_s, u"выдано 01.01.2024"_s},
        UpdCase {"buyer signer position", same, withBuyer, u"Покупатель.Подписант.Должность"_s, u"Директор"_s},
        UpdCase {"buyer signer entrepreneur", same,
            [](TSCHFDOPPOK& b) {
                // front() needs a signer in the list, and Buyer() supplies exactly one. With ЮЛ
                // emptied and ИП set, the key ГосРег has to switch its source from
                // ЮЛ.ГосРегИПВыдДов to the entrepreneur's certificate number, the second value of
                // ИП.
                TSCHF_Signers& s = b.ИнфПок.Подписант.front();
                s.ЮЛ = {};
                s.ИП = {u"500100732259"_s, u"304500116000157"_s, QString(), {u"Рыжов"_s, u"Ефим"_s, QString()}};
            },
            u"Покупатель.Подписант.ГосРег"_s, u"304500116000157"_s},
        UpdCase {"without a buyer's title the powers text of code 0 shows", same, {}, u"Покупатель.Подписант.ОблПолн"_s,
            u"лицо, ответственное за подписание счетов-фактур"_s},
        UpdCase {"without a buyer's title the status is empty", same, {}, u"Покупатель.Подписант.Статус"_s, QString()},
        UpdCase {"without a buyer's title no name", same, {}, u"Покупатель.Подписант.ФИО"_s, QString()},
        UpdCase {"without a buyer's title no acceptance", same, {}, u"Покупатель.СвПрин.Должность"_s, QString()}));

// One change to a goods row and the one key it should affect. Unlike the page cases it needs no
// records around the row, because RowFills takes the item alone.
struct RowCase
{
    const char* what;
    // May be empty, which means the row is tested as the fixture built it.
    std::function<void(TInvoice_Item&)> change;
    QString key;
    QString expected;
};

// googletest finds this overload through the namespace of RowCase and uses it to describe the
// parameter in its messages; without it, it would fall back to dumping the bytes of the struct.
void PrintTo(const RowCase& c, std::ostream* out)
{
    *out << c.what;
}

// Empty, but needed: TEST_P takes the parameter type from this class.
class UpdRows : public ::testing::TestWithParam<RowCase>
{
};

TEST_P(UpdRows, RowProbe)
{
    // Index 1 is the cartridge row, which has two countries, two declarations and two text pairs.
    // The item is copied out before the temporary seller record is destroyed.
    TInvoice_Item item = UpdFixture::Seller().ТаблСчФакт.СведТов.at(1);
    // Calling an empty std::function throws std::bad_function_call, hence the test before the
    // call.
    if (GetParam().change)
        GetParam().change(item);
    const auto values = PrintTest::ProbeAll(UpdPrint::RowFills(item));
    // value() returns an empty string for an unknown key, so the cases that expect QString() would
    // pass even with a misspelled key. This line rules that out and stops the test before the
    // comparison.
    ASSERT_TRUE(values.contains(GetParam().key));
    EXPECT_EQ(values.value(GetParam().key), GetParam().expected);
}

// Countries and declarations are shown only as equal lists: two against two prints both, two
// against one prints neither. In the last case the characters <, > and # all come out as entities,
// so a goods name that contains #НомСтр# stays text and does not turn into a key of the template.
INSTANTIATE_TEST_SUITE_P(UpdPrint, UpdRows,
    ::testing::Values(RowCase {"countries of origin", {}, u"КодПроисх"_s, u"  156, 410"_s},
        RowCase {"customs declarations", {}, u"НомерТД"_s, u"  10005030/120224/0012345/1, 10005030/120224/0012345/2"_s},
        RowCase {"two countries and one declaration: no countries",
            [](TInvoice_Item& i) { i.НомерТД = QStringList {u"10005030/120224/0012345/1"_s}; }, u"КодПроисх"_s,
            QString()},
        RowCase {"two countries and one declaration: no declarations",
            [](TInvoice_Item& i) { i.НомерТД = QStringList {u"10005030/120224/0012345/1"_s}; }, u"НомерТД"_s,
            QString()},
        RowCase {"row text information keeps its first comma", {}, u"ИнфПолФХЖ2"_s,
            u"<br>ИнфПолФХЖ2: , Партия=П-03, Серия=TN-2420"_s},
        RowCase {"no row text information",
            [](TInvoice_Item& i) {
                // Both lists are reset, and the expected value is fully empty: the <br> and the
                // label must disappear along with the pairs.
                i.Идентиф.reset();
                i.Значен.reset();
            },
            u"ИнфПолФХЖ2"_s, QString()},
        RowCase {"kind of goods", {}, u"ПрТовРаб"_s, u"услуга"_s},
        RowCase {"no kind of goods", [](TInvoice_Item& i) { i.ДопСведТов.ПрТовРаб = 0; }, u"ПрТовРаб"_s, QString()},
        RowCase {"debit account", {}, u"КорСчДебет"_s, u"041000000"_s},
        RowCase {"a name with markup shows as text", [](TInvoice_Item& i) { i.НаимТов = u"<b>#НомСтр#</b>"_s; },
            u"НаимТов"_s, u"&lt;b&gt;&#35;НомСтр&#35;&lt;/b&gt;"_s}));

TEST(UpdPrint, ReaderFailureLeavesThePageAndGivesItsError)
{
    TSCHFDOPPR seller;
    // A non-empty start value, so that a page cleared or partly written on failure would be
    // noticed.
    QString page = u"unchanged"_s;
    QString error;
    EXPECT_FALSE(UniversalTransferDocumentToHTML(u"/nonexistent/ON_SCHFDOPPR_x.xml"_s, u"#КНД#"_s, QString(), QString(),
        page, seller, UpdFixture::NoBuyer(), error));
    EXPECT_EQ(page, u"unchanged"_s);
    // Only the beginning is compared, which leaves the rest of the message free; the full text is
    // printed if the check fails.
    EXPECT_TRUE(error.startsWith(u"Не найден файл: "_s)) << qPrintable(error);
}

TEST(UpdPrint, ReadsTheFixtureFileAndFillsThePage)
{
    TSCHFDOPPR seller;
    QString page;
    QString error;
    // ASSERT, because page and record mean nothing after a failed read. The row template is
    // repeated for each goods row and the result takes the place of #table#.
    ASSERT_TRUE(UniversalTransferDocumentToHTML(UpdFixture::SellerFile(), u"#НомерСчФ# #ИдОтпр# #table#"_s,
        u"[#НомСтр#]"_s, QString(), page, seller, UpdFixture::NoBuyer(), error))
        << qPrintable(error);
    // The three numbers come from the rows of the XML file, not from the two rows of Seller().
    EXPECT_EQ(page, u"УТ-0157 2VQ1001 [1][2][3]"_s);
    // The caller takes sender and recipient from the record it gets back.
    EXPECT_EQ(seller.ИдПол, u"2VQ2002"_s);
}

// The seller's text information of the transfer (СвПродПер/ИнфПолФХЖ3) goes from the file to its line.
TEST(UpdPrint, TheTransferTextInformationOfTheFileIsOnThePage)
{
    TSCHFDOPPR seller;
    QString page;
    QString error;
    // Reads a different sample, the one kept with the format tests, and a page template consisting
    // of a single key in brackets, so the blanks at the start of the value stay visible.
    ASSERT_TRUE(UniversalTransferDocumentToHTML(
        QStringLiteral(QV_SOURCE_DIR) + u"/formats/tests/data/ON_SCHFDOPPR_seller.xml"_s, u"[#ИнфПолФХЖ3#]"_s,
        QString(), QString(), page, seller, UpdFixture::NoBuyer(), error))
        << qPrintable(error);
    // The file id comes after the pairs here, without a comma, whereas ИнфПолФХЖ1 puts it in front
    // of them. Both sides are compared as UTF-8 std::string, a type googletest can print when they
    // differ.
    EXPECT_EQ(page.toStdString(),
        u"[  Склад=Северный, Экспедитор=ООО Курьер ИдФайлИнфПол: 7D8E9F00-1A2B-4C3D-8E4F-5A6B7C8D9E0F]"_s
            .toStdString());
}

} // namespace
