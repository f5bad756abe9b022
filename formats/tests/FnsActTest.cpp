// The act of works 5.01 titles: both writers checked against the published schemas, identified and read
// back; the shape of the written blocks; the names the readers accept; the works summary.

#include "FnsAct.h"
#include "FnsSchema.h"
#include "FnsTestUtil.h"
#include "UNIT_XML.h"

using namespace Qt::StringLiterals;

namespace {

// Both titles end their file identifier with this value. The customer title also repeats the
// executor's full identifier in ИдДокПРУИсп, so the two records point at each other only while
// both are built from the same constant.
const QString kGuid = u"6C1D8F3B-2E4A-4B6C-9DAE-1F2A3B4C5D6E"_s;

// Only the number, the name and the sum before tax vary. Tax and sum with tax stay 20.00 and
// 120.00 whatever `sum` is, so they match only a sum of 100.00; the tests compare these amounts as
// text and do no arithmetic on a work.
TREZRUISP_Work work(const QString& number, const QString& name, const QString& sum)
{
    TREZRUISP_Work w;
    w.Номер = number;
    w.НаимРабот = name;
    w.НаимЕдИзм = u"час"_s;
    w.ОКЕИ = u"356"_s;
    w.Цена = u"100.00"_s;
    w.Количество = u"1"_s;
    w.СтоимБезНДС = sum;
    w.НалСт = u"20%"_s;
    w.СумНДС = u"20.00"_s;
    w.СтоимУчНДС = u"120.00"_s;
    w.КоррСчДебет = u"200000000"_s;
    w.КоррСчКредит = u"900000000"_s;
    return w;
}

} // namespace

// An executor title as the creation form fills it: two periods of three works each.
TREZRUISP ExecutorTitle()
{
    TREZRUISP r;
    // The date and time members have different names in the two titles, so they are passed
    // separately from the record. The two participant codes stand here in the reverse of their
    // order in the identifier, and CustomerTitle() swaps both.
    TitleHead(r, u"DP_REZRUISP_2VQ1_2VQ2_20240301_"_s + kGuid, u"2VQ2"_s, u"2VQ1"_s, r.ДатаИнфИсп, r.ВремИнфИсп,
        {u"1175012"_s, u"01.03.2024"_s, u"10.15.00"_s, u"ООО \"Мастер\", ИНН/КПП 7701234567/770101001"_s,
            u"Доверенность № 4"_s});
    TREZRUISPDocument& d = r.СвДокПРУ;
    d.НаимДок = {u"Документ о передаче результатов работ (Документ об оказании услуг)"_s, u"Акт сдачи-приемки"_s};
    d.ИдентДок = {u"А-17"_s, u"01.03.2024"_s};
    d.ИспрДокПРУ = {u"1"_s, u"02.03.2024"_s};
    d.ДенИзм = {u"643"_s, u"Российский рубль"_s, u"1.0000"_s};
    TREZRUISPContentFactEconomicLife& c = d.СодФХЖ1;
    c.ЗагСодОпер = u"Работы выполнены"_s;
    c.Исполнитель = Torg12Party(u"ООО \"Мастер\""_s, u"7701234567"_s, u"770101001"_s);
    c.Заказчик = Torg12Party(u"АО \"Заказ <и> Ко\""_s, u"5009876546"_s, u"500901001"_s);
    // The second basis has a name and nothing else, so each round trip also covers a basis whose
    // number, date and extra text are empty.
    c.Основание = {{u"Договор"_s, u"Д-9"_s, u"10.01.2024"_s, u"ремонт"_s}, {u"Заявка"_s, {}, {}, {}}};
    c.ИдГосКон = u"1234567890"_s;
    c.ВидОперации = u"Ремонт"_s;
    TDescriptionWorkPerformed first;
    first.НачРабот = u"01.02.2024"_s;
    first.КонРабот = u"15.02.2024"_s;
    first.СтБезНДСИт = u"300.00"_s;
    first.СумНДСИт = u"60.00"_s;
    first.СтУчНДСИт = u"360.00"_s;
    first.Работа = {work(u"1"_s, u"Диагностика"_s, u"100.00"_s), work(u"2"_s, u"Ремонт"_s, u"100.00"_s),
        work(u"3"_s, u"Наладка"_s, u"100.00"_s)};
    // The description and the text pairs sit on different works, so a test can tell that each is
    // written under its own work and is absent from the others.
    first.Работа[0].Описание = u"Выезд к заказчику"_s;
    first.Работа[1].ИнфПолеОписРабот = {QStringList {u"Объект"_s, u"Этаж"_s}, QStringList {u"Склад"_s, u"2"_s}, {}};
    // The second period starts as a copy, so whatever is set on `first` above this line carries
    // over unless it is replaced below. The totals 300.00 and 60.00 do carry over. The description
    // and the text pairs do not, because the list of works is replaced as a whole.
    TDescriptionWorkPerformed second = first;
    second.НачРабот = u"16.02.2024"_s;
    second.КонРабот = u"29.02.2024"_s;
    // The trailing zero matters: the shape test expects exactly 200.50 in the file, which shows
    // that the text is not turned into a number and back. The works below add up to 100.00 + 50.00
    // + 17.08 = 167.08, and with 20% that is 200.496, rounded to 200.50.
    second.СтУчНДСИт = u"200.50"_s;
    second.Работа = {work(u"4"_s, u"Уборка"_s, u"100.00"_s), work(u"5"_s, u"Вывоз"_s, u"50.00"_s),
        work(u"6"_s, u"Отчёт"_s, u"17.08"_s)};
    c.ОписРабот = {first, second};
    TREZRUISPContentFactEconomicLife2& t = r.СодФХЖ2;
    t.СодОпер = u"Результаты работ переданы"_s;
    t.ДатаПер = u"01.03.2024"_s;
    t.СвПерВещи = {u"01.03.2024"_s, u"Передан отчёт"_s};
    t.ИнфПолФХЖ2 = {QStringList {u"Проект"_s}, QStringList {u"П-1"_s}, {}};
    r.Подписант = {OrganisationSigner<TREZRUISP_Signers>(1, u"Устав"_s, Torg12Director(u"ООО \"Мастер\""_s))};
    return r;
}

