// The УПД 5.01 titles: the seller's title read from a published-layout file, the buyer's title written,
// checked against the published schema and read back.

#include "FnsUpd501.h"
#include "FnsSchema.h"
#include "FnsTestUtil.h"
#include "UNIT_XML.h"

using namespace Qt::StringLiterals;

namespace {

// Both titles of the exchange share this GUID: the buyer's own ИдФайл, the seller identifier it
// answers, and the ИдФайл that PublishedLayoutReadInFull expects in the fixture. Changing it here
// means changing the fixture as well.
const QString kGuid = u"5B0C7E2A-1D3F-4A5B-8C9D-0E1F2A3B4C5D"_s;

// Builds a new signer on each call, so a case may alter its own copy. The quote marks in the
// organisation name have to come through XML escaping unchanged.
TSCHF_Signers organisationSigner()
{
    return OrganisationSigner<TSCHF_Signers>(1, u"Должностные обязанности"_s,
        {{}, u"5009876546"_s, u"АО \"Василёк\""_s, u"Генеральный директор"_s, {},
            {u"Сергеев"_s, u"Сергей"_s, u"Сергеевич"_s}});
}

// A buyer title as the viewer fills it for a received seller title.
TSCHFDOPPOK buyerTitle()
{
    // The two participant codes stand in the opposite order to the seller identifier set further
    // down: the seller's title goes out from 2VQ1, and this answer goes back from 2VQ2.
    TSCHFDOPPOK r;
    TitleHead(r, u"ON_SCHFDOPPOK_2VQ1_2VQ2_20240202_"_s + kGuid, u"2VQ2"_s, u"2VQ1"_s);
    // A reference into r, as is c below. With a copy, everything filled from here on would be
    // missing from the returned record.
    TBuyerInformation& b = r.ИнфПок;
    // The 120 characters are the longest ОснДоверОргСост expected to survive; the bounds case sets
    // 121 and expects the value to be gone.
    SetTitleAttributes(b, b.ДатаИнфПок, b.ВремИнфПок,
        {u"1115126"_s, u"02.02.2024"_s, u"11.22.33"_s, u"АО \"Василёк\", ИНН/КПП 5009876546/500901001"_s,
            QString(120, u'Д')});
    // Names the seller's title being answered: its identifier, then its date and time. There are
    // two signatures so that the round trip also covers a repeated ЭП and the order of its values.
    b.ИдИнфПрод = {u"ON_SCHFDOPPR_2VQ2_2VQ1_20240201_"_s + kGuid, u"01.02.2024"_s, u"09.30.00"_s,
        {u"MIIBsignatureOne=="_s, u"MIIBsignatureTwo=="_s}};
    TContentFactsEconomicLife& c = b.СодФХЖ4;
    c.НаимДокОпрПр = u"Счет-фактура и документ об отгрузке товаров"_s;
    // The function decides the kind the written file is recognised as: СЧФДОП gives 22, and ДОП,
    // set by one of the cases, gives 24.
    c.Функция = u"СЧФДОП"_s;
    // 255 characters is the upper bound here and for ВидОперации. One character more and the
    // writer drops the value.
    c.НомСчФИнфПр = QString(255, u'№');
    c.ДатаСчФИнфПр = u"01.02.2024"_s;
    c.ВидОперации = QString(255, u'в');
    c.СвПрин.СодОпер = u"Товары (работы, услуги, права) приняты без расхождений (претензий)"_s;
    c.СвПрин.ДатаПрин = u"02.02.2024"_s;
    // The receiver is given as an employee of the buyer, with position, other details, basis and
    // patronymic at full length. Cases that need another kind of receiver must clear РабОргПок
    // first.
    c.СвПрин.СвЛицПрин.РабОргПок
        = {u"Кладовщик"_s, QString(255, u'и'), QString(120, u'о'), {u"Орлова"_s, u"Ольга"_s, QString(60, u'ю')}};
    c.ИнфПолФХЖ4.ИдФайлИнфПол = u"1A2B3C4D-0000-4000-8000-00000000000A"_s;
    // Идентиф and Значен are parallel lists: entry n of one names entry n of the other, so both
    // need the same length. The second value holds &, < and > to exercise escaping.
    c.ИнфПолФХЖ4.Идентиф = QStringList {u"Склад"_s, u"Ответственный"_s};
    c.ИнфПолФХЖ4.Значен = QStringList {u"№ 3"_s, u"Орлова & Ко <склад>"_s};
    b.Подписант = {organisationSigner()};
    return r;
}

} // namespace

