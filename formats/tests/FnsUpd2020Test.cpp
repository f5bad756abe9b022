// The 2020 УПД titles: both written, checked against the schemas FindXSD picks for them, and read back; the
// seller writer's choices seen in the written XML.

#include "FnsUpd2020.h"
#include "FnsSchema.h"
#include "FnsTestUtil.h"
#include "UNIT_XML.h"

using namespace Qt::StringLiterals;

namespace {

// One tail shared by every identifier that the two fixtures build. The buyer title also quotes the
// seller title's identifier, so a single constant keeps the two in step.
const QString kGuid = u"7C1D2E3F-4A5B-4C6D-8E7F-9A0B1C2D3E4F"_s;

// Fills the identity alone: address, contact and bank details stay empty until the caller sets
// them on the returned copy. The name comes first here, then the INN and the KPP, while director()
// takes the INN first; all are plain strings, so a swap compiles without complaint.
TSCHFDOPPR_User organisation(const QString& name, const QString& inn, const QString& kpp)
{
    TSCHFDOPPR_User u;
    u.ИдСв.СвЮЛУч = {name, inn, kpp};
    return u;
}

// The director who signs for the organisation `inn`, `name`.
TNSCHF_Signers director(const QString& inn, const QString& name)
{
    // The empty braces leave those fields at their defaults. The signer gets the same INN and name
    // as the organisation of the title, so callers pass the values they already used for the
    // seller or the buyer.
    return OrganisationSigner<TNSCHF_Signers>(5, u"Должностные обязанности"_s,
        {{}, inn, name, u"Генеральный директор"_s, {}, {u"Иванов"_s, u"Алексей"_s, u"Викторович"_s}});
}

// A seller title as the creation form fills it, with a value in every block the writer writes.
TNSCHFDOPPR sellerTitle()
{
    TNSCHFDOPPR r;
    // The two participant codes stand in the identifier in the opposite order to the arguments
    // after it: 2VQ2002_2VQ1001 in the name, then 2VQ1001 and 2VQ2002. The buyer title mirrors
    // both. The date and time members go in as arguments because a buyer title keeps its own pair
    // elsewhere, inside ИнфПок.
    TitleHead(r, u"ON_NSCHFDOPPR_2VQ2002_2VQ1001_20240315_"_s + kGuid, u"2VQ1001"_s, u"2VQ2002"_s, r.ДатаИнфПр,
        r.ВремИнфПр,
        {u"1115131"_s, u"15.03.2024"_s, u"10.42.17"_s, u"ООО Звезда, ИНН/КПП 7701234567/770101001"_s,
            u"Доверенность № 7"_s});
    // Decides which parts the writer produces. With СЧФ the two header texts below and the whole
    // transfer block are left out, so this fuller value is what lets the base record exercise
    // every block.
    r.Функция = u"СЧФДОП"_s;
    r.ПоФактХЖ = u"Документ об отгрузке товаров (выполнении работ), передаче имущественных прав"_s;
    r.НаимДокОпр = u"Счет-фактура и документ об отгрузке товаров"_s;

    TNSCHFDOPPR_Info& i = r.СвСчФакт;
    i.НомерСчФ = u"УТ-0157"_s;
    i.ДатаСчФ = u"15.03.2024"_s;
    i.КодОКВ = u"643"_s;
    i.ИспрСчФ.НомИспрСчФ = u"1"_s;
    i.ИспрСчФ.ДатаИспрСчФ = u"16.03.2024"_s;
    TSCHFDOPPR_User seller = organisation(u"ООО Звезда"_s, u"7701234567"_s, u"770101001"_s);
    seller.ОКПО = u"12345678"_s;
    // The three addresses of this invoice take three different forms: separate parts here, a bare
    // КодГАР for the shipper, and a country code with free text for the consignee. Changing one of
    // them to match another loses coverage of a branch.
    seller.Адрес.Индекс = u"125009"_s;
    seller.Адрес.КодРегион = u"77"_s;
    seller.Адрес.Город = u"Москва"_s;
    seller.Контакт = {u"+7 495 1234567"_s, u"sales@zvezda.example"_s};
    seller.БанкРекв = {u"40702810900000012345"_s, u"ПАО Банк"_s, u"044525225"_s, u"30101810400000000225"_s};
    i.СвПрод = {seller};
    // Must differ from the seller. A shipper equal to the seller is written as the text "он же"
    // and comes back as an empty list, which would break the plain round trip of the base record.
    TSCHFDOPPR_User shipper = organisation(u"ООО Склад"_s, u"7707654321"_s, u"770701001"_s);
    shipper.Адрес.КодГАР = u"0c5b2444-70a0-4932-980c-b4dc0d3f02b5"_s;
    i.ГрузОтпр = {shipper};
    TSCHFDOPPR_User consignee;
    // An entrepreneur rather than a legal entity, so the other kind of identity is written and
    // read too.
    consignee.ИдСв.СвИП = {u"500100732259"_s, u"304500116000157"_s, {}, {u"Орлов"_s, u"Иван"_s, u"Ильич"_s}};
    consignee.Адрес.КодСтр = u"398"_s;
    consignee.Адрес.АдрТекст = u"Алматы, пр. Абая, 1"_s;
    i.ГрузПолуч = {consignee};
    // The second payment document has no amount, which checks that a missing sum survives the
    // round trip as empty.
    i.СвПРД = {{u"318"_s, u"11.03.2024"_s, u"1200.00"_s}, {u"342"_s, u"13.03.2024"_s, {}}};
    i.СвПокуп = {organisation(u"ООО Поляна"_s, u"5001234560"_s, u"500101001"_s)};
    // A reference into the record: everything set through it lands in r directly. Further down,
    // one case empties this block except for the factor to show that a single value is enough to
    // have it written.
    TNSCHFDOPPR_Extension1& e = i.ДопСвФХЖ1;
    e.ИдГосКон = u"03731000001240000110001"_s;
    e.НаимОКВ = u"Российский рубль"_s;
    e.КурсВал = u"1.0000"_s;
    e.ОбстФормСЧФ = u"1"_s;
    e.ИнфПродГосЗакКазн = {u"01.02.2024"_s, u"ГК-15"_s, u"01234567890"_s, u"15311301010010000130"_s,
        u"10000000000000000001"_s, u"0100"_s, u"УФК по г. Москве"_s};
    e.СвФактор = organisation(u"ООО Фактор"_s, u"7712345670"_s, u"771201001"_s);
    e.ОснУстДенТреб.НаимОсн = u"Договор факторинга"_s;
    e.ОснУстДенТреб.НомОсн = u"Ф-7"_s;
    e.ОснУстДенТреб.ДатаОсн = u"10.01.2024"_s;
    e.ОснУстДенТреб.ИдентОсн = u"ФКТ-7-2024"_s;
    i.ДокПодтвОтгр = {{u"Универсальный передаточный документ"_s, u"УТ-0157"_s, u"15.03.2024"_s}};
    // Names and values are parallel lists paired by position: "Договор" goes with "15-П" and
    // "Склад" with "Основной". Keep both the same length when adding an entry.
    i.ИнфПолФХЖ1.Идентиф = QStringList {u"Договор"_s, u"Склад"_s};
    i.ИнфПолФХЖ1.Значен = QStringList {u"15-П"_s, u"Основной"_s};

    // The goods row carries numbers that agree with each other: 40 × 350.00 = 14000.00, 20% of
    // that is 2800.00, and together they make 16800.00.
    TNInvoice_Item paper;
    paper.НомСтр = u"1"_s;
    paper.НаимТов = u"Бумага А4"_s;
    paper.ОКЕИ_Тов = u"778"_s;
    paper.КолТов = u"40"_s;
    paper.ЦенаТов = u"350.00"_s;
    paper.СтТовБезНДС = u"14000.00"_s;
    paper.НалСт = u"20%"_s;
    paper.СтТовУчНал = u"16800.00"_s;
    paper.СумНал = u"2800.00"_s;
    paper.Акциз = u"без акциза"_s;
    // The order is КодПроисх, ДефКодПроисх, НомерТД. The middle one is the dash used when there is
    // no country code, so it stays empty beside "156".
    paper.СвТД = {{u"156"_s, {}, u"10005030/120224/0012345"_s}};
    paper.Идентиф = QStringList {u"Партия"_s};
    paper.Значен = QStringList {u"П-03"_s};
    TExtensions& x = paper.ДопСведТов;
    x.ПрТовРаб = 1;
    x.ДопПризн = u"1"_s;
    x.НаимЕдИзм = u"упак"_s;
    x.КрНаимСтрПр = u"КИТАЙ"_s;
    x.НадлОтп = u"6"_s;
    x.ХарактерТов = u"офисная"_s;
    x.СортТов = u"1"_s;
    x.АртикулТов = u"A4-80"_s;
    x.КодТов = u"БУМ-А4"_s;
    x.КодКат = QString(27, u'7');
    x.КодВидТов = u"4802569000"_s;
    x.СведПрослеж = {{u"10702070/010224/0000001/1"_s, u"796"_s, u"шт"_s, u"40"_s, u"партия 3"_s}};
    // Two groups with different parts filled: the first has a leading code and two item codes, the
    // second has just an entry in its last list. Each list is thus seen both filled and empty.
    x.НомСредИдентТов = {{u"046070000000000001"_s, {u"010460700000000121ABC"_s, u"010460700000000121ABD"_s}, {}},
        {{}, {}, {u"PACK-1"_s}}};
    // The service row is the counterpart of the goods row: no quantity or price, a dash instead of
    // a unit code, the text "без НДС" for both rate and tax, and a numeric excise where the goods
    // row has the text. Between them the rows cover both forms of these choices.
    TNInvoice_Item service;
    service.НомСтр = u"2"_s;
    service.НаимТов = u"Доставка"_s;
    service.ДефОКЕИ_Тов = u"-"_s;
    service.СтТовБезНДС = u"500.00"_s;
    service.НалСт = u"без НДС"_s;
    service.СтТовУчНал = u"500.00"_s;
    service.СумНал = u"без НДС"_s;
    service.Акциз = u"0.00"_s;
    r.ТаблСчФакт.СведТов = {paper, service};
    // The totals are the sums over the two rows: 14000.00 + 500.00 = 14500.00 and 16800.00 +
    // 500.00 = 17300.00. The tax total is that of the goods row, since the service row has no tax
    // amount.
    r.ТаблСчФакт.СтТовБезНДСВсего = u"14500.00"_s;
    r.ТаблСчФакт.СтТовУчНалВсего = u"17300.00"_s;
    r.ТаблСчФакт.СумНалВсего = u"2800.00"_s;
    r.ТаблСчФакт.КолНеттоВс = u"96.5"_s;

    TNInformationShippingGoods& s = r.СвПродПер.СвПер;
    s.СодОпер = u"Товары переданы"_s;
    s.ВидОпер = u"Продажа"_s;
    s.ДатаПер = u"15.03.2024"_s;
    s.ДатаНач = u"01.03.2024"_s;
    s.ДатаОкон = u"15.03.2024"_s;
    TBasisShippingType contract;
    contract.НаимОсн = u"Договор поставки"_s;
    contract.НомОсн = u"15-П"_s;
    contract.ДатаОсн = u"01.02.2024"_s;
    contract.ДопСвОсн = u"с приложениями"_s;
    contract.ИдентОсн = u"ДП-15-2024"_s;
    s.ОснПер = {contract};
    // The goods are handed over by the seller's own employee; the alternative, ИнЛицо, stays
    // empty. The writer puts out one of the two, so filling both here would lose a value in the
    // round trip.
    s.СвЛицПер.РабОргПрод = {u"Кладовщик"_s, u"смена 2"_s, u"Приказ 12-к"_s, {u"Сидоров"_s, u"Пётр"_s, u"Ильич"_s}};
    s.ТранГруз.СвТранГруз = u"Автотранспорт"_s;
    // Waybill numbers and dates are parallel lists, one entry each here. They are optional values,
    // so "not set" and "set but empty" are different states when records are compared.
    s.ТранГруз.НомТранНакл = QStringList {u"ТН-4411"_s};
    s.ТранГруз.ДатаТранНакл = QStringList {u"15.03.2024"_s};
    TSCHFDOPPR_User& carrier = s.ТранГруз.Перевозчик;
    // Assigns through the reference and so replaces the whole carrier record. It has to stay ahead
    // of the address, contact and bank lines, which it would otherwise wipe.
    carrier = organisation(u"ООО Путь"_s, u"7712345670"_s, u"771201001"_s);
    carrier.Адрес.Индекс = u"109012"_s;
    carrier.Адрес.КодРегион = u"77"_s;
    carrier.Адрес.Улица = u"Тверская"_s;
    carrier.Контакт.Тлф = u"+7 495 7654321"_s;
    carrier.БанкРекв = {u"40702810500000098765"_s, u"АО Банк Дорожный"_s, u"044525999"_s, u"30101810400000000999"_s};
    s.ДатаПерВещ = u"14.03.2024"_s;
    s.СвПерВещ = u"Передано со склада"_s;
    r.Подписант = {director(u"7701234567"_s, u"ООО Звезда"_s)};
    return r;
}

// A buyer title as the viewer fills it for a received 2020 seller title.
TNSCHFDOPPOK buyerTitle()
{
    TNSCHFDOPPOK r;
    TitleHead(r, u"ON_NSCHFDOPPOK_2VQ1001_2VQ2002_20240318_"_s + kGuid, u"2VQ2002"_s, u"2VQ1001"_s);
    TNBuyerInformation& b = r.ИнфПок;
    // The buyer title keeps КНД, date, time and the compiler's name on ИнфПок instead of on the
    // document, hence a second call after TitleHead with the nested date and time members.
    SetTitleAttributes(b, b.ДатаИнфПок, b.ВремИнфПок,
        {u"1115132"_s, u"18.03.2024"_s, u"09.15.02"_s, u"ООО Поляна, ИНН/КПП 5001234560/500101001"_s, {}});
    // The link back to the seller title: identifier, date and time repeat what sellerTitle() sets.
    // The invoice number and date a few lines below do the same, so a change there should be
    // followed here.
    b.ИдИнфПрод = {u"ON_NSCHFDOPPR_2VQ2002_2VQ1001_20240315_"_s + kGuid, u"15.03.2024"_s, u"10.42.17"_s,
        {u"MIIBsignatureOne=="_s}};
    TContentFactsEconomicLife& c = b.СодФХЖ4;
    c.НаимДокОпрПр = u"Счет-фактура и документ об отгрузке товаров"_s;
    c.Функция = u"СЧФДОП"_s;
    c.НомСчФИнфПр = u"УТ-0157"_s;
    c.ДатаСчФИнфПр = u"15.03.2024"_s;
    c.СвПрин.СодОпер = u"Товары приняты с расхождениями"_s;
    c.СвПрин.ДатаПрин = u"18.03.2024"_s;
    // The full form of the acceptance result, with the discrepancy document's details. The
    // round-trip cases also try it with the first value alone and completely empty.
    c.СвПрин.КодСодОпер = {u"2"_s, u"Акт о расхождениях"_s, u"2"_s, u"АР-3"_s, u"18.03.2024"_s, u"AR-3-FILE"_s};
    c.СвПрин.СвЛицПрин.РабОргПок
        = {u"Завсклад"_s, u"склад 2"_s, u"Приказ 4"_s, {u"Смирнова"_s, u"Ольга"_s, u"Павловна"_s}};
    TNSCHF_Signers signer = director(u"5001234560"_s, u"ООО Поляна"_s);
    signer.ОблПолн = 2; // the buyer's powers are 1-3, its statuses 3-6
    signer.Статус = 3;
    b.Подписант = {signer};
    return r;
}

// The written file's schema, as FindXSD picks it from the program's "xsd/" folder.
QString schemaOf(const TempHome& home, const QString& path, const QString& schema)
{
    // The schema has to be in the temporary home before the search, because FindXSD looks for it
    // there.
    copyXsd(home, schema);
    QString xsd;
    // EXPECT and not ASSERT, because an ASSERT macro returns without a value and cannot be used in
    // a function that returns one. After a failure the caller therefore still gets xsd, possibly
    // empty.
    EXPECT_TRUE(FindXSD(path, xsd)) << s(path);
    // Compares the ending because the result holds a path, and its leading part depends on the
    // temporary home.
    EXPECT_TRUE(xsd.endsWith(schema)) << s(xsd);
    return xsd;
}

} // namespace

