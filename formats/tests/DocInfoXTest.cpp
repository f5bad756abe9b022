/*
 * Checks how a document's number, date, totals, tax and contract basis are cut from its raw text
 * into a TDocInfoX, and the two helpers tested beside it: the exact decimal sum and the search for
 * an attribute in a text fragment. The summary tests put a small XML body on disk through
 * writeDoc, pass the path with a stored kind code to GetDocNumSumInfo, and compare the fields it
 * filled. Bodies may leave tags open, so the expected values hold for text that is not well-formed
 * XML. For acts of works a reader callback supplies the figures, and their total is a decimal sum.
 * Tests share no documents; only the file counter in writeDoc lasts from one to the next.
 */
#include "Cp1251.h"
#include "RawXmlCut.h"
#include "TDocInfoX.h"

#include "TempHome.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// The ways a document names its encoding: the summary reads it as identification does.
enum class Encoding { Cp1251, Utf8, Utf8Bom, Cp1251Undeclared };

// Listed in the order of the enum, so the number in a failure trace is also the index here: 3
// means the undeclared windows-1251 form.
const Encoding kEncodings[] = {Encoding::Cp1251, Encoding::Utf8, Encoding::Utf8Bom, Encoding::Cp1251Undeclared};

// Wraps the body in a root element, stores it under `home` in the wanted encoding and returns the
// path. The body goes in as it stands, so a caller can pass a fragment with unclosed elements.
QString writeDoc(const TempHome& home, const QString& body, Encoding encoding = Encoding::Cp1251)
{
    // Counts over the whole test process, so several documents written under one TempHome get
    // different names (doc1.xml, doc2.xml) and none overwrites another.
    static int n = 0;
    const QString path = home.path(u"doc"_s + QString::number(++n) + u".xml"_s);
    const QString root = u"<Файл ИдФайл=\"X\">\r\n"_s + body + u"\r\n</Файл>\r\n"_s;
    QByteArray bytes;
    switch (encoding) {
    case Encoding::Cp1251:
        bytes = Cp1251::encode(u"<?xml version=\"1.0\" encoding=\"windows-1251\"?>\r\n"_s + root);
        break;
    case Encoding::Utf8:
        bytes = (u"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"_s + root).toUtf8();
        break;
    case Encoding::Utf8Bom:
        // The declaration names no encoding here, so the byte order mark is the only explicit sign
        // of UTF-8. Its three bytes are joined after the conversion, as raw bytes.
        bytes = "\xEF\xBB\xBF" + (u"<?xml version=\"1.0\"?>\r\n"_s + root).toUtf8();
        break;
    case Encoding::Cp1251Undeclared:
        // With neither a declaration nor a mark, XML rules would take the bytes for UTF-8, yet the
        // Cyrillic names are in windows-1251. The summary must still come out the same.
        bytes = Cp1251::encode(root);
        break;
    }
    QFile f(path);
    // EXPECT and not ASSERT, since a fatal assertion returns without a value and cannot stand in a
    // function that returns a string.
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    // The data is flushed when `f` is destroyed on return, before the caller opens the path.
    f.write(bytes);
    return path;
}

// One document body with the summary expected from it. An empty expected string means the field
// must stay empty, not that it goes unchecked.
struct SummaryCase
{
    // Becomes the last part of the test's name, so it must be unique and hold only letters, digits
    // and underscores.
    const char* name;
    int type;
    const char16_t* body;
    // True in exactly those rows that expect both a number and a date; a missing total or tax does
    // not make the result false.
    bool ok;
    const char16_t* number;
    const char16_t* date; // dd.MM.yyyy, empty = none
    // Compared as text, with the digits as the document has them: "50" stays "50" and "70.10"
    // keeps its zero.
    const char16_t* sum;
    const char16_t* nds;
};

