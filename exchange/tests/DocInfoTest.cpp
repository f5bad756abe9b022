/*
 * Checks how a document's list card (name, number, date, total and the two organisations) is taken
 * from its file. Each test writes or picks a file, sets the stored kind and the path in a
 * TDocument, and calls Get_DocInfo; some also call GetDocNumSumInfo, which yields the number and
 * total alone. The kind decides which elements and attributes are looked up. Party names come from
 * the file where it gives them and otherwise from a directory callback keyed by the participant's
 * ID, which the tests replace with a recognisable stub.
 */
#include "Cp1251.h"
#include "TDocInfo.h"
#include "TempHome.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Writes the text as UTF-8 with an XML declaration, or as windows-1251 with no declaration at all.
// The static counter gives each call its own file name, so cases in a loop do not overwrite one
// another. EXPECT is used because the ASSERT macros need a function that returns void.
QString writeDoc(const TempHome& home, const QString& text, bool utf8 = false)
{
    static int n = 0;
    const QString path = home.path(u"doc%1.xml"_s.arg(++n));
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(utf8 ? (u"<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"_s + text).toUtf8() : Cp1251::encode(text));
    return path;
}

// Stub directory that puts its own word before the ID. An expected "Справочник 2VQ200" therefore
// proves both that the name was not taken from the file and which participant was looked up. The
// second source is left empty.
const TDocInfoSources kDirectory {[](const QString& id) { return u"Справочник "_s + id; }, {}};

// One file and the card expected from it. A value given as {} is a null QString, which compares
// equal to an empty one, so it means that the card must leave that field blank.
struct CardCase
{
    const char* what;
    int type;
    QString text;
    QString name, number, date, sum, author, recipient;
};

// The seller's name holds escaped quotes, so the expected names show that it gets decoded. The
// buyer block must stay last: one case below cuts this string from "<СвПокуп>" to its end to keep
// the buyer alone.
const QString kParties = u"<СвПрод><ИдСв><СвЮЛУч НаимОрг=\"ООО &quot;Продавец&quot;\"/></ИдСв></СвПрод>"
                         "<СвПокуп><ИдСв><СвЮЛУч НаимОрг=\"АО Покупатель\"/></ИдСв></СвПокуп>"_s;

// The goods waybill names its parties in blocks of its own.
const QString kWaybillParties
    = u"<ГрузОтпр><ИдСв><СвОрг><СвЮЛ НаимОрг=\"ООО Склад\"/></СвОрг></ИдСв></ГрузОтпр>"
      "<Продавец><ИдСв><СвОрг><СвЮЛ НаимОрг=\"ООО &quot;Продавец&quot;\" ИННЮЛ=\"7701234560\"/></СвОрг></ИдСв>"
      "</Продавец><Покупатель><ИдСв><СвОрг><СвЮЛ НаимОрг=\"АО Покупатель\"/></СвОрг></ИдСв></Покупатель>"_s;

