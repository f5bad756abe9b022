/*
 * Checks the pages made from legacy waybills, acts, invoices and correction invoices by filling
 * small probe templates and looking for exact pieces of the HTML. A waybill is first loaded into a
 * record and then converted, two steps that RenderTorg joins; acts and invoices go from file to
 * page in one call. Many inputs are fixtures with some text replaced, and a replacement that finds
 * nothing goes unreported, so the expected values must differ from the fixture's own. The last
 * tests go through TDocumentViews, which finds the renderer from the file and drives the viewer.
 * Amounts are compared as text, as many have more digits than a double can hold.
 */
#include "ClientDataSet.h"
#include "DocumentView.h"
#include "ExactDecimal.h"
#include "LegacyAct.h"
#include "LegacyInvoice.h"
#include "LegacyTorg12.h"
#include "PrintTemplate.h"
#include "TTemplates.h"
#include "TempHome.h"
#include "UNIT_FullSum.h"
#include "Unit_FS.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// The path starts from the source directory set at build time, so the tests find their data from
// whatever directory they are run.
QString DocData(const QString& name)
{
    return QStringLiteral(QV_SOURCE_DIR) + u"/documents/tests/data/"_s + name;
}

QString FormatsData(const QString& name)
{
    return QStringLiteral(QV_SOURCE_DIR) + u"/formats/tests/data/"_s + name;
}

// kTorg and kAct are the titles received, kPtorg and kZak the answers that the tests below pair
// with them.
const QString kTorg = u"DP_OTORG12_2VQ1001_2VQ2002_20240320_3C4D5E6F-7081-4293-A4B5-C6D7E8F90A1B.xml"_s;
const QString kPtorg = u"DP_PTORG12_2VQ1001_2VQ2002_20240321_5E6F7081-92A3-44B5-86C7-D8E9F0A1B2C3.xml"_s;
const QString kAct = u"DP_IAKTPRM_2VQ1001_2VQ2002_20240322_7A8B9C0D-1E2F-4A3B-8C4D-5E6F7A8B9C0D.xml"_s;
const QString kZak = u"DP_ZAKTPRM_2VQ1001_2VQ2002_20240323_9C0D1E2F-3A4B-4C5D-9E6F-7A8B9C0D1E2F.xml"_s;
// The same waybill and act with rows numbered from 106 and an entrepreneur signing the waybill.
const QString kTorgFrom106 = u"DP_OTORG12_2VQ1001_2VQ2002_20240324_8E9F0A1B-2C3D-4E5F-8A6B-7C8D9E0F1A2B.xml"_s;
const QString kActFrom106 = u"DP_IAKTPRM_2VQ1001_2VQ2002_20240325_9F0A1B2C-3D4E-4F5A-9B6C-7D8E9F0A1B2C.xml"_s;
// An act of three work blocks by an entrepreneur (the last block without its VAT totals), and a waybill between
// entrepreneurs whose shipper and second row are written in single quotes and whose second row leaves out
// every value its schema lets it.
const QString kActBlocks = u"DP_IAKTPRM_2VQ1001_2VQ2002_20240327_4B5C6D7E-8F90-4A1B-8C2D-3E4F5A6B7C8D.xml"_s;
const QString kTorgPersons = u"DP_OTORG12_2VQ1001_2VQ2002_20240328_6D7E8F90-A1B2-4C3D-9E4F-5A6B7C8D9E0F.xml"_s;
// A waybill and an act whose values take all the digits their schemas allow (17 for sums, 14 for prices and
// quantities, 12 for masses and places), with a negative row and block; their totals pass 10^15.
const QString kTorgLarge = u"DP_OTORG12_2VQ1001_2VQ2002_20240401_1A2B3C4D-5E6F-4A70-8B91-A2B3C4D5E6F7.xml"_s;
const QString kActLarge = u"DP_IAKTPRM_2VQ1001_2VQ2002_20240402_2B3C4D5E-6F70-4A81-9C02-B3C4D5E6F7A8.xml"_s;

// Writes a variant of a fixture (text replaced) into `dir`.
QString Variant(const QTemporaryDir& dir, const QString& source, const QString& name,
    const QList<std::pair<QString, QString>>& replacements)
{
    // Each pair replaces all occurrences, and works on the text the earlier pairs have already
    // changed. The order of the list therefore matters when one pair inserts what another looks
    // for.
    QString text = Get_Text(source);
    for (const auto& [from, to] : replacements)
        text.replace(from, to);
    // A second variant under the same name overwrites the first, so a loop may reuse a name only
    // when it is done with the earlier file.
    const QString path = dir.filePath(name);
    QString error;
    EXPECT_TRUE(Save_Text(text, path, error)) << qPrintable(error);
    return path;
}

// A probe row template and page: every value lands between markers that the checks look for.
const QString kTorgRow = u"<tr>[#i#|#name#|#okei_name#|#count_in_place#|#massa_all#|#nds#]</tr>"_s;

// An empty buyer path means that no answer has come. The record is handed out through out only
// after the conversion, for tests that look at its rows as well as at the page.
QString RenderTorg(const QString& seller, const QString& buyer, const QString& main, const QString& row, int status = 0,
    TTORG12* out = nullptr)
{
    TTORG12 rec;
    rec.SellerText = Get_Text(seller);
    QString error;
    // EXPECT is used because the ASSERT macros need a function that returns void. After a failed
    // load the helper goes on, and the caller's own checks report the poor page.
    EXPECT_TRUE(TORG12_Load(seller, buyer, rec, error)) << qPrintable(error);
    TDocument doc;
    doc.ID_STATUS = status;
    QString html;
    EXPECT_TRUE(TORG12_ConvertToHTML(doc, rec, main, row, html, error));
    if (out)
        *out = rec;
    return html;
}

TEST(LegacyTorg12, ReadsTheWaybillAndItsBuyerTitle)
{
    // Each value is closed by a bar or a semicolon, so a check that includes the mark also proves
    // that nothing follows the value.
    const QString page
        = u"<body>#s_table#|S=#shipper_info#|T=#sum_only#;#sum_nds#;#sum_with_nds#;#massa#|W=#warrant_info#|"
          "R=#recipient_signer#/#recipient_inn#|A=#recipient_accepted_status.lb#|I=#TextInfo#|"
          "N=#record_count#|C=#count_str#</body>"_s;
    TTORG12 rec;
    const QString html = RenderTorg(DocData(kTorg), DocData(kPtorg), page, kTorgRow, 0, &rec);
    ASSERT_EQ(rec.Goods->RecordCount(), 3);
    // The row's unit name is blank: the unit comes from the classifier.
    EXPECT_TRUE(html.contains(u"[2|Ручка &lt;b&gt;синяя&lt;/b&gt;|шт|1|0.1|20]"_s)) << qPrintable(html);
    EXPECT_FALSE(html.contains(u"<b>синяя"_s));
    // The city written with its prefix keeps one.
    const QString shipper = html.section(u"S="_s, 1).section(u'|', 0, 0);
    EXPECT_EQ(shipper.count(u"г."_s), 1) << qPrintable(shipper);
    EXPECT_TRUE(shipper.startsWith(u"ООО Склад &lt;b&gt;Север&lt;/b&gt;, 77, 123456, г. Москва, ул. Тверская, д. 1"_s))
        << qPrintable(shipper);
    // Totals in ВсегоНакл win; the gross mass it lacks is the rows' sum.
    EXPECT_TRUE(html.contains(u"T=3235.00;641.00;3876.00;26.80|"_s)) << qPrintable(html);
    EXPECT_TRUE(html.contains(u"W=По доверенности № 15 от 18.03.2024<br>кто выдал:ООО Покупатель <i>бессрочно</i>"_s))
        << qPrintable(html);
    // Surname, first name and patronymic are joined by blanks, so a signer without a patronymic
    // leaves a blank before the slash.
    EXPECT_TRUE(html.contains(u"R=Кузнецов Олег /ИНН: 5001234569|A=Груз принял|"_s)) << qPrintable(html);
    EXPECT_TRUE(
        html.contains(u"I=<hr>Дополнительная информация:<br>Доставка до склада &lt;b&gt;покупателя&lt;/b&gt;"_s))
        << qPrintable(html);
    EXPECT_TRUE(html.contains(u"N=три"_s)) << qPrintable(html);
    // The fraction of a kilogram is told in grams: 25.3 becomes twenty-five kilograms and 300
    // grams.
    EXPECT_TRUE(html.contains(u"C=двадцать пять кг 300 г"_s));
}