// The customer's answer to ExecutorTitle().
TREZRUZAK CustomerTitle()
{
    TREZRUZAK r;
    TitleHead(r, u"DP_REZRUZAK_2VQ2_2VQ1_20240302_"_s + kGuid, u"2VQ1"_s, u"2VQ2"_s, r.ДатаИнфЗак, r.ВремИнфЗак,
        {u"1175013"_s, u"03.03.2024"_s, u"12.00.00"_s, u"АО \"Заказ и Ко\""_s, u"Доверенность № 8"_s});
    // Identifier, date and time repeat the head of ExecutorTitle(), so a change there has to be
    // made here as well. The two signatures differ so that the shape test can check their order.
    r.ИдДокПРУИсп = {u"DP_REZRUISP_2VQ1_2VQ2_20240301_"_s + kGuid, u"01.03.2024"_s, u"10.15.00"_s,
        {u"MIIBsignatureOne=="_s, u"MIIBsignatureTwo=="_s}};
    TContentFactEconomicLife3_REZRUZAK& c = r.СодФХЖ3;
    c.НаимДокОпрИсп = u"Акт сдачи-приемки"_s;
    c.НомДокПРУИсп = u"А-17"_s;
    c.ДатаДокПРУИсп = u"01.03.2024"_s;
    c.РезПринял = {u"Работы приняты без претензий"_s, u"02.03.2024"_s};
    c.СвПолВещи = {u"02.03.2024"_s, u"Отчёт получен"_s};
    c.ВидОперации = u"Приёмка"_s;
    // The file identifier has the full 36 characters of a GUID. The shape test below shows that a
    // short one does not get the block written.
    c.ИнфПолФХЖ3 = {QStringList {u"Склад"_s}, QStringList {u"№ 2"_s}, u"1A2B3C4D-0000-4000-8000-00000000000C"_s};
    // The customer title uses the executor's signer type. The basis is one field, ОснПолн, in both
    // records, and only the attribute name in the file differs between the titles.
    r.Подписант = {OrganisationSigner<TREZRUISP_Signers>(1, u"Доверенность № 8"_s,
        {{}, u"5009876546"_s, u"АО \"Заказ и Ко\""_s, u"Директор"_s, {}, {u"Сергеев"_s, u"Иван"_s, u"Иванович"_s}})};
    return r;
}