const CardCase kCards[] = {
    {"УПД seller title", 21,
        u"<Файл><СвСчФакт НомерСчФ=\"15\" ДатаСчФ=\"01.02.2021\">"_s + kParties
            + u"</СвСчФакт><ВсегоОпл СтТовБезНДСВсего=\"100\" СтТовУчНалВсего=\"120.00\"></ВсегоОпл></Файл>"_s,
        u"УПД (Продавец) № 15 от 01.02.2021"_s, u"15"_s, u"01.02.2021"_s, u"120.00"_s, u"ООО \"Продавец\""_s,
        u"АО Покупатель"_s},
    // The list shows the number as the document means it, not with its XML escapes.
    {"escaped number of a УПД", 21,
        u"<Файл><СвСчФакт НомерСчФ=\"15&amp;Б &quot;2&quot;\" ДатаСчФ=\"01.02.2021\">"_s + kParties
            + u"</СвСчФакт></Файл>"_s,
        u"УПД (Продавец) № 15&Б \"2\" от 01.02.2021"_s, u"15&Б \"2\""_s, u"01.02.2021"_s, {}, u"ООО \"Продавец\""_s,
        u"АО Покупатель"_s},
    {"escaped number of an invoice", 1,
        u"<Файл><СвСчФакт НомерСчФ=\"&lt;А&gt;&amp;9\" ДатаСчФ=\"1.2.2013\">"_s + kParties + u"</СвСчФакт></Файл>"_s,
        u"Счет-фактура № <А>&9 от 1.2.2013"_s, u"<А>&9"_s, u"1.2.2013"_s, {}, u"ООО \"Продавец\""_s,
        u"АО Покупатель"_s},
    {"no number and no date: the kind alone", 23, u"<Файл>"_s + kParties + u"</Файл>"_s, u"УПД (ДОП.Продавец)"_s, {},
        {}, {}, u"ООО \"Продавец\""_s, u"АО Покупатель"_s},
    // A sender missing from the directory is still named: the file names it.
    {"2020 УПД: organisations from the file", 161,
        u"<Файл><СвСчФакт НомерСчФ=\"7\" ДатаСчФ=\"03.04.2022\">"_s + kParties + u"</СвСчФакт></Файл>"_s,
        u"УПД (Продавец) № 7 от 03.04.2022"_s, u"7"_s, u"03.04.2022"_s, {}, u"ООО \"Продавец\""_s, u"АО Покупатель"_s},
    {"2020 УПД of an entrepreneur: his organisation from the directory", 171,
        u"<Файл><СвСчФакт НомерСчФ=\"8\" ДатаСчФ=\"03.04.2022\"><СвПрод><ИдСв><СвИП ИННФЛ=\"500100732259\"><ФИО "
        "Фамилия=\"Иванов\"/></СвИП></ИдСв></СвПрод>"_s
            + kParties.mid(kParties.indexOf(u"<СвПокуп>"_s)) + u"</СвСчФакт></Файл>"_s,
        u"УПД (Продавец) № 8 от 03.04.2022"_s, u"8"_s, u"03.04.2022"_s, {}, u"Справочник 2VQ200"_s, u"АО Покупатель"_s},
    {"entrepreneur seller has no organisation name", 21,
        u"<Файл><СвСчФакт НомерСчФ=\"1\" ДатаСчФ=\"05.06.2021\"><СвПрод><ИдСв><СвИП ИННФЛ=\"500100732259\"><ФИО "
        "Фамилия=\"Иванов\"/></СвИП></ИдСв></СвПрод><СвПокуп><ИдСв><СвЮЛУч НаимОрг=\"АО Покупатель\"/></ИдСв>"
        "</СвПокуп></СвСчФакт></Файл>"_s,
        u"УПД (Продавец) № 1 от 05.06.2021"_s, u"1"_s, u"05.06.2021"_s, {}, u"Справочник 2VQ200"_s, u"АО Покупатель"_s},
    {"legacy invoice: values as written", 1,
        u"<Файл><СвСчФакт НомерСчФ=\"А-9\" ДатаСчФ=\"1.2.2013\">"_s + kParties
            + u"</СвСчФакт><ВсегоОпл СтТовУчНалВсего=\"5,5\"></ВсегоОпл></Файл>"_s,
        u"Счет-фактура № А-9 от 1.2.2013"_s, u"А-9"_s, u"1.2.2013"_s, u"5,5"_s, u"ООО \"Продавец\""_s,
        u"АО Покупатель"_s},
    {"act executor title", 30,
        u"<Файл><СвАктИ НомАкт=\"12\" ДатаАкт=\"10.10.2019\"/><Исполнитель><ИдСв НаимОрг=\"ИП Подрядчик\"/>"
        "</Исполнитель><ОписРабот СумУчНДСИт=\"300.00\"></ОписРабот></Файл>"_s,
        u"АКТ № 12 от 10.10.2019"_s, u"12"_s, u"10.10.2019"_s, u"300.00"_s, u"ИП Подрядчик"_s, u"Справочник 2VQ100"_s},
    {"TORG-12 seller title", 50,
        u"<Файл><ТН НомТН=\"44\" ДатаТН=\"11.11.2018\"/><Поставщик><ИдСв НаимОрг=\"ООО Склад\"/></Поставщик>"
        "<Плательщик><ИдСв НаимОрг=\"ООО Магазин\"/></Плательщик><ВсегоНакл СумУчНДСВс=\"99.90\"/></Файл>"_s,
        u"ТОРГ-12 № 44 от 11.11.2018"_s, u"44"_s, u"11.11.2018"_s, u"99.90"_s, u"ООО Склад"_s, u"ООО Магазин"_s},
    // The legacy titles are read as their print forms read them: attributes in either quote.
    {"legacy TORG-12 in single quotes, its total the released sum", 50,
        u"<Файл><ТН НомТН='45' ДатаТН='12.11.2018'/><Поставщик><ИдСв><СвЮЛ НаимОрг='ООО \"Склад\"'/></ИдСв>"
        "</Поставщик><Плательщик><ИдСв><СвФЛ ИННФЛ='500200865512'><ФИОИП Фамилия='Кузьмина' Имя='Анна'/></СвФЛ>"
        "</ИдСв></Плательщик><ОтпускГруз СумОтпуск='12.50'/></Файл>"_s,
        u"ТОРГ-12 № 45 от 12.11.2018"_s, u"45"_s, u"12.11.2018"_s, u"12.50"_s, u"ООО \"Склад\""_s,
        u"ИП Кузьмина Анна"_s},
    {"legacy act in single quotes", 30,
        u"<Файл><СвАктИ НомАкт='13' ДатаАкт='11.10.2019'/><Исполнитель><ИдСв><СвЮЛ НаимОрг='ООО Подряд'/></ИдСв>"
        "</Исполнитель><ОписРабот СумУчНДСИт='300.00'></ОписРабот></Файл>"_s,
        u"АКТ № 13 от 11.10.2019"_s, u"13"_s, u"11.10.2019"_s, u"300.00"_s, u"ООО Подряд"_s, u"Справочник 2VQ100"_s},
    {"goods waybill seller title", 58,
        u"<Файл><ИдентДок НомДокПТ=\"8\" ДатаДокПТ=\"02.03.2020\"/>"_s + kWaybillParties
            + u"<Всего СтУчНДСВс=\"10.00\"/></Файл>"_s,
        u"Тов.накладная (Продавец) № 8 от 02.03.2020"_s, u"8"_s, u"02.03.2020"_s, u"10.00"_s, u"ООО \"Продавец\""_s,
        u"АО Покупатель"_s},
    // Its schema lets the goods waybill go without a number: the list still shows its date and total.
    {"goods waybill without a number", 58,
        u"<Файл><ИдентДок ДатаДокПТ=\"02.03.2020\"/>"_s + kWaybillParties + u"<Всего СтУчНДСВс=\"10.00\"/></Файл>"_s,
        u"Тов.накладная (Продавец) от 02.03.2020"_s, {}, u"02.03.2020"_s, u"10.00"_s, u"ООО \"Продавец\""_s,
        u"АО Покупатель"_s},
    // A party block with attributes (ОКПО, СтруктПодр) is the same party; a start tag may span lines.
    {"parties with attributes", 21,
        u"<Файл><СвСчФакт\r\n НомерСчФ=\"16\" ДатаСчФ=\"01.02.2021\"><СвПрод ОКПО=\"12345678\">"
        "<ИдСв><СвЮЛУч НаимОрг=\"ООО Продавец\"/></ИдСв></СвПрод><СвПокуп\tСтруктПодр=\"Склад\"><ИдСв><СвЮЛУч "
        "НаимОрг=\"АО Покупатель\"/></ИдСв></СвПокуп></СвСчФакт><ВсегоОпл\nСтТовУчНалВсего=\"1.00\"></ВсегоОпл>"
        "</Файл>"_s,
        u"УПД (Продавец) № 16 от 01.02.2021"_s, u"16"_s, u"01.02.2021"_s, u"1.00"_s, u"ООО Продавец"_s,
        u"АО Покупатель"_s},
    {"correction document parties with attributes", 26,
        u"<Файл><СвКСчФ НомерКСчФ=\"3\" ДатаКСчФ=\"04.05.2022\"><СвПрод ОКПО=\"1\"><ИдСв><СвЮЛУч "
        "НаимОрг=\"ООО Продавец\"/></ИдСв></СвПрод><СвПокуп ОКПО=\"2\"><ИдСв><СвЮЛУч НаимОрг=\"АО Покупатель\"/>"
        "</ИдСв></СвПокуп></СвКСчФ></Файл>"_s,
        u"УКД(КСЧФДИС.Продавец) № 3 от 04.05.2022"_s, u"3"_s, u"04.05.2022"_s, {}, u"ООО Продавец"_s,
        u"АО Покупатель"_s},
    // A correction is listed with what it changes the amount with tax by: a decrease is a negative total.
    {"correction document that decreases", 25,
        u"<Файл><СвКСчФ НомерКСчФ=\"4\" ДатаКСчФ=\"04.05.2022\">"_s + kParties
            + u"</СвКСчФ><ТаблКСчФ><ВсегоУвел СтТовБезНДСВсего=\"0.00\" СтТовУчНалВсего=\"0.00\"><СумНал><СумНДС>0.00"
              "</СумНДС></СумНал></ВсегоУвел><ВсегоУм СтТовБезНДСВсего=\"700.00\" СтТовУчНалВсего=\"1106.00\">"
              "<СумНал><СумНДС>406.00</СумНДС></СумНал></ВсегоУм></ТаблКСчФ></Файл>"_s,
        u"УКД(КСЧФ) № 4 от 04.05.2022"_s, u"4"_s, u"04.05.2022"_s, u"-1106.00"_s, u"ООО \"Продавец\""_s,
        u"АО Покупатель"_s},
    {"correction document that increases and decreases", 28,
        u"<Файл><СвКСчФ НомерКСчФ=\"5\" ДатаКСчФ=\"04.05.2022\">"_s + kParties
            + u"</СвКСчФ><ТаблКСчФ><ВсегоУвел СтТовБезНДСВсего=\"100\" СтТовУчНалВсего=\"120.5\"><СумНал><БезНДС>"
              "без НДС</БезНДС></СумНал></ВсегоУвел><ВсегоУм\r\nСтТовУчНалВсего=\"20.25\"/></ТаблКСчФ></Файл>"_s,
        u"УКД(ДИС.Продавец) № 5 от 04.05.2022"_s, u"5"_s, u"04.05.2022"_s, u"100.25"_s, u"ООО \"Продавец\""_s,
        u"АО Покупатель"_s},
    {"correction document that increases only", 166,
        u"<Файл><СвКСчФ НомерКСчФ=\"6\" ДатаКСчФ=\"04.05.2022\">"_s + kParties
            + u"</СвКСчФ><ТаблКСчФ><ВсегоУвел СтТовУчНалВсего=\"44.99\"/></ТаблКСчФ></Файл>"_s,
        u"УКД(КСЧФДИС.Продавец) № 6 от 04.05.2022"_s, u"6"_s, u"04.05.2022"_s, u"44.99"_s, u"ООО \"Продавец\""_s,
        u"АО Покупатель"_s},
    // Only the element of that exact name counts: "<Всего" is not "<ВсегоПоСтр", "<Продавец" not "<ПродавецПер".
    {"goods waybill: elements of longer names are others", 58,
        u"<Файл><ИдентДокПТ НомДокПТ=\"0\"/><ИдентДок НомДокПТ=\"9\" ДатаДокПТ=\"02.03.2020\"/>"
        "<ПродавецПер><Х НаимОрг=\"не продавец\"/></ПродавецПер><Продавец ОКПО=\"5\"><ИдСв><СвОрг><СвЮЛ "
        "НаимОрг=\"ООО Продавец\"/></СвОрг></ИдСв></Продавец><ВсегоПоСтр СтУчНДСВс=\"1.00\"/>"
        "<Всего СтУчНДСВс=\"11.00\"/></Файл>"_s,
        u"Тов.накладная (Продавец) № 9 от 02.03.2020"_s, u"9"_s, u"02.03.2020"_s, u"11.00"_s, u"ООО Продавец"_s,
        u"Справочник 2VQ100"_s},
};

} // namespace

