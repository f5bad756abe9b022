// Invoices and correction invoices of the formats before the УПД.

#include "FnsLegacyInvoice.h"
#include "FnsSchema.h"
#include "FnsTestUtil.h"
#include "UNIT_XML.h"

using namespace Qt::StringLiterals;

namespace {

// A fixture's text with one change, written into the private folder.
QString variant(const TempHome& home, const QString& fixtureName, const QString& from, const QString& to)
{
    // The text is edited as Unicode and encoded back to the code page it was read in, so the rest
    // of the document survives the change.
    QString text = Cp1251::decode(readBytes(fixture(fixtureName)));
    // A fixture that no longer holds the text would make replace() do nothing, and the test would
    // then run on an unchanged document. EXPECT is used because ASSERT cannot stand in a function
    // that returns a value.
    EXPECT_TRUE(text.contains(from)) << s(from);
    // Every occurrence is replaced, so the text looked for has to be long enough to hit only the
    // intended place.
    text.replace(from, to);
    // The name is fixed: a second call with the same home overwrites the first variant, so each
    // one must be read before the next is made.
    const QString path = home.path(u"variant.xml"_s);
    writeBytes(path, Cp1251::encode(text));
    return path;
}

// Must match the fixture character for character, indentation and line ends included, or variant()
// reports it as not found. The blanks around the surname belong to the fixture too.
const QString kSignerBlock = u"    <Подписант>\n      <ЮЛ ИННЮЛ=\"7701234560\" Должн=\"Главный бухгалтер\">\n"
                             u"        <ФИО Фамилия=\" Иванова \" Имя=\"Анна\"/>\n      </ЮЛ>\n    </Подписант>\n"_s;

// A published correction-invoice sample, read once it has passed its schema and its root has given its kind.
void readCorrection(const QString& sample, const QString& xsd, DocKind kind, TKorInvoiceInfo& r)
{
    const QString path = fixture(sample);
    QString error;
    // A failed ASSERT leaves only this helper, so callers wrap the call in ASSERT_NO_FATAL_FAILURE
    // to stop as well.
    ASSERT_TRUE(Check_XML(path, sharedXsd(xsd), error)) << s(error);
    EXPECT_EQ(Get_PrimeDocType(path, DocKinds::None), kind);
    ASSERT_TRUE(ON_KORSFAKT_Read(path, r, error)) << s(error);
}

} // namespace