// Each case starts from buyerTitle(). The first lambda changes the record that is written; the
// second, where there is one, turns that record into what should be read back. Without a second
// lambda the title has to return exactly as written.
TEST(UpdBuyerTitle, RoundTripThroughThePublishedSchema)
{
    QV_NEEDS_SHARED_DATA();
    // The return type has to be spelled out as a reference. A deduced one would be a copy, and
    // assignments through lic(r) would compile but be lost.
    const auto lic
        = [](TSCHFDOPPOK& r) -> TInformationPersonReceiveGoods& { return r.ИнфПок.СодФХЖ4.СвПрин.СвЛицПрин; };
    // The optional values of the head and the content that the bounds case and the minimal title go without.
    const auto withoutOptionalValues = [](TSCHFDOPPOK& r) {
        // The bounds case applies this to the expected record, because the writer has dropped
        // these values. The minimal title applies it to the record before writing.
        r.ВерсПрог.clear();
        r.ИнфПок.ОснДоверОргСост.clear();
        r.ИнфПок.СодФХЖ4.НомСчФИнфПр.clear();
        r.ИнфПок.СодФХЖ4.ВидОперации.clear();
        r.ИнфПок.СодФХЖ4.СвПрин.ДатаПрин.clear();
    };
    using C = RoundTripCase<TSCHFDOPPOK>;
    // Fields in order: name, change before writing, change to the expectation, and a kind code
    // where it differs from the default given to roundTrips. The first case changes nothing, so
    // the values at their upper bounds in buyerTitle() must pass the schema and come back whole.
    const C cases[] = {
        {"employee_at_every_upper_bound", [](TSCHFDOPPOK&) {}},
        {"representative_of_another_organisation",
            [&](TSCHFDOPPOK& r) {
                // buyerTitle() has filled the employee, and the receiver is to be one kind of
                // person, so the employee is emptied before ИнЛицо is set.
                lic(r).РабОргПок = {};
                lic(r).ИнЛицо.ПредОргПрин = {u"Экспедитор"_s, u"иные"_s, u"ООО Логистика"_s, u"Доверенность 7"_s,
                    u"Приказ 3"_s, {u"Лебедев"_s, u"Лев"_s, {}}};
            }},
        {"entrusted_person",
            [&](TSCHFDOPPOK& r) {
                lic(r).РабОргПок = {};
                lic(r).ИнЛицо.ФЛПрин = {u"Доверенность 8"_s, u"паспорт"_s, {u"Зайцев"_s, u"Захар"_s, u"Ильич"_s}};
            }},
        {"values_beyond_their_bounds_are_left_out",
            [](TSCHFDOPPOK& r) {
                // The lengths go one past what buyerTitle() fills: 121 against 120, 256 against
                // 255, 61 against 60. The save still succeeds and the file still fits the schema,
                // because an optional value that does not fit is left out, not cut short.
                r.ВерсПрог = QString(41, u'v');
                r.ИнфПок.ОснДоверОргСост = QString(121, u'Д');
                r.ИнфПок.СодФХЖ4.НомСчФИнфПр = QString(256, u'№');
                r.ИнфПок.СодФХЖ4.ВидОперации = QString(256, u'в');
                r.ИнфПок.СодФХЖ4.СвПрин.ДатаПрин = u"2.2.2024"_s; // a date without leading zeros
                r.ИнфПок.СодФХЖ4.СвПрин.СвЛицПрин.РабОргПок.ФИО.Отчество = QString(61, u'ю');
                r.ИнфПок.Подписант[0].ЮЛ.ФИО.Отчество = QString(61, u'ю');
            },
            [&](TSCHFDOPPOK& r) {
                withoutOptionalValues(r);
                // The loss stops at the patronymic: surname and first name from the same ФИО are
                // still expected back, for the receiver here and for the signer below.
                r.ИнфПок.СодФХЖ4.СвПрин.СвЛицПрин.РабОргПок.ФИО.Отчество.clear();
                r.ИнфПок.Подписант[0].ЮЛ.ФИО.Отчество.clear();
            }},
        {"minimal_title",
            [&](TSCHFDOPPOK& r) {
                withoutOptionalValues(r);
                // Blank nested records stand for absent blocks. They must produce a file the
                // schema accepts and read back as blank records again.
                r.ИнфПок.СодФХЖ4.СвПрин.СвЛицПрин = {};
                r.ИнфПок.СодФХЖ4.ИнфПолФХЖ4 = {};
                // One signature stays in the minimal title; the empty list is covered by
                // ShapeOfTheWrittenBlocks.
                r.ИнфПок.ИдИнфПрод.ЭП = {u"MIIB"_s};
            }},
        {"private_person_signs_without_the_issuer",
            [](TSCHFDOPPOK& r) {
                TSCHF_Signers s = SignerOf<TSCHF_Signers>(
                    2, 3, u"Доверенность 9"_s, u"основания полномочий (доверия) организации"_s);
                // ГосРегИПВыдДов is set in the record but cleared from the expectation below: for
                // a private person the writer leaves it out, while the other details and the name
                // return.
                s.ФЛ = {u"выдана 01.01.2024"_s, u"500100732259"_s, u"иные сведения"_s, {u"Белов"_s, u"Борис"_s, {}}};
                r.ИнфПок.Подписант = {s};
            },
            [](TSCHFDOPPOK& r) { r.ИнфПок.Подписант[0].ФЛ.ГосРегИПВыдДов.clear(); }},
        {"answer_to_a_transfer_document_only", [](TSCHFDOPPOK& r) { r.ИнфПок.СодФХЖ4.Функция = u"ДОП"_s; },
            [](TSCHFDOPPOK&) {}, 24},
        {"entrepreneur_signs",
            [](TSCHFDOPPOK& r) {
                TSCHF_Signers s = SignerOf<TSCHF_Signers>(3, 1, u"Собственник"_s);
                s.ИП = {u"500100732259"_s, u"ОГРНИП 304500116000157"_s, {}, {u"Петров"_s, u"Пётр"_s, u"Петрович"_s}};
                // Two signers of different kinds in one title: the reader has to keep their order
                // and fill ИП for the first and ЮЛ for the second.
                r.ИнфПок.Подписант = {s, organisationSigner()};
            }},
    };
    TempHome home;
    const QString xsd = sharedXsd(QString::fromUtf16(XSD_ON_SCHFDOPPOK));
    // buyerTitle is passed as a function, not as a record, so that no case sees the changes of the
    // one before. 22 is the kind expected where a case gives no code; the ДОП case gives 24, and
    // its empty second lambda is there to reach that position.
    roundTrips(cases, buyerTitle, ON_SCHFDOPPOK_Save, ON_SCHFDOPPOK_Read, home, xsd, 22);
}