TEST(DocInfo, CardIsCutFromTheRawText)
{
    TempHome home;
    // Read in the encoding the file declares: the same card from a windows-1251 and a UTF-8 file.
    for (const bool utf8 : {false, true}) {
        for (const CardCase& c : kCards) {
            // Names the encoding in a failure message; c.what names the case, and both are needed
            // because each case runs twice.
            SCOPED_TRACE(utf8 ? "utf-8" : "windows-1251");
            TDocument doc;
            // TDocument is cleared before it is filled, so a blank field in the result is one that
            // Get_DocInfo left blank.
            DocumentClear(doc);
            doc.FILETYPE = DocKind::FromStored(c.type);
            // The author is always 2VQ200 and the recipient 2VQ100, so a swap of the two lookups
            // would show in the expected names.
            doc.ID_AUTHOR = u"2VQ200"_s;
            doc.ID_RECIPIENT = u"2VQ100"_s;
            doc.FilePath = writeDoc(home, c.text, utf8);
            QDateTime statusTime;
            QString error;
            EXPECT_TRUE(Get_DocInfo(doc, statusTime, error, kDirectory)) << c.what;
            EXPECT_EQ(doc.DOCNAME, c.name) << c.what;
            EXPECT_EQ(doc.DOCNUMBER, c.number) << c.what;
            // The date is compared as text, just as it stands in the file, and not as a parsed
            // date.
            EXPECT_EQ(doc.DocDateText, c.date) << c.what;
            EXPECT_EQ(doc.SUMMA, c.sum) << c.what;
            EXPECT_EQ(doc.AUTHORORGANIZATION, c.author) << c.what;
            EXPECT_EQ(doc.RECIPIENTORGANIZATION, c.recipient) << c.what;
            // Get_DocInfo leaves the status time alone for the kinds in the table; the TORG-12
            // buyer title, tested below, is one that sets it.
            EXPECT_FALSE(statusTime.isValid()) << c.what;
        }
    }
}

