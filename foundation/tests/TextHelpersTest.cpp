/*
 * Checks helpers that replace, cut out and find text, and helpers that read numbers from text and
 * round them to decimals. Most tests are tables: a row holds the input and the expected result as
 * UTF-16 literals, and a loop converts them with QString::fromUtf16 and prints the input when a
 * row fails. No test leaves state behind for another, so their order does not matter. The rows are
 * the specification of the edge cases, so a change in a helper that breaks one changes what
 * callers get for that input.
 */
#include "StrUtilsEx.h"
#include "Unit_Functions.h"
#include "eso.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Holds bare pointers to literals, so the table needs no QString built before main; the test
// converts them row by row.
struct ReplaceCase
{
    const char16_t* text;
    const char16_t* pattern;
    const char16_t* replacement;
    // Without ReplaceAll only the first match goes: "abc ABC abc" searched for "ABC" with
    // IgnoreCase alone gives "z ABC abc". Without IgnoreCase the case must agree, so "abc" leaves
    // "ABC" standing.
    TReplaceFlags flags;
    const char16_t* expected;
};

const ReplaceCase kReplaceCases[] = {
    // the case of the text outside the matches stays as it was
    {u"Счёт #NUMBER# и #number#", u"#Number#", u"15", ReplaceFlag::ReplaceAll | ReplaceFlag::IgnoreCase,
        u"Счёт 15 и 15"},
    {u"ДАТА дата Дата", u"дата", u"x", ReplaceFlag::ReplaceAll | ReplaceFlag::IgnoreCase, u"x x x"},
    {u"Ёлка ёлка", u"ЁЛКА", u"ель", ReplaceFlag::ReplaceAll | ReplaceFlag::IgnoreCase, u"ель ель"},
    {u"abc ABC", u"abc", u"z", ReplaceFlag::ReplaceAll, u"z ABC"},
    {u"abc ABC abc", u"ABC", u"z", ReplaceFlag::IgnoreCase, u"z ABC abc"},
    // no overlap: the search goes on behind each match
    {u"aaa", u"aa", u"b", ReplaceFlag::ReplaceAll, u"ba"},
    {u"aaaa", u"aa", u"aa", ReplaceFlag::ReplaceAll, u"aaaa"},
    // equal lengths are written over a copy; other lengths are built once
    {u"1-2-3", u"-", u"+", ReplaceFlag::ReplaceAll, u"1+2+3"},
    {u"1-2-3", u"-", u"", ReplaceFlag::ReplaceAll, u"123"},
    {u"1-2-3", u"-", u" – ", ReplaceFlag::ReplaceAll, u"1 – 2 – 3"},
    {u"-x-", u"-", u"<br>", ReplaceFlag::ReplaceAll, u"<br>x<br>"},
    // patterns without letters search the text itself
    {u"12.5.7", u".", u",", ReplaceFlag::ReplaceAll | ReplaceFlag::IgnoreCase, u"12,5,7"},
    {u"abc", u"", u"x", ReplaceFlag::ReplaceAll, u"abc"},
    {u"", u"a", u"x", ReplaceFlag::ReplaceAll, u""},
    {u"abc", u"d", u"x", ReplaceFlag::ReplaceAll, u"abc"},
};

} // namespace

TEST(FastStringReplace, Cases)
{
    for (const ReplaceCase& c : kReplaceCases) {
        const QString text = QString::fromUtf16(c.text);
        EXPECT_EQ(FastStringReplace(text, QString::fromUtf16(c.pattern), QString::fromUtf16(c.replacement), c.flags),
            QString::fromUtf16(c.expected))
            << text.toStdString() << " / " << QString::fromUtf16(c.pattern).toStdString();
    }
}