// Each case changes a fresh ExecutorTitle(). A case with a second function describes a record that
// comes back different from the one saved: that function gives the expected record.
TEST(ActExecutorTitle, RoundTripThroughThePublishedSchema)
{
    using C = RoundTripCase<TREZRUISP>;
    // The return type is spelled out because a lambda would otherwise return a copy, and the
    // changes made through `c1` would never reach the record.
    const auto c1 = [](TREZRUISP& r) -> TREZRUISPContentFactEconomicLife& { return r.СвДокПРУ.СодФХЖ1; };
    const C cases[] = {
        {"two_periods_of_three_works", [](TREZRUISP&) {}},
        {"entrepreneur_private_person_and_foreign_parties",
            [&](TREZRUISP& r) {
                // The party is emptied before another kind is set. Otherwise the organisation from
                // ExecutorTitle() would stay beside the entrepreneur, two kinds would be written
                // and the schema would refuse the file.
                c1(r).Исполнитель = {};
                c1(r).Исполнитель.ИдСв.СвИП
                    = {u"500100732259"_s, u"ОГРНИП 304500116000157"_s, u"мастер"_s, {u"Петров"_s, u"Пётр"_s, {}}};
                c1(r).Исполнитель.Адрес.КодГАР = u"0c5b2444-70a0-4932-980c-b4dc0d3f02b5"_s;
                c1(r).Заказчик = {};
                // A foreign organisation is a branch inside СвОрг, not a kind of its own next to
                // it, and its country code is given both there and in the address.
                c1(r).Заказчик.ИдСв.СвОрг.ИнОрг = {u"Filiale GmbH"_s, u"без регистрации"_s, u"276"_s};
                c1(r).Заказчик.Адрес.КодСтр = u"276"_s;
                c1(r).Заказчик.Адрес.АдрТекст = u"Berlin, Hauptstraße 1"_s;
                r.Подписант = {Torg12PersonSigner(), Torg12EntrepreneurSigner()};
            }},
        {"private_person_customer_without_inn",
            [&](TREZRUISP& r) {
                c1(r).Заказчик = {};
                // The tax number stays empty and the name alone identifies the person, here
                // without a patronymic.
                c1(r).Заказчик.ИдСв.СвФЛ = {{}, {}, {u"Зайцев"_s, u"Захар"_s, {}}};
            }},
        {"minimal_title",
            [&](TREZRUISP& r) {
                WithoutOptionalHead(r);
                r.СвДокПРУ.ИспрДокПРУ = {};
                // Only the rate goes; the currency code and name stay.
                r.СвДокПРУ.ДенИзм.КурсВал.clear();
                // Both parties are copied by value because the assignment below empties the whole
                // block they live in. References would then show empty parties.
                const TREZRUISP_User executor = c1(r).Исполнитель;
                const TREZRUISP_User customer = c1(r).Заказчик;
                c1(r) = {};
                c1(r).Исполнитель = executor;
                c1(r).Заказчик = customer;
                c1(r).Основание = {{u"Без договора"_s, {}, {}, {}}};
                TDescriptionWorkPerformed block;
                // A total of zero is still a value and has to come back as "0", not as an empty
                // field. The single work below is entirely empty, so the block keeps one Работа
                // element with nothing filled in.
                block.СтУчНДСИт = u"0"_s;
                block.Работа = {TREZRUISP_Work {}};
                c1(r).ОписРабот = {block};
                r.СодФХЖ2 = {};
                r.СодФХЖ2.СодОпер = u"Переданы"_s;
            }},
        {"values_beyond_their_bounds_are_left_out",
            [&](TREZRUISP& r) {
                HeadBeyondBounds(r);
                // These values have the wrong length: 11 digits for ОКПО, 256 characters for the
                // phone, 8 digits for the bank code where nine are usual, and dates without their
                // leading zeros. The save must still succeed, with the values left out of the
                // file.
                c1(r).Исполнитель.ОКПО = QString(11, u'1');
                c1(r).Исполнитель.Контакт.Тлф = QString(256, u'1');
                c1(r).Заказчик.БанкРекв.БИК = u"04452522"_s;
                c1(r).ОписРабот[0].НачРабот = u"1.2.2024"_s;
                c1(r).ОписРабот[1].КонРабот = u"29.2.2024"_s;
            },
            [&](TREZRUISP& r) {
                // The expected record is the same title with just those fields empty. The
                // neighbouring fields must survive, so one bad value does not cost its whole
                // block.
                WithoutOptionalHead(r);
                c1(r).Исполнитель.ОКПО.clear();
                c1(r).Исполнитель.Контакт.Тлф.clear();
                c1(r).Заказчик.БанкРекв.БИК.clear();
                c1(r).ОписРабот[0].НачРабот.clear();
                c1(r).ОписРабот[1].КонРабот.clear();
            }},
    };
    // Code 33 is the seller title of the 5.01 act and 34, used for the customer title below, is
    // its buyer title; DocKindsTest.cpp checks the same pair.
    publishedRoundTrips(cases, ExecutorTitle, REZRUISP_Save, REZRUISP_Read, XSD_DP_REZRUISP, 33);
}