TEST(DocInfo, LargeDocumentGivesItsCardFromHeadAndTail)
{
    // Ten megabytes of goods lines between the head and the totals: the card is the same as for a short one.
    TempHome home;
    QString rows;
    const QString row = u"<СведТов НомСтр=\"1\" НаимТов=\"Болт\" СтТовУчНал=\"1.00\"/>\r\n"_s;
    // 10 << 20 is 10,485,760 characters. The file is written in windows-1251 at one byte per
    // character, so the rows alone take about ten megabytes on disk. The loop stops at the first
    // whole row that reaches that size, which keeps every row complete.
    rows.reserve(10 << 20);
    while (rows.size() < (10 << 20))
        rows += row;
    TDocument doc;
    DocumentClear(doc);
    doc.FILETYPE = DocKind::FromStored(21);
    // The number and the parties stand before the rows and the totals after them, so a card that
    // lacks the sum points to the tail not being read, and one that lacks the names points to the
    // head.
    doc.FilePath = writeDoc(home,
        u"<Файл><СвСчФакт НомерСчФ=\"15\" ДатаСчФ=\"01.02.2021\">"_s + kParties + u"</СвСчФакт><ТаблСчФакт>"_s + rows
            + u"<ВсегоОпл СтТовБезНДСВсего=\"100\" СтТовУчНалВсего=\"120.00\"></ВсегоОпл></ТаблСчФакт></Файл>"_s);
    QDateTime statusTime;
    QString error;
    // No directory is passed here, unlike in the table test, and no IDs are set: both names have
    // to come out of the file.
    EXPECT_TRUE(Get_DocInfo(doc, statusTime, error));
    EXPECT_EQ(doc.DOCNAME, u"УПД (Продавец) № 15 от 01.02.2021"_s);
    EXPECT_EQ(doc.SUMMA, u"120.00"_s);
    EXPECT_EQ(doc.AUTHORORGANIZATION, u"ООО \"Продавец\""_s);
    EXPECT_EQ(doc.RECIPIENTORGANIZATION, u"АО Покупатель"_s);
}