// The rows as the file lists them, whatever their own numbers, and the seller's signer the file names.
TEST(LegacyTorg12, RowsOfAnyNumberAndTheSellerSigner)
{
    const QString page = u"<body>#s_table#|N=#record_count#|T=#sum_with_nds#|S=#signer_status#;#signer#;#signer_inn#|"
                         "B=#recipient_signer#|</body>"_s;
    const struct
    {
        const char* what;
        QString file;
        QString signer;
    } cases[] = {
        {"rows numbered from 1, an organisation's director signs", kTorg,
            u"S=Директор;Иванов Иван Иванович;ИНН: 7701234560|"_s},
        {"rows numbered 106, 107 and 109, an entrepreneur signs", kTorgFrom106,
            u"S=;Орлов Иван Ильич;ИНН: 500100732259|"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString html = RenderTorg(DocData(c.file), QString(), page, u"[#i#:#name#]"_s);
        // The number printed is the row's place in the file, so the row that the second file
        // numbers 106 must still come out as 1 and the one numbered 109 as 3.
        EXPECT_TRUE(html.contains(u"[1:Бумага А4]"_s)) << qPrintable(html);
        EXPECT_TRUE(html.contains(u"[2:Ручка &lt;b&gt;синяя&lt;/b&gt;]"_s)) << qPrintable(html);
        EXPECT_TRUE(html.contains(u"[3:Скрепки]"_s)) << qPrintable(html);
        EXPECT_TRUE(html.contains(u"|N=три  |T=3876.00|"_s)) << qPrintable(html);
        // The entrepreneur has no post, so nothing stands between the equals sign and the
        // semicolon, and the INN is his own of twelve digits instead of the organisation's ten.
        EXPECT_TRUE(html.contains(c.signer)) << qPrintable(html);
        // Without the buyer's title its signer's line stays empty.
        EXPECT_TRUE(html.contains(u"|B=  |"_s)) << qPrintable(html);
    }
}

// The parties the file names as entrepreneurs (СвФЛ/ФИОИП) print their names and INNs; attributes written in
// single quotes, or with blanks around their equals sign, are read as XML has them.
TEST(LegacyTorg12, EntrepreneurPartiesAndSingleQuotes)
{
    const QString page = u"<body>S=#shipper_info#|P=#supplier_info#|C=#consignee_info#|B=#payer_info#|</body>"_s;
    const QString html = RenderTorg(DocData(kTorgPersons), QString(), page, u"[#i#]"_s);
    // The shipper's name holds both kinds of quotation mark, and both must reach the page as
    // entities. The payer has no address, so its line goes from the name straight to the INN.
    const struct
    {
        const char* line;
        QString expected;
    } lines[] = {
        {"shipper in single quotes",
            u"S=ООО &quot;Склад&quot; &#39;Север&#39;, 77, 123456, г. Москва, ул. Тверская, д. 1, корп. 2, ИНН  "
            "7701234560, КПП  770101001, "_s},
        {"supplier", u"P=ИП Орлов Иван, 77, 123456, г. Москва, ул. Тверская, д. 1, ИНН  500100732259|"_s},
        {"consignee", u"C=ИП Кузьмина Анна Сергеевна, 50, г. Подольск, ул. Ленина, д. 5, ИНН  500200865512|"_s},
        {"payer", u"B=ИП Кузьмина Анна Сергеевна, ИНН  500200865512|"_s},
    };
    for (const auto& l : lines)
        EXPECT_TRUE(html.contains(l.expected)) << l.line << '\n' << qPrintable(html);
}

// A cell the file leaves out stays empty, and so does a total that neither the rows nor the waybill give;
// a total the waybill states (ВсегоНакл, then ТНОбщ) wins over the rows' sum.
TEST(LegacyTorg12, ValuesTheFileLeavesOutStayEmpty)
{
    const QString row = u"[#i#|#okei_id#|#okei_name#|#count_in_place#|#count_place#|#massa_all#|#count#|#price#|"
                        "#summ_only#|#nds#|#summ_nds#|#summ_with_nds#]"_s;
    const QString page = u"<body>#s_table#T=#count_place#;#count_all#;#count#;#sum_only#;#sum_nds#;"
                         "#sum_with_nds#|M=#massa#|W=#summ_all_str#|</body>"_s;
    const QString html = RenderTorg(DocData(kTorgPersons), QString(), page, row);
    // The first row is complete and serves as the measure for the second, where the same template
    // must leave the missing cells empty without shifting those that follow.
    EXPECT_TRUE(html.contains(u"[1|778|пач|5|2|26.5|25|300|3000|20|600|3600]"_s)) << qPrintable(html);
    EXPECT_TRUE(html.contains(u"[2||усл||||1|||||150.5]"_s)) << qPrintable(html);
    // The count 25 + 1 gives 26.00 and the sum 3600 + 150.5 gives 3750.50. The mass 27.25 is more
    // than the 26.5 of the only row that has one, so it can only be the waybill's stated total.
    EXPECT_TRUE(html.contains(u"T=2;27.25;26.00;3000.00;600.00;3750.50|M=27.25|"_s)) << qPrintable(html);

    QTemporaryDir dir;
    // This waybill states no totals at all, and its single row gives just a net mass and a sum
    // with VAT. The two totals that rest on these are shown, and the others must be empty and not
    // 0.00.
    const QString bare = dir.filePath(u"bare.xml"_s);
    QString error;
    ASSERT_TRUE(Save_Text(u"<Файл><Таблица><СвТов НомТов=\"1\" НаимТов=\"Т\" НаимЕдИзм=\"шт\" Нетто=\"1\" "
                          "СумУчНДС=\"5\"/></Таблица></Файл>"_s,
        bare, error));
    const QString none = RenderTorg(bare, QString(), page, row);
    EXPECT_TRUE(none.contains(u"T=;;1.00;;;5.00|M=|"_s)) << qPrintable(none);
}

TEST(LegacyTorg12, ShowsAtMostAThousandRows)
{
    QTemporaryDir dir;
    // The two counts stand on either side of the limit: the thousandth row is still kept and the
    // next one is not.
    for (const int count : {1000, 1001}) {
        QString rows;
        for (int n = 1; n <= count; ++n)
            rows += u"<СвТов НомТов=\""_s + QString::number(n)
                + u"\" НаимТов=\"Т\" Нетто=\"1\" СумУчНДС=\"0.1\"/>\r\n"_s;
        const QString path = dir.filePath(u"rows.xml"_s);
        QString error;
        ASSERT_TRUE(Save_Text(u"<Файл><Таблица>\r\n"_s + rows + u"</Таблица></Файл>"_s, path, error));
        TTORG12 rec;
        ASSERT_TRUE(TORG12_Load(path, QString(), rec, error));
        // Goods stops at a thousand records while RowsInFile goes on counting, so the two differ
        // only for the longer file.
        EXPECT_EQ(rec.Goods->RecordCount(), 1000) << count;
        EXPECT_EQ(rec.RowsInFile, count);
        // Every row counts in the totals, summed as decimals: a thousand times 0.1 is 100.
        EXPECT_EQ(rec.Sum.SumWithVat.Text(), (ExactDecimal::FromInt(count) * *ExactDecimal::Parse(u"0.1"_s)).Text())
            << count;
    }
}

// The waybill's record count is the rows it holds, those past the thousand shown too, as its totals count them.
TEST(LegacyTorg12, TheRecordCountIsThatOfTheFile)
{
    QTemporaryDir dir;
    // A small file, the limit itself, one row past it and many rows past it; the last two would
    // print a thousand if the count were taken from the rows kept.
    for (const int count : {3, 1000, 1001, 1250}) {
        SCOPED_TRACE(count);
        QString rows;
        for (int n = 1; n <= count; ++n)
            rows += u"<СвТов НомТов=\""_s + QString::number(n) + u"\" НаимТов=\"Т\" Нетто=\"1\" СумУчНДС=\"1\"/>\r\n"_s;
        const QString path = dir.filePath(u"rows.xml"_s);
        QString error;
        ASSERT_TRUE(Save_Text(u"<Файл><Таблица>\r\n"_s + rows + u"</Таблица></Файл>"_s, path, error));
        // The page has no place for a table, so an empty row template is enough.
        const QString html = RenderTorg(path, QString(), u"<body>N=#record_count#|W=#summ_all_str#|</body>"_s, {});
        // The words come from the same functions that the page may use, so this fixes the number
        // and not the wording. Each row is worth 1, which makes the total equal to the number of
        // rows and lets count serve both checks.
        EXPECT_TRUE(html.contains(u"N="_s + NumToFull(QString(), QString(), true, count) + u'|')) << qPrintable(html);
        EXPECT_TRUE(html.contains(u"W="_s + SumNumToFull(count) + u'|')) << qPrintable(html);
    }
}

// Sums of as many digits as the schema allows print to the kopeck, in the row, the total and in words, as
// ordinary ones always have.
TEST(LegacyTorg12, AmountsOfEveryLengthTheSchemaAllowsStayExact)
{
    const QString row = u"[#i#|#price#|#summ_with_nds#]"_s;
    const QString page = u"<body>#s_table#T=#sum_with_nds#|W=#summ_all_str#|</body>"_s;
    // From the 14 digit case on, the roubles stay in digits and only the noun agrees with them:
    // 123456789012 takes рублей because it ends in 12, and 1234567890123 takes рубля because it
    // ends in 23. The last case keeps its minus sign although the rouble part is zero.
    const struct
    {
        const char* what;
        QString value; // the first row's price and sum, and the waybill's total
        QString total;
        QString words;
    } cases[] = {
        {"ordinary", u"3600"_s, u"3600.00"_s, u"три тысячи шестьсот рублей 00 копеек"_s},
        {"kopecks", u"150.5"_s, u"150.50"_s, u"сто пятьдесят рублей 50 копеек"_s},
        {"14 digits", u"123456789012.34"_s, u"123456789012.34"_s, u"123456789012 рублей 34 копейки"_s},
        {"15 digits", u"1234567890123.45"_s, u"1234567890123.45"_s, u"1234567890123 рубля 45 копеек"_s},
        {"16 digits", u"12345678901234.56"_s, u"12345678901234.56"_s, u"12345678901234 рубля 56 копеек"_s},
        {"17 digits, the most", u"999999999999999.99"_s, u"999999999999999.99"_s,
            u"999999999999999 рублей 99 копеек"_s},
        {"17 digits, negative", u"-999999999999999.99"_s, u"-999999999999999.99"_s,
            u"-999999999999999 рублей 99 копеек"_s},
        {"one kopeck back", u"-0.01"_s, u"-0.01"_s, u"-0 рублей 01 копейка"_s},
    };
    QTemporaryDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A price has at most 14 digits: the longer values stand only in the sums.
        const QString price = c.value.size() - (c.value.startsWith(u'-') ? 1 : 0) > 15 ? u"300"_s : c.value;
        // The price test counts characters without the minus but with the point: 123456789012.34
        // has 15 and is used as it is, 1234567890123.45 has 16 and gives way to 300. The waybill's
        // own total in words is taken out, so that the words on the page can come only from the
        // number.
        const QString path = Variant(dir, DocData(kTorg), kTorg,
            {{u"Цена=\"300\" СумБезНДС=\"3000\""_s, u"Цена=\""_s + price + u"\" СумБезНДС=\"3000\""_s},
                {u"СумУчНДС=\"3600\""_s, u"СумУчНДС=\""_s + c.value + u'"'},
                {u"СумУчНДСВс=\"3876\""_s, u"СумУчНДСВс=\""_s + c.value + u'"'},
                {u" СумОтпускПр=\"Три тысячи восемьсот семьдесят шесть рублей 00 копеек\""_s, QString()}});
        const QString html = RenderTorg(path, QString(), page, row);
        // The row prints the value as the file writes it, the total with two decimals: 3600 in the
        // row, 3600.00 below it.
        EXPECT_TRUE(html.contains(u"[1|"_s + price + u'|' + c.value + u']')) << qPrintable(html);
        EXPECT_TRUE(html.contains(u"T="_s + c.total + u"|W="_s + c.words + u'|')) << qPrintable(html);
    }
}