TEST(ActCustomerTitle, RoundTripThroughThePublishedSchema)
{
    using C = RoundTripCase<TREZRUZAK>;
    const C cases[] = {
        {"accepted_with_receipt", [](TREZRUZAK&) {}},
        {"private_person_signs",
            [](TREZRUZAK& r) {
                // The organisation is cleared first so that the signer does not carry two kinds.
                // Index 0 relies on CustomerTitle() giving one signer.
                r.Подписант[0].ЮЛ = {};
                r.Подписант[0].ФЛ = {u"500100732260"_s, {}, {u"Белов"_s, u"Борис"_s, {}}};
            }},
        {"minimal_title",
            [](TREZRUZAK& r) {
                WithoutOptionalHead(r);
                // The signature list is cut to one entry, not emptied, while the optional fields
                // after it are cleared. The text of the acceptance result stays, and only its date
                // goes.
                r.ИдДокПРУИсп.ЭП = {u"MIIB"_s};
                r.СодФХЖ3.НомДокПРУИсп.clear();
                r.СодФХЖ3.РезПринял.ДатаПрием.clear();
                r.СодФХЖ3.СвПолВещи = {};
                r.СодФХЖ3.ВидОперации.clear();
                r.СодФХЖ3.ИнфПолФХЖ3 = {};
            }},
    };
    publishedRoundTrips(cases, CustomerTitle, REZRUZAK_Save, REZRUZAK_Read, XSD_DP_REZRUZAK, 34);
}

TEST(ActExecutorTitle, ShapeOfTheWrittenBlocks)
{
    TempHome home;
    TREZRUISP rec = ExecutorTitle();
    // `c` refers into `rec`, so the changes below are part of what is saved. They all have to be
    // made before writtenRoot writes the file.
    TREZRUISPContentFactEconomicLife& c = rec.СвДокПРУ.СодФХЖ1;
    c.Исполнитель.ИдСв.СвОрг.СвЮЛ.ИННЮЛ = u"770123456789"_s; // an individual's length: no СвЮЛ
    c.Заказчик = Torg12Party({}, {}, {}); // nobody named: still written
    // Lists of unequal length: only complete pairs are written.
    c.ОписРабот[0].Работа[1].ИнфПолеОписРабот.Значен->removeLast();
    // Three identifiers against two values give two ИнфПолФХЖ2 elements, and "c" is dropped. The
    // customer title treats unequal lists differently: it writes one block and no texts at all.
    rec.СодФХЖ2.ИнфПолФХЖ2.Идентиф = QStringList {u"a"_s, u"b"_s, u"c"_s};
    rec.СодФХЖ2.ИнфПолФХЖ2.Значен = QStringList {u"1"_s, u"2"_s};
    const QString path = home.path(u"shape.xml"_s);
    FnsXml::Document doc;
    const FnsXml::Node root = writtenRoot(doc, REZRUISP_Save, rec, path);
    const FnsXml::Node content = root.find(u"СодФХЖ1"_s);
    EXPECT_TRUE(content.child(u"Исполнитель"_s).child(u"ИдСв"_s).child(u"СвОрг"_s).isNull());
    const FnsXml::Node customer = content.child(u"Заказчик"_s);
    ASSERT_FALSE(customer.isNull());
    ASSERT_FALSE(customer.child(u"ИдСв"_s).isNull());
    // The customer's ИдСв must exist and be empty. Checking only that no kind is present would
    // also pass if the element itself were missing.
    EXPECT_FALSE(customer.child(u"ИдСв"_s).hasElementChildren());
    EXPECT_FALSE(customer.child(u"Адрес"_s).isNull());
    // The description is a child element after the work's attributes; the works keep their order.
    const std::vector<FnsXml::Node> works = content.child(u"ОписРабот"_s).children(u"Работа"_s);
    // This has to stop the test on failure, since the lines below index into the list.
    ASSERT_EQ(works.size(), 3u);
    EXPECT_EQ(works[0].child(u"Описание"_s).text(), u"Выезд к заказчику"_s);
    EXPECT_FALSE(works[0].hasAttr(u"Описание"_s));
    EXPECT_TRUE(works[1].child(u"Описание"_s).isNull());
    // Work 2 started with two pairs, Объект/Склад and Этаж/2. With the last value removed, Этаж
    // has no partner, and one element remains.
    EXPECT_EQ(works[1].children(u"ИнфПолеОписРабот"_s).size(), 1u);
    EXPECT_EQ(root.find(u"СодФХЖ2"_s).children(u"ИнфПолФХЖ2"_s).size(), 2u);
    // The signer's basis under the executor title's own name.
    const FnsXml::Node signer = root.find(u"Подписант"_s);
    EXPECT_EQ(signer.attr(u"ОснПолнПодп"_s), u"Устав"_s);
    EXPECT_FALSE(signer.hasAttr(u"ОснПолн"_s));
    // Numbers as they stand.
    EXPECT_EQ(content.children(u"ОписРабот"_s)[1].attr(u"СтУчНДСИт"_s), u"200.50"_s);
    // The schema location is written only while IncludeXsdLocation is on, so this also fails if
    // another test leaves that global switched on.
    EXPECT_FALSE(readBytes(path).contains("noNamespaceSchemaLocation"));
}