TEST(FastStringReplace, ManyMatchesGrowTheirList)
{
    QString text;
    // The replacement is longer than the pattern, so the result must grow: 1000 pieces of 4
    // characters become 1000 pieces of 6, from 4000 to 6000. The dot keeps neighbouring markers
    // apart.
    for (int i = 0; i < 1000; ++i)
        text += u"#k#."_s;
    QString expected;
    for (int i = 0; i < 1000; ++i)
        expected += u"value."_s;
    EXPECT_EQ(
        FastStringReplace(text, u"#K#"_s, u"value"_s, ReplaceFlag::ReplaceAll | ReplaceFlag::IgnoreCase), expected);
}

TEST(ReplaceStrAll, ReplacesEverywhereInPlaceIgnoringCase)
{
    QString text = u"<td>#Sum#</td><td>#SUM#</td>"_s;
    // The first argument is changed itself, and case is ignored without a flag: both #Sum# and
    // #SUM# match #sum#.
    ReplaceStrAll(text, u"#sum#"_s, u"1.00"_s);
    EXPECT_EQ(text, u"<td>1.00</td><td>1.00</td>"_s);
}

// Each pair in turn: a later pattern sees what the earlier ones made.
TEST(ReplaceStrEach, ReplacesEachPairInTheOrderGiven)
{
    // The first pair turns "&AMP;lt;" into "&lt;", which only then can match the second pair and
    // become "<". With the pairs in another order "&lt;" would be left in the result.
    QString text = u"&AMP;lt;b&gt; and &amp;"_s;
    ReplaceStrEach(text, {{u"&amp;"_s, u"&"_s}, {u"&lt;"_s, u"<"_s}, {u"&gt;"_s, u">"_s}});
    EXPECT_EQ(text, u"<b> and &"_s);
    // An empty list of pairs is allowed and leaves the text alone.
    ReplaceStrEach(text, {});
    EXPECT_EQ(text, u"<b> and &"_s);
}