// Every value of a waybill at the schema's most digits, and the totals its rows sum to past 10^15, a thousand
// and one rows of them (those past the page's thousand counted too).
TEST(LegacyTorg12, TotalsOfRowsPastTenToTheFifteenthStayExact)
{
    const QString row = u"[#i#|#count_place#|#massa_all#|#count#|#price#|#summ_only#|#summ_nds#|#summ_with_nds#]"_s;
    const QString page = u"<body>#s_table#T=#count_place#;#count_all#;#count#;#sum_only#;#sum_nds#;#sum_with_nds#|"
                         "P=#count_place_str# (#count_places#)|W=#summ_all_str#|</body>"_s;
    const QString html = RenderTorg(DocData(kTorgLarge), QString(), page, row);
    EXPECT_TRUE(html.contains(u"[1|999999999999|999999999.999|999999999.999|999999999999.99|999999999999999.99|"
                              "199999999999999.99|999999999999999.99]"_s))
        << qPrintable(html);
    EXPECT_TRUE(html.contains(u"[3|2|1.5|1.5|-0.01|-0.01|0|-0.01]"_s)) << qPrintable(html);
    // The total 1123456789012345.65 has 18 digits, more than a double keeps, so a sum in floating
    // point would show here. The number of places is too long for words and stands in digits both
    // before the brackets and in them.
    EXPECT_TRUE(html.contains(u"T=1000000000002;1000000001.50;1000000001.50;1102880657510288.04;220576131502057.60;"
                              "1123456789012345.65|P=1000000000002   (1000000000002)|"
                              "W=1123456789012345 рублей 65 копеек|"_s))
        << qPrintable(html);

    QString text = Get_Text(DocData(kTorgLarge));
    // The text from the first row up to the end of the table is replaced, so the parties and the
    // rest of the waybill stay as the fixture has them.
    const qsizetype from = text.indexOf(u"<СвТов"_s);
    const qsizetype to = text.indexOf(u"</Таблица>"_s);
    QString rows;
    // With 1001 rows the last one is not on the page but must still be in the totals.
    for (int n = 1; n <= 1001; ++n)
        rows += u"<СвТов НомТов=\""_s + QString::number(n)
            + u"\" НаимТов=\"Т\" КолМест=\"999999999999\" Нетто=\"999999999.999\" "
              "СумУчНДС=\"999999999999999.99\"/>\r\n"_s;
    text.replace(from, to - from, rows);
    QTemporaryDir dir;
    const QString path = dir.filePath(kTorgLarge);
    QString error;
    ASSERT_TRUE(Save_Text(text, path, error)) << qPrintable(error);
    const QString many = RenderTorg(path, QString(),
        u"<body>T=#count_place#;#count#;#sum_with_nds#|W=#summ_all_str#|"
        "</body>"_s,
        QString());
    // The figures are 1001 times a row's. The places: 1001 x 999999999999 = 1000999999998999. The
    // net mass: 1001 x 999999999.999 = 1000999999998.999, rounded to 1000999999999.00. The sum:
    // 1001 x 999999999999999.99 = 1000999999999999989.99.
    EXPECT_TRUE(many.contains(u"T=1000999999998999;1000999999999.00;1000999999999999989.99|"
                              "W=1000999999999999989 рублей 99 копеек|"_s))
        << qPrintable(many);
}

// The form's brackets after the number of places hold it; a waybill that gives none prints no empty pair.
TEST(LegacyTorg12, NoEmptyBracketsWithoutPlaces)
{
    const QString page = u"<body>Всего мест <span>#count_place_str#</span> (#count_places#)<br></body>"_s;
    QTemporaryDir dir;
    // All four attributes have to go. The rows' 2, 1 and 3 add up to the stated 6, so a total
    // could still be worked out if only the last one were removed.
    const QString none = Variant(dir, DocData(kTorg), u"none.xml"_s,
        {{u" КолМест=\"2\""_s, QString()}, {u" КолМест=\"1\""_s, QString()}, {u" КолМест=\"3\""_s, QString()},
            {u" КолМестВс=\"6\""_s, QString()}});
    // The brackets vanish together with the key between them, while the blank before them stays.
    EXPECT_TRUE(RenderTorg(none, QString(), page, {}).contains(u"Всего мест <span></span> <br>"_s));
    EXPECT_TRUE(RenderTorg(DocData(kTorg), QString(), page, {}).contains(u"Всего мест <span>шесть  </span> (6)<br>"_s));
}