TEST(DocInfo, PublishedSampleGivesDecodedOrganisations)
{
    QV_NEEDS_SHARED_DATA();
    TempHome home;
    TDocument doc;
    doc.FILETYPE = DocKind::FromStored(21);
    // Works on a copy in the temporary home, so the shared sample itself is not the file being
    // opened.
    doc.FilePath = home.copyShared(u"fns/samples/upd_example.xml"_s, u"upd.xml"_s);
    QDateTime statusTime;
    QString error;
    EXPECT_TRUE(Get_DocInfo(doc, statusTime, error)) << error.toStdString();
    // The quotes are expected as plain characters, in the form in which the list shows the name.
    EXPECT_EQ(doc.AUTHORORGANIZATION, u"ООО \"Ромашка\""_s);
    EXPECT_EQ(doc.RECIPIENTORGANIZATION, u"АО \"Василёк\""_s);
}

TEST(DocInfo, InformalFileKeepsItsNameAndIsNotRead)
{
    TDocument doc;
    doc.FILETYPE = DocKind::FromStored(80);
    doc.FILENAME = u"Договор.pdf"_s;
    // The path leads nowhere on purpose: success with an empty error text shows that for this kind
    // the name is taken from FILENAME without opening the file.
    doc.FilePath = u"/nonexistent/Договор.pdf"_s;
    QDateTime statusTime;
    QString error;
    EXPECT_TRUE(Get_DocInfo(doc, statusTime, error));
    EXPECT_EQ(doc.DOCNAME, u"Договор.pdf"_s);
    EXPECT_TRUE(error.isEmpty());
}