TEST(Upd2020SellerTitle, RoundTripThroughTheSchema)
{
    QV_NEEDS_SHARED_DATA();
    using Case = RoundTripCase<TNSCHFDOPPR>;
    // The first function changes the fixture before it is written; the second turns that same
    // record into what reading should give back. An empty second function claims that nothing is
    // lost. The last number varies in these rows with Функция and the identifier's prefix and with
    // nothing else.
    const Case cases[] = {
        {"every_block_filled", [](TNSCHFDOPPR&) {}, [](TNSCHFDOPPR&) {}, 161},
        {"invoice_only_drops_the_transfer_block", [](TNSCHFDOPPR& r) { r.Функция = u"СЧФ"_s; },
            [](TNSCHFDOPPR& r) {
                // An invoice alone is written without these texts and without the transfer block,
                // so the reader finds nothing to fill them with and they must be expected at their
                // defaults.
                r.ПоФактХЖ.clear();
                r.НаимДокОпр.clear();
                r.СвПродПер = {};
            },
            160},
        {"transfer_document_only", [](TNSCHFDOPPR& r) { r.Функция = u"ДОП"_s; }, [](TNSCHFDOPPR&) {}, 163},
        {"traceability_variant",
            [](TNSCHFDOPPR& r) { r.ИдФайл = u"ON_NSCHFDOPPRPROS_2VQ2002_2VQ1001_20240315_"_s + kGuid; },
            [](TNSCHFDOPPR&) {}, 171},
        {"marking_variant",
            [](TNSCHFDOPPR& r) {
                // The prefix is changed as well as Функция. The file is still checked against the
                // same schema as the plain title, since one schema name serves all rows of this
                // table.
                r.ИдФайл = u"ON_NSCHFDOPPRMARK_2VQ2002_2VQ1001_20240315_"_s + kGuid;
                r.Функция = u"ДОП"_s;
            },
            [](TNSCHFDOPPR&) {}, 183},
        {"shipper_is_the_seller", [](TNSCHFDOPPR& r) { r.СвСчФакт.ГрузОтпр = r.СвСчФакт.СвПрод; },
            [](TNSCHFDOPPR& r) {
                // The file holds "он же" instead of the shipper's details. The reader reports that
                // text and does not copy the seller back into the list, so the expectation swaps
                // one for the other.
                r.СвСчФакт.ГрузОтпр.clear();
                r.СвСчФакт.ОнЖе = u"он же"_s;
            },
            161},
        {"never_written_fields",
            [](TNSCHFDOPPR& r) {
                // The dashes are set next to real values: the correction number is "1" and its
                // date is filled, and the row has its amount with tax. The dash is expected to
                // vanish and the value to stay.
                r.СвСчФакт.ИспрСчФ.ДефНомИспрСчФ = u"-"_s;
                r.СвСчФакт.ИспрСчФ.ДефДатаИспрСчФ = u"-"_s;
                r.ТаблСчФакт.СведТов[0].ДефСтТовУчНал = u"-"_s;
                r.ТаблСчФакт.Резерв = u"x"_s;
                r.Резерв = u"x"_s;
                r.СвПродПер.ИнфПолФХЖ3.Идентиф = QStringList {u"Маршрут"_s};
                r.СвПродПер.ИнфПолФХЖ3.Значен = QStringList {u"М-4"_s};
            },
            [](TNSCHFDOPPR& r) {
                // Clears what the writer drops and nothing more. ИнфПолФХЖ3, filled above, is
                // deliberately absent from this list because it comes back from the file.
                r.СвСчФакт.ИспрСчФ.ДефНомИспрСчФ.clear();
                r.СвСчФакт.ИспрСчФ.ДефДатаИспрСчФ.clear();
                r.ТаблСчФакт.СведТов[0].ДефСтТовУчНал.clear();
                r.ТаблСчФакт.Резерв.clear();
                r.Резерв.clear();
            },
            161},
        {"marking_codes_alone_keep_their_row_extension",
            [](TNSCHFDOPPR& r) {
                TExtensions& x = r.ТаблСчФакт.СведТов[0].ДопСведТов;
                // A copy, not a reference: the next line empties the extension that holds the
                // codes. Afterwards they are its sole content, and the writer must still open the
                // element for them.
                const auto codes = x.НомСредИдентТов;
                x = {};
                x.НомСредИдентТов = codes;
            },
            [](TNSCHFDOPPR&) {}, 161},
        {"unregistered_buyer_and_carrier",
            [](TNSCHFDOPPR& r) {
                // Pointers let one loop change both parties in place. The identity alone is
                // replaced; the carrier keeps its address, contact and bank account and must be
                // written with them.
                for (TSCHFDOPPR_User* u : {&r.СвСчФакт.СвПокуп[0], &r.СвПродПер.СвПер.ТранГруз.Перевозчик}) {
                    u->ИдСв = {};
                    u->ИдСв.СвЮлНеУч.НаимОрг = u"Globex GmbH"_s;
                    u->ИдСв.СвЮлНеУч.ИныеСвед = u"Германия"_s;
                }
            },
            [](TNSCHFDOPPR&) {}, 161},
        {"a_factor_alone_opens_the_extension",
            [](TNSCHFDOPPR& r) {
                // Taken by value before the block holding it is reset; a reference would see the
                // emptied factor.
                const TSCHFDOPPR_User factor = r.СвСчФакт.ДопСвФХЖ1.СвФактор;
                r.СвСчФакт.ДопСвФХЖ1 = {};
                r.СвСчФакт.ДопСвФХЖ1.СвФактор = factor;
            },
            [](TNSCHFDOPPR&) {}, 161},
    };
    // Everything written is read back, the transfer's text information (ИнфПолФХЖ3) included.
    TempHome home;
    // The fixture is passed as a function, so a fresh record can be built for each case and
    // changes do not leak between them. The lambda supplies the schema of each written file.
    roundTrips(
        cases, sellerTitle, ON_NSCHFDOPPR_Save, ON_NSCHFDOPPR_Read, home,
        [&](const QString& path) { return schemaOf(home, path, u"ON_NSCHFDOPPR_1_997_01_05_01_03.xsd"_s); }, 161);
}

