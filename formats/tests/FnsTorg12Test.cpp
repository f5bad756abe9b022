// The TORG-12 5.01 titles: both writers checked against the published schemas, identified and read back;
// the shape of the written blocks; readers of incomplete files.

#include "FnsTorg12.h"
#include "FnsSchema.h"
#include "FnsTestUtil.h"
#include "UNIT_XML.h"

using namespace Qt::StringLiterals;

namespace {

// Builds one filled seller record and one filled buyer record, and sends changed copies of them
// through the writers, the published schemas and the readers. SellerTitle() and BuyerTitle()
// return a new record at each call, so a test can spoil its copy without touching another test.
// Round trips compare whole records, while the shape tests open the written XML and look at single
// elements. The buyer's record quotes the seller's file identifier, date and time, and kGuid is
// part of both identifiers, so these values must change together. The last test ties both records
// to stored fixtures, so a value changed in either builder has to be carried over there too.
const QString kGuid = u"5B0C7E2A-1D3F-4A5B-8C9D-0E1F2A3B4C5D"_s;

// Fixes the powers at 1 and the text that goes with them, which leaves the organisation and its
// person as the only things a caller varies.
TTOVTORG_Signers organisationSigner(const TSignerOrg& org)
{
    return OrganisationSigner<TTOVTORG_Signers>(1, u"Должностные обязанности"_s, org);
}

// The amounts are the same for every row and agree with each other: 10 net at 100.00 gives
// 1000.00, the tax is 200.00, and together they make 1200.00. SellerTitle() relies on this for its
// totals.
TTOVTORG_InfoItem goodsRow(const QString& number, const QString& name)
{
    TTOVTORG_InfoItem i;
    i.НомТов = number;
    i.НаимТов = name;
    i.ХарактерТов = u"белый"_s;
    i.СортТов = u"1"_s;
    // The number is joined as text, not added: row "2" gets the article "A-2" and the code "1002",
    // so two rows can be told apart after reading.
    i.АртикулТов = u"A-"_s + number;
    i.КодТов = u"100"_s + number;
    i.НаимЕдИзм = u"шт"_s;
    i.ОКЕИ_Тов = u"796"_s;
    i.ВидУпак = u"коробка"_s;
    i.Место = u"1"_s;
    i.КолМест = u"2"_s;
    i.Брутто = u"10.5"_s;
    i.НеттоПередано = u"10"_s;
    i.Цена = u"100.00"_s;
    i.СтБезНДС = u"1000.00"_s;
    i.НалСт = u"20%"_s;
    i.СумНДС = u"200.00"_s;
    i.СтУчНДС = u"1200.00"_s;
    i.КорСчДебет = u"410100000"_s;
    i.КорСчКредит = u"600100000"_s;
    return i;
}

} // namespace