// Every identification kind that is set is written, as the record asks, and a party with none keeps an
// empty ИдСв; the published schema allows exactly one, so the schema check refuses both files.
TEST(ActExecutorTitle, EveryFilledKindAndNoKindAreWrittenAndTheSchemaRefusesThem)
{
    const QString xsd = sharedXsd(QString::fromUtf16(XSD_DP_REZRUISP));
    // The skip comes before the cases, so without the schema file the element names and the
    // reading back are not checked either.
    SKIP_WITHOUT_SCHEMA(xsd);
    struct Case
    {
        const char* name;
        std::function<void(TREZRUISP_User&)> fill;
        QStringList kinds; // element names under ИдСв, in order
    };
    const Case cases[] = {
        {"organisation_and_private_person",
            [](TREZRUISP_User& u) {
                // The customer is still the organisation from ExecutorTitle(), and adding a person
                // makes two kinds. The other case resets ИдСв to get none.
                u.ИдСв.СвФЛ = {{}, {}, {u"Зайцев"_s, u"Захар"_s, {}}};
            },
            {u"СвОрг"_s, u"СвФЛ"_s}},
        {"nobody", [](TREZRUISP_User& u) { u.ИдСв = {}; }, {}},
    };
    TempHome home;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TREZRUISP rec = ExecutorTitle();
        c.fill(rec.СвДокПРУ.СодФХЖ1.Заказчик);
        const QString path = home.path(QString::fromLatin1(c.name) + u".xml"_s);
        QString error;
        // Saving reports success although the schema check below fails: the writer does not judge
        // the number of kinds, so a caller that needs a valid file has to run the check itself.
        ASSERT_TRUE(REZRUISP_Save(path, rec, error)) << s(error);
        FnsXml::Document doc;
        QStringList kinds;
        for (const FnsXml::Node& n : loadRoot(doc, path).find(u"Заказчик"_s).child(u"ИдСв"_s).elements())
            kinds.append(n.name());
        EXPECT_EQ(kinds, c.kinds);
        EXPECT_FALSE(Check_XML(path, xsd, error));
        TREZRUISP back;
        // The reader accepts what the schema refuses and returns the same party, so neither the
        // double nor the missing kind is altered on the way.
        ASSERT_TRUE(REZRUISP_Read(path, back, error)) << s(error);
        EXPECT_EQ(back.СвДокПРУ.СодФХЖ1.Заказчик, rec.СвДокПРУ.СодФХЖ1.Заказчик);
    }
}