TEST(LegacyTorg12, TheRowCutFromThePageServesLaterDocuments)
{
    // The temporary home has to exist before the templates are loaded, since the page is written
    // under it and must be found there.
    TempHome home;
    QDir().mkpath(home.path(u"Templates"_s));
    const QString main = u"<body><table>#s_table#</table><!--table<tr>#i#:#name#</tr>table!--></body>"_s;
    QString error;
    ASSERT_TRUE(Save_Text(main, home.path(u"Templates/TORG12_HTML.cpl"_s), error));
    TTemplates templates;
    templates.LoadCPL(false);
    // The row template is what stands between the two table marks of the HTML comment, without the
    // marks.
    EXPECT_EQ(templates.TORG12_Table_HTML, u"<tr>#i#:#name#</tr>"_s);
    // The copy is taken after loading, so the comparison below is with the page as loaded and not
    // with the text of the file.
    const QString loaded = templates.TORG12_HTML;
    // Two documents are rendered from the same templates. If the first changed the stored page,
    // the second would find its places already filled.
    for (int i = 0; i < 2; ++i) {
        const QString html = RenderTorg(DocData(kTorg), QString(), templates.TORG12_HTML, templates.TORG12_Table_HTML);
        EXPECT_TRUE(html.contains(u"<tr>3:Скрепки</tr>"_s)) << qPrintable(html);
        EXPECT_EQ(templates.TORG12_HTML, loaded);
    }
    // An empty row template is cut for the page at hand too.
    EXPECT_TRUE(RenderTorg(DocData(kTorg), QString(), main, QString()).contains(u"<tr>1:Бумага А4</tr>"_s));
}

TEST(LegacyTorg12, ARefusalNoticeHeadsThePage)
{
    QTemporaryDir dir;
    const QString notice = dir.filePath(u"notice.xml"_s);
    QString error;
    // The CDATA section lets the text hold bare angle brackets and a line break. On the page the
    // brackets must be escaped and the line break turned into a tag.
    ASSERT_TRUE(Save_Text(u"<Файл><ТекстУведУточ><![CDATA[Неверная <цена>\r\nи дата]]></ТекстУведУточ><Подписант "
                          "Должн=\"Директор\"><ФИО Фамилия=\"Кузнецов\" Имя=\"Олег\"/></Подписант></Файл>"_s,
        notice, error));
    // The notice is passed where the buyer's title usually goes, together with the refused status.
    // It must come right after the body tag, ahead of the waybill's rows.
    const QString html = RenderTorg(DocData(kTorg), notice, u"<body>#s_table#</body>"_s, kTorgRow, DocStatus::Refused);
    EXPECT_TRUE(html.startsWith(u"<body>Кузнецов Олег  (Директор)<br><b>Уведомление об уточнении:</b><br>"
                                "<font color=\"red\"><b>Неверная &lt;цена&gt;<br>и дата</b></font><hr>"_s))
        << qPrintable(html);
}

const QString kActPage = u"<body>#TABLE#|S=#SUM_ONLY#;#SUM_ALL#;#SUM_ALL_STR#|A=#implementer_org_address#|"
                         "D=#implementer_date_mm#|C=#client_userstatus#;#client_date_dd#;#client_date_year#;"
                         "#client_signed#|W=#WARRANT_INFO#|T=#ACT_TITLE#|X=#TextInfo#</body>"_s;

TEST(LegacyAct, ReadsWorksWithGapsAndTheCustomerTitle)
{
    TACT_Info info;
    QString html, error;
    // The customer's name, post and INN are arguments of the call; the state and date of his
    // answer go in through the record.
    ASSERT_TRUE(ACT_CreateHTMLFromXML(
        DocData(kAct), kActPage, u"Кузнецов Олег "_s, u"Директор"_s, u"ИНН: 5001234569"_s, info, html, error));
    // Three rows are expected although one of them is numbered 5. An act prints the numbers of its
    // file, whereas a waybill counts its rows afresh.
    EXPECT_EQ(html.count(u"<tr align=\"center\">"_s), 3);
    EXPECT_TRUE(html.contains(u"<td>5</td><td align=\"left\">Обучение</td>"_s));
    EXPECT_TRUE(html.contains(u"<td align=\"left\">Наладка системы &lt;b&gt;вентиляции&lt;/b&gt;</td>"_s));
    EXPECT_TRUE(html.contains(u"S=3500;4200;четыре тысячи двести рублей"_s)) << qPrintable(html);
    // Building comes before the house.
    const QString address = html.section(u"A="_s, 1).section(u'|', 0, 0);
    EXPECT_TRUE(address.startsWith(u"125009, "_s)) << qPrintable(address);
    EXPECT_TRUE(address.contains(u"г.Москва"_s)) << qPrintable(address);
    // Both positions are taken within the address alone, cut out at its bar, so that digits
    // elsewhere on the page cannot satisfy the check.
    EXPECT_LT(address.indexOf(u" 3"_s), address.indexOf(u"д.10"_s)) << qPrintable(address);
    EXPECT_TRUE(html.contains(u"D=марта|"_s)) << qPrintable(html);
    // Without a customer title the customer cells are red dashes.
    EXPECT_TRUE(html.contains(u"C=<font color=\"red\">Директор</font>;<font color=\"red\">--</font>;"
                              "<font color=\"red\">----</font>;|"_s))
        << qPrintable(html);
    EXPECT_TRUE(
        html.contains(u"<b>Доверенность № 7 от 01.01.2024</b><br>Выдана для: Зайцев Илья <br>Должность: Инженер"_s))
        << qPrintable(html);
    EXPECT_TRUE(html.contains(u"T=Акт сдачи-приёмки работ по договору &lt;b&gt;№ 5&lt;/b&gt; |"_s)) << qPrintable(html);
    EXPECT_TRUE(html.contains(u"X=<hr>Дополнительная информация:<br>Работы приняты &lt;i&gt;полностью&lt;/i&gt;"_s));
    // The page is returned twice, in html and in the record, and the two must agree. Works is not
    // set after the call, so the rows can be read only from the page.
    EXPECT_EQ(info.Html, html);
    EXPECT_FALSE(info.Works);

    // The record is input as well as output: CustomerState and CustomerDate must be set before the
    // call. Left at their defaults, as in the first half of the test, they give the red dashes.
    TACT_Info signed_;
    signed_.CustomerState = 2;
    signed_.CustomerDate = u"23.03.2024"_s;
    ASSERT_TRUE(ACT_CreateHTMLFromXML(
        DocData(kAct), kActPage, u"Кузнецов Олег "_s, u"Директор"_s, u"ИНН: 5001234569"_s, signed_, html, error));
    // The whole date and the INN stand in the cell of the day, and the cell of the year is left
    // empty so that the year is not printed twice.
    EXPECT_TRUE(html.contains(u"C=<font color=\"green\">Директор</font>;<font color=\"green\">23.03.2024</font> "
                              "ИНН: 5001234569;<font color=\"green\"></font>;"
                              "<font color=\"green\"><b>АКТ подписан Заказчиком</b></font>|"_s))
        << qPrintable(html);
}

// Works numbered from 106 and past 1000 are shown, each under the number the file gives it.
TEST(LegacyAct, WorksOfAnyNumberInFileOrder)
{
    TACT_Info info;
    QString html, error;
    ASSERT_TRUE(ACT_CreateHTMLFromXML(DocData(kActFrom106), u"<body>#TABLE#</body>"_s, {}, {}, {}, info, html, error))
        << qPrintable(error);
    EXPECT_EQ(html.count(u"<tr align=\"center\">"_s), 3) << qPrintable(html);
    const qsizetype first = html.indexOf(u"<td>106</td><td align=\"left\">Монтаж</td>"_s);
    const qsizetype second
        = html.indexOf(u"<td>107</td><td align=\"left\">Наладка системы &lt;b&gt;вентиляции&lt;/b&gt;</td>"_s);
    const qsizetype third = html.indexOf(u"<td>1001</td><td align=\"left\">Обучение</td>"_s);
    // A missing row gives position -1. The first check rules that out for the first row, and the
    // two comparisons then prove both that the others are present and that they follow in file
    // order.
    EXPECT_GE(first, 0) << qPrintable(html);
    EXPECT_GT(second, first) << qPrintable(html);
    EXPECT_GT(third, second) << qPrintable(html);
}

TEST(LegacyAct, SizeLimitAndMissingTotals)
{
    QTemporaryDir dir;
    // The limit is 100 bytes, that size included.
    for (const int size : {99, 100}) {
        const QString path = dir.filePath(u"act.xml"_s);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The tag is counted in bytes, not letters, and padded with blanks to the size under test.
        file.write(QByteArray("<Файл>").leftJustified(size, ' '));
        file.close();
        file.resize(size);
        TACT_Info info;
        QString html, error;
        const bool ok = ACT_CreateHTMLFromXML(path, kActPage, {}, {}, {}, info, html, error);
        // The accepted file holds only an opening tag and blanks, so this also shows that an act
        // without content still gives a page.
        EXPECT_EQ(ok, size == 100) << size;
        if (!ok) {
            EXPECT_EQ(error, u"Размер файла слишком мал"_s);
            continue;
        }
        // Totals the file leaves out are shown as nothing, not as 0.
        EXPECT_TRUE(html.contains(u"S=;;|"_s)) << qPrintable(html);
        // No works means no table rows at all, not even an empty one.
        EXPECT_EQ(html.count(u"<tr"_s), 0);
    }
}