// A seller title as the creation form fills it: one kind per party, person and signer.
TTOVTORGPR SellerTitle()
{
    TTOVTORGPR r;
    // The date and time members are passed separately because they are named differently in the
    // two records: ДатаИнфПр and ВремИнфПр here, ДатаИнфПок and ВремИнфПок in the buyer's title.
    TitleHead(r, u"DP_TOVTORGPR_2VQ2_2VQ1_20240201_"_s + kGuid, u"2VQ2"_s, u"2VQ1"_s, r.ДатаИнфПр, r.ВремИнфПр,
        {u"1175010"_s, u"01.02.2024"_s, u"09.30.00"_s, u"ООО \"Ромашка\", ИНН/КПП 7701234567/770101001"_s,
            u"Доверенность № 5"_s});

    // s, c, g and f are references into r. Dropping an ampersand would fill a copy and leave that
    // part of the returned title empty.
    TInformationSellerExceptInformationAssortment& s = r.СвДокПТПрКроме.СвДокПТПр;
    s.НаимДок = {u"Документ о передаче товара при торговых операциях"_s, u"Товарная накладная"_s};
    s.ИдентДок = {u"ТН-17"_s, u"01.02.2024"_s};
    s.ИспрДокПТ = {u"1"_s, u"02.02.2024"_s};
    s.ДенИзм = {u"643"_s, u"Российский рубль"_s, u"1.0000"_s};
    TTOVTORGPRContentFactEconomicLife& c = s.СодФХЖ1;
    c.ГрузОтпр = Torg12Party(u"ООО \"Ромашка\""_s, u"7701234567"_s, u"770101001"_s);
    // The consignee is an entrepreneur, the buyer below a foreign organisation and the carrier a
    // private person, so one title takes the writer and the reader through several kinds of party
    // while each party still has just one.
    c.ГрузПолуч.ИдСв.СвИП
        = {u"500100732259"_s, u"ОГРНИП 304500116000157"_s, u"склад"_s, {u"Петров"_s, u"Пётр"_s, u"Петрович"_s}};
    c.ГрузПолуч.Адрес.КодСтр = u"276"_s;
    c.ГрузПолуч.Адрес.АдрТекст = u"Berlin, Hauptstraße 1"_s;
    c.Продавец = Torg12Party(u"ООО \"Ромашка\""_s, u"7701234567"_s, u"770101001"_s);
    c.Покупатель.ИдСв.СвОрг.ИнОрг = {u"Filiale GmbH"_s, u"без регистрации"_s, u"276"_s};
    // The second basis has a name and nothing else, so the round trip also covers a basis whose
    // number, date and details are empty.
    c.Основание = {{u"Договор"_s, u"Д-1"_s, u"10.01.2024"_s, u"поставка"_s}, {u"Заказ"_s, {}, {}, {}}};
    c.Перевозчик.ИдСв.СвФЛ = {u"500100732260"_s, u"водитель"_s, {u"Сидоров"_s, u"Семён"_s, {}}};
    c.ИдГосКон = u"1234567890"_s;
    c.ВидОперации = u"Продажа"_s;
    c.ИнфПолФХЖ1.ИдФайлИнфПол = u"1A2B3C4D-0000-4000-8000-00000000000A"_s;
    // Идентиф and Значен are parallel lists: entry 0 of one belongs to entry 0 of the other. They
    // must stay equally long here, since an entry without its partner is not written and the
    // record read back would differ.
    c.ИнфПолФХЖ1.Идентиф = QStringList {u"Склад"_s};
    c.ИнфПолФХЖ1.Значен = QStringList {u"№ 3"_s};

    TContentFactEconomicLife2& g = r.СвДокПТПрКроме.СодФХЖ2;
    // The second name holds angle brackets and an ampersand. It comes back unchanged only if the
    // writer escapes them; raw, they would make the XML malformed.
    g.СвТов = {goodsRow(u"1"_s, u"Бумага А4"_s), goodsRow(u"2"_s, u"Ручка <синяя> & Ко"_s)};
    g.СвТов[0].НадлОтп = u"0.5"_s;
    // Two pairs on the first row only. ShapeOfTheWrittenBlocks expects the second of them to be
    // Срок with 2026, so their order matters.
    g.СвТов[0].ИнфПолФХЖ2.Идентиф = QStringList {u"Партия"_s, u"Срок"_s};
    g.СвТов[0].ИнфПолФХЖ2.Значен = QStringList {u"П-5"_s, u"2026"_s};
    // These totals are typed in, not computed. They are the sums of the two rows: 2 + 2 = 4
    // places, 10.5 + 10.5 = 21 gross, 10 + 10 = 20 net, then 2000.00, 400.00 and 2400.00. Adding a
    // row or changing goodsRow() means changing them as well.
    g.Всего = {u"4"_s, u"21"_s, u"20"_s, u"2000.00"_s, u"400.00"_s, u"2400.00"_s};

    TContentFactEconomicLife3& f = r.СодФХЖ3;
    f.СодОпер = u"Товары переданы"_s;
    f.ДатаОтпуск = u"01.02.2024"_s;
    f.КолПрил = u"2"_s;
    f.СвЛицОтпГруз.РабОргПрод = {u"Кладовщик"_s, u"смена 2"_s, u"Приказ 7"_s, {u"Орлова"_s, u"Ольга"_s, u"Олеговна"_s}};
    // Numbers and dates pair up by position, like the identifier lists. The shape test later
    // shortens the dates to one and expects a single ТранНакл.
    f.НомТранНакл = QStringList {u"ТрН-1"_s, u"ТрН-2"_s};
    f.ДатаТранНакл = QStringList {u"01.02.2024"_s, u"02.02.2024"_s};
    f.ИнфПолФХЖ3.Идентиф = QStringList {u"Пломба"_s};
    f.ИнфПолФХЖ3.Значен = QStringList {u"П-77"_s};
    r.Подписант = {organisationSigner(Torg12Director(u"ООО \"Ромашка\""_s))};
    return r;
}