TEST(LegacyInvoice, PublishedLayoutReadInFull)
{
    // The tests here that validate against a shared schema begin with this; those that only read
    // fixtures do without it.
    QV_NEEDS_SHARED_DATA();
    const QString path = fixture(u"ON_SFAKT_invoice.xml"_s);
    QString error;
    ASSERT_TRUE(Check_XML(path, sharedXsd(u"ON_SFAKT_1_897_01_05_02_02.xsd"_s), error)) << s(error);
    EXPECT_EQ(
        Get_PrimeDocType(path, DocKinds::None), DocKind::FromStored(3)); // a corrected invoice: it carries НомИспрСчФ

    TInvoiceInfo r;
    ASSERT_TRUE(ON_SFAKT_Read(path, r, error)) << s(error);
    EXPECT_EQ(error, QString());
    EXPECT_EQ(r.ВерсФорм, u"5.02"_s);
    EXPECT_EQ(r.КНД, u"1115101"_s);
    EXPECT_EQ(r.СвОЭДОтпр.ИдЭДО, u"2VQ"_s);
    EXPECT_EQ(r.НомерСчФ, u"СФ-101"_s);
    EXPECT_EQ(r.НомИспрСчФ, u"2"_s);
    EXPECT_EQ(r.ДатаИспрСчФ, u"12.03.2015"_s);

    EXPECT_EQ(r.Seller.ID, u"2VQ1"_s);
    EXPECT_EQ(r.Seller.ИНН, u"7701234560"_s);
    // Addresses are compared exactly: the blank before the comma after the region and the doubled
    // blanks after "г.", "ул." and "д." are part of the expected text.
    EXPECT_EQ(r.Seller.FullAddress, u"Код региона: 77 , 123456, г.  Москва, ул.  Тверская, д.  1, корп. 2, 15"_s);
    EXPECT_EQ(r.Shipper.НаимОрг, u"ООО Склад Ромашки"_s);
    // A foreign address opens with the country code in place of the region, and its text follows
    // as one piece.
    EXPECT_EQ(r.Shipper.FullAddress, u"Код страны: 398, Алматы, пр. Абая, 10"_s);
    EXPECT_EQ(r.Consignee.FullName, u"Петров Пётр Петрович"_s);
    EXPECT_EQ(r.Consignee.FullAddress, u"Код региона: 50 , р-н Подольский , дер. Быково"_s);
    EXPECT_EQ(r.Buyer.ID, u"2VQ2"_s);
    EXPECT_EQ(r.Buyer.ИНН, u"500100732259"_s);
    EXPECT_EQ(r.Buyer.FullAddress, u"Код региона: 77 , 101000"_s);

    // The signer works for the seller: the seller's organisation and address, the signer's own name.
    EXPECT_EQ(r.Signer.НаимОрг, u"ООО Ромашка"_s);
    EXPECT_EQ(r.Signer.FullAddress, r.Seller.FullAddress);
    EXPECT_EQ(r.Signer.Должн, u"Главный бухгалтер"_s);
    // The surname stands in the fixture with a blank on each side; the name is joined without
    // them, and the absent patronymic leaves no trailing blank.
    EXPECT_EQ(r.Signer.FullName, u"Иванова Анна"_s);

    EXPECT_EQ(r.ИдФайлИнфПол, u"1A2B3C4D-0000-4000-8000-00000000000A"_s);
    // Идентиф and Значен are parallel lists, paired by index: "Договор" goes with "Д-5", "Склад"
    // with "№ 2".
    EXPECT_EQ(r.Идентиф, (QStringList {u"Договор"_s, u"Склад"_s}));
    EXPECT_EQ(r.Значен, (QStringList {u"Д-5"_s, u"№ 2"_s}));
    EXPECT_EQ(r.НомерПРД, QStringList {u"77"_s});

    // Fatal on purpose: the lines below index Rows[0] and Rows[1], which must exist.
    ASSERT_EQ(r.RowCount, 2);
    EXPECT_EQ(r.Rows[0].НаимТов, u"Автомобиль Лада-2107"_s);
    EXPECT_EQ(r.Rows[0].СумНал, u"18000.00"_s);
    // Excise is kept as text, since it may be words, as here, or an amount, as the "0" of the next
    // row.
    EXPECT_EQ(r.Rows[0].Акциз, u"без акциза"_s);
    EXPECT_EQ(r.Rows[0].КодПроисх, QStringList {u"643"_s});
    EXPECT_EQ(r.Rows[0].Значен, QStringList {u"XTA21070012345678"_s});
    EXPECT_EQ(r.Rows[1].Акциз, u"0"_s);
    EXPECT_EQ(r.Rows[1].НалСт, u"без НДС"_s);
    EXPECT_EQ(r.СтТовУчНалВсего, u"118500.00"_s);
    // Equals the tax of the first row alone, because the second row is "без НДС" and adds nothing.
    EXPECT_EQ(r.СумНалВсего, u"18000.00"_s);
}

TEST(LegacyInvoice, WithoutSignerTheDataStillCounts)
{
    // The print form and the invoice report both use what was read; the missing signer stays empty.
    TempHome home;
    // Replacing the block with an empty string removes the whole signer element.
    const QString path = variant(home, u"ON_SFAKT_invoice.xml"_s, kSignerBlock, QString());
    TInvoiceInfo r;
    QString error;
    EXPECT_TRUE(ON_SFAKT_Read(path, r, error));
    EXPECT_EQ(error, QString());
    EXPECT_EQ(r.RowCount, 2);
    // Compared with a default object, so this also proves that the seller's organisation and
    // address are not copied when nobody signs.
    EXPECT_EQ(r.Signer, TInvoice_User {});
}