// Checks what a round trip cannot show: an absent element and an empty one can both read back as a
// blank value, and attribute order is lost once the file is parsed.
TEST(UpdBuyerTitle, ShapeOfTheWrittenBlocks)
{
    TempHome home;
    TSCHFDOPPOK rec = buyerTitle();
    rec.ИнфПок.ИдИнфПрод.ЭП.clear();
    TInformationPersonReceiveGoods& lic = rec.ИнфПок.СодФХЖ4.СвПрин.СвЛицПрин;
    lic.РабОргПок = {};
    // The name alone is filled. That is enough for ФЛПрин to be written, while its wholly blank
    // neighbour ПредОргПрин must leave no element behind.
    lic.ИнЛицо.ФЛПрин = {{}, {}, {u"Зайцев"_s, u"Захар"_s, {}}};
    const QString path = home.path(u"shape.xml"_s);
    FnsXml::Document doc;
    // The tree is held by doc, which has to stay alive for as long as root and the nodes found
    // from it are used.
    const FnsXml::Node root = writtenRoot(doc, ON_SCHFDOPPOK_Save, rec, path);
    EXPECT_EQ(root.find(u"ИдИнфПрод"_s).children(u"ЭП"_s).size(), 0u);
    const FnsXml::Node svLic = root.find(u"СвЛицПрин"_s);
    EXPECT_TRUE(svLic.child(u"РабОргПок"_s).isNull());
    EXPECT_FALSE(svLic.child(u"ИнЛицо"_s).child(u"ФЛПрин"_s).isNull());
    EXPECT_TRUE(svLic.child(u"ИнЛицо"_s).child(u"ПредОргПрин"_s).isNull());
    // The operator block keeps the layout the schema documents: НаимОрг, ИННЮЛ, ИдЭДО.
    const QByteArray bytes = readBytes(path);
    // The comparison is made on raw bytes, so the expected text is encoded in windows-1251 like
    // the file. This pins the order of the attributes too, not just their values.
    EXPECT_TRUE(
        bytes.contains(Cp1251::encode(u"<СвОЭДОтпр НаимОрг=\"ООО Халворн\" ИННЮЛ=\"7799000012\" ИдЭДО=\"2VQ\"/>"_s)));
    EXPECT_TRUE(bytes.contains("xmlns:xs=\"http://www.w3.org/2001/XMLSchema\" "
                               "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\""));
    EXPECT_FALSE(bytes.contains("noNamespaceSchemaLocation"));
}