// The buyer's answer to SellerTitle().
TTOVTORGPOK BuyerTitle()
{
    TTOVTORGPOK r;
    TitleHead(r, u"DP_TOVTORGPOK_2VQ1_2VQ2_20240202_"_s + kGuid, u"2VQ1"_s, u"2VQ2"_s, r.ДатаИнфПок, r.ВремИнфПок,
        {u"1175011"_s, u"03.02.2024"_s, u"11.22.33"_s, u"АО \"Василёк\""_s, u"Доверенность № 9"_s});
    // Repeats the identifier, date and time set in SellerTitle(). The two signature texts differ
    // so that WriterAndReaderEdges can check that their order is kept.
    r.ИдДокПТПр = {u"DP_TOVTORGPR_2VQ2_2VQ1_20240201_"_s + kGuid, u"01.02.2024"_s, u"09.30.00"_s,
        {u"MIIBsignatureOne=="_s, u"MIIBsignatureTwo=="_s}};
    TContentFactEconomicLife4& c = r.СодФХЖ4;
    c.НаимДокОпрПр = u"Товарная накладная"_s;
    c.НомДокПТПр = u"ТН-17"_s;
    c.ДатаДокПТПр = u"01.02.2024"_s;
    c.ГрузПолучил.СодОпер = u"Товары приняты без расхождений"_s;
    c.ГрузПолучил.ДатаПолуч = u"02.02.2024"_s;
    c.ГрузПолучил.СвЛицПолГруз.РабОргПок
        = {u"Кладовщик"_s, u"смена 1"_s, u"Приказ 3"_s, {u"Зайцев"_s, u"Захар"_s, u"Ильич"_s}};
    c.ВидОперации = u"Покупка"_s;
    c.ИнфПолФХЖ4.ИдФайлИнфПол = u"1A2B3C4D-0000-4000-8000-00000000000B"_s;
    c.ИнфПолФХЖ4.Идентиф = QStringList {u"Склад"_s};
    c.ИнфПолФХЖ4.Значен = QStringList {u"№ 1"_s};
    r.Подписант = {organisationSigner(
        {{}, u"5009876546"_s, u"АО \"Василёк\""_s, u"Генеральный директор"_s, {}, {u"Сергеев"_s, u"Сергей"_s, {}}})};
    return r;
}