// Документ and СвСчФакт stay open so that the basis test can append its own elements. The sum
// expected from it is 120.00, the total with tax, and not the 100.00 beside it.
const char16_t kUpd[] = u"<Документ Функция=\"СЧФДОП\"><СвСчФакт НомерСчФ=\"15\" ДатаСчФ=\"01.02.2021\" КодОКВ=\"643\">"
                        u"<ТаблСчФакт><ВсегоОпл СтТовБезНДСВсего=\"100.00\" СтТовУчНалВсего=\"120.00\">"
                        u"<СумНалВсего><СумНал>20.00</СумНал></СумНалВсего></ВсегоОпл></ТаблСчФакт>";

// A failed row can still fill fields: 31.02.2021 is no real date, so that row returns false with
// an empty date but keeps number 9. The correction expects no sum although its block has a total,
// and the waybill whose ВсегоНакл lacks СумУчНДСВс takes 44.40 from ОтпускГруз instead.
const SummaryCase kSummaryCases[] = {
    {"upd_seller", 21, kUpd, true, u"15", u"01.02.2021", u"120.00", u"20.00"},
    {"upd_2020_code", 161, kUpd, true, u"15", u"01.02.2021", u"120.00", u"20.00"},
    {"upd_without_tax", 20,
        u"<СвСчФакт НомерСчФ=\"7\" ДатаСчФ=\"03.04.2022\"><ВсегоОпл СтТовУчНалВсего=\"50\">"
        u"<СумНалВсего><БезНДС>без НДС</БезНДС></СумНалВсего></ВсегоОпл>",
        true, u"7", u"03.04.2022", u"50", u""},
    // The total is taken from the block only: a goods line before it does not count.
    {"upd_total_only_from_block", 21,
        u"<СвСчФакт НомерСчФ=\"8\" ДатаСчФ=\"03.04.2022\"><СведТов СтТовУчНал=\"1\" СтТовУчНалВсего=\"9\"/>", true,
        u"8", u"03.04.2022", u"", u""},
    {"upd_bad_date", 21, u"<СвСчФакт НомерСчФ=\"9\" ДатаСчФ=\"31.02.2021\">", false, u"9", u"", u"", u""},
    {"upd_no_number", 21, u"<СвСчФакт ДатаСчФ=\"01.02.2021\">", false, u"", u"01.02.2021", u"", u""},
    {"invoice_first_total_anywhere", 1,
        u"<СвСчФакт НомерСчФ=\"A-1\" ДатаСчФ=\"10.11.2012\"/><СведТов СтТовУчНалВсего=\"11.5\"/>"
        u"<Всего СтТовУчНалВсего=\"99\"/>",
        true, u"A-1", u"10.11.2012", u"11.5", u""},
    {"correction", 26, u"<СвКСчФ НомерКСчФ=\"K2\" ДатаКСчФ=\"05.06.2020\"><ВсегоОпл СтТовУчНалВсего=\"1\"/>", true,
        u"K2", u"05.06.2020", u"", u""},
    {"act", 30, u"<СвАктИ НомАкт=\"3\" ДатаАкт=\"01.01.2019\"/><ОписРабот СумУчНДСИт=\"300.00\">", true, u"3",
        u"01.01.2019", u"300.00", u""},
    {"torg12", 50, u"<ТН НомТН=\"55\" ДатаТН=\"12.12.2018\"/><ВсегоНакл СумУчНДСВс=\"70.10\"/>", true, u"55",
        u"12.12.2018", u"70.10", u""},
    {"torg12_total_from_release", 50,
        u"<ТН НомТН=\"56\" ДатаТН=\"12.12.2018\"/><ВсегоНакл КолМест=\"2\"/><ОтпускГруз СумОтпуск=\"44.40\">", true,
        u"56", u"12.12.2018", u"44.40", u""},
    {"goods_waybill", 58,
        u"<ИдентДок НомДокПТ=\"T-5\" ДатаДокПТ=\"02.03.2020\"/><Всего СтБезНДСВс=\"10\" СумНДСВс=\"2\" "
        u"СтУчНДСВс=\"12\">",
        true, u"T-5", u"02.03.2020", u"12", u"2"},
    {"notice_has_no_recipe", 70, u"<СвСчФакт НомерСчФ=\"1\" ДатаСчФ=\"01.02.2021\">", false, u"", u"", u"", u""},
    // Values cut from the raw text lose their XML escapes.
    {"escaped_number", 21,
        u"<СвСчФакт НомерСчФ=\"А&amp;Б &quot;7&quot;\" ДатаСчФ=\"01.02.2021\"><ВсегоОпл СтТовУчНалВсего=\"5\">"
        u"<СумНалВсего><СумНал>1</СумНал></СумНалВсего></ВсегоОпл>",
        true, u"А&Б \"7\"", u"01.02.2021", u"5", u"1"},
    // A start tag may break its line after the name; a longer name ("ВсегоПоСтр") is another element.
    {"tags_over_lines", 58,
        u"<ИдентДок\r\n НомДокПТ=\"T-6\" ДатаДокПТ=\"02.03.2020\"/><ВсегоПоСтр СтУчНДСВс=\"1\"/><Всего\n"
        u"СумНДСВс=\"3\" СтУчНДСВс=\"13\"/>",
        true, u"T-6", u"02.03.2020", u"13", u"3"},
    {"informal_has_no_recipe", 80, u"<СвСчФакт НомерСчФ=\"1\" ДатаСчФ=\"01.02.2021\">", false, u"", u"", u"", u""},
};