TEST(UpdBuyerTitle, SchemaLocationOnlyWhenAskedFor)
{
    QV_NEEDS_SHARED_DATA();
    TempHome home;
    const TSCHFDOPPOK rec = buyerTitle();
    const QString path = home.path(u"loc.xml"_s);
    QString error;
    // A global switch that changes what later saves write.
    IncludeXsdLocation = true;
    const bool saved = ON_SCHFDOPPOK_Save(path, rec, error);
    // InitFNS puts the switch back to false. It runs before the assertion because a failed
    // ASSERT_TRUE leaves the test at once, and later tests would then write the attribute too.
    // This is also why the result of the save is kept in a variable.
    InitFNS();
    ASSERT_TRUE(saved) << s(error);
    EXPECT_TRUE(readBytes(path).contains("xsi:noNamespaceSchemaLocation=\"ON_SCHFDOPPOK_1_995_02_05_01_05.xsd\""));
    // The schema location attribute must not itself make the title invalid.
    EXPECT_TRUE(Check_XML(path, sharedXsd(QString::fromUtf16(XSD_ON_SCHFDOPPOK)), error)) << s(error);
    EXPECT_FALSE(IncludeXsdLocation);
}

TEST(UpdBuyerTitle, WriterRefusals)
{
    TempHome home;
    // Another title's prefix.
    expectIdentifierRefused(ON_SCHFDOPPOK_Save, buyerTitle(), u"ON_SCHFDOPPR_2VQ1_2VQ2_20240202_"_s + kGuid, home,
        u" @ON_SCHFDOPPOK_Save"_s);

    // A target that cannot be written: the error says so and nothing else is left behind.
    TSCHFDOPPOK rec = buyerTitle();
    QString error;
    // A directory under the target name makes the save fail without relying on file permissions,
    // which a privileged user could bypass.
    QDir().mkpath(home.path(u"taken"_s));
    EXPECT_FALSE(ON_SCHFDOPPOK_Save(home.path(u"taken"_s), rec, error));
    EXPECT_TRUE(error.startsWith(u"Исключение при сохранении в файл: "_s)) << s(error);
    // Hidden files are counted so that a leftover temporary file is noticed. The directory "taken"
    // is not, because the filter lists files.
    EXPECT_EQ(QDir(home.dir()).entryList(QDir::Files | QDir::Hidden).size(), 0);
}

TEST(UpdBuyerTitle, ReaderOfIncompleteTitles)
{
    TempHome home;
    TSCHFDOPPOK rec;
    expectWithoutTitle(ON_SCHFDOPPOK_Read, rec, home, u"ON_SCHFDOPPOK_1"_s);
    QString error;

    // Without its content the title reads as a success, with no signers taken.
    const QString noContent = writeCp1251Xml(home, u"no-content.xml"_s,
        u"<Файл ИдФайл=\"ON_SCHFDOPPOK_1\"><ИнфПок КНД=\"1115126\"><ИдИнфПрод ИдФайлИнфПр=\"P\"><ЭП>S</ЭП></ИдИнфПрод>"
        u"<Подписант ОблПолн=\"1\" Статус=\"1\" ОснПолн=\"x\"/></ИнфПок></Файл>"_s);
    TSCHFDOPPOK partial;
    ASSERT_TRUE(ON_SCHFDOPPOK_Read(noContent, partial, error)) << s(error);
    EXPECT_EQ(partial.ИнфПок.КНД, u"1115126"_s);
    EXPECT_EQ(partial.ИнфПок.ИдИнфПрод.ИдФайлИнфПр, u"P"_s);
    EXPECT_EQ(partial.ИнфПок.ИдИнфПрод.ЭП, QStringList {u"S"_s});
    // The file does hold a Подписант, yet the list stays empty because СодФХЖ4 is missing. КНД and
    // ИдИнфПрод, checked above, are kept all the same, so a successful read does not promise a
    // complete record.
    EXPECT_TRUE(partial.ИнфПок.Подписант.empty());

    Free_SCHFDOPPOK(partial);
    // Comparing whole records shows any value filled by the read above that survived
    // Free_SCHFDOPPOK.
    EXPECT_EQ(partial, TSCHFDOPPOK {});
}