TEST(Torg12SellerTitle, RoundTripThroughThePublishedSchema)
{
    using C = RoundTripCase<TTOVTORGPR>;
    // The return type is spelled out because a lambda without it would return a copy, and every
    // change made through c1(r) would be lost.
    const auto c1
        = [](TTOVTORGPR& r) -> TTOVTORGPRContentFactEconomicLife& { return r.СвДокПТПрКроме.СвДокПТПр.СодФХЖ1; };
    // A case has a name and a change applied before saving. A second function is given where the
    // record read back should differ from the one written, and it describes that expected record.
    const C cases[] = {
        {"one_kind_per_party", [](TTOVTORGPR&) {}},
        {"entrepreneur_and_private_person_signers",
            [](TTOVTORGPR& r) {
                // Replaces the whole list, so the organisation signer is gone and each of the two
                // new signers has a single kind filled.
                r.Подписант = {Torg12EntrepreneurSigner(), Torg12PersonSigner()};
            }},
        {"representative_hands_over",
            [](TTOVTORGPR& r) {
                // The employee is emptied before another person is put in; otherwise both would be
                // written, since the writer outputs every filled kind.
                r.СодФХЖ3.СвЛицОтпГруз.РабОргПрод = {};
                r.СодФХЖ3.СвЛицОтпГруз.ИнЛицо.ПредОргПер = {u"Экспедитор"_s, u"иные"_s, u"ООО Логистика"_s,
                    u"Доверенность 7"_s, u"Приказ 3"_s, {u"Лебедев"_s, u"Лев"_s, {}}};
            }},
        {"private_person_hands_over_alone",
            [](TTOVTORGPR& r) {
                r.СодФХЖ3.СвЛицОтпГруз.РабОргПрод = {};
                r.СодФХЖ3.СвЛицОтпГруз.ИнЛицо.ФЛ = {u"паспорт"_s, u"Доверенность 8"_s, {u"Зайцев"_s, u"Захар"_s, {}}};
            }},
        {"minimal_title",
            [&](TTOVTORGPR& r) {
                WithoutOptionalHead(r);
                r.СвДокПТПрКроме.СвДокПТПр.ИдентДок.НомДокПТ.clear();
                r.СвДокПТПрКроме.СвДокПТПр.ИспрДокПТ = {};
                r.СвДокПТПрКроме.СвДокПТПр.ДенИзм = {u"643"_s, {}, {}};
                // Both parties are copied by value before the block is reset. References would
                // point into the block and be empty by the time they are put back.
                const TTOVTORGPR_User seller = c1(r).Продавец;
                const TTOVTORGPR_User payer = c1(r).Покупатель;
                c1(r) = {};
                c1(r).Продавец = seller;
                c1(r).Покупатель = payer;
                // Seller, buyer and one basis with just a name are all that is put back into the
                // block. Everything else in it stays empty, and the file must still satisfy the
                // schema.
                c1(r).Основание = {{u"Без договора"_s, {}, {}, {}}};
                r.СвДокПТПрКроме.СодФХЖ2.Всего = {};
                r.СодФХЖ3 = {};
                r.СодФХЖ3.СодОпер = u"Товары переданы"_s;
            }},
        {"values_beyond_their_bounds_are_left_out",
            [&](TTOVTORGPR& r) {
                HeadBeyondBounds(r);
                // The 11 character ОКПО, the five character file identifier and the 61 character
                // patronymic are meant to disappear from the file. They are neither cut to length
                // nor a reason for the save to fail.
                c1(r).ГрузОтпр.ОКПО = QString(11, u'1');
                c1(r).ИнфПолФХЖ1.ИдФайлИнфПол = u"short"_s;
                r.СодФХЖ3.СвЛицОтпГруз.РабОргПрод.ФИО.Отчество = QString(61, u'ю');
            },
            [&](TTOVTORGPR& r) {
                // Mirrors the function above: each value spoiled there is cleared here. A new
                // spoiled value needs its own line in both, or the comparison fails.
                WithoutOptionalHead(r);
                c1(r).ГрузОтпр.ОКПО.clear();
                c1(r).ИнфПолФХЖ1.ИдФайлИнфПол.clear();
                r.СодФХЖ3.СвЛицОтпГруз.РабОргПрод.ФИО.Отчество.clear();
            }},
    };
    // SellerTitle is handed over as a function, not as a record, so a case need not inherit the
    // changes of the one before it. The seller's reader is called TOVTORG_Read, without the PR
    // that its writer has.
    publishedRoundTrips(cases, SellerTitle, TOVTORGPR_Save, TOVTORG_Read, XSD_DP_TOVTORGPR, 58);
}

TEST(Torg12BuyerTitle, RoundTripThroughThePublishedSchema)
{
    using C = RoundTripCase<TTOVTORGPOK>;
    // Returns a reference for the same reason as c1 in the seller's test: the cases assign through
    // it.
    const auto lic
        = [](TTOVTORGPOK& r) -> TInformationPersonReceiveGoods_TOVTORG& { return r.СодФХЖ4.ГрузПолучил.СвЛицПолГруз; };
    const C cases[] = {
        {"employee_receives", [](TTOVTORGPOK&) {}},
        {"representative_receives",
            [&](TTOVTORGPOK& r) {
                lic(r).РабОргПок = {};
                lic(r).ПредОргПол = {u"Экспедитор"_s, u"иные"_s, u"ООО Логистика"_s, u"Доверенность 7"_s, u"Приказ 3"_s,
                    {u"Лебедев"_s, u"Лев"_s, {}}};
            }},
        {"private_person_receives",
            [&](TTOVTORGPOK& r) {
                lic(r).РабОргПок = {};
                lic(r).ФЛ = {u"Доверенность 8"_s, u"паспорт"_s, {u"Зайцев"_s, u"Захар"_s, {}}};
            }},
        {"minimal_title",
            [&](TTOVTORGPOK& r) {
                WithoutOptionalHead(r);
                // The right side is built in full before it is assigned, so the file identifier
                // can be taken from the very block being replaced. One signature stays; the date
                // and time go.
                r.ИдДокПТПр = {r.ИдДокПТПр.ИдФайлИнфПр, {}, {}, {u"MIIB"_s}};
                r.СодФХЖ4.НомДокПТПр.clear();
                r.СодФХЖ4.ГрузПолучил.ДатаПолуч.clear();
                // Nobody is named as the receiver at all, and the title must still pass the
                // schema.
                lic(r) = {};
                r.СодФХЖ4.ВидОперации.clear();
                r.СодФХЖ4.ИнфПолФХЖ4 = {};
            }},
        {"operation_kind_beyond_its_bound_is_left_out",
            [](TTOVTORGPOK& r) { r.СодФХЖ4.ВидОперации = QString(256, u'в'); },
            [](TTOVTORGPOK& r) { r.СодФХЖ4.ВидОперации.clear(); }},
    };
    // The last case writes an operation kind of 256 characters and expects it back empty with the
    // rest of the title unchanged.
    publishedRoundTrips(cases, BuyerTitle, TOVTORGPOK_Save, TOVTORGPOK_Read, XSD_DP_TOVTORGPOK, 59);
}