TEST(Upd2020SellerTitle, WriterChoicesInTheXml)
{
    // check receives both the XML and the record after saving, because the writer changes its
    // argument: it stores the substitute number "б/н", sets or clears ОнЖе and fills in a missing
    // basis name.
    struct Case
    {
        const char* name;
        std::function<void(TNSCHFDOPPR&)> fill;
        std::function<void(const FnsXml::Node& doc, const TNSCHFDOPPR& written)> check;
    };
    // find searches below the node at any depth, while child looks at direct children. From the
    // document this gives the first row, the goods one; checks of the second row fetch the whole
    // list.
    const auto row = [](const FnsXml::Node& doc) { return doc.find(u"СведТов"_s); };
    const Case cases[] = {
        {"the_2020_knd_and_the_invoice_only_header", [](TNSCHFDOPPR& r) { r.Функция = u"СЧФ"_s; },
            [](const FnsXml::Node& doc, const TNSCHFDOPPR&) {
                EXPECT_EQ(doc.attr(u"КНД"_s), u"1115131"_s);
                // Tests for absence, since reading a missing attribute as text would not tell it
                // apart from an empty one.
                EXPECT_FALSE(doc.hasAttr(u"ПоФактХЖ"_s));
                EXPECT_FALSE(doc.hasAttr(u"НаимДокОпр"_s));
                EXPECT_TRUE(doc.child(u"СвПродПер"_s).isNull());
            }},
        {"empty_invoice_number_is_written_and_kept_as_bn", [](TNSCHFDOPPR& r) { r.СвСчФакт.НомерСчФ.clear(); },
            [](const FnsXml::Node& doc, const TNSCHFDOPPR& w) {
                EXPECT_EQ(doc.child(u"СвСчФакт"_s).attr(u"НомерСчФ"_s), u"б/н"_s);
                EXPECT_EQ(w.СвСчФакт.НомерСчФ, u"б/н"_s);
            }},
        {"a_branch_of_the_seller_is_not_he_himself",
            [](TNSCHFDOPPR& r) {
                r.СвСчФакт.ГрузОтпр = r.СвСчФакт.СвПрод;
                // The INN and name still match the seller, and just the КПП differs, 770102001
                // against 770101001. That is enough for the writer to spell the shipper out and to
                // clear the ОнЖе set on the next line, as a value left from earlier would be.
                r.СвСчФакт.ГрузОтпр[0].ИдСв.СвЮЛУч.КПП = u"770102001"_s;
                r.СвСчФакт.ОнЖе = u"он же"_s;
            },
            [](const FnsXml::Node& doc, const TNSCHFDOPPR& w) {
                const FnsXml::Node from = doc.find(u"ГрузОт"_s);
                EXPECT_EQ(from.find(u"СвЮЛУч"_s).attr(u"КПП"_s), u"770102001"_s);
                EXPECT_TRUE(from.child(u"ОнЖе"_s).isNull());
                EXPECT_EQ(w.СвСчФакт.ОнЖе, QString());
            }},
        {"the_seller_himself_is_on_zhe", [](TNSCHFDOPPR& r) { r.СвСчФакт.ГрузОтпр = r.СвСчФакт.СвПрод; },
            [](const FnsXml::Node& doc, const TNSCHFDOPPR& w) {
                EXPECT_EQ(doc.find(u"ГрузОт"_s).child(u"ОнЖе"_s).text(), u"он же"_s);
                EXPECT_EQ(w.СвСчФакт.ОнЖе, u"он же"_s);
            }},
        {"an_empty_first_shipper_writes_no_shipper", [](TNSCHFDOPPR& r) { r.СвСчФакт.ГрузОтпр = {TSCHFDOPPR_User {}}; },
            [](const FnsXml::Node& doc, const TNSCHFDOPPR&) { EXPECT_TRUE(doc.find(u"ГрузОт"_s).isNull()); }},
        {"two_shippers_each_in_their_own_element",
            [](TNSCHFDOPPR& r) {
                r.СвСчФакт.ГрузОтпр.push_back(organisation(u"ООО Второй склад"_s, u"7707654322"_s, {}));
            },
            [](const FnsXml::Node& doc, const TNSCHFDOPPR&) {
                const auto from = doc.child(u"СвСчФакт"_s).children(u"ГрузОт"_s);
                // Stops the check here if the count is wrong; the next line indexes the second
                // element and would run past the end.
                ASSERT_EQ(from.size(), 2u);
                EXPECT_EQ(from[1].find(u"СвЮЛУч"_s).attr(u"НаимОрг"_s), u"ООО Второй склад"_s);
            }},
        {"excise_and_tax_texts_whatever_their_case",
            [](TNSCHFDOPPR& r) {
                // The comparison ignores case, and the standard lower-case text is written, not
                // the caller's spelling. The emptied excise of the second row takes the other path
                // and becomes the amount 0.00.
                r.ТаблСчФакт.СведТов[0].Акциз = u"БЕЗ Акциза"_s;
                r.ТаблСчФакт.СведТов[0].НалСт = u"без НДС"_s; // the rate decides, whatever the amount
                r.ТаблСчФакт.СведТов[1].Акциз.clear();
            },
            [&](const FnsXml::Node& doc, const TNSCHFDOPPR&) {
                EXPECT_EQ(row(doc).find(u"БезАкциз"_s).text(), u"без акциза"_s);
                EXPECT_EQ(row(doc).child(u"СумНал"_s).child(u"БезНДС"_s).text(), u"без НДС"_s);
                const auto rows = doc.find(u"ТаблСчФакт"_s).children(u"СведТов"_s);
                EXPECT_EQ(rows[1].find(u"СумАкциз"_s).text(), u"0.00"_s);
            }},
        {"amounts_in_two_places",
            [](TNSCHFDOPPR& r) {
                // Short amounts are padded to two decimals, longer ones are kept: 100 gives
                // 100.00, 100.5 gives 100.50, and 100.125 stays as it is instead of being rounded.
                // An empty total becomes 0.00.
                r.ТаблСчФакт.СведТов[0].ЦенаТов = u"100"_s;
                r.ТаблСчФакт.СведТов[0].СтТовБезНДС = u"100.5"_s;
                r.ТаблСчФакт.СведТов[0].СтТовУчНал = u"100.125"_s;
                r.ТаблСчФакт.СтТовБезНДСВсего.clear();
            },
            [&](const FnsXml::Node& doc, const TNSCHFDOPPR&) {
                EXPECT_EQ(row(doc).attr(u"ЦенаТов"_s), u"100.00"_s);
                EXPECT_EQ(row(doc).attr(u"СтТовБезНДС"_s), u"100.50"_s);
                EXPECT_EQ(row(doc).attr(u"СтТовУчНал"_s), u"100.125"_s);
                EXPECT_EQ(doc.find(u"ВсегоОпл"_s).attr(u"СтТовБезНДСВсего"_s), u"0.00"_s);
            }},
        {"customs_codes",
            [](TNSCHFDOPPR& r) {
                // Three declarations, two results: "7" is padded to "007", the second has no code
                // and keeps its dash, and the third has neither and disappears together with its
                // number.
                r.ТаблСчФакт.СведТов[0].СвТД = {{u"7"_s, {}, u"ТД-1"_s}, {{}, u"-"_s, u"ТД-2"_s}, {{}, {}, u"ТД-3"_s}};
            },
            [&](const FnsXml::Node& doc, const TNSCHFDOPPR&) {
                const auto td = row(doc).children(u"СвТД"_s);
                ASSERT_EQ(td.size(), 2u); // a declaration without either code is left out
                EXPECT_EQ(td[0].attr(u"КодПроисх"_s), u"007"_s);
                EXPECT_FALSE(td[1].hasAttr(u"КодПроисх"_s));
                EXPECT_EQ(td[1].attr(u"ДефКодПроисх"_s), u"-"_s);
                EXPECT_EQ(td[1].attr(u"НомерТД"_s), u"ТД-2"_s);
            }},
        {"a_short_unit_code_gives_way_to_the_dash",
            [](TNSCHFDOPPR& r) {
                // Two characters where the fixture has three, "778". The writer does not pad this
                // code as it does the customs one; it omits the attribute and writes the dash.
                r.ТаблСчФакт.СведТов[0].ОКЕИ_Тов = u"77"_s;
                r.ТаблСчФакт.СведТов[0].ДефОКЕИ_Тов = u"-"_s;
            },
            [&](const FnsXml::Node& doc, const TNSCHFDOPPR&) {
                EXPECT_FALSE(row(doc).hasAttr(u"ОКЕИ_Тов"_s));
                EXPECT_EQ(row(doc).attr(u"ДефОКЕИ_Тов"_s), u"-"_s);
            }},
        {"a_too_long_program_version_is_left_out", [](TNSCHFDOPPR& r) { r.ВерсПрог = QString(41, u'v'); },
            [](const FnsXml::Node&, const TNSCHFDOPPR&) {}}, // the root is checked below
        {"a_basis_without_a_name", [](TNSCHFDOPPR& r) { r.СвПродПер.СвПер.ОснПер = {TBasisShippingType {}}; },
            [](const FnsXml::Node& doc, const TNSCHFDOPPR& w) {
                EXPECT_EQ(doc.find(u"ОснПер"_s).attr(u"НаимОсн"_s), u"Без документа-основания"_s);
                EXPECT_EQ(w.СвПродПер.СвПер.ОснПер[0].НаимОсн, u"Без документа-основания"_s);
            }},
        {"one_person_hands_over_the_goods",
            [](TNSCHFDOPPR& r) {
                // The fixture already names the seller's employee, so now both alternatives are
                // filled. The employee wins, and the outside person is silently left out of the
                // file.
                r.СвПродПер.СвПер.СвЛицПер.ИнЛицо.ФЛПер = {{}, u"Доверенность 1"_s, {u"Зайцев"_s, u"Захар"_s, {}}};
            },
            [](const FnsXml::Node& doc, const TNSCHFDOPPR&) {
                const FnsXml::Node lic = doc.find(u"СвЛицПер"_s);
                EXPECT_EQ(lic.elements().size(), 1u);
                EXPECT_FALSE(lic.child(u"РабОргПрод"_s).isNull());
            }},
        {"a_waybill_number_without_its_date",
            [](TNSCHFDOPPR& r) {
                // Two numbers against one date. The list of numbers sets how many elements are
                // written; the second gets an empty date instead of being dropped or borrowing the
                // first one's.
                r.СвПродПер.СвПер.ТранГруз.НомТранНакл = QStringList {u"ТН-1"_s, u"ТН-2"_s};
                r.СвПродПер.СвПер.ТранГруз.ДатаТранНакл = QStringList {u"15.03.2024"_s};
            },
            [](const FnsXml::Node& doc, const TNSCHFDOPPR&) {
                const auto bills = doc.find(u"ТранГруз"_s).children(u"ТранНакл"_s);
                ASSERT_EQ(bills.size(), 2u);
                EXPECT_EQ(bills[1].attr(u"НомТранНакл"_s), u"ТН-2"_s);
                // Needed beside the next check: an empty QString compares equal to a null one, so
                // the value alone would not prove that the attribute is there.
                EXPECT_TRUE(bills[1].hasAttr(u"ДатаТранНакл"_s));
                EXPECT_EQ(bills[1].attr(u"ДатаТранНакл"_s), QString());
            }},
        {"the_carriers_address_and_region",
            [](TNSCHFDOPPR& r) { r.СвПродПер.СвПер.ТранГруз.Перевозчик.Адрес.КодРегион = u"7"_s; },
            [](const FnsXml::Node& doc, const TNSCHFDOPPR&) {
                EXPECT_EQ(doc.find(u"Перевозчик"_s).find(u"АдрРФ"_s).attr(u"КодРегион"_s), u"07"_s);
            }},
        {"a_carrier_region_of_three_characters_is_left_out",
            [](TNSCHFDOPPR& r) { r.СвПродПер.СвПер.ТранГруз.Перевозчик.Адрес.КодРегион = u"077"_s; },
            [](const FnsXml::Node& doc, const TNSCHFDOPPR&) {
                // A one-character region is padded to two, but three characters are not cut down:
                // the attribute is dropped. The element itself remains because the index and the
                // street are still filled.
                const FnsXml::Node rf = doc.find(u"Перевозчик"_s).find(u"АдрРФ"_s);
                EXPECT_FALSE(rf.isNull());
                EXPECT_FALSE(rf.hasAttr(u"КодРегион"_s));
            }},
        {"the_carriers_gar_code_comes_first",
            [](TNSCHFDOPPR& r) { r.СвПродПер.СвПер.ТранГруз.Перевозчик.Адрес.КодГАР = u"12345"_s; },
            [](const FnsXml::Node& doc, const TNSCHFDOPPR&) {
                // The index, region and street from the fixture are still set, so this shows
                // precedence: once КодГАР is present the separate parts are not written at all.
                const FnsXml::Node adr = doc.find(u"Перевозчик"_s).child(u"Адрес"_s);
                EXPECT_EQ(adr.child(u"КодГАР"_s).text(), u"12345"_s);
                EXPECT_TRUE(adr.child(u"АдрРФ"_s).isNull());
            }},
    };
    eachWritten(cases, sellerTitle, ON_NSCHFDOPPR_Save,
        [](const Case& c, const FnsXml::Node& root, const TNSCHFDOPPR& written) {
            // Runs for every case, and the one with 41 characters is where both sides are false.
            // The limit is inclusive: 40 characters would still be written.
            EXPECT_EQ(root.hasAttr(u"ВерсПрог"_s), written.ВерсПрог.size() <= 40);
            c.check(root.child(u"Документ"_s), written);
        });
}