// The buyer title of a TORG-12 carries a date and a time, which Get_DocInfo joins into the status
// time and reads as UTC: 05.03.2021 and 11.22.33 become 2021-03-05 11:22:33. If the pair is
// missing or impossible, the current time is used and the error text says so, but the call still
// returns true. A caller must therefore look at the text, and not just at the result, to learn
// that the time was substituted.
TEST(DocInfo, TorgBuyerTitleGivesTheSigningTime)
{
    TempHome home;
    struct Case
    {
        QString document;
        QDateTime expected; // invalid: "now", with the error text
    };
    // The second case has well-formed digits but names a day that does not exist, 31 February; the
    // third has neither attribute. Both must end in the same fallback.
    const Case cases[] = {
        {u"<Документ ДатаДок=\"05.03.2021\" ВремДок=\"11.22.33\">"_s,
            QDateTime(QDate(2021, 3, 5), QTime(11, 22, 33), Qt::UTC)},
        {u"<Документ ДатаДок=\"31.02.2021\" ВремДок=\"11.22.33\">"_s, {}},
        {u"<Документ>"_s, {}},
    };
    for (const Case& c : cases) {
        TDocument doc;
        doc.FILETYPE = DocKind::FromStored(51);
        // The fragment leaves its elements unclosed. The card is cut from raw text, so the file
        // need not be a complete XML document.
        doc.FilePath = writeDoc(home, u"<Файл><СвТНП НомТН=\"3\" ДатаТН=\"01.03.2021\"/>"_s + c.document);
        // Taken before the call and moved back by one second, so a fallback time without fractions
        // of a second still passes the comparison.
        const QDateTime before = QDateTime::currentDateTimeUtc().addSecs(-1);
        QDateTime statusTime;
        QString error;
        EXPECT_TRUE(Get_DocInfo(doc, statusTime, error));
        EXPECT_EQ(doc.DOCNAME, u"ТОРГ-12 (Покупатель) № 3 от 01.03.2021"_s);
        if (c.expected.isValid()) {
            EXPECT_EQ(statusTime, c.expected);
            EXPECT_TRUE(error.isEmpty());
        } else {
            EXPECT_GE(statusTime, before) << c.document.toStdString();
            EXPECT_EQ(error, u"Ошибка при конвертировании даты и времени статуса"_s);
        }
    }
}

// GetDocNumSumInfo needs both a number and a date to succeed. With a number alone it returns false
// but still fills in Number, so a false result does not mean that the structure is empty. For a
// kind it has no recipe for, both fields stay empty even though the text holds a number and a
// date.
TEST(DocInfo, SummaryByType)
{
    TempHome home;
    struct Case
    {
        const char* what;
        int type;
        QString text;
        bool ok;
        QString number, total;
    };
    // In the first case ВсегоНакл has just the sum without tax, 5; that is passed over, and the
    // total comes from СумОтпуск, 77.70.
    const Case cases[] = {
        {"TORG-12 total falls back to the released sum", 50,
            u"<ТН НомТН=\"1\" ДатаТН=\"02.02.2020\"/><ВсегоНакл СумБезНДС=\"5\"/><ОтпускГруз СумОтпуск=\"77.70\">"_s,
            true, u"1"_s, u"77.70"_s},
        {"no date: a number alone is not enough", 21, u"<СвСчФакт НомерСчФ=\"2\" >"_s, false, u"2"_s, {}},
        {"invoice total from anywhere in the text", 1,
            u"<СвСчФакт НомерСчФ=\"3\" ДатаСчФ=\"03.03.2013\" ><Всего СтТовУчНалВсего=\"9.00\"/>"_s, true, u"3"_s,
            u"9.00"_s},
        {"types without a recipe", 80, u"<СвСчФакт НомерСчФ=\"3\" ДатаСчФ=\"03.03.2013\" >"_s, false, {}, {}},
    };
    for (const Case& c : cases) {
        // A fresh structure for each case, so a value left from the case before cannot pass for a
        // result.
        TDocInfo info;
        QString error;
        EXPECT_EQ(GetDocNumSumInfo(DocKind::FromStored(c.type), writeDoc(home, c.text), info, error), c.ok) << c.what;
        EXPECT_EQ(info.Number, c.number) << c.what;
        EXPECT_EQ(info.Total, c.total) << c.what;
    }
}