TEST(Torg12SellerTitle, ShapeOfTheWrittenBlocks)
{
    // The record is made incomplete on purpose, so its XML is examined directly, with neither a
    // schema check nor a comparison of records.
    TempHome home;
    TTOVTORGPR rec = SellerTitle();
    TTOVTORGPRContentFactEconomicLife& c = rec.СвДокПТПрКроме.СвДокПТПр.СодФХЖ1;
    // Emptied first to drop the address and the other details from SellerTitle(). What remains is
    // an organisation with a name and a tax number, so КПП must be absent as an attribute, not
    // present and empty.
    c.ГрузОтпр = {};
    c.ГрузОтпр.ИдСв.СвОрг.СвЮЛ = {u"ООО Только"_s, u"7701234567"_s, {}};
    c.ГрузПолуч = Torg12Party({}, {}, {}); // an address and bank details but nobody named
    // A correction date without its number: the whole ИспрДокПТ block is expected to stay out of
    // the file.
    rec.СвДокПТПрКроме.СвДокПТПр.ИспрДокПТ = {{}, u"02.02.2024"_s};
    rec.СвДокПТПрКроме.СодФХЖ2.Всего = {};
    // The employee has a position and a first name but no surname, and is expected to be left out
    // entirely. The private person on the next line has a surname and is written.
    rec.СодФХЖ3.СвЛицОтпГруз.РабОргПрод = {u"Кладовщик"_s, {}, {}, {{}, u"Ольга"_s, {}}};
    rec.СодФХЖ3.СвЛицОтпГруз.ИнЛицо.ФЛ = {{}, {}, {u"Зайцев"_s, u"Захар"_s, {}}};
    // Lists of unequal length: only complete pairs are written.
    rec.СодФХЖ3.ДатаТранНакл = QStringList {u"01.02.2024"_s};
    // One identifier against no values gives no pairs at all, while two waybill numbers against
    // one date give one ТранНакл.
    rec.СодФХЖ3.ИнфПолФХЖ3.Значен = QStringList {};
    const QString path = home.path(u"shape.xml"_s);
    FnsXml::Document doc;
    const FnsXml::Node root = writtenRoot(doc, TOVTORGPR_Save, rec, path);
    const FnsXml::Node c1 = root.find(u"СодФХЖ1"_s);
    const FnsXml::Node shipper = c1.child(u"ГрузОтпр"_s);
    EXPECT_EQ(shipper.child(u"ИдСв"_s).child(u"СвОрг"_s).child(u"СвЮЛ"_s).attr(u"НаимОрг"_s), u"ООО Только"_s);
    EXPECT_FALSE(shipper.child(u"ИдСв"_s).child(u"СвОрг"_s).child(u"СвЮЛ"_s).hasAttr(u"КПП"_s));
    EXPECT_TRUE(c1.child(u"ГрузПолуч"_s).isNull());
    EXPECT_TRUE(root.find(u"ИспрДокПТ"_s).isNull());
    EXPECT_TRUE(root.find(u"Всего"_s).isNull());
    const FnsXml::Node lic = root.find(u"СвЛицОтпГруз"_s);
    EXPECT_TRUE(lic.child(u"РабОргПрод"_s).isNull());
    ASSERT_EQ(lic.children(u"ИнЛицо"_s).size(), 1u);
    EXPECT_FALSE(lic.child(u"ИнЛицо"_s).child(u"ФЛ"_s).isNull());
    EXPECT_EQ(root.find(u"СодФХЖ3"_s).children(u"ТранНакл"_s).size(), 1u);
    EXPECT_EQ(root.find(u"СодФХЖ3"_s).children(u"ИнфПолФХЖ3"_s).size(), 0u);
    // find() stops at the first СвТов, the only row that carries pairs.
    const std::vector<FnsXml::Node> pairs = root.find(u"СвТов"_s).children(u"ИнфПолФХЖ2"_s);
    ASSERT_EQ(pairs.size(), 2u);
    EXPECT_EQ(pairs[1].attr(u"Идентиф"_s), u"Срок"_s);
    EXPECT_EQ(pairs[1].attr(u"Значен"_s), u"2026"_s);
    // Numbers as they stand, no padding.
    EXPECT_EQ(root.find(u"СвТов"_s).attr(u"Брутто"_s), u"10.5"_s);
    EXPECT_TRUE(QFileInfo(path).size() > 0);
    // Searches the raw bytes, so the schema attribute would be noticed on whatever element it
    // stood.
    EXPECT_FALSE(readBytes(path).contains("noNamespaceSchemaLocation"));
}