// An act whose works stand in several blocks totals them all; a total no block gives is left out of the sum,
// and the period runs from the earliest start to the latest end. An entrepreneur executor prints his name.
TEST(LegacyAct, TotalsOfEveryWorkBlockAndAnEntrepreneurExecutor)
{
    const QString page = u"<body>#TABLE#|S=#SUM_ONLY#;#SUM_NDS#;#SUM_ALL#|W=#SUM_ALL_STR#|P=#WORK_INFO#|"
                         "E=#implementer_org#;#implementer_org_inn#|</body>"_s;
    TACT_Info info;
    QString html, error;
    ASSERT_TRUE(ACT_CreateHTMLFromXML(DocData(kActBlocks), page, {}, {}, {}, info, html, error)) << qPrintable(error);
    EXPECT_EQ(html.count(u"<tr align=\"center\">"_s), 3);
    // The last block gives only its total with VAT, 0.5, so the third figure is more than the
    // first two together: 218187.48 + 43637.49 = 261824.97, and 0.50 more makes 261825.47.
    EXPECT_TRUE(html.contains(u"S=218187.48;43637.49;261825.47|"_s)) << qPrintable(html);
    EXPECT_TRUE(html.contains(u"W=двести шестьдесят одна тысяча восемьсот двадцать пять рублей 47 копеек|"_s))
        << qPrintable(html);
    EXPECT_TRUE(html.contains(u"P=Период выполнения работ:  с <b>25.02.2024</b>  по  <b>31.03.2024</b>|"_s))
        << qPrintable(html);
    EXPECT_TRUE(html.contains(u"E=ИП Кузьмина Анна Сергеевна;500100732259|"_s)) << qPrintable(html);
}

// The totals summed over the blocks are shown to the kopeck whatever the sum comes to; one block's stand as written.
TEST(LegacyAct, TotalsOfSeveralBlocksAreShownToTheKopeck)
{
    const QString page = u"<body>S=#SUM_ONLY#;#SUM_NDS#;#SUM_ALL#|</body>"_s;
    // The middle block is left alone and holds 147424.18, 29484.83 and 176909.01. In the first
    // case the sum with VAT is 84914.49 + 176909.01 + 0.50 = 261824.00. In the last case the first
    // block cancels the middle one exactly, which must print as 0.00, and only the third block's
    // -0.99 remains.
    const struct
    {
        const char* what;
        QString first; // the first block's totals, in place of the fixture's
        QString third; // the last block's
        QString expected;
    } cases[] = {
        {"whole roubles", u"СумБезНДСИт=\"70762.3\" СумНДСИт=\"14152.51\" СумУчНДСИт=\"84914.49\""_s,
            u"СумУчНДСИт=\"0.50\""_s, u"S=218186.48;43637.34;261824.00|"_s},
        {"a sum of tens of kopecks", u"СумБезНДСИт=\"70763.32\" СумНДСИт=\"14152.67\" СумУчНДСИт=\"84915.99\""_s,
            u"СумУчНДСИт=\"-0.50\""_s, u"S=218187.50;43637.50;261824.50|"_s},
        {"negative blocks", u"СумБезНДСИт=\"-147424.18\" СумНДСИт=\"-29484.83\" СумУчНДСИт=\"-176909.01\""_s,
            u"СумУчНДСИт=\"-0.99\""_s, u"S=0.00;0.00;-0.99|"_s},
    };
    QTemporaryDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each text to be replaced must match the fixture to the character, the order of the
        // attributes included. If the fixture changes, the variant keeps its old totals and the
        // expected line is not found.
        const QString path = Variant(dir, DocData(kActBlocks), kActBlocks,
            {{u"СумБезНДСИт=\"70763.3\" СумНДСИт=\"14152.66\" СумУчНДСИт=\"84915.96\""_s, c.first},
                {u"СумУчНДСИт=\"0.5\""_s, c.third}});
        TACT_Info info;
        QString html, error;
        ASSERT_TRUE(ACT_CreateHTMLFromXML(path, page, {}, {}, {}, info, html, error)) << qPrintable(error);
        EXPECT_TRUE(html.contains(c.expected)) << qPrintable(html);
    }
}

// An act's totals of as many digits as the schema allows, one block's as written and several blocks' summed
// past 10^15, print to the kopeck in digits and in words.
TEST(LegacyAct, TotalsOfEveryLengthTheSchemaAllowsStayExact)
{
    const QString page = u"<body>#TABLE#|S=#SUM_ALL#;#SUM_NDS#|W=#SUM_ALL_STR#|V=#SUM_NDS_STR#|</body>"_s;
    // One value goes into all the totals and into the price, with a quantity of 1, so a single
    // expected number serves the sum with VAT, the VAT and both of them in words.
    const auto block = [](const QString& sum) {
        return u"<ОписРабот СумБезНДСИт=\""_s + sum + u"\" СумНДСИт=\""_s + sum + u"\" СумУчНДСИт=\""_s + sum
            + u"\"><Работа Номер=\"1\" НаимРабот=\"Р\" Цена=\""_s + sum + u"\" Количество=\"1\" СумУчНДС=\""_s + sum
            + u"\"/></ОписРабот>\r\n"_s;
    };
    // One block's total is printed as written, 4200, while two blocks of 0.1 are summed and
    // printed as 0.20. Twelve blocks of 999999999999999.99 make 11999999999999999.88. A sum under
    // one rouble has no rouble part in the act's words.
    const struct
    {
        const char* what;
        QString sum; // of each block
        int blocks;
        QString total;
        QString words;
    } cases[] = {
        {"ordinary", u"4200"_s, 1, u"4200"_s, u"четыре тысячи двести рублей 00 копеек"_s},
        {"14 digits", u"123456789012.34"_s, 1, u"123456789012.34"_s, u"123456789012 рублей 34 копейки"_s},
        {"15 digits", u"1234567890123.45"_s, 1, u"1234567890123.45"_s, u"1234567890123 рубля 45 копеек"_s},
        {"16 digits", u"12345678901234.56"_s, 1, u"12345678901234.56"_s, u"12345678901234 рубля 56 копеек"_s},
        {"17 digits, the most", u"999999999999999.99"_s, 1, u"999999999999999.99"_s,
            u"999999999999999 рублей 99 копеек"_s},
        {"17 digits, negative", u"-999999999999999.99"_s, 1, u"-999999999999999.99"_s,
            u"-999999999999999 рублей 99 копеек"_s},
        {"two blocks of ordinary sums", u"0.1"_s, 2, u"0.20"_s, u"20 копеек"_s},
        {"twelve blocks of the most", u"999999999999999.99"_s, 12, u"11999999999999999.88"_s,
            u"11999999999999999 рублей 88 копеек"_s},
    };
    QTemporaryDir dir;
    const QString text = Get_Text(DocData(kActLarge));
    // The positions bound all the fixture's work blocks, from the first one up to the element that
    // follows them.
    const qsizetype from = text.indexOf(u"<ОписРабот"_s);
    const qsizetype to = text.indexOf(u"<Сдал"_s);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QString blocks;
        for (int i = 0; i < c.blocks; ++i)
            blocks += block(c.sum);
        const QString path = dir.filePath(kActLarge);
        QString error;
        // The replacement works on a fresh copy, so the text and the two positions stay good for
        // the next case.
        ASSERT_TRUE(Save_Text(QString(text).replace(from, to - from, blocks), path, error)) << qPrintable(error);
        TACT_Info info;
        QString html;
        ASSERT_TRUE(ACT_CreateHTMLFromXML(path, page, {}, {}, {}, info, html, error)) << qPrintable(error);
        // The cells are the quantity, the price, the sum without VAT, the VAT and the sum with
        // VAT. The two in the middle are empty because the generated work does not give them.
        EXPECT_TRUE(
            html.contains(u"<td>1</td><td>"_s + c.sum + u"</td><td></td><td></td><td>"_s + c.sum + u"</td></tr>"_s))
            << qPrintable(html);
        EXPECT_TRUE(html.contains(u"|S="_s + c.total + u';' + c.total + u"|W="_s + c.words + u"|V="_s + c.words + u'|'))
            << qPrintable(html);
    }

    TACT_Info info;
    QString html, error;
    ASSERT_TRUE(ACT_CreateHTMLFromXML(DocData(kActLarge), page, {}, {}, {}, info, html, error)) << qPrintable(error);
    // The fixture's own act gives each cell a value of its own, so columns that changed places
    // would show: 102880657510288.06 + 20576131502057.61 = 123456789012345.67.
    EXPECT_TRUE(html.contains(u"<td>999999999999.99</td><td>102.88</td><td>102880657510288.06</td>"
                              "<td>20576131502057.61</td><td>123456789012345.67</td>"_s))
        << qPrintable(html);
    EXPECT_TRUE(html.contains(u"|S=1123456789012345.65;187242798168724.27|W=1123456789012345 рублей 65 копеек|"
                              "V=187242798168724 рубля 27 копеек|"_s))
        << qPrintable(html);
}