TEST(DocInfo, ActExecutorTitleTakesNumberAndTotalFromItsReader)
{
    TempHome home;
    TDocInfoSources sources;
    // Stands in for the reader of the act's executor title. It ignores the path and returns true
    // to say that its number and total are to be used.
    sources.actExecutorTitle = [](const QString&, QString& number, QString& total) {
        number = u"R-5"_s;
        total = u"150.25"_s;
        return true;
    };
    TDocument doc;
    doc.FILETYPE = DocKind::FromStored(33);
    // The file's own number is 5 and it has no total, so "R-5" and "150.25" on the card can come
    // only from the reader. The date and the author still come from the text, which gives "АКТ №
    // R-5 от 04.04.2020".
    doc.FilePath = writeDoc(home,
        u"<ИдентДок НомДокПРУ=\"5\" ДатаДокПРУ=\"04.04.2020\"/><Исполнитель НаимОрг=\"ООО Работы\"></Исполнитель>"_s);
    QDateTime statusTime;
    QString error;
    EXPECT_TRUE(Get_DocInfo(doc, statusTime, error, sources)) << error.toStdString();
    EXPECT_EQ(doc.DOCNAME, u"АКТ № R-5 от 04.04.2020"_s);
    EXPECT_EQ(doc.SUMMA, u"150.25"_s);
    EXPECT_EQ(doc.AUTHORORGANIZATION, u"ООО Работы"_s);
}

namespace {

QString SourceData(const QString& path)
{
    // QV_SOURCE_DIR must be a string literal, since QStringLiteral builds its string at compile
    // time.
    return QStringLiteral(QV_SOURCE_DIR) + u'/' + path;
}

// A copy of a fixture with one party block (from "<name" to its end tag) replaced.
QString WithParty(const TempHome& home, const QString& source, const QString& name, const QString& identity)
{
    QFile in(source);
    EXPECT_TRUE(in.open(QIODevice::ReadOnly)) << qPrintable(source);
    QString text = Cp1251::decode(in.readAll());
    // Matched without the closing bracket so that a start tag with attributes is found too. The
    // first match wins, so the name passed in must not also begin a longer tag earlier in the
    // fixture.
    const qsizetype from = text.indexOf(u'<' + name);
    const QString endTag = u"</"_s + name + u'>';
    const qsizetype to = text.indexOf(endTag, from);
    EXPECT_TRUE(from >= 0 && to > from) << qPrintable(name);
    // The replaced length runs from the start tag through the end tag. With from at 100, to at 180
    // and the 13 characters of "</Покупатель>", it is 180 + 13 - 100 = 93. Attributes of the old
    // start tag are dropped with it.
    text.replace(from, to + endTag.size() - from, u'<' + name + u"><ИдСв>"_s + identity + u"</ИдСв>"_s + endTag);
    static int n = 0;
    const QString path = home.path(u"party%1.xml"_s.arg(++n));
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    // Encoded the way it was decoded, so that the fixture's text outside the replaced block stays
    // the same.
    f.write(Cp1251::encode(text));
    return path;
}

} // namespace