TEST(UpdSellerTitle, PublishedLayoutReadInFull)
{
    QV_NEEDS_SHARED_DATA();
    const QString path = fixture(u"ON_SCHFDOPPR_seller.xml"_s);
    QString error;
    // The fixture is checked against the schema first, so that a failure further down points at
    // the reader and not at the sample.
    ASSERT_TRUE(Check_XML(path, sharedXsd(QString::fromUtf16(XSD_ON_SCHFDOPPR)), error)) << s(error);
    // None is the fallback for a file that is not recognised, so 21 has to come from the
    // identifier and the function in the text.
    EXPECT_EQ(Get_PrimeDocType(path, DocKinds::None), DocKind::FromStored(21));

    TSCHFDOPPR r;
    ASSERT_TRUE(ON_SCHFDOPPR_Read(path, r, error)) << s(error);
    EXPECT_EQ(r.ИдФайл, u"ON_SCHFDOPPR_2VQ2_2VQ1_20240201_"_s + kGuid);
    EXPECT_EQ(r.ВерсПрог, u"Учебная программа 1.0"_s);
    EXPECT_EQ(r.ИдОтпр, u"2VQ1"_s);
    EXPECT_EQ(r.СвОЭДОтпр.НаимОрг, u"ООО Халворн"_s);
    EXPECT_EQ(r.Функция, u"СЧФДОП"_s);
    EXPECT_EQ(r.НаимЭконСубСост, u"ООО \"Ромашка\""_s);
    EXPECT_EQ(r.ОснДоверОргСост, u"Доверенность № 5"_s);

    const TSCHFDOPPR_InvoiceInfo& i = r.СвСчФакт;
    EXPECT_EQ(i.НомерСчФ, u"УПД-17"_s);
    EXPECT_EQ(i.НомИспрСчФ, u"1"_s);
    EXPECT_EQ(i.ДатаИспрСчФ, u"02.02.2024"_s);
    EXPECT_EQ(i.СвПрод.ИдСв.СвЮЛУч.КПП, u"770101001"_s);
    EXPECT_EQ(i.СвПрод.БанкРекв.БИК, u"044525225"_s);
    // "он же": the shipper is the seller in every field.
    EXPECT_EQ(i.ГрузОтпр, i.СвПрод);
    EXPECT_EQ(i.ГрузПолуч.Адрес.АдрТекст, u"Московская обл., г. Подольск"_s);
    // Parallel lists again: document 55 is dated 25.01.2024 and document 56 is dated 26.01.2024.
    // The extra parentheses keep the macro from splitting its arguments at the comma inside the
    // braces.
    EXPECT_EQ(i.НомерПРД, (QStringList {u"55"_s, u"56"_s}));
    EXPECT_EQ(i.ДатаПРД, (QStringList {u"25.01.2024"_s, u"26.01.2024"_s}));
    EXPECT_EQ(i.СвПокуп.ИдСв.СвИП.ФИО.Отчество, u"Петрович"_s);
    EXPECT_EQ(i.СвПокуп.Адрес.КодГАР, u"0c5b2444-70a0-4932-980c-b4dc0d3f02b5"_s);
    EXPECT_EQ(i.ДопСвФХЖ1.НаимОКВ, u"Российский рубль"_s);
    EXPECT_EQ(i.ИнфПолФХЖ1.Значен, QStringList {u"З-1"_s});

    const TSCHFDOPPR_InvoiceTable& t = r.ТаблСчФакт;
    // Fatal on purpose: the items are reached by index below.
    ASSERT_EQ(t.СведТов.size(), 2u);
    const TInvoice_Item& goods = t.СведТов[0];
    EXPECT_EQ(goods.НаимТов, u"Бумага А4"_s);
    // Акциз and СумНал hold either an amount or the wording that replaces it. The goods have no
    // excise but 500.00 of tax; the service has 0.00 of excise and "без НДС". Code using them
    // cannot assume a number.
    EXPECT_EQ(goods.Акциз, u"без акциза"_s);
    EXPECT_EQ(goods.СумНал, u"500.00"_s);
    EXPECT_EQ(goods.КодПроисх, QStringList {u"156"_s});
    EXPECT_EQ(goods.НомерТД, QStringList {u"10702070/010224/0000001"_s});
    EXPECT_EQ(goods.Значен, QStringList {u"A4-80"_s});
    EXPECT_EQ(goods.ДопСведТов.ПрТовРаб, 3);
    EXPECT_EQ(goods.ДопСведТов.НаимЕдИзм, u"шт"_s);
    const TInvoice_Item& service = t.СведТов[1];
    EXPECT_EQ(service.Акциз, u"0.00"_s);
    EXPECT_EQ(service.СумНал, u"без НДС"_s);
    EXPECT_EQ(service.ДопСведТов.ПрТовРаб, 0);
    // This list is optional: no value means the item has no such element, which is distinct from a
    // list that is present but empty.
    EXPECT_FALSE(service.КодПроисх.has_value());
    EXPECT_EQ(t.СтТовУчНалВсего, u"3100.00"_s);
    EXPECT_EQ(t.СумНалВсего, u"500.00"_s);
    EXPECT_EQ(t.НеттоВс, u"12.5"_s);

    const TInformationShippingGoods& p = r.СвПродПер.СвПер;
    EXPECT_EQ(p.СодОпер, u"Товары переданы"_s);
    ASSERT_EQ(p.ОснПер.size(), 2u);
    EXPECT_EQ(p.ОснПер[1].НаимОсн, u"Заказ"_s);
    EXPECT_EQ(p.СвЛицПер.РабОргПрод.ФИО.Фамилия, u"Смирнов"_s);
    EXPECT_EQ(p.ТранГруз.НомТранНакл, QStringList {u"ТН-1"_s});
    EXPECT_EQ(p.ТранГруз.Перевозчик.ИдСв.СвЮЛУч.НаимОрг, u"ООО Перевоз"_s);
    EXPECT_EQ(p.СвПерВещ, u"Передано со склада"_s);
    const TInformationField& info3 = r.СвПродПер.ИнфПолФХЖ3;
    EXPECT_EQ(info3.ИдФайлИнфПол, u"7D8E9F00-1A2B-4C3D-8E4F-5A6B7C8D9E0F"_s);
    EXPECT_EQ(info3.Идентиф, (QStringList {u"Склад"_s, u"Экспедитор"_s}));
    EXPECT_EQ(info3.Значен, (QStringList {u"Северный"_s, u"ООО Курьер"_s}));

    ASSERT_EQ(r.Подписант.size(), 2u);
    EXPECT_EQ(r.Подписант[0].ОблПолн, 3);
    EXPECT_EQ(r.Подписант[0].ЮЛ.ФИО.Отчество, u"Иванович"_s);
    EXPECT_EQ(r.Подписант[1].ФЛ.ФИО.Фамилия, u"Кузнецова"_s);
}