// An entrepreneur executor has no КПП: the form's caption goes with the missing value; an organisation's shows.
TEST(LegacyAct, NoCaptionForAValueTheExecutorHasNot)
{
    const QString page = u"<body>#implementer_org#, ИНН #implementer_org_inn#, КПП #implementer_org_kpp#|</body>"_s;
    TACT_Info info;
    QString html, error;
    ASSERT_TRUE(ACT_CreateHTMLFromXML(DocData(kActBlocks), page, {}, {}, {}, info, html, error)) << qPrintable(error);
    // The comma and the caption before the missing КПП go with it, so the bar follows the INN at
    // once.
    EXPECT_TRUE(html.contains(u"<body>ИП Кузьмина Анна Сергеевна, ИНН 500100732259|"_s)) << qPrintable(html);
    QTemporaryDir dir;
    // The opening tag, the name and the closing tag are replaced together. The organisation's
    // element closes itself, so a closing tag left behind would make the file malformed.
    const QString company = Variant(dir, DocData(kActBlocks), u"company.xml"_s,
        {{u"<СвФЛ ИННФЛ='500100732259'>"_s,
             u"<СвЮЛ НаимОрг=\"ООО Исполнитель\" ИННЮЛ=\"7702345671\" КПП=\"770201001\"/>"_s},
            {u"<ФИОИП Фамилия='Кузьмина' Имя='Анна' Отчество='Сергеевна'/>"_s, QString()}, {u"</СвФЛ>"_s, QString()}});
    ASSERT_TRUE(ACT_CreateHTMLFromXML(company, page, {}, {}, {}, info, html, error)) << qPrintable(error);
    EXPECT_TRUE(html.contains(u"<body>ООО Исполнитель, ИНН 7702345671, КПП 770201001|"_s)) << qPrintable(html);
}

TEST(LegacyInvoice, RowsTotalsAndCurrency)
{
    QTemporaryDir dir;
    // This text marks where the new row goes in. The row carries number 3 but stands before number
    // 2, which tells numbering by place from numbering by attribute.
    const QString delivery = u"<СведТов НомСтр=\"2\" НаимТов=\"Доставка\""_s;
    const QString path = Variant(dir, FormatsData(u"ON_SFAKT_invoice.xml"_s), u"ON_SFAKT_3.xml"_s,
        {{delivery,
             u"<СведТов НомСтр=\"3\" НаимТов=\"Упаковка\" НалСт=\"0\" ЦенаТов=\"2,5\" КолТов=\"3\"/>\r\n"_s + delivery},
            {u"КодОКВ=\"643\""_s, u"КодОКВ=\"756\""_s}, {u"СтТовБезНДСВсего=\"100500.00\" "_s, QString()}});
    const QString main = u"<body>R=#ROWS#|C=#currency#|S=#summa_products_without_nds_all#|N=#table_names#|T=#table#"
                         "|I=#invoice_number_correct#|#MSG_cancel#|U=#Invoice_Number#</body>"_s;
    const QString row = u"[#i#:#nds#:#excise#:#okei_name#]"_s;
    TInvoiceInfo rec;
    QString error;
    const QString rowsFile = dir.filePath(u"rows.xml"_s);
    ASSERT_TRUE(InvoiceToHTML(path, main, row, rowsFile, rec, error)) << qPrintable(error);
    const QString& html = rec.Html;
    EXPECT_TRUE(html.contains(u"R=6|"_s)) << qPrintable(html);
    // The fixture's code 643 has been replaced, and the new code must be shown as the file gives
    // it.
    EXPECT_TRUE(html.contains(u"C=КодОКВ: 756|"_s));
    // The stated total was removed, so this one is worked out: the comma in 2,5 is read as a
    // decimal point, 2.5 x 3 = 7.5, and the fixture's own rows add 100000.
    EXPECT_TRUE(html.contains(u"S=100007.5|"_s)) << qPrintable(html);
    EXPECT_TRUE(html.contains(u"[1:18% :-:шт]"_s)) << qPrintable(html);
    // The added row is the second in the file and is printed as 2. It gives no excise and no unit,
    // and both places stay empty.
    EXPECT_TRUE(html.contains(u"[2:0::]"_s)) << qPrintable(html);
    // The parts of one product name land in cells of their own.
    EXPECT_TRUE(html.contains(u">Автомобиль</td>"_s));
    EXPECT_TRUE(html.contains(u">Лада</td>"_s));
    EXPECT_TRUE(html.contains(u">2107</td>"_s));
    EXPECT_TRUE(html.contains(u"I=2|"_s));
    EXPECT_FALSE(html.contains(u"#MSG_cancel#"_s)) << "a starred key is filled in any letter case";
    EXPECT_TRUE(html.contains(u"U=#Invoice_Number#"_s)) << "the other invoice keys count letter case";
    // The rows are also saved to the file named in the call, as a data set that can be loaded
    // again. It holds the added row too.
    ClientDataSet saved;
    saved.LoadFromFile(rowsFile);
    EXPECT_EQ(saved.RecordCount(), 3);
}

// Without the invoice's own total, the sum of price times quantity is worked out on the digits: prices and
// quantities of the schema's 26 digits, and sums of 17 whole digits, to the kopeck.
TEST(LegacyInvoice, TheRowsSumOfAnyLengthStaysExact)
{
    // The fixture's rows add 100000 to each product. The longest case is (10^15 - 10^-11) squared,
    // which is 10^30 - 20000 to the kopeck, so with the 100000 it ends in 80000. The result is
    // rounded to the kopeck and zeros at its end are dropped, as in 100007.5.
    const struct
    {
        const char* what;
        QString price, count;
        QString expected;
    } cases[] = {
        {"ordinary", u"2,5"_s, u"3"_s, u"100007.5"_s},
        {"14 digits", u"123456789012.34"_s, u"1"_s, u"123456889012.34"_s},
        {"17 digits", u"999999999999999.99"_s, u"1"_s, u"1000000000099999.99"_s},
        {"long quantity", u"0.01"_s, u"123456789012345.12345678901"_s, u"1234567990123.45"_s},
        {"both of 11 decimals", u"123456789.12345678901"_s, u"123456789.12345678901"_s, u"15241578780773678.52"_s},
        {"the most digits of both", u"999999999999999.99999999999"_s, u"999999999999999.99999999999"_s,
            u"1000000000000000000000000080000"_s},
        {"negative", u"-999999999999999.99"_s, u"1"_s, u"-999999999899999.99"_s},
    };
    QTemporaryDir dir;
    const QString delivery = u"<СведТов НомСтр=\"2\" НаимТов=\"Доставка\""_s;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The price and quantity go into one added row, and the stated total is removed because it
        // would otherwise be shown in place of the sum. The first case writes its decimals with a
        // comma and the others with a point; both must be read.
        const QString path = Variant(dir, FormatsData(u"ON_SFAKT_invoice.xml"_s), u"ON_SFAKT_3.xml"_s,
            {{delivery,
                 u"<СведТов НомСтр=\"3\" НаимТов=\"Упаковка\" НалСт=\"0\" ЦенаТов=\""_s + c.price + u"\" КолТов=\""_s
                     + c.count + u"\"/>\r\n"_s + delivery},
                {u"СтТовБезНДСВсего=\"100500.00\" "_s, QString()}});
        TInvoiceInfo rec;
        QString error;
        ASSERT_TRUE(InvoiceToHTML(path, u"<body>S=#summa_products_without_nds_all#|</body>"_s, u"[#i#]"_s,
            dir.filePath(u"rows.xml"_s), rec, error))
            << qPrintable(error);
        EXPECT_TRUE(rec.Html.contains(u"S="_s + c.expected + u'|')) << qPrintable(rec.Html);
    }
}