TEST(CopyStrBetween, Cases)
{
    struct Case
    {
        const char16_t *text, *start, *end, *expected;
    };
    // The first start marker counts, and the end marker is looked for behind it: "[[x]" gives
    // "[x", and "]a[" gives nothing. An empty marker on either side also gives an empty result,
    // not the rest of the text.
    const Case cases[] = {
        {u"a[x]b", u"[", u"]", u"x"},
        {u"key=<v>", u"=<", u">", u"v"}, // the end marker ends the text
        {u"]a[", u"[", u"]", u""}, // end marker only before the start marker
        {u"<A>x</A>", u"<a>", u"</a>", u""}, // case-sensitive
        {u"[x][y]", u"[", u"]", u"x"},
        {u"[[x]", u"[", u"]", u"[x"},
        {u"", u"[", u"]", u""},
        {u"[x]", u"", u"]", u""},
        {u"[x]", u"[", u"", u""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CopyStrBetween(QString::fromUtf16(c.text), QString::fromUtf16(c.start), QString::fromUtf16(c.end)),
            QString::fromUtf16(c.expected))
            << QString::fromUtf16(c.text).toStdString();
}

TEST(PosStrMore, Cases)
{
    // Positions count from 1 and 0 means not found, so results cannot be used as QString indexes
    // directly. From 2 the next "abc" is at 4; from 5 only "bc" is left.
    const QString text = u"abcabc"_s;
    EXPECT_EQ(PosStrMore(text, u"abc"_s, 1), 1);
    EXPECT_EQ(PosStrMore(text, u"abc"_s, 2), 4);
    EXPECT_EQ(PosStrMore(text, u"abc"_s, 5), 0);
    EXPECT_EQ(PosStrMore(text, u"c"_s, 6), 6);
    EXPECT_EQ(PosStrMore(text, u"c"_s, 7), 0); // just behind the text
    // A start outside the text, before or behind it, finds nothing; it is not moved to the nearest
    // valid place.
    EXPECT_EQ(PosStrMore(text, u"a"_s, 0), 0);
    EXPECT_EQ(PosStrMore(text, u"a"_s, 8), 0);
    // An empty search text counts as not found, unlike QString::indexOf, which finds it at the
    // start.
    EXPECT_EQ(PosStrMore(text, u""_s, 1), 0);
    EXPECT_EQ(PosStrMore(text, u"ABC"_s, 1), 0);
}

TEST(UnitFunctions, Get_NDS)
{
    struct Case
    {
        const char16_t* rate;
        double expected;
    };
    // A rate with or without the percent sign is divided by 100, while 18/118 and 10/110 give
    // their quotient. The quotients are written with doubles because 18 / 118 in integers would be
    // 0. Words and empty text give 0.
    const Case cases[] = {
        {u"20%", 0.2},
        {u"18%", 0.18},
        {u"10", 0.1},
        {u"18/118", 18.0 / 118.0},
        {u"10/110", 10.0 / 110.0},
        {u"20/120", 0}, // not a calculated rate the system knows
        {u"0%", 0},
        {u"без НДС", 0},
        {u"-5", -5},
        {u"", 0},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(Get_NDS(QString::fromUtf16(c.rate)), c.expected) << QString::fromUtf16(c.rate).toStdString();
}

TEST(UnitFunctions, ConvertStrToFloat)
{
    // Comma and dot both serve as the decimal sign, but a text that is not one whole number gives
    // 0, not its readable beginning: "1 234,5" does not become 1.
    EXPECT_DOUBLE_EQ(ConvertStrToFloat(u"1,5"_s), 1.5);
    EXPECT_DOUBLE_EQ(ConvertStrToFloat(u"1.5"_s), 1.5);
    EXPECT_DOUBLE_EQ(ConvertStrToFloat(u"-12,25"_s), -12.25);
    EXPECT_DOUBLE_EQ(ConvertStrToFloat(u"1 234,5"_s), 0); // a thousands blank
    EXPECT_DOUBLE_EQ(ConvertStrToFloat(u"1,234,5"_s), 0);
    EXPECT_DOUBLE_EQ(ConvertStrToFloat(u"abc"_s), 0);
    EXPECT_DOUBLE_EQ(ConvertStrToFloat(u""_s), 0);
    EXPECT_DOUBLE_EQ(ConvertStrToFloat(u"inf"_s), 0);
}

TEST(UnitFunctions, ValuesBetweenMarkers)
{
    // The last argument is the default for a value that is missing or blank. A value that is there
    // but cannot be read gives 0 instead: "12a" is no number, and 99999999999 does not fit a
    // 32-bit int.
    EXPECT_EQ(Get_Integer(u"<n>007</n>"_s, u"<n>"_s, u"</n>"_s, 5), 7);
    // Zeros alone are a value, so the result is 0 and not the default 5.
    EXPECT_EQ(Get_Integer(u"<n>000</n>"_s, u"<n>"_s, u"</n>"_s, 5), 0);
    EXPECT_EQ(Get_Integer(u"<n></n>"_s, u"<n>"_s, u"</n>"_s, 5), 5);
    EXPECT_EQ(Get_Integer(u"<n>  </n>"_s, u"<n>"_s, u"</n>"_s, 5), 5);
    EXPECT_EQ(Get_Integer(u"<x>1</x>"_s, u"<n>"_s, u"</n>"_s, 5), 5);
    EXPECT_EQ(Get_Integer(u"<n> 12a </n>"_s, u"<n>"_s, u"</n>"_s, 5), 0);
    EXPECT_EQ(Get_Integer(u"<n>99999999999</n>"_s, u"<n>"_s, u"</n>"_s, 5), 0);

    EXPECT_DOUBLE_EQ(Get_Float(u"<s>0012.50</s>"_s, u"<s>"_s, u"</s>"_s, 1), 12.5);
    EXPECT_DOUBLE_EQ(Get_Float(u"<s>0.5</s>"_s, u"<s>"_s, u"</s>"_s, 1), 0.5);
    EXPECT_DOUBLE_EQ(Get_Float(u"<s>000</s>"_s, u"<s>"_s, u"</s>"_s, 1), 0);
    // Only the dot is a decimal sign here, so "1,5" gives 0 where ConvertStrToFloat gives 1.5.
    EXPECT_DOUBLE_EQ(Get_Float(u"<s>1,5</s>"_s, u"<s>"_s, u"</s>"_s, 1), 0);
    EXPECT_DOUBLE_EQ(Get_Float(u"<s></s>"_s, u"<s>"_s, u"</s>"_s, 1), 1);
}

TEST(UnitFunctions, RoundingIsDecidedOnTheDecimalValue)
{
    struct Case
    {
        double x;
        const char16_t* text;
    };
    // 1.005 is stored as slightly less than 1.005, so rounding the binary value would give 1.00;
    // the expected 1.01 follows the digits as written. Upward means towards plus infinity, so
    // -2.125 becomes -2.12, and a result of zero carries no minus sign.
    const Case cases[] = {
        {2.125, u"2.13"},
        {2.124, u"2.12"},
        {2.345, u"2.35"}, // just below a half in binary, a half as written
        {1.005, u"1.01"},
        {0.285, u"0.29"},
        {1.0, u"1.00"},
        {0, u"0.00"},
        {0.004, u"0.00"},
        {-2.125, u"-2.12"}, // halves go upward
        {-2.126, u"-2.13"},
        {-2.124, u"-2.12"},
        {-0.004, u"0.00"},
        {-0.005, u"0.00"},
        {-0.0051, u"-0.01"},
        {9.995, u"10.00"},
        {123456789.125, u"123456789.13"},
        {1e20, u"100000000000000000000.00"},
        {1e-7, u"0.00"},
    };
    for (const Case& c : cases) {
        const QString expected = QString::fromUtf16(c.text);
        // One expected text serves both functions, so the text from Get_R and the number from
        // MyRound cannot drift apart.
        EXPECT_EQ(Get_R(c.x), expected) << c.x;
        EXPECT_DOUBLE_EQ(Unit_Functions::MyRound(c.x), expected.toDouble()) << c.x;
    }
}

TEST(UnitFunctions, RoundHalfUpOnText)
{
    struct Case
    {
        const char16_t* text;
        int places;
        const char16_t* expected;
    };
    // Input may use a comma or an exponent, output has a dot and exactly the places asked for:
    // 25e-3 is 0.025 and becomes 0.03, and 0099.999 carries through to 100.00. Unreadable text
    // gives an empty string, which stays distinct from a rounded zero.
    const Case cases[] = {
        {u"2,345", 2, u"2.35"},
        {u"2.3449999", 2, u"2.34"},
        {u"-2.345", 2, u"-2.34"},
        {u"-2.3451", 2, u"-2.35"},
        {u"0.5", 0, u"1"},
        {u"-0.5", 0, u"0"},
        {u".5", 2, u"0.50"},
        {u"12", 2, u"12.00"},
        {u"1.5e2", 2, u"150.00"},
        {u"25e-3", 2, u"0.03"},
        {u"0099.999", 2, u"100.00"},
        {u"abc", 2, u""},
        {u"1 000", 2, u""},
        {u"", 2, u""},
        {u".", 2, u""},
        {u"1.2.3", 2, u""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RoundHalfUp(QString::fromUtf16(c.text), c.places), QString::fromUtf16(c.expected))
            << QString::fromUtf16(c.text).toStdString();
}

TEST(UnitFunctions, Get_Text_Info)
{
    // Here &#60; stands for < and &#34; for a double quote, while > is written plainly. Only the
    // two attribute values survive, with a <br> behind them, and the number of blanks is part of
    // the expectation.
    const QString fragment
        = u"&#60;Данные>&#60;Реквизит Имя=&#34;Склад&#34; Значение=&#34;Основной&#34;/>&#60;/Данные>"_s;
    EXPECT_EQ(Get_Text_Info(fragment), u"    Склад   Основной  <br>  "_s);
}