class SummaryTest : public ::testing::TestWithParam<SummaryCase>
{
};

// Runs once for each table row, with a fresh summary for each encoding so that no value can carry
// over from the one before.
TEST_P(SummaryTest, CutsNumberDateAndTotals)
{
    const SummaryCase& c = GetParam();
    TempHome home;
    // The same document in each encoding gives the same summary.
    for (const Encoding encoding : kEncodings) {
        SCOPED_TRACE(int(encoding));
        TDocInfoX info;
        // Starts non-empty to prove that the call clears it, also in the rows where it returns
        // false.
        QString error = u"stale"_s;
        const bool ok = GetDocNumSumInfo(
            DocKind::FromStored(c.type), writeDoc(home, QString::fromUtf16(c.body), encoding), info, error);
        EXPECT_EQ(ok, c.ok);
        EXPECT_TRUE(error.isEmpty());
        EXPECT_EQ(info.DocNumber, QString::fromUtf16(c.number));
        // An invalid date is turned into the empty string, the table's mark for none.
        EXPECT_EQ(
            info.DocDate.isValid() ? info.DocDate.toString(u"dd.MM.yyyy"_s) : QString(), QString::fromUtf16(c.date));
        EXPECT_EQ(info.DocSum, QString::fromUtf16(c.sum));
        EXPECT_EQ(info.DocNDS, QString::fromUtf16(c.nds));
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, SummaryTest, ::testing::ValuesIn(kSummaryCases),
    [](const ::testing::TestParamInfo<SummaryCase>& info) { return std::string(info.param.name); });

// The name "Договор" appears in no attribute of the contract pairs: it is supplied by the code,
// and only when the contract date is there too.
TEST(DocInfoX, BasisOfUpdFromShipmentBasisOrContractPairs)
{
    TempHome home;
    struct Case
    {
        const char* name;
        QString tail; // after the document's head
        QString basisName;
        QString basisNumber;
        QDate basisDate; // invalid for none
    };
    const Case cases[] = {
        {"the shipment basis",
            u"<СвПродПер><СвПер><ОснПер НаимОсн=\"Договор поставки\" НомОсн=\"Д-1\" ДатаОсн=\"15.01.2021\"/>"_s,
            u"Договор поставки"_s, u"Д-1"_s, QDate(2021, 1, 15)},
        {"the contract pairs",
            u"<ИнфПолФХЖ1><ТекстИнф Идентиф=\"НомерДог\" Значен=\"77/Б\"/>"
            u"<ТекстИнф Идентиф=\"ДатаДог\" Значен=\"20.12.2020\"/></ИнфПолФХЖ1>"_s,
            u"Договор"_s, u"77/Б"_s, QDate(2020, 12, 20)},
        // The block with its file identifier is the same block.
        {"the pairs' block with its file identifier",
            u"<ИнфПолФХЖ1 ИдФайлИнфПол=\"0A1B2C3D-0000-0000-0000-000000000000\"><ТекстИнф Идентиф=\"НомерДог\" "
            u"Значен=\"8\"/><ТекстИнф Идентиф=\"ДатаДог\" Значен=\"21.12.2020\"/></ИнфПолФХЖ1>"_s,
            u"Договор"_s, u"8"_s, QDate(2020, 12, 21)},
        // Without a contract date the pairs give the number only.
        {"a contract number without its date",
            u"<ИнфПолФХЖ1><ТекстИнф Идентиф=\"НомерДог\" Значен=\"5\"/></ИнфПолФХЖ1>"_s, QString(), u"5"_s, QDate()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TDocInfoX info;
        QString error;
        EXPECT_TRUE(
            GetDocNumSumInfo(DocKind::FromStored(21), writeDoc(home, QString::fromUtf16(kUpd) + c.tail), info, error))
            << error.toStdString();
        EXPECT_EQ(info.BasisName, c.basisName);
        EXPECT_EQ(info.BasisNumber, c.basisNumber);
        // Validity is compared first, so a date found where none is expected fails here; the date
        // itself is compared only where the case has one.
        EXPECT_EQ(info.BasisDate.isValid(), c.basisDate.isValid());
        if (c.basisDate.isValid()) {
            EXPECT_EQ(info.BasisDate.date(), c.basisDate);
        }
    }
}

// A file that cannot be opened gives false and no error text, the same outcome as a kind without a
// recipe.
TEST(DocInfoX, MissingFileGivesNothing)
{
    TempHome home;
    TDocInfoX info;
    QString error;
    EXPECT_FALSE(GetDocNumSumInfo(DocKind::FromStored(21), home.path(u"missing.xml"_s), info, error));
    EXPECT_TRUE(error.isEmpty());
}

// The file says "raw" and the callback "A-33", so the number shows which source won. Both calls
// use the same `info`: the second must also wipe the totals left by the first.
TEST(DocInfoX, ActOfWorksTotalsComeFromTheFullReader)
{
    TempHome home;
    const QString file = writeDoc(home, u"<ИдентДок НомДокПРУ=\"raw\" ДатаДокПРУ=\"01.02.2021\"/>"_s);
    TDocInfoX info;
    QString error;
    const TActWorksReader reader = [&](const QString& f, TActWorks& works) {
        EXPECT_EQ(f, file);
        works.Number = u"A-33"_s;
        works.Totals = {u"100.5"_s, u"200"_s};
        // A value that is no number adds nothing: 16.75 and "нет" make 16.75.
        works.Taxes = {u"16.75"_s, u"нет"_s};
        return true;
    };
    EXPECT_TRUE(GetDocNumSumInfo(DocKind::FromStored(33), file, info, error, reader));
    EXPECT_EQ(info.DocNumber, u"A-33"_s);
    EXPECT_EQ(info.DocSum, u"300.5"_s);
    EXPECT_EQ(info.DocNDS, u"16.75"_s);

    // A file the reader cannot read keeps the cut number and has no totals.
    EXPECT_TRUE(
        GetDocNumSumInfo(DocKind::FromStored(33), file, info, error, [](const QString&, TActWorks&) { return false; }));
    EXPECT_EQ(info.DocNumber, u"raw"_s);
    EXPECT_TRUE(info.DocSum.isEmpty());
    EXPECT_TRUE(info.DocNDS.isEmpty());
}

// The result drops trailing zeros and a bare point (1.10 + 2.90 gives 4), and zero has no sign. A
// value that cannot be taken is skipped alone while the rest still add up. Signs, outer blanks and
// a missing side of the point are accepted: 1.5 + 2 + 0.5 + 5 gives 9.
TEST(DocInfoX, DecimalSumIsExactAndShortest)
{
    const struct
    {
        QStringList values;
        QString sum;
    } cases[] = {
        {{u"0.1"_s, u"0.2"_s}, u"0.3"_s}, // a binary float would give 0.30000000000000004
        {{u"100.5"_s, u"200"_s}, u"300.5"_s},
        {{u"1.10"_s, u"2.90"_s}, u"4"_s},
        {{u"-10.25"_s, u"10.25"_s}, u"0"_s},
        {{u"-0.5"_s}, u"-0.5"_s},
        {{u"0.05"_s}, u"0.05"_s},
        {{u"abc"_s, u"5"_s, u""_s, u"1,5"_s, u"1.2.3"_s}, u"5"_s}, // not numbers with "." count as 0
        {{u"99999999999999.99"_s, u"0.01"_s}, u"100000000000000"_s},
        {{}, u"0"_s},
        {{u"-0.5"_s, u"-0.25"_s, u"-0"_s}, u"-0.75"_s},
        {{u"+1.500"_s, u" 2 "_s, u".5"_s, u"5."_s}, u"9"_s},
        {{u"0.000000000000000001"_s, u"0.000000000000000002"_s}, u"0.000000000000000003"_s},
        {{u"999999999999999999.999999999999999999"_s, u"-0.000000000000000009"_s},
            u"999999999999999999.99999999999999999"_s},
        {{u"9999999999999999999.999999999999999999"_s, u"1"_s}, u"1"_s}, // 37 digits count as 0
        // Beyond what an ExactDecimal holds, 20 whole digits and 18 decimals: such a value counts as 0.
        {{u"100000000000000000000"_s, u"1"_s}, u"1"_s},
        {{u"0.0000000000000000001"_s, u"1"_s}, u"1"_s},
        {{u"-99999999999999999999"_s, u"99999999999999999999.5"_s}, u"0.5"_s},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DecimalSum(c.values), c.sum) << c.values.join(u" + "_s).toStdString();
}

} // namespace

// An attribute cut from raw text is found in either quote form and with blanks around its equals sign, as
// XML writes them, and never as the tail of a longer name.
TEST(RawXmlCut, AttributeInEitherQuote)
{
    const struct
    {
        QString fragment, name, value;
        // Tells an empty attribute from an absent one, as both give an empty value: Нетто="" is
        // present, while a value whose closing quote is missing counts as absent.
        bool present;
    } cases[] = {
        {u" НаимОрг=\"ООО 'Ромашка'\" ИННЮЛ=\"1\""_s, u"НаимОрг"_s, u"ООО 'Ромашка'"_s, true},
        {u" НаимОрг='ООО \"Ромашка\"' ИННЮЛ='1'"_s, u"НаимОрг"_s, u"ООО \"Ромашка\""_s, true},
        {u" НаимОрг='А' ИННЮЛ='1'"_s, u"ИННЮЛ"_s, u"1"_s, true},
        {u" СтавкаНДС =\t'20'"_s, u"СтавкаНДС"_s, u"20"_s, true},
        {u" КолМест=\"2\" Мест=\"5\""_s, u"Мест"_s, u"5"_s, true},
        {u" КолМест=\"2\""_s, u"Мест"_s, {}, false},
        {u" Нетто=\"\""_s, u"Нетто"_s, {}, true},
        {u" НеттоПр=\"пять\""_s, u"Нетто"_s, {}, false},
        {u" Нетто=\"1"_s, u"Нетто"_s, {}, false},
        {u" ТекстИнф=\"а\""_s, u" ТекстИнф"_s, u"а"_s, true},
    };
    for (const auto& c : cases) {
        // QString treats null and empty as equal, so this check alone could not tell the two
        // apart.
        EXPECT_EQ(RawAttribute(c.fragment, c.name), c.value) << qPrintable(c.fragment);
        EXPECT_EQ(HasRawAttribute(c.fragment, c.name), c.present) << qPrintable(c.fragment);
    }
}