TEST(Upd2020SellerTitle, WriterRefusesAnotherTitlesIdentifier)
{
    TempHome home;
    // Differs from the accepted identifier by the N after ON_, which is enough for the writer to
    // refuse the record.
    expectIdentifierRefused(ON_NSCHFDOPPR_Save, sellerTitle(), u"ON_SCHFDOPPR_2VQ2002_2VQ1001_20240315_"_s + kGuid,
        home, u" @ON_NSCHFDOPPR_Save"_s);
}

// Free empties the record's lists, the ones of its rows too, and leaves the rest.
TEST(Upd2020SellerTitle, FreeEmptiesTheLists)
{
    TNSCHFDOPPR rec = sellerTitle();
    Free_NSCHFDOPPR(rec);
    EXPECT_TRUE(rec.СвСчФакт.СвПРД.empty());
    EXPECT_EQ(rec.СвСчФакт.ИнфПолФХЖ1, TInformationField {});
    EXPECT_FALSE(rec.СвПродПер.СвПер.ТранГруз.НомТранНакл.has_value());
    EXPECT_FALSE(rec.СвПродПер.СвПер.ТранГруз.ДатаТранНакл.has_value());
    EXPECT_FALSE(rec.ТаблСчФакт.СведТов[0].Идентиф.has_value());
    EXPECT_FALSE(rec.ТаблСчФакт.СведТов[0].Значен.has_value());
    // A second fixture with the same lists removed by hand. Comparing whole records proves that
    // Free touches nothing else, which the separate checks above cannot show. reset() is used for
    // the optional lists because an empty list that is set would not compare equal to one that is
    // not.
    TNSCHFDOPPR kept = sellerTitle();
    kept.СвСчФакт.СвПРД.clear();
    kept.СвСчФакт.ИнфПолФХЖ1 = {};
    kept.СвПродПер.СвПер.ТранГруз.НомТранНакл.reset();
    kept.СвПродПер.СвПер.ТранГруз.ДатаТранНакл.reset();
    kept.ТаблСчФакт.СведТов[0].Идентиф.reset();
    kept.ТаблСчФакт.СведТов[0].Значен.reset();
    EXPECT_EQ(rec, kept);
}