TEST(ActCustomerTitle, ShapeOfTheWrittenBlocks)
{
    struct Case
    {
        const char* name;
        std::function<void(TREZRUZAK&)> fill;
        // The check gets the root of the file written from the changed record, so it sees elements
        // and attributes, not the fields of the record.
        std::function<void(const FnsXml::Node& root)> check;
    };
    const Case cases[] = {
        {"acceptance_date_in_its_own_name", [](TREZRUZAK&) {},
            [](const FnsXml::Node& root) {
                const FnsXml::Node accepted = root.find(u"РезПринял"_s);
                EXPECT_EQ(accepted.attr(u"ДатаПрием"_s), u"02.03.2024"_s);
                EXPECT_FALSE(accepted.hasAttr(u"ДатаПол"_s));
                // Here the basis goes under ОснПолн, while the executor title writes the same
                // field as ОснПолнПодп. Each title must use its own name and not the other's.
                EXPECT_EQ(root.find(u"Подписант"_s).attr(u"ОснПолн"_s), u"Доверенность № 8"_s);
                EXPECT_FALSE(root.find(u"Подписант"_s).hasAttr(u"ОснПолнПодп"_s));
                const std::vector<FnsXml::Node> sigs = root.find(u"ИдДокПРУИсп"_s).children(u"ЭП"_s);
                ASSERT_EQ(sigs.size(), 2u);
                EXPECT_EQ(sigs[0].text(), u"MIIBsignatureOne=="_s);
                EXPECT_EQ(sigs[1].text(), u"MIIBsignatureTwo=="_s);
            }},
        {"empty_acceptance_date_left_out", [](TREZRUZAK& r) { r.СодФХЖ3.РезПринял.ДатаПрием.clear(); },
            [](const FnsXml::Node& root) { EXPECT_FALSE(root.find(u"РезПринял"_s).hasAttr(u"ДатаПрием"_s)); }},
        {"unequal_pairs_write_the_block_without_texts",
            [](TREZRUZAK& r) {
                r.СодФХЖ3.ИнфПолФХЖ3.Идентиф = QStringList {u"a"_s, u"b"_s, u"c"_s};
                r.СодФХЖ3.ИнфПолФХЖ3.Значен = QStringList {u"1"_s, u"2"_s};
            },
            [](const FnsXml::Node& root) {
                // With 3 identifiers and 2 values no text is written, but the valid file
                // identifier is enough to keep the block.
                const FnsXml::Node f = root.find(u"ИнфПолФХЖ3"_s);
                ASSERT_FALSE(f.isNull());
                EXPECT_EQ(f.attr(u"ИдФайлИнфПол"_s), u"1A2B3C4D-0000-4000-8000-00000000000C"_s);
                EXPECT_TRUE(f.children(u"ТекстИнф"_s).empty());
            }},
        {"no_pairs_and_short_file_id_no_block",
            [](TREZRUZAK& r) {
                // Neither part is usable here: there are no pairs, and "short" is not a full
                // identifier. The block is then left out instead of being written empty.
                r.СодФХЖ3.ИнфПолФХЖ3 = {{}, {}, u"short"_s};
            },
            [](const FnsXml::Node& root) { EXPECT_TRUE(root.find(u"ИнфПолФХЖ3"_s).isNull()); }},
    };
    eachWritten(cases, CustomerTitle, REZRUZAK_Save,
        [](const Case& c, const FnsXml::Node& root, const TREZRUZAK&) { c.check(root); });
}