// The list names the party the file holds, whichever kind it is, and the directory only the party a file
// does not name; a legacy act's total is that of all its work blocks.
TEST(DocInfo, PartiesOfEveryKindAndTheLegacyActTotal)
{
    TempHome home;
    // An entrepreneur is shown with "ИП" before the full name. The private person below gets no
    // such prefix, and with no patronymic given the name is just "Кузьмина Анна".
    const QString entrepreneur
        = u"<СвИП ИННФЛ=\"500200865512\"><ФИО Фамилия=\"Кузьмина\" Имя=\"Анна\" Отчество=\"Сергеевна\"/></СвИП>"_s;
    const QString person = u"<СвФЛ><ФИО Фамилия=\"Кузьмина\" Имя=\"Анна\"/></СвФЛ>"_s;
    const QString torg = SourceData(u"formats/tests/data/DP_TOVTORGPR_seller.xml"_s);
    const QString act = SourceData(u"formats/tests/data/DP_REZRUISP_executor.xml"_s);
    // The last three strings are the expected author, recipient and total. An empty total here
    // means that it is not checked, unlike in kCards, where an empty one must match. The two
    // "Справочник" or "ИП" outcomes for a party depend on whether the file holds a name for it.
    const struct
    {
        const char* what;
        int type;
        QString file;
        QString author, recipient, sum;
    } cases[] = {
        {"legacy act of three work blocks by an entrepreneur", 30,
            SourceData(u"documents/tests/data/DP_IAKTPRM_2VQ1001_2VQ2002_20240327_"_s
                + u"4B5C6D7E-8F90-4A1B-8C2D-3E4F5A6B7C8D.xml"_s),
            u"ИП Кузьмина Анна Сергеевна"_s, u"Справочник 2VQ100"_s, u"261825.47"_s},
        {"legacy TORG-12 between entrepreneurs", 50,
            SourceData(u"documents/tests/data/DP_OTORG12_2VQ1001_2VQ2002_20240328_"_s
                + u"6D7E8F90-A1B2-4C3D-9E4F-5A6B7C8D9E0F.xml"_s),
            u"ИП Орлов Иван"_s, u"ИП Кузьмина Анна Сергеевна"_s, u"3750.5"_s},
        {"TORG-12 5.01 to an entrepreneur", 58, WithParty(home, torg, u"Покупатель"_s, entrepreneur),
            u"ООО \"Ромашка\""_s, u"ИП Кузьмина Анна Сергеевна"_s, {}},
        {"TORG-12 5.01 to a private person", 58, WithParty(home, torg, u"Покупатель"_s, person), u"ООО \"Ромашка\""_s,
            u"Кузьмина Анна"_s, {}},
        {"act 5.01 for an entrepreneur", 33, WithParty(home, act, u"Заказчик"_s, entrepreneur), u"ООО \"Мастер\""_s,
            u"ИП Кузьмина Анна Сергеевна"_s, {}},
        {"act 5.01 for a private person", 33, WithParty(home, act, u"Заказчик"_s, person), u"ООО \"Мастер\""_s,
            u"Кузьмина Анна"_s, {}},
        {"act 5.01 of an organisation for an organisation", 33, act, u"ООО \"Мастер\""_s, u"АО \"Заказ <и> Ко\""_s, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TDocument doc;
        DocumentClear(doc);
        doc.FILETYPE = DocKind::FromStored(c.type);
        // Set for every case, although most files name both parties; a directory name in their
        // results would show that the file's own name was missed.
        doc.ID_AUTHOR = u"2VQ200"_s;
        doc.ID_RECIPIENT = u"2VQ100"_s;
        doc.FilePath = c.file;
        QDateTime statusTime;
        QString error;
        EXPECT_TRUE(Get_DocInfo(doc, statusTime, error, kDirectory));
        EXPECT_EQ(doc.AUTHORORGANIZATION, c.author);
        EXPECT_EQ(doc.RECIPIENTORGANIZATION, c.recipient);
        // The total is checked along both routes, the full card and the short summary, because the
        // two must agree: 261825.47 is expected from each for the act of three work blocks.
        if (!c.sum.isEmpty()) {
            EXPECT_EQ(doc.SUMMA, c.sum);
            TDocInfo info;
            EXPECT_TRUE(GetDocNumSumInfo(DocKind::FromStored(c.type), c.file, info, error));
            EXPECT_EQ(info.Total, c.sum);
        }
    }
}