TEST(Upd2020SellerTitle, ReaderOfUnusualFiles)
{
    TempHome home;
    // Packs several oddities into one file: a shipper between two sellers, an empty excise
    // element, a dash for the tax, a total whose text starts with a capital letter, and a row
    // without an extension.
    const QString odd = writeCp1251Xml(home, u"ON_NSCHFDOPPRMARK_odd.xml"_s,
        u"<Файл ИдФайл=\"X\"><Документ Функция=\"СЧФ\"><СвСчФакт НомерСчФ=\"1\">"
        u"<СвПрод><ИдСв><СвЮЛУч НаимОрг=\"Первый\"/></ИдСв></СвПрод><ГрузОт><ОнЖе>он же</ОнЖе></ГрузОт>"
        u"<СвПрод><ИдСв><СвЮЛУч НаимОрг=\"Второй\"/></ИдСв></СвПрод></СвСчФакт><ТаблСчФакт>"
        u"<СведТов НомСтр=\"1\"><Акциз/><СумНал><ДефНДС>-</ДефНДС></СумНал></СведТов>"
        u"<ВсегоОпл><СумНалВсего><БезНДС>Без НДС</БезНДС></СумНалВсего></ВсегоОпл></ТаблСчФакт></Документ></Файл>"_s);
    TNSCHFDOPPR r;
    r.ТаблСчФакт.СведТов.resize(3); // left from an earlier file: the reader starts afresh
    ASSERT_TRUE(reads(ON_NSCHFDOPPR_Read, odd, r));
    ASSERT_EQ(r.СвСчФакт.СвПрод.size(), 2u);
    EXPECT_EQ(r.СвСчФакт.СвПрод[1].ИдСв.СвЮЛУч.НаимОрг, u"Второй"_s);
    // "он же" is kept as text and the list stays empty, the same result that the round trip of a
    // shipper equal to the seller expects.
    EXPECT_TRUE(r.СвСчФакт.ГрузОтпр.empty());
    EXPECT_EQ(r.СвСчФакт.ОнЖе, u"он же"_s);
    ASSERT_EQ(r.ТаблСчФакт.СведТов.size(), 1u);
    const TNInvoice_Item& item = r.ТаблСчФакт.СведТов[0];
    EXPECT_EQ(item.Акциз, QString());
    // The text of ДефНДС lands in the same field as an amount would, so callers of the reader can
    // meet a dash where they expect a number.
    EXPECT_EQ(item.СумНал, u"-"_s);
    EXPECT_EQ(item.ДопСведТов, TExtensions {});
    EXPECT_EQ(r.ТаблСчФакт.СумНалВсего, QString()); // "Без НДС" is not the text "без НДС"

    // Another format's file with a Документ reads as true, mostly empty.
    const QString other
        = writeCp1251Xml(home, u"other.xml"_s, u"<Файл ИдФайл=\"DP_IZVPOL_1\"><Документ КНД=\"1115110\"/></Файл>"_s);
    TNSCHFDOPPR o;
    ASSERT_TRUE(reads(ON_NSCHFDOPPR_Read, other, o));
    EXPECT_EQ(o.КНД, u"1115110"_s);
    EXPECT_TRUE(o.СвСчФакт.СвПрод.empty());

    expectWithoutTitle(ON_NSCHFDOPPR_Read, o, home, u"ON_NSCHFDOPPR_1"_s);
    expectMissingFile(ON_NSCHFDOPPR_Read, o, home);
}

