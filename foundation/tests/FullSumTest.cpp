/*
 * Checks the Russian wording of money amounts, quantities and masses against exact texts, blanks
 * included. One table pins the results for doubles. A second test shows that the ExactDecimal
 * overloads agree with the double ones on ordinary values, then pins long amounts that a double
 * cannot hold. Both tests run their tables through the same small case type.
 */
#include "UNIT_FullSum.h"

#include "ExactDecimal.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

using namespace Qt::StringLiterals;

namespace {

// One row of a table. The call is stored and not its result, so functions with different arguments
// share a table and run inside the test that reports them.
struct WordsCase
{
    const char* what;
    std::function<QString()> call;
    // Blanks count, also doubled and trailing ones. An empty string is the expected answer where
    // there is nothing to say, as for an infinite sum.
    QString expected;
};

// The examples the print forms were checked against, the odd rules the printed amounts keep (no
// words for a zero integer part, " 00 " and " 0 " before the fraction word, the blanks of a mass) and the
// limits: zero, the largest amount the tables name, and what lies beyond them.
const WordsCase kCases[] = {
    {"sum 1234.56", [] { return SumNumToFull(1234.56); }, u"одна тысяча двести тридцать четыре рубля 56 копеек"_s},
    {"sum 21.01", [] { return SumNumToFull(21.01); }, u"двадцать один рубль 01 копейка"_s},
    {"sum 11.11", [] { return SumNumToFull(11.11); }, u"одиннадцать рублей 11 копеек"_s},
    {"sum 1000000", [] { return SumNumToFull(1000000); }, u"один миллион рублей 00 копеек"_s},
    {"sum 2005.03", [] { return SumNumToFull(2005.03); }, u"две тысячи пять рублей 03 копейки"_s},
    {"sum 1000500", [] { return SumNumToFull(1000500); }, u"один миллион пятьсот рублей 00 копеек"_s},
    {"sum 2002002.12", [] { return SumNumToFull(2002002.12); }, u"два миллиона две тысячи два рубля 12 копеек"_s},
    {"sum 21011.14", [] { return SumNumToFull(21011.14); }, u"двадцать одна тысяча одиннадцать рублей 14 копеек"_s},
    {"sum 15000000.22", [] { return SumNumToFull(15000000.22); }, u"пятнадцать миллионов рублей 22 копейки"_s},
    {"sum 348567.3", [] { return SumNumToFull(348567.3); },
        u"триста сорок восемь тысяч пятьсот шестьдесят семь рублей 30 копеек"_s},
    {"sum 736294613", [] { return SumNumToFull(736294613); },
        u"семьсот тридцать шесть миллионов двести девяносто четыре тысячи шестьсот тринадцать рублей 00 копеек"_s},
    {"sum 819412", [] { return SumNumToFull(819412); },
        u"восемьсот девятнадцать тысяч четыреста двенадцать рублей 00 копеек"_s},
    {"sum 11080", [] { return SumNumToFull(11080); }, u"одиннадцать тысяч восемьдесят рублей 00 копеек"_s},
    {"sum 0.5", [] { return SumNumToFull(0.5); }, u"50 копеек"_s},
    {"sum 0", [] { return SumNumToFull(0); }, u"00 копеек"_s},
    {"sum largest", [] { return SumNumToFull(999999999.99); },
        u"девятьсот девяносто девять миллионов девятьсот девяносто девять тысяч девятьсот девяносто девять рублей "
        u"99 копеек"_s},
    {"sum half kopeck rounds up", [] { return SumNumToFull(1.005); }, u"один рубль 01 копейка"_s},
    {"sum kopecks carry into roubles", [] { return SumNumToFull(1.995); }, u"два рубля 00 копеек"_s},
    {"sum carry past the tables", [] { return SumNumToFull(999999999.995); }, u"1000000000 рублей 00 копеек"_s},
    {"sum beyond the tables", [] { return SumNumToFull(2000000001.5); }, u"2000000001 рубль 50 копеек"_s},
    {"sum negative", [] { return SumNumToFull(-5.5); }, u"-5 рублей 50 копеек"_s},
    {"sum negative kopecks", [] { return SumNumToFull(-0.03); }, u"-0 рублей 03 копейки"_s},
    {"sum not a number", [] { return SumNumToFull(std::nan("")); }, QString()},
    {"sum infinite", [] { return SumNumToFull(std::numeric_limits<double>::infinity()); }, QString()},

    {"num 12.5", [] { return NumToFull(u"руб."_s, u"коп."_s, false, 12.5); }, u"двенадцать руб. 50 коп."_s},
    {"num 7", [] { return NumToFull(u"руб."_s, u"коп."_s, false, 7); }, u"семь руб.  00 коп."_s},
    {"num zero fraction in grams", [] { return NumToFull(u"кг"_s, u"гр"_s, false, 5); }, u"пять кг  0 гр"_s},
    {"num fraction only", [] { return NumToFull(u"руб."_s, u"коп."_s, false, 0.07); }, u"07 коп."_s},
    {"num pieces", [] { return NumToFull(u" шт."_s, QString(), true, 14); }, u"четырнадцать  шт. "_s},
    {"num words only cuts", [] { return NumToFull(QString(), QString(), true, 2.7); }, u"два  "_s},
    {"num words only sees 8", [] { return NumToFull(QString(), QString(), true, (0.7 + 0.1) * 10); }, u"восемь  "_s},
    {"num words only zero", [] { return NumToFull(u" шт."_s, QString(), true, 0); }, QString()},
    {"num beyond the tables", [] { return NumToFull(u"руб."_s, u"коп."_s, false, 1e12); },
        u"1000000000000 руб.  00 коп."_s},

    {"mass 12.345", [] { return MassaToStr(12.345); }, u"двенадцать   345 "_s},
    {"mass 5.5", [] { return MassaToStr(5.5); }, u"пять  500 "_s},
    {"mass 3", [] { return MassaToStr(3); }, u"три   0 "_s},
    {"mass 1000.05", [] { return MassaToStr(1000.05); }, u"одна тысяча  50 "_s},
    {"mass 0.25", [] { return MassaToStr(0.25); }, u"250 "_s},
    {"mass thousandths carry", [] { return MassaToStr(1.9996); }, u"два   0 "_s},
};

} // namespace