// The writers put every filled kind into the file, as the record asks; the published schemas allow one of
// each, so the schema check the callers run refuses such a file, and the reader keeps the first signer kind.
TEST(Torg12Titles, EveryFilledKindIsWrittenAndTheSchemaRefusesIt)
{
    SKIP_WITHOUT_SCHEMA(sharedXsd(QString::fromUtf16(XSD_DP_TOVTORGPR)));
    TempHome home;
    QString error;
    TTOVTORGPR seller = SellerTitle();
    // SellerTitle() has already filled ЮЛ, so this signer now has two kinds. The consignor and the
    // persons handing over are doubled in the same way below.
    seller.Подписант[0].ФЛ = {u"500100732260"_s, {}, {u"Белов"_s, u"Борис"_s, {}}};
    seller.СвДокПТПрКроме.СвДокПТПр.СодФХЖ1.ГрузОтпр.ИдСв.СвИП
        = {u"500100732259"_s, {}, {}, {u"Петров"_s, u"Пётр"_s, {}}};
    seller.СодФХЖ3.СвЛицОтпГруз.ИнЛицо.ПредОргПер
        = {u"Экспедитор"_s, {}, u"ООО Логистика"_s, {}, {}, {u"Лебедев"_s, u"Лев"_s, {}}};
    seller.СодФХЖ3.СвЛицОтпГруз.ИнЛицо.ФЛ = {{}, {}, {u"Зайцев"_s, u"Захар"_s, {}}};
    const QString sellerPath = home.path(seller.ИдФайл + u".xml"_s);
    ASSERT_TRUE(TOVTORGPR_Save(sellerPath, seller, error)) << s(error);
    {
        FnsXml::Document doc;
        const FnsXml::Node root = loadRoot(doc, sellerPath);
        const FnsXml::Node signer = root.find(u"Подписант"_s);
        EXPECT_FALSE(signer.child(u"ФЛ"_s).isNull());
        EXPECT_FALSE(signer.child(u"ЮЛ"_s).isNull());
        const FnsXml::Node id = root.find(u"ГрузОтпр"_s).child(u"ИдСв"_s);
        EXPECT_FALSE(id.child(u"СвИП"_s).isNull());
        EXPECT_FALSE(id.child(u"СвОрг"_s).isNull());
        // The representative and the private person get an ИнЛицо element each. The employee is
        // not counted, as РабОргПрод stands directly under СвЛицОтпГруз.
        EXPECT_EQ(root.find(u"СвЛицОтпГруз"_s).children(u"ИнЛицо"_s).size(), 2u);
    }
    // The save above succeeded on the same record: the writer does not validate its output, so a
    // caller has to run this check before relying on the file.
    EXPECT_FALSE(Check_XML(sellerPath, sharedXsd(QString::fromUtf16(XSD_DP_TOVTORGPR)), error));
    TTOVTORGPR back;
    ASSERT_TRUE(TOVTORG_Read(sellerPath, back, error)) << s(error);
    // The private person wins and the organisation is lost on reading, which is why the seller's
    // record is compared block by block and not as a whole.
    EXPECT_EQ(back.Подписант[0].ФЛ, seller.Подписант[0].ФЛ);
    EXPECT_EQ(back.Подписант[0].ЮЛ, TSignerOrg {});
    // Every party kind and both other persons come back.
    EXPECT_EQ(back.СвДокПТПрКроме, seller.СвДокПТПрКроме);
    EXPECT_EQ(back.СодФХЖ3, seller.СодФХЖ3);

    TTOVTORGPOK buyer = BuyerTitle();
    buyer.СодФХЖ4.ГрузПолучил.СвЛицПолГруз.ПредОргПол
        = {u"Экспедитор"_s, {}, u"ООО Логистика"_s, {}, {}, {u"Лебедев"_s, u"Лев"_s, {}}};
    const QString buyerPath = home.path(buyer.ИдФайл + u".xml"_s);
    ASSERT_TRUE(TOVTORGPOK_Save(buyerPath, buyer, error)) << s(error);
    {
        FnsXml::Document doc;
        const FnsXml::Node got = loadRoot(doc, buyerPath).find(u"ГрузПолучил"_s);
        // The buyer's title repeats the outer СвЛицПолГруз for each person, unlike the seller's,
        // which keeps one outer block with several ИнЛицо inside.
        const std::vector<FnsXml::Node> persons = got.children(u"СвЛицПолГруз"_s);
        ASSERT_EQ(persons.size(), 2u);
        EXPECT_FALSE(persons[0].child(u"РабОргПок"_s).isNull()); // the employee first
        EXPECT_FALSE(persons[1].child(u"ИнЛицо"_s).child(u"ПредОргПол"_s).isNull());
    }
    EXPECT_FALSE(Check_XML(buyerPath, sharedXsd(QString::fromUtf16(XSD_DP_TOVTORGPOK)), error));
    TTOVTORGPOK buyerBack;
    ASSERT_TRUE(TOVTORGPOK_Read(buyerPath, buyerBack, error)) << s(error);
    EXPECT_EQ(buyerBack, buyer);
}