TEST(Upd2020BuyerTitle, RoundTripThroughTheSchema)
{
    QV_NEEDS_SHARED_DATA();
    using Case = RoundTripCase<TNSCHFDOPPOK>;
    const Case cases[] = {
        {"acceptance_result_with_its_discrepancy_document", [](TNSCHFDOPPOK&) {}, [](TNSCHFDOPPOK&) {}, 162},
        {"no_result_code_no_element", [](TNSCHFDOPPOK& r) { r.ИнфПок.СодФХЖ4.СвПрин.КодСодОпер = {}; },
            [](TNSCHFDOPPOK&) {}, 162},
        {"result_code_alone",
            [](TNSCHFDOPPOK& r) {
                r.ИнфПок.СодФХЖ4.СвПрин.КодСодОпер = {u"1"_s, {}, {}, {}, {}, {}};
            },
            [](TNSCHFDOPPOK&) {}, 162},
        {"marking_variant_of_a_transfer_document",
            [](TNSCHFDOPPOK& r) {
                r.ИдФайл = u"ON_NSCHFDOPPOKMARK_2VQ1001_2VQ2002_20240318_"_s + kGuid;
                r.ИнфПок.СодФХЖ4.Функция = u"ДОП"_s;
            },
            [](TNSCHFDOPPOK&) {}, 184},
        {"traceability_variant",
            [](TNSCHFDOPPOK& r) { r.ИдФайл = u"ON_NSCHFDOPPOKPROS_2VQ1001_2VQ2002_20240318_"_s + kGuid; },
            [](TNSCHFDOPPOK&) {}, 172},
        {"state_contract_block_is_not_written",
            [](TNSCHFDOPPOK& r) {
                // Both a plain value and a list are filled, so the expectation of a fully default
                // block covers the two kinds of content.
                r.ИнфПок.ИнфПокГосЗакКазн.ЛицСчетПок = u"03731000001"_s;
                r.ИнфПок.ИнфПокГосЗакКазн.ИнфСведДенОбяз = {{u"1"_s, {}, u"1"_s, u"x"_s, {}, u"10.00"_s}};
            },
            [](TNSCHFDOPPOK& r) { r.ИнфПок.ИнфПокГосЗакКазн = {}; }, 162},
        {"a_private_person_signs_without_the_issuer",
            [](TNSCHFDOPPOK& r) {
                // Replaces the director entirely, so the signer is a person without an
                // organisation. ГосРегИПВыдДов is expected empty afterwards because the writer
                // leaves it out, while the other details return.
                TNSCHF_Signers s = SignerOf<TNSCHF_Signers>(2, 3, u"Доверенность 9"_s);
                s.ФЛ = {u"выдана 01.01.2024"_s, u"500100732259"_s, {}, {u"Белов"_s, u"Борис"_s, {}}};
                r.ИнфПок.Подписант = {s};
            },
            [](TNSCHFDOPPOK& r) { r.ИнфПок.Подписант[0].ФЛ.ГосРегИПВыдДов.clear(); }, 162},
    };
    TempHome home;
    roundTrips(
        cases, buyerTitle, ON_NSCHFDOPPOK_Save, ON_NSCHFDOPPOK_Read, home,
        [&](const QString& path) { return schemaOf(home, path, u"ON_NSCHFDOPPOK_1_997_02_05_01_02.xsd"_s); }, 162);
}