TEST(LegacyInvoice, FrameErrors)
{
    TempHome home;
    struct Case
    {
        const char* name;
        QString path;
        QString error;
    };
    const QString upd = fixture(u"ON_SCHFDOPPR_seller.xml"_s);
    // Each case breaks one thing only: a.xml has Документ but no СвУчДокОбор, b.xml the reverse,
    // and both carry an accepted identifier prefix, so the message shows which check refused the
    // file.
    const Case cases[] = {
        {"other_format", upd,
            u"Некорректный идентификатор файла: ON_SCHFDOPPR_2VQ2_2VQ1_20240201_5B0C7E2A-1D3F-4A5B-8C9D-0E1F2A3B4C5D"_s},
        {"no_participants", writeCp1251Xml(home, u"a.xml"_s, u"<Файл ИдФайл=\"ON_SFAKT_1\"><Документ/></Файл>"_s),
            u"Не найден узел \"СвУчДокОбор\""_s},
        {"no_document", writeCp1251Xml(home, u"b.xml"_s, u"<Файл ИдФайл=\"ON_SFAKT_1\"><СвУчДокОбор/></Файл>"_s),
            u"Не найден узел \"Документ\""_s},
        {"missing_file", home.path(u"none.xml"_s), u"Не найден файл: "_s + home.path(u"none.xml"_s)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Fresh for each case, so nothing read or reported for one file can pass for the result of
        // the next.
        TInvoiceInfo r;
        QString error;
        EXPECT_FALSE(ON_SFAKT_Read(c.path, r, error));
        EXPECT_EQ(error, c.error);
    }
}

TEST(LegacyInvoice, OlderAttributeForms)
{
    // The earliest revision carries text information as one attribute and amounts as attributes.
    TempHome home;
    // The first ИнфПол holds both the attribute ТекстИнф and a child element of that name. The
    // expected lists contain no "x" or "y", so the attribute takes precedence over the child.
    const QString path = writeCp1251Xml(home, u"old.xml"_s,
        u"<Файл ИдФайл=\"ON_SFAKT_1\" ВерсФорм=\"5.01\"><СвУчДокОбор ИдОтпр=\"A\" ИдПок=\"B\"/><Документ>"
        u"<СвСчФакт><ИнфПол ТекстИнф=\"Договор=Д-1;Склад=№ 2=левый;без знака;\"><ТекстИнф Идентиф=\"x\" "
        u"Значен=\"y\"/></ИнфПол></СвСчФакт>"
        u"<ТаблСчФакт><СведТов НомСтр=\"1\"><Акциз СумАкциз=\"5.00\"/><НалСт НалСтВел=\"18\" НалСтТип=\"процент\"/>"
        u"<СумНал СумНДС=\"18.00\"/></СведТов><СведТов НомСтр=\"2\"><НалСт НалСтВел=\"18/118\" НалСтТип=\"дробь\"/>"
        u"</СведТов><ВсегоОпл СтТовУчНалВсего=\"118.00\"><СумНалВсего СумНДС=\"18.00\"/>"
        u"</ВсегоОпл></ТаблСчФакт></Документ></Файл>"_s);
    TInvoiceInfo r;
    QString error;
    ASSERT_TRUE(ON_SFAKT_Read(path, r, error)) << s(error);
    // The attribute has four pieces between semicolons, the last one empty, yet gives three pairs:
    // two named ones and one empty. The words without "=" reach neither list, and both lists keep
    // the same length.
    EXPECT_EQ(r.Идентиф, (QStringList {u"Договор"_s, u"Склад"_s, QString()}));
    // A piece is split at its first "=" only: "Склад=№ 2=левый" gives the name "Склад" and the
    // value "№ 2=левый".
    EXPECT_EQ(r.Значен, (QStringList {u"Д-1"_s, u"№ 2=левый"_s, QString()}));
    ASSERT_EQ(r.RowCount, 2);
    EXPECT_EQ(r.Rows[0].Акциз, u"5.00"_s);
    // The percent sign comes from НалСтТип: "18" with "процент" becomes "18%", while "18/118" with
    // "дробь" gets none.
    EXPECT_EQ(r.Rows[0].НалСт, u"18%"_s);
    EXPECT_EQ(r.Rows[1].НалСт, u"18/118"_s) << "a rate that is no percentage stands as written";
    EXPECT_EQ(r.Rows[0].СумНал, u"18.00"_s);
    // The total tax is read in the same older form as the rows' tax, or the print form would show 0.
    EXPECT_EQ(r.СумНалВсего, u"18.00"_s);
}

TEST(LegacyCorrectionInvoice, PublishedLayoutReadInFull)
{
    QV_NEEDS_SHARED_DATA();
    TKorInvoiceInfo r;
    ASSERT_NO_FATAL_FAILURE(readCorrection(
        u"ON_KORSFAKT_correction.xml"_s, u"ON_KORSFAKT_1_911_01_05_02_02.xsd"_s, DocKind::FromStored(4), r));
    // The fields shared with a plain invoice are in Info; the invoices being corrected are listed
    // beside it in r.Invoices.
    const TInvoiceInfo& i = r.Info;
    EXPECT_EQ(i.НомерСчФ, u"КСФ-3"_s);
    EXPECT_EQ(i.ДатаСчФ, u"20.03.2015"_s);
    EXPECT_EQ(i.НомИспрСчФ, u"1"_s);
    EXPECT_EQ(i.ДатаИспрСчФ, u"21.03.2015"_s);
    EXPECT_EQ(i.КодОКВ, u"643"_s);
    ASSERT_EQ(r.InvoiceCount, 2);
    // One invoice may have been corrected several times; numbers and dates are parallel lists, so
    // "2" belongs to "12.03.2015".
    EXPECT_EQ(r.Invoices[0].НомИспрСчФ, (QStringList {u"1"_s, u"2"_s}));
    EXPECT_EQ(r.Invoices[0].ДатаИспрСчФ, (QStringList {u"11.03.2015"_s, u"12.03.2015"_s}));
    // The list is optional: an invoice never corrected has no value at all, which differs from an
    // empty list.
    EXPECT_FALSE(r.Invoices[1].НомИспрСчФ.has_value());
    EXPECT_EQ(i.Buyer.НаимОрг, u"АО Василёк"_s);

    ASSERT_EQ(i.RowCount, 1);
    // Each changed value has До and После, and a decrease Ум or an increase Увел. Here the tax
    // goes from 450.00 to 360.00, so Ум is 90.00.
    const TInvoice_ItemChanges& c = i.Rows[0].Изм;
    EXPECT_EQ(c.КолТов.До, u"10"_s);
    EXPECT_EQ(c.КолТов.После, u"8"_s);
    EXPECT_EQ(c.НалСт.После, u"18%"_s);
    EXPECT_EQ(c.СтТовБезНДС.Ум, u"500.00"_s);
    // A row that only decreased leaves the increase empty, whereas the totals below carry an
    // explicit "0.00".
    EXPECT_EQ(c.СтТовБезНДС.Увел, QString());
    EXPECT_EQ(c.Акциз.До, u"без акциза"_s);
    EXPECT_EQ(c.Акциз.Ум, u"0"_s);
    EXPECT_EQ(c.СумНал.До, u"450.00"_s);
    EXPECT_EQ(c.СумНал.После, u"360.00"_s);
    EXPECT_EQ(c.СумНал.Ум, u"90.00"_s);
    EXPECT_EQ(c.СтТовУчНал.После, u"2360.00"_s);
    EXPECT_EQ(i.Rows[0].Значен, QStringList {u"Возврат"_s});

    // Agrees with the single row: 500.00 less without tax and 90.00 less tax make 590.00.
    EXPECT_EQ(i.КорВсего.СтТовУчНалВсего.Ум, u"590.00"_s);
    EXPECT_EQ(i.КорВсего.СтТовУчНалВсего.Увел, u"0.00"_s);
    EXPECT_EQ(i.КорВсего.СумНал.Ум, u"90.00"_s);

    // An entrepreneur who is not the seller signs: nothing of the seller is copied.
    EXPECT_EQ(i.Signer.ИНН, u"500100732259"_s);
    EXPECT_EQ(i.Signer.СвГосРегИП, u"Свидетельство 50 № 001"_s);
    EXPECT_EQ(i.Signer.FullName, u"Петров Пётр"_s);
    EXPECT_EQ(i.Signer.FullAddress, QString());
}

// The first revision (5.01) names its one corrected invoice in the attributes of СвКСчФ and writes rates and
// taxes as attributes of elements of their own.
TEST(LegacyCorrectionInvoice, OlderLayoutReadInFull)
{
    QV_NEEDS_SHARED_DATA();
    TKorInvoiceInfo r;
    ASSERT_NO_FATAL_FAILURE(readCorrection(
        u"ON_KORSFAKT_correction_5.01.xml"_s, u"ON_KORSFAKT_1_911_01_05_01_02.xsd"_s, DocKind::FromStored(2), r));
    const TInvoiceInfo& i = r.Info;
    EXPECT_EQ(i.ВерсФорм, u"5.01"_s);
    EXPECT_EQ(i.НомерСчФ, u"КСФ-7"_s);
    // The correction itself was not corrected; the number "1" below belongs to the invoice it
    // corrects.
    EXPECT_EQ(i.НомИспрСчФ, QString());
    ASSERT_EQ(r.InvoiceCount, 1);
    // The count and the real size are both checked before Invoices[0] is touched.
    ASSERT_EQ(r.Invoices.size(), 1u);
    EXPECT_EQ(r.Invoices[0].НомерСчФ, u"СФ-55"_s);
    EXPECT_EQ(r.Invoices[0].ДатаСчФ, u"01.03.2013"_s);
    EXPECT_EQ(r.Invoices[0].НомИспрСчФ, QStringList {u"1"_s});
    EXPECT_EQ(r.Invoices[0].ДатаИспрСчФ, QStringList {u"05.03.2013"_s});
    EXPECT_EQ(i.Идентиф, QStringList {u"Причина"_s});

    ASSERT_EQ(i.RowCount, 2);
    // Expected values in document order. The second row moves from a fractional rate to "без НДС",
    // which then stands in both the rate and the tax after, and the whole 18.00 counts as
    // decrease.
    const struct
    {
        QString rateBefore, rateAfter, taxBefore, taxAfter, taxDown, exciseBefore;
    } rows[] = {
        {u"18%"_s, u"18%"_s, u"450.00"_s, u"360.00"_s, u"90.00"_s, u"без акциза"_s},
        {u"18/118"_s, u"без НДС"_s, u"18.00"_s, u"без НДС"_s, u"18.00"_s, u"0.00"_s},
    };
    for (int n = 0; n < 2; ++n) {
        SCOPED_TRACE(n + 1);
        const TInvoice_ItemChanges& c = i.Rows[n].Изм;
        EXPECT_EQ(c.НалСт.До, rows[n].rateBefore);
        EXPECT_EQ(c.НалСт.После, rows[n].rateAfter);
        EXPECT_EQ(c.СумНал.До, rows[n].taxBefore);
        EXPECT_EQ(c.СумНал.После, rows[n].taxAfter);
        EXPECT_EQ(c.СумНал.Ум, rows[n].taxDown);
        EXPECT_EQ(c.Акциз.До, rows[n].exciseBefore);
    }
    // The sum of both rows' decreases: 90.00 + 18.00.
    EXPECT_EQ(i.КорВсего.СумНал.Ум, u"108.00"_s);
    EXPECT_EQ(i.КорВсего.СтТовУчНалВсего.Ум, u"658.00"_s);
    EXPECT_EQ(i.Signer.СвГосРегИП, u"Свидетельство 50 № 002"_s);
}

TEST(LegacyCorrectionInvoice, WithoutSignerIsRead)
{
    TempHome home;
    // Has to repeat the fixture's signer exactly, line breaks included, for variant() to find it.
    const QString block = u"    <Подписант>\n      <ИП ИННФЛ=\"500100732259\" СвГосРегИП=\"Свидетельство 50 № 001\">\n"
                          u"        <ФИО Фамилия=\"Петров\" Имя=\"Пётр\"/>\n      </ИП>\n    </Подписант>\n"_s;
    const QString path = variant(home, u"ON_KORSFAKT_correction.xml"_s, block, QString());
    TKorInvoiceInfo r;
    QString error;
    EXPECT_TRUE(ON_KORSFAKT_Read(path, r, error)) << s(error);
    EXPECT_EQ(r.Info.RowCount, 1);
    EXPECT_EQ(r.Info.Signer, TInvoice_User {});
}

TEST(LegacyCorrectionInvoice, PrefixIsChecked)
{
    TKorInvoiceInfo r;
    QString error;
    // ON_SFAKT_Read accepts this same file, so the refusal comes from the identifier's prefix and
    // not from damaged content.
    EXPECT_FALSE(ON_KORSFAKT_Read(fixture(u"ON_SFAKT_invoice.xml"_s), r, error));
    EXPECT_TRUE(error.startsWith(u"Некорректный идентификатор файла: ON_SFAKT_"_s)) << s(error);
}

TEST(LegacyAddress, ForeignAddressInEitherElement)
{
    TempHome home;
    // The first pass replaces the name with itself and so reads the fixture unchanged; the second
    // proves that the other element name gives the same address.
    for (const QString& element : {u"АдрИно"_s, u"АдрИнф"_s}) {
        SCOPED_TRACE(s(element));
        const QString path
            = variant(home, u"ON_SFAKT_invoice.xml"_s, u"<АдрИно КодСтр"_s, u'<' + element + u" КодСтр"_s);
        TInvoiceInfo r;
        QString error;
        ASSERT_TRUE(ON_SFAKT_Read(path, r, error)) << s(error);
        EXPECT_EQ(r.Shipper.Адрес.КодСтр, u"398"_s);
        EXPECT_EQ(r.Shipper.FullAddress, u"Код страны: 398, Алматы, пр. Абая, 10"_s);
    }
}

TEST(LegacyAddress, ComposedText)
{
    struct Case
    {
        const char* name;
        TAddress_Info address;
        QString text;
    };
    // Sets just these five parts; the others stay at their defaults and must add nothing to the
    // text.
    auto a = [](const QString& region, const QString& index, const QString& city, const QString& street,
                 const QString& house) {
        TAddress_Info x;
        x.КодРегион = region;
        x.Индекс = index;
        x.Город = city;
        x.Улица = street;
        x.Дом = house;
        return x;
    };
    // Labels such as "г." are added to bare values, and a part holding only blanks counts as
    // absent: region "  " and postcode " " leave neither a label nor a leading comma before "г.
    // Тверь".
    const Case cases[] = {
        {"region_and_postcode", a(u"77"_s, u"123456"_s, {}, {}, {}), u"Код региона: 77 , 123456"_s},
        {"city_without_prefix", a({}, {}, u"Тверь"_s, u"Мира"_s, u"5"_s), u"г. Тверь, ул. Мира, д. 5"_s},
        {"blank_parts_are_skipped", a(u"  "_s, u" "_s, u"Тверь"_s, {}, {}), u"г. Тверь"_s},
        {"nothing", {}, QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Get_FullAddress(c.address), c.text);
    }
}