// The amounts that are a choice between a sum and a wording, in a short file that is not a
// complete title. The reader does not validate, so it must cope with a missing choice.
TEST(UpdSellerTitle, ChoiceElementsMissingOrUnusual)
{
    TempHome home;
    const QString path = writeCp1251Xml(home, u"odd.xml"_s,
        u"<Файл ИдФайл=\"ON_SCHFDOPPR_1\"><Документ Функция=\"СЧФ\"><ТаблСчФакт>"
        u"<СведТов НомСтр=\"1\"><СумНал><БезНДС>без НДС</БезНДС></СумНал></СведТов>"
        u"<ВсегоОпл><СумНалВсего><БезНДС>не облагается</БезНДС></СумНалВсего></ВсегоОпл>"
        u"</ТаблСчФакт></Документ></Файл>"_s);
    TSCHFDOPPR r;
    r.ТаблСчФакт.СведТов.resize(5); // left from an earlier document: the reader starts afresh
    ASSERT_TRUE(reads(ON_SCHFDOPPR_Read, path, r));
    ASSERT_EQ(r.ТаблСчФакт.СведТов.size(), 1u);
    EXPECT_EQ(r.ТаблСчФакт.СведТов[0].Акциз, QString());
    EXPECT_EQ(r.ТаблСчФакт.СведТов[0].СумНал, u"без НДС"_s);
    // The same БезНДС child is taken for an item but not for the total: "не облагается" does not
    // reach СумНалВсего, which stays empty.
    EXPECT_EQ(r.ТаблСчФакт.СумНалВсего, QString());
    EXPECT_TRUE(r.Подписант.empty());

    expectWithoutTitle(ON_SCHFDOPPR_Read, r, home, u"ON_SCHFDOPPR_1"_s);
}