TEST(Upd2020BuyerTitle, WriterAndReaderEdges)
{
    TempHome home;
    // The 5.01 buyer title never carries the acceptance result, which its schema does not know.
    TSCHFDOPPOK old;
    old.ИдФайл = u"ON_SCHFDOPPOK_1"_s;
    old.ИнфПок.СодФХЖ4.СвПрин.КодСодОпер.КодИтога = u"2"_s;
    const QString oldPath = home.path(u"old.xml"_s);
    QString error;
    ASSERT_TRUE(ON_SCHFDOPPOK_Save(oldPath, old, error)) << s(error);
    // Searches the raw bytes, so the element name has to be encoded in Windows-1251 like the file;
    // a search for its UTF-8 form would find nothing and pass for the wrong reason.
    EXPECT_FALSE(readBytes(oldPath).contains(Cp1251::encode(u"КодСодОпер"_s)));

    // The 5.01 buyer title's prefix.
    expectIdentifierRefused(ON_NSCHFDOPPOK_Save, buyerTitle(), u"ON_SCHFDOPPOK_2VQ1001_2VQ2002_20240318_"_s + kGuid,
        home, u" @ON_NSCHFDOPPOK_Save"_s);

    // Read twice into one record: nothing of the first read stays behind.
    TNSCHFDOPPOK rec = buyerTitle();
    const QString path = home.path(u"buyer.xml"_s);
    ASSERT_TRUE(ON_NSCHFDOPPOK_Save(path, rec, error)) << s(error);
    // Has signers but no СодФХЖ4. The reader treats that as the end of what it can take: it
    // returns true and keeps just the identifier, КНД and the link to the seller title.
    const QString bare = writeCp1251Xml(home, u"bare.xml"_s,
        u"<Файл ИдФайл=\"ON_NSCHFDOPPOK_1\"><ИнфПок КНД=\"1115132\"><ИдИнфПрод ИдФайлИнфПр=\"P\"/>"
        u"<Подписант ОблПолн=\"1\" Статус=\"1\" ОснПолн=\"x\"/></ИнфПок></Файл>"_s);
    TNSCHFDOPPOK back;
    ASSERT_TRUE(ON_NSCHFDOPPOK_Read(path, back, error)) << s(error);
    ASSERT_TRUE(ON_NSCHFDOPPOK_Read(bare, back, error)) << s(error);
    // Built from a default record, not from the fixture, so any value surviving from the first,
    // full read makes the comparison fail.
    TNSCHFDOPPOK expected;
    expected.ИдФайл = u"ON_NSCHFDOPPOK_1"_s;
    expected.ИнфПок.КНД = u"1115132"_s;
    expected.ИнфПок.ИдИнфПрод.ИдФайлИнфПр = u"P"_s;
    EXPECT_EQ(back, expected); // no СодФХЖ4: true, and its signers are not read
}