// The readers take the names this system writes and fall back to the names older files carry.
TEST(ActTitles, ReadersAcceptTheWrittenAndTheOlderNames)
{
    struct Case
    {
        const char* name;
        QString body;
        // A case fills the field that belongs to its title; the other stays empty and is not
        // compared.
        QString basis;
        QString acceptance;
    };
    // The bodies hold little more than the attribute under test, which takes the place of %1. The
    // readers have to accept a title with its other blocks absent.
    const QString executor
        = u"<Файл ИдФайл=\"DP_REZRUISP_1\" ВерсФорм=\"5.01\" ВерсПрог=\"P\"><Документ КНД=\"1175012\">"
          u"<Подписант ОблПолн=\"1\" Статус=\"1\" %1/></Документ></Файл>"_s;
    const QString customer = u"<Файл ИдФайл=\"DP_REZRUZAK_1\"><Документ КНД=\"1175013\"><СодФХЖ3>"
                             u"<РезПринял СодОпер=\"x\" %1/></СодФХЖ3></Документ></Файл>"_s;
    // Where both names occur, the older one stands first in the text and has a different value.
    // The result therefore shows that the written name wins, and not the attribute that happens to
    // come first.
    const Case cases[] = {
        {"executor_basis_written_name", executor.arg(u"ОснПолнПодп=\"Устав\""_s), u"Устав"_s, {}},
        {"executor_basis_older_name", executor.arg(u"ОснПолн=\"Приказ\""_s), u"Приказ"_s, {}},
        {"executor_basis_both_names", executor.arg(u"ОснПолн=\"Приказ\" ОснПолнПодп=\"Устав\""_s), u"Устав"_s, {}},
        {"customer_date_written_name", customer.arg(u"ДатаПрием=\"02.03.2024\""_s), {}, u"02.03.2024"_s},
        {"customer_date_older_name", customer.arg(u"ДатаПол=\"04.03.2024\""_s), {}, u"04.03.2024"_s},
        {"customer_date_both_names", customer.arg(u"ДатаПол=\"04.03.2024\" ДатаПрием=\"02.03.2024\""_s), {},
            u"02.03.2024"_s},
    };
    TempHome home;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = writeCp1251Xml(home, QString::fromLatin1(c.name) + u".xml"_s, c.body);
        QString error;
        // The title is recognised by the identifier in the body. A customer body that also quoted
        // an executor identifier would be sent to the wrong reader.
        if (c.body.contains(u"REZRUISP"_s)) {
            TREZRUISP rec;
            ASSERT_TRUE(REZRUISP_Read(path, rec, error)) << s(error);
            EXPECT_EQ(rec.ВерсПрог, u"P"_s);
            EXPECT_EQ(rec.ВерсФорм, u"5.01"_s);
            ASSERT_EQ(rec.Подписант.size(), 1u);
            EXPECT_EQ(rec.Подписант[0].ОснПолн, c.basis);
        } else {
            TREZRUZAK rec;
            ASSERT_TRUE(REZRUZAK_Read(path, rec, error)) << s(error);
            EXPECT_EQ(rec.СодФХЖ3.РезПринял.ДатаПрием, c.acceptance);
            // A missing receipt block reads as an empty one.
            EXPECT_EQ(rec.СодФХЖ3.СвПолВещи, TInformationReceiptThing {});
        }
    }
}

TEST(ActTitles, WriterRefusalsReaderFailuresAndReuse)
{
    TempHome home;
    // Each writer is given an identifier with the other title's prefix, so the two kinds of file
    // cannot be saved under each other's name.
    expectIdentifierRefused(REZRUISP_Save, ExecutorTitle(), u"DP_REZRUZAK_x"_s, home, u" @REZRUISP"_s);
    expectIdentifierRefused(REZRUZAK_Save, CustomerTitle(), u"DP_REZRUISP_x"_s, home, u" @REZRUZAK"_s);

    TREZRUISP executor = ExecutorTitle();
    // The record is filled before the failed read on purpose: it must come out empty, not with the
    // old document still in it.
    expectMissingFile(REZRUISP_Read, executor, home);
    EXPECT_EQ(executor, TREZRUISP {});
    TREZRUZAK customer = CustomerTitle();
    expectWithoutTitle(REZRUZAK_Read, customer, home, u"DP_REZRUZAK_1"_s);
    EXPECT_EQ(customer.Подписант.size(), 0u);
    QString error;

    // A file read into a record that holds another file's lists leaves none of them behind.
    TREZRUISP small = ExecutorTitle();
    // The file gets one block with one work, while the record it is read into holds two blocks of
    // three. A reader that appended to the lists, or skipped absent ones, would leave extra
    // entries and fail the comparison.
    small.СвДокПРУ.СодФХЖ1.ОписРабот.resize(1);
    small.СвДокПРУ.СодФХЖ1.ОписРабот[0].Работа.resize(1);
    small.СодФХЖ2.ИнфПолФХЖ2 = {};
    const QString smallPath = home.path(u"small.xml"_s);
    ASSERT_TRUE(REZRUISP_Save(smallPath, small, error)) << s(error);
    TREZRUISP reused = ExecutorTitle();
    ASSERT_TRUE(REZRUISP_Read(smallPath, reused, error)) << s(error);
    EXPECT_EQ(reused, small);

    // This is a global switch. The results are kept in `saved` and the switch is turned off before
    // the ASSERT, because a failing ASSERT leaves the test at once and later tests would then
    // write the schema location too.
    IncludeXsdLocation = true;
    const QString located = home.path(u"located.xml"_s);
    // The customer title overwrites small.xml, which is no longer needed. It is saved only if the
    // first save succeeded, so `error` belongs to the save that failed.
    const bool saved
        = REZRUISP_Save(located, ExecutorTitle(), error) && REZRUZAK_Save(smallPath, CustomerTitle(), error);
    IncludeXsdLocation = false;
    ASSERT_TRUE(saved) << s(error);
    EXPECT_TRUE(readBytes(located).contains(Cp1251::encode(u"DP_REZRUISP_1_990_01_05_02_01.xsd"_s)));
    EXPECT_TRUE(readBytes(smallPath).contains(Cp1251::encode(u"DP_REZRUZAK_1_990_02_05_01_02.xsd"_s)));
}