TEST(Torg12BuyerTitle, WriterAndReaderEdges)
{
    TempHome home;
    QString error;
    TTOVTORGPOK rec = BuyerTitle();
    // An empty form version is filled in by the writer, both in the file and in the caller's own
    // record, so saving can change the record passed in.
    rec.ВерсФорм.clear();
    const QString first = home.path(u"first.xml"_s);
    ASSERT_TRUE(TOVTORGPOK_Save(first, rec, error)) << s(error);
    EXPECT_EQ(rec.ВерсФорм, u"5.01"_s);
    FnsXml::Document doc;
    const FnsXml::Node root = loadRoot(doc, first);
    EXPECT_EQ(root.attr(u"ВерсФорм"_s), u"5.01"_s);
    const std::vector<FnsXml::Node> signatures = root.find(u"ИдДокПТПр"_s).children(u"ЭП"_s);
    ASSERT_EQ(signatures.size(), 2u);
    EXPECT_EQ(signatures[0].text(), u"MIIBsignatureOne=="_s);
    EXPECT_EQ(signatures[1].text(), u"MIIBsignatureTwo=="_s);

    // A second file read into the same record leaves that file's signers and pairs only.
    TTOVTORGPOK other = BuyerTitle();
    other.Подписант.resize(2);
    // The second signer is a copy of the first with another surname, so that a swapped or repeated
    // signer would be noticed.
    other.Подписант[1] = other.Подписант[0];
    other.Подписант[1].ЮЛ.ФИО.Фамилия = u"Второй"_s;
    // Two identifiers against one value: "a" with "1" is a complete pair, "b" has no partner and
    // is dropped.
    other.СодФХЖ4.ИнфПолФХЖ4 = {QStringList {u"a"_s, u"b"_s}, QStringList {u"1"_s}, {}};
    other.СодФХЖ4.ГрузПолучил.СвЛицПолГруз = {};
    const QString second = home.path(u"second.xml"_s);
    ASSERT_TRUE(TOVTORGPOK_Save(second, other, error)) << s(error);
    TTOVTORGPOK read;
    // Both files go into one record with no reset in between. A reader that appended would end
    // with three signers, and one that skipped missing blocks would keep the employee of the first
    // file.
    ASSERT_TRUE(TOVTORGPOK_Read(first, read, error)) << s(error);
    ASSERT_TRUE(TOVTORGPOK_Read(second, read, error)) << s(error);
    ASSERT_EQ(read.Подписант.size(), 2u);
    EXPECT_EQ(read.Подписант[1].ЮЛ.ФИО.Фамилия, u"Второй"_s);
    EXPECT_EQ(read.СодФХЖ4.ИнфПолФХЖ4.Идентиф, QStringList {u"a"_s}); // only the complete pair was written
    EXPECT_EQ(read.СодФХЖ4.ГрузПолучил.СвЛицПолГруз, TInformationPersonReceiveGoods_TOVTORG {});

    TOVTORGPOK_Free(read);
    EXPECT_EQ(read, TTOVTORGPOK {});
}