// The newer 5.03 layout renames some fields (НомерДок, ДенИзм, ДокПодтвОтгрНом): they read as empty, and the
// reader still takes what it knows.
TEST(Upd2020SellerTitle, NewerRevisionSamplesRead)
{
    QV_NEEDS_SHARED_DATA();
    for (const char* name : {"upd-schf.xml", "upd_example.xml", "upd_example_utf8.xml"}) {
        SCOPED_TRACE(name);
        // Declared inside the loop so that each sample starts from an empty record, and filled
        // lists cannot come from the previous file.
        TNSCHFDOPPR r;
        QString error;
        ASSERT_TRUE(ON_NSCHFDOPPR_Read(SharedTestData(u"fns/samples/"_s + QString::fromUtf8(name)), r, error))
            << s(error);
        EXPECT_EQ(r.КНД, u"1115131"_s);
        EXPECT_EQ(r.СвСчФакт.НомерСчФ, QString());
        EXPECT_FALSE(r.СвСчФакт.СвПрод.empty());
        EXPECT_FALSE(r.ТаблСчФакт.СведТов.empty());
        EXPECT_EQ(r.СвСчФакт.КодОКВ, QString()); // held in ДенИзм in that layout
        EXPECT_FALSE(r.Подписант.empty());
    }
}