// Rounding comes before the split into roubles and kopecks: 1.995 becomes 2.00 and reads as two
// roubles 00, and 999999999.995 becomes 1000000000, which is past the words and is printed in
// digits. Negative amounts are printed in digits too. Words-only quantities are cut, so 2.7 gives
// two, yet (0.7 + 0.1) * 10, which a double holds as slightly less than 8, must still give eight.
// Masses round to thousandths: 1.9996 becomes two and 0.
TEST(FullSum, WordsTable)
{
    // The label is printed with a failure, since the expected texts alone do not show the input.
    for (const WordsCase& c : kCases)
        EXPECT_EQ(c.call(), c.expected) << c.what;
}

// From an amount's digits the words are those of the same amount as a double, and stay exact where a double
// keeps too few digits: the 17-digit sums of the print forms and the totals over their rows.
TEST(FullSum, WordsOfAnAmountsDigits)
{
    // The list covers agreement of the noun with the number, halves, carries, negative amounts and
    // zero fractions. 1.005 matters most: its double lies just below the half, and both overloads
    // must still give 01 kopeck.
    for (const char16_t* text : {u"1234.56", u"21.01", u"11.11", u"2005.03", u"1000500", u"0.5", u"0", u"1.005",
             u"1.995", u"999999999.995", u"2000000001.5", u"-5.5", u"-0.03", u"12.345", u"1.9996", u"0.07"}) {
        const QString t = QString::fromUtf16(text);
        // The result is used without a check, so each text in the list has to be one that Parse
        // accepts.
        const ExactDecimal exact = *ExactDecimal::Parse(t);
        const double x = t.toDouble();
        // The double overload serves as the expected value here; its own wording is pinned by the
        // table above.
        EXPECT_EQ(SumNumToFull(exact), SumNumToFull(x)) << qPrintable(t);
        EXPECT_EQ(NumToFull(u"руб."_s, u"коп."_s, false, exact), NumToFull(u"руб."_s, u"коп."_s, false, x))
            << qPrintable(t);
        // Words-only mode with a unit name, where the fraction is dropped: 12.345 must give twelve
        // from both.
        EXPECT_EQ(NumToFull(u" шт."_s, QString(), true, exact), NumToFull(u" шт."_s, QString(), true, x))
            << qPrintable(t);
        // Masses keep three decimals, so 0.07 is 70 thousandths here, while as money it is 7
        // kopecks.
        EXPECT_EQ(MassaToStr(exact), MassaToStr(x)) << qPrintable(t);
    }
    // Near 10^15 neighbouring doubles are 0.125 apart, so 999999999999999.99 would turn into
    // 1000000000000000 and lose its 99 kopecks. 187242798168724.27 would become .28125 and read as
    // 28 kopecks, and the mass ending in .675 would become .671875 and give 672. These amounts lie
    // beyond the words, so the whole part is in digits, but the noun still agrees with its end: 24
    // takes "рубля" and 99 takes "рублей".
    const WordsCase cases[] = {
        {"sum of 17 digits", [] { return SumNumToFull(*ExactDecimal::Parse(u"999999999999999.99"_s)); },
            u"999999999999999 рублей 99 копеек"_s},
        {"sum of 17 digits, negative", [] { return SumNumToFull(*ExactDecimal::Parse(u"-999999999999999.99"_s)); },
            u"-999999999999999 рублей 99 копеек"_s},
        {"sum of 15 digits", [] { return SumNumToFull(*ExactDecimal::Parse(u"187242798168724.27"_s)); },
            u"187242798168724 рубля 27 копеек"_s},
        {"sum past 10^15 rounds its half kopeck",
            [] { return SumNumToFull(*ExactDecimal::Parse(u"1123456789012345.655"_s)); },
            u"1123456789012345 рублей 66 копеек"_s},
        {"sum of 19 whole digits", [] { return SumNumToFull(*ExactDecimal::Parse(u"1000999999999999989.99"_s)); },
            u"1000999999999999989 рублей 99 копеек"_s},
        {"num of 17 digits",
            [] { return NumToFull(u"руб."_s, u"коп."_s, false, *ExactDecimal::Parse(u"999999999999999.99"_s)); },
            u"999999999999999 руб. 99 коп."_s},
        {"num words only cuts",
            [] { return NumToFull(QString(), QString(), true, *ExactDecimal::Parse(u"999999999999.9"_s)); },
            u"999999999999  "_s},
        {"mass of 18 digits", [] { return MassaToStr(*ExactDecimal::Parse(u"123456789012345.675"_s)); },
            u"123456789012345  675 "_s},
    };
    // The amounts above are parsed only when call() runs, inside this loop.
    for (const WordsCase& c : cases)
        EXPECT_EQ(c.call(), c.expected) << c.what;
}