// An entrepreneur's block (СвФЛ/ФИОИП) has no organisation name: the party shows the entrepreneur's name.
TEST(LegacyInvoice, EntrepreneurPartyShowsItsName)
{
    QTemporaryDir dir;
    TInvoiceInfo rec;
    QString error;
    // The fixture has an organisation as vendor and an entrepreneur as customer, so one page
    // covers both ways of naming a party.
    ASSERT_TRUE(InvoiceToHTML(FormatsData(u"ON_SFAKT_invoice.xml"_s), u"<body>V=#vendor#|C=#customer#|</body>"_s,
        u"[#i#]"_s, dir.filePath(u"rows.xml"_s), rec, error))
        << qPrintable(error);
    EXPECT_TRUE(rec.Html.contains(u"V=ООО Ромашка|"_s)) << qPrintable(rec.Html);
    EXPECT_TRUE(rec.Html.contains(u"C=ИП Петров Пётр Петрович|"_s)) << qPrintable(rec.Html);
}

// An entrepreneur who signs gets the form's line of his own: his name and his registration certificate; an
// organisation's employee leaves it empty.
TEST(LegacyInvoice, EntrepreneurSignerLine)
{
    QTemporaryDir dir;
    const QString page = u"<body>IP=#entrepreneur_signer#|REG=#entrepreneur_registration#|</body>"_s;
    // Three pieces turn the employee into an entrepreneur: the opening tag, the name and the
    // closing tag. They have to match as a set, or the file would be malformed or keep the wrong
    // signer. The certificate holds angle brackets, written as entities, to see that they are
    // escaped again on the page.
    const QString byEntrepreneur = Variant(dir, FormatsData(u"ON_SFAKT_invoice.xml"_s), u"ON_SFAKT_ip.xml"_s,
        {{u"<ЮЛ ИННЮЛ=\"7701234560\" Должн=\"Главный бухгалтер\">"_s,
             u"<ИП ИННФЛ=\"500100732259\" СвГосРегИП=\"Свидетельство 50 &lt;№&gt; 001\">"_s},
            {u"<ФИО Фамилия=\" Иванова \" Имя=\"Анна\"/>"_s, u"<ФИО Фамилия=\"Петров\" Имя=\"Пётр\"/>"_s},
            {u"</ЮЛ>"_s, u"</ИП>"_s}});
    // The flag correction chooses the function to call, since the two kinds of invoice have
    // different readers and records.
    const struct
    {
        const char* what;
        QString file;
        bool correction;
        QString expected;
    } cases[] = {
        {"invoice signed by an entrepreneur", byEntrepreneur, false,
            u"IP=Петров Пётр|REG=Свидетельство 50 &lt;№&gt; 001|"_s},
        {"invoice signed by an employee", FormatsData(u"ON_SFAKT_invoice.xml"_s), false, u"IP=|REG=|"_s},
        {"correction invoice signed by an entrepreneur", FormatsData(u"ON_KORSFAKT_correction.xml"_s), true,
            u"IP=Петров Пётр|REG=Свидетельство 50 № 001|"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QString error;
        QString html;
        if (c.correction) {
            // The record of a correction invoice keeps its page one level down, in Info.
            TKorInvoiceInfo rec;
            ASSERT_TRUE(ON_KORSFAKT_XmlToHTML(c.file, page, u"[#i#]"_s, QString(), rec, error)) << qPrintable(error);
            html = rec.Info.Html;
        } else {
            TInvoiceInfo rec;
            // An empty path for the rows file is accepted: the page is built all the same.
            ASSERT_TRUE(InvoiceToHTML(c.file, page, u"[#i#]"_s, QString(), rec, error)) << qPrintable(error);
            html = rec.Html;
        }
        EXPECT_TRUE(html.contains(c.expected)) << qPrintable(html);
    }
}

// The first revision of the correction invoice: its corrected invoice on line 1б, its rates and taxes in the
// rows and the total.
TEST(LegacyInvoice, CorrectionOfTheOlderLayout)
{
    TKorInvoiceInfo rec;
    QString error;
    ASSERT_TRUE(ON_KORSFAKT_XmlToHTML(FormatsData(u"ON_KORSFAKT_correction_5.01.xml"_s),
        u"<body>1Б=#invoice_info#|Т=#all_summa_nds_m#|#table#</body>"_s,
        u"[#i#:#nds1#:#nds2#:#summa_nds1#:#summa_nds2#:#summa_nds_m#]"_s, QString(), rec, error))
        << qPrintable(error);
    const QString& html = rec.Info.Html;
    EXPECT_TRUE(html.contains(u"1Б=№ СФ-55 от 01.03.2013, ИСчФ № 1 от 05.03.2013|"_s)) << qPrintable(html);
    // The total is the sum of the two rows' differences below, 90.00 + 18.00.
    EXPECT_TRUE(html.contains(u"Т=108.00|"_s)) << qPrintable(html);
    // The difference is the tax before the correction less the tax after it: 450.00 - 360.00 =
    // 90.00.
    EXPECT_TRUE(html.contains(u"[1:18%:18%:450.00:360.00:90.00]"_s)) << qPrintable(html);
    // A row whose new rate is without VAT prints those words in place of the amount, and the
    // difference counts it as nothing: 18.00 - 0 = 18.00.
    EXPECT_TRUE(html.contains(u"[2:18/118:без НДС:18.00:без НДС:18.00]"_s)) << qPrintable(html);
}

TEST(LegacyInvoice, CorrectionRowsAndNames)
{
    TKorInvoiceInfo rec;
    QString error;
    // The body tag is in capitals and the key for the number of rows in small letters, while the
    // invoice test above writes them the other way round; both spellings must work.
    ASSERT_TRUE(ON_KORSFAKT_XmlToHTML(FormatsData(u"ON_KORSFAKT_correction.xml"_s),
        u"<BODY>r=#rows#|#Invoice_Info#|#table#</BODY>"_s, u"<#i#:#count1#>#count2#"_s, QString(), rec, error))
        << qPrintable(error);
    EXPECT_TRUE(rec.Info.Html.contains(u"r=1|№ "_s)) << qPrintable(rec.Info.Html);
    EXPECT_TRUE(rec.Info.Html.contains(u"<1:"_s));

    // The first argument is the row's number and gets a cell of its own. The two blanks in the
    // name must not make an empty part.
    const QString line = parse_names(4, u"Автомобиль  Лада-2107"_s);
    // The row has eight cells, more than this short name can fill, so that rows with names of
    // different lengths keep the same columns.
    EXPECT_EQ(line.count(u"<td"_s), 8);
    EXPECT_TRUE(line.startsWith(u"<tr><td"_s));
    EXPECT_TRUE(line.contains(u">4</td>"_s));
    EXPECT_EQ(line.count(u"border-right"_s), 1);
    EXPECT_TRUE(line.endsWith(u"</td>\r\n</tr>"_s));
    // A range of numbers stays whole in one cell, although it holds a dash.
    EXPECT_TRUE(parse_names(1, u"Труба 10-20 <b>"_s).contains(u">10-20</td>"_s));
    EXPECT_TRUE(parse_names(1, u"Труба <b>"_s).contains(u">&lt;b&gt;</td>"_s));

    TInvoiceInfo missing;
    // The templates are empty here, but the error must still be about the file and name its path.
    EXPECT_FALSE(InvoiceToHTML(u"/nonexistent/ON_SFAKT_x.xml"_s, {}, {}, {}, missing, error));
    EXPECT_EQ(error, u"Не найден файл: /nonexistent/ON_SFAKT_x.xml"_s);
}

// A viewer that records what the dispatch did and in which order.
class RecordingViewer : public IDocViewer
{
public:
    QStringList calls;
    // The array is indexed by the number of the button, so it needs a place for each button the
    // dispatch may ask about. Only button 3 starts visible.
    bool visible[4] = {false, false, false, true};
    void SetButtonVisible(Button b, bool v) override
    {
        visible[int(b)] = v;
        // The entry holds the button's number and the new state, so set2=1 means that button 2 was
        // shown. Reading a button's state is not recorded.
        calls << u"set%1=%2"_s.arg(int(b)).arg(v);
    }
    bool ButtonVisible(Button b) const override { return visible[int(b)]; }
    // The page is kept apart from the calls, so the order can be compared as a short list and the
    // content by search.
    void ShowHTML(const TDocument&, const QString& html) override
    {
        page = html;
        calls << u"fill"_s;
    }
    void Show() override { calls << u"show"_s; }
    void btnCheckCMSClick() override { calls << u"cms"_s; }
    QString page;
};

TEST(LegacyViews, TheLegacyKindsOpenWithTheirButtons)
{
    // The templates are set by hand, each with just the keys that the cases look for, so no
    // template files are needed.
    TTemplates templates;
    templates.Invoice_HTML = u"<body>#invoice_number#</body>"_s;
    templates.ACT_HTML = u"<body>#ACT_NUMBER# #client_signed#</body>"_s;
    templates.TORG12_HTML = u"<body>#waybill_number# #recipient_signer#</body>"_s;
    auto viewer = std::make_shared<RecordingViewer>();
    // The factory hands out the same viewer each time, which lets the test read what the dispatch
    // did to it after the call.
    TViewEnvironment env {&templates, [] { return u"'2vq1'"_s; }, [viewer] { return viewer; }, {}};
    TDocumentViews views(env);

    struct Case
    {
        QString file;
        QString answer;
        QString shows;
        QStringList calls;
    };
    // The page is filled before the viewer is shown, and the signature check comes after both.
    // Only the invoice then sets buttons: it shows 2 and 1 and hides 0.
    const QList<Case> cases = {
        {FormatsData(u"ON_SFAKT_invoice.xml"_s), {}, u"СФ-101"_s,
            {u"fill"_s, u"show"_s, u"cms"_s, u"set2=1"_s, u"set0=0"_s, u"set1=1"_s}},
        {DocData(kAct), DocData(kZak), u"А-17 <font color=\"green\"><b>АКТ подписан Заказчиком</b></font>"_s,
            {u"fill"_s, u"show"_s, u"cms"_s}},
        {DocData(kTorg), DocData(kPtorg), u"ТН-101 Кузнецов Олег "_s, {u"fill"_s, u"show"_s, u"cms"_s}},
    };
    for (const Case& c : cases) {
        // The viewer is shared by the cases, so the calls of the case before must go.
        viewer->calls.clear();
        TDocument doc;
        // With the answer's path set, the page shows the customer's or buyer's signer; for the
        // invoice it is empty.
        doc.AnswerFilePath = c.answer;
        QString info;
        ASSERT_TRUE(views.DocumentView(c.file, doc, info)) << qPrintable(info);
        // The text in info is set on success too, so a caller must go by the returned value and
        // not by whether there is a message.
        EXPECT_TRUE(info.startsWith(u"Создание документа: "_s));
        EXPECT_TRUE(viewer->page.contains(c.shows)) << qPrintable(viewer->page);
        EXPECT_EQ(viewer->calls, c.calls) << qPrintable(c.file);
    }
}

// A legacy title written in UTF-8, as its declaration says, shows the page its windows-1251 copy shows: its own
// values and those of its answer.
TEST(LegacyViews, ATitleInUtf8ShowsAsInWindows1251)
{
    TTemplates templates;
    templates.ACT_HTML
        = u"<body>#ACT_NUMBER#|#implementer_org#|#SUM_ALL#|#client_userstatus#;#client_date_dd#|#TABLE#</body>"_s;
    templates.TORG12_HTML
        = u"<body>#waybill_number#|#supplier_info#|#sum_with_nds#|#recipient_signer#|#s_table#</body>"_s;
    templates.TORG12_Table_HTML = u"<tr>#i#|#name#|#summ_with_nds#</tr>"_s;
    // No viewer factory is given, as BuildPage only makes the HTML.
    TViewEnvironment env {&templates, [] { return u"'2vq1'"_s; }, {}, {}};
    TDocumentViews views(env);
    QTemporaryDir dir;
    // The copy goes into a directory of its own under the same file name, so the two titles differ
    // in encoding alone. The QFile closes when the function returns, before the page is built from
    // it.
    const auto inUtf8 = [&dir](const QString& name) {
        QString text = Get_Text(DocData(name));
        text.replace(u"encoding=\"windows-1251\""_s, u"encoding=\"UTF-8\""_s);
        QDir().mkpath(dir.filePath(u"utf8"_s));
        QFile file(dir.filePath(u"utf8/"_s + name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text.toUtf8());
        return file.fileName();
    };
    const struct
    {
        QString file;
        QString answer;
        QString shows;
    } kinds[] = {
        {kTorgPersons, kPtorg, u"ТН-101|ИП Орлов Иван"_s},
        {kActBlocks, kZak, u"А-17|ИП Кузьмина Анна Сергеевна|261825.47|<font color=\"green\">Директор</font>;"_s},
    };
    for (const auto& k : kinds) {
        SCOPED_TRACE(qPrintable(k.file));
        QString pages[2];
        for (const bool utf8 : {false, true}) {
            TDocument doc;
            // The title and its answer change encoding together, so values read from either file
            // would show a difference.
            doc.AnswerFilePath = utf8 ? inUtf8(k.answer) : DocData(k.answer);
            QString error;
            ASSERT_TRUE(views.BuildPage(utf8 ? inUtf8(k.file) : DocData(k.file), doc, pages[utf8], error))
                << qPrintable(error);
        }
        // Checked first because two pages with the same values lost would also be equal.
        EXPECT_TRUE(pages[0].contains(k.shows)) << qPrintable(pages[0]);
        EXPECT_EQ(pages[1], pages[0]);
    }
}

// The legacy waybill and act show at most a thousand rows; a page that shows fewer than its file holds says so
// at its top, as every long page does.
TEST(LegacyViews, APageSaysWhenItShowsFewerRowsThanTheFileHolds)
{
    TTemplates templates;
    // The templates hold nothing but the rows, so the count of table rows further down is not
    // disturbed by a row of the page itself.
    templates.ACT_HTML = u"<body>#TABLE#</body>"_s;
    templates.TORG12_HTML = u"<body>#s_table#</body>"_s;
    templates.TORG12_Table_HTML = u"<tr>#i#</tr>"_s;
    TViewEnvironment env {&templates, [] { return u"'2vq1'"_s; }, {}, {}};
    TDocumentViews views(env);
    QTemporaryDir dir;
    const struct
    {
        const char* what;
        QString file;
        QString table; // the rows are added at the start of this element, after the fixture's three
        QString row;
    } kinds[] = {
        {"waybill", kTorg, u"<Таблица"_s,
            u"<СвТов НомТов=\"%1\" НаимТов=\"Т\" НаимЕдИзм=\"шт\" Нетто=\"1\" СумУчНДС=\"1\"/>"_s},
        {"act", kAct, u"<ОписРабот"_s, u"<Работа Номер=\"%1\" НаимРабот=\"Р\" НаимЕдИзм=\"усл\" СумУчНДС=\"1\"/>"_s},
    };
    for (const auto& k : kinds) {
        // The first value fills the page exactly to its limit, where the notice must not appear;
        // the others go past it.
        for (const int extra : {0, 1, 250}) {
            SCOPED_TRACE(k.what);
            QString text = Get_Text(DocData(k.file));
            QString added;
            // The fixture already has three rows, so 997 more make a thousand and extra comes on
            // top: with an extra of 1, 998 are added and the file holds 1001.
            for (int n = 0; n < 1000 - 3 + extra; ++n)
                added += k.row.arg(2000 + n);
            const qsizetype at = text.indexOf(k.table);
            ASSERT_GE(at, 0);
            // The end of the opening tag is searched for from the element's name, because the tag
            // may carry attributes, as the act's block does with its totals. The assertion before
            // it matters: a position of -1 would put the rows in the wrong place.
            text.insert(text.indexOf(u'>', at) + 1, added);
            // Each count gets its own directory, so that the file can keep the fixture's name.
            QDir().mkpath(dir.filePath(QString::number(extra)));
            const QString path = dir.filePath(QString::number(extra) + u'/' + k.file);
            QString error;
            ASSERT_TRUE(Save_Text(text, path, error)) << qPrintable(error);
            TDocument doc;
            QString page;
            ASSERT_TRUE(views.BuildPage(path, doc, page, error)) << qPrintable(error);
            // The notice is escaped like the page's other text before the search. It comes from
            // the function of the class itself, so its wording may change without breaking this
            // test.
            const QString notice = PrintTemplate::HtmlEscape(TDocumentViews::ShownRowsNotice(1000, 1000 + extra));
            EXPECT_EQ(page.contains(notice), extra > 0) << extra;
            // Both kinds show a thousand rows whatever the file holds, and the notice must not be
            // made as a table row, or this count would be off by one.
            EXPECT_EQ(page.count(u"<tr"_s), 1000) << extra;
        }
    }
}

} // namespace