// The summary of a refused act and the card take the act's number and its block totals from the reader.
TEST(ActExecutorTitle, WorksSummaryThroughTheReader)
{
    TempHome home;
    QString error;
    TREZRUISP rec = ExecutorTitle();
    // The texts are chosen to differ in form: a decimal point, a whole number and, for the second
    // tax, a decimal comma.
    rec.СвДокПРУ.СодФХЖ1.ОписРабот[0].СтУчНДСИт = u"100.5"_s;
    rec.СвДокПРУ.СодФХЖ1.ОписРабот[1].СтУчНДСИт = u"200"_s;
    rec.СвДокПРУ.СодФХЖ1.ОписРабот[1].СумНДСИт = u"40,5"_s;
    const QString path = home.path(rec.ИдФайл + u".xml"_s);
    ASSERT_TRUE(REZRUISP_Save(path, rec, error)) << s(error);

    TActWorks works;
    ASSERT_TRUE(REZRUISP_ReadWorks(path, works));
    EXPECT_EQ(works.Number, u"А-17"_s);
    // The lists hold one entry for each block, in file order and exactly as written. Even "40,5"
    // passes through, and turning text into numbers is left to the step that adds them up.
    EXPECT_EQ(works.Totals, (QStringList {u"100.5"_s, u"200"_s}));
    EXPECT_EQ(works.Taxes, (QStringList {u"60.00"_s, u"40,5"_s}));
    EXPECT_FALSE(REZRUISP_ReadWorks(home.path(u"missing.xml"_s), works));

    TDocInfoX info;
    // The works reader is handed in as an argument, and the totals are summed from what it returns
    // for kind 33.
    ASSERT_TRUE(GetDocNumSumInfo(DocKind::FromStored(33), path, info, error, REZRUISP_ReadWorks));
    EXPECT_EQ(info.DocNumber, u"А-17"_s);
    // 100.5 + 200 gives 300.5. The tax below is 60.00 + 0, shown as "60" without the trailing
    // zeros.
    EXPECT_EQ(info.DocSum, u"300.5"_s);
    EXPECT_EQ(info.DocNDS, u"60"_s); // the text with a comma counts 0
}

// The print-form tests and the render tool read the act from these files; they stay what the writers
// write for ExecutorTitle() and CustomerTitle().
TEST(ActTitles, FixturesAreWhatTheWritersWrite)
{
    TempHome home;
    QString error;
    const QString executor = home.path(u"executor.xml"_s);
    ASSERT_TRUE(REZRUISP_Save(executor, ExecutorTitle(), error)) << s(error);
    const QString customer = home.path(u"customer.xml"_s);
    ASSERT_TRUE(REZRUZAK_Save(customer, CustomerTitle(), error)) << s(error);
    // A deliberate change to a writer or to either sample title makes these comparisons fail until
    // the stored files are updated as well, and the print-form tests then see the new content.
    expectFixture(executor, u"DP_REZRUISP_executor.xml"_s);
    expectFixture(customer, u"DP_REZRUZAK_customer.xml"_s);
}