TEST(Torg12Titles, WriterRefusalsAndIncompleteFiles)
{
    TempHome home;
    // Each writer is offered the other title's prefix, so the two kinds of file cannot be saved
    // under each other's identifiers.
    expectIdentifierRefused(TOVTORGPR_Save, SellerTitle(), u"DP_TOVTORGPOK_x"_s, home, u" @TOVTORGPR_Save"_s);
    TTOVTORGPOK buyer = BuyerTitle();
    buyer.ВерсФорм.clear();
    expectIdentifierRefused(TOVTORGPOK_Save, buyer, u"DP_TOVTORGPR_x"_s, home, u" @TOVTORGPOK_Save"_s);

    TTOVTORGPR seller = SellerTitle();
    expectMissingFile(TOVTORG_Read, seller, home);

    // No Документ: false without a text. The seller reader keeps what the record held.
    TTOVTORGPR kept;
    // A marker value: if it survives the failed read, the reader did not reset the record before
    // finding that the title is missing.
    kept.КНД = u"kept"_s;
    expectWithoutTitle(TOVTORG_Read, kept, home, u"DP_TOVTORGPR_1"_s);
    EXPECT_EQ(kept.КНД, u"kept"_s);
    QString error;

    // A title with its document only: true, every block empty; signer numbers take their defaults.
    const QString bare = writeCp1251Xml(home, u"bare.xml"_s,
        u"<Файл ИдФайл=\"DP_TOVTORGPR_1\"><Документ КНД=\"1175010\"><Подписант ОснПолн=\"x\"/></Документ></Файл>"_s);
    TTOVTORGPR r;
    ASSERT_TRUE(TOVTORG_Read(bare, r, error)) << s(error);
    EXPECT_EQ(r.КНД, u"1175010"_s);
    ASSERT_EQ(r.Подписант.size(), 1u);
    // A missing ОблПолн becomes 0 and a missing Статус becomes 1, so after reading a caller cannot
    // tell a default from a number that stood in the file.
    EXPECT_EQ(r.Подписант[0].ОблПолн, 0);
    EXPECT_EQ(r.Подписант[0].Статус, 1);
    EXPECT_TRUE(r.СвДокПТПрКроме.СодФХЖ2.СвТов.empty());

    TTOVTORGPR full = SellerTitle();
    TOVTORGPR_Free(full);
    EXPECT_TRUE(full.СвДокПТПрКроме.СодФХЖ2.СвТов.empty());
    EXPECT_TRUE(full.СвДокПТПрКроме.СвДокПТПр.СодФХЖ1.Основание.empty());
    // After freeing, the optional lists hold no value at all, which is a different state from
    // holding an empty list.
    EXPECT_FALSE(full.СодФХЖ3.НомТранНакл.has_value());
    EXPECT_FALSE(full.СвДокПТПрКроме.СвДокПТПр.СодФХЖ1.ИнфПолФХЖ1.Идентиф.has_value());
}

// The print-form tests and the render tool read the titles from these files; they stay what the writers
// write for SellerTitle() and BuyerTitle().
TEST(Torg12Titles, FixturesAreWhatTheWritersWrite)
{
    TempHome home;
    QString error;
    const QString seller = home.path(u"seller.xml"_s);
    ASSERT_TRUE(TOVTORGPR_Save(seller, SellerTitle(), error)) << s(error);
    expectFixture(seller, u"DP_TOVTORGPR_seller.xml"_s);
    // A named variable is needed because TOVTORGPOK_Save may write the form version into its
    // argument, and a temporary cannot be bound to such a parameter.
    TTOVTORGPOK buyer = BuyerTitle();
    const QString answer = home.path(u"buyer.xml"_s);
    ASSERT_TRUE(TOVTORGPOK_Save(answer, buyer, error)) << s(error);
    expectFixture(answer, u"DP_TOVTORGPOK_buyer.xml"_s);
}
