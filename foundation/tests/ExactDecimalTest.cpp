/*
 * Checks decimal arithmetic through text: values are parsed, combined or rounded, and the result
 * of Text() is compared. Text in and text out keeps binary doubles out of the tests, so a wrong
 * last digit cannot be hidden by a tolerance. The rounding tables put the weight on halves, signs
 * and very long values.
 */
#include "ExactDecimal.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

TEST(ExactDecimal, ParsesEitherSeparatorAndRefusesTheRest)
{
    // Blanks around a number are accepted but not inside it, and an exponent is refused. Text()
    // gives one canonical form: a point, a leading zero and no trailing zeros, so "-0.010" becomes
    // "-0.01".
    const struct
    {
        QString text;
        QString value; // empty: not a number
    } cases[] = {{u"12,5"_s, u"12.5"_s}, {u" 7 "_s, u"7"_s}, {u"-0.010"_s, u"-0.01"_s}, {u".5"_s, u"0.5"_s},
        {u"1e3"_s, QString()}, {u"1 000"_s, QString()}, {QString(), QString()}, {u"abc"_s, QString()}};
    for (const auto& c : cases) {
        const auto d = ExactDecimal::Parse(c.text);
        // A refused text becomes an empty string here, which is how the table marks it.
        EXPECT_EQ(d ? d->Text() : QString(), c.value) << qPrintable(c.text);
    }
    EXPECT_EQ(ExactDecimal::ParseOrZero(u"x"_s).Text(), u"0"_s);
}

TEST(ExactDecimal, SumsAndProductsCarryNoBinaryNoise)
{
    const auto d = [](const char16_t* t) { return ExactDecimal::ParseOrZero(QString::fromUtf16(t)); };
    // The same sum in doubles prints as 0.30000000000000004.
    EXPECT_EQ((d(u"0.1") + d(u"0.2")).Text(), u"0.3"_s);
    EXPECT_EQ((d(u"1.15") * d(u"3")).Text(), u"3.45"_s);
    EXPECT_EQ((d(u"800") - d(u"1000")).Text(), u"-200"_s);
    // Operands with different numbers of decimals still cancel to a plain "0".
    EXPECT_EQ((d(u"2.50") - d(u"2.5")).Text(), u"0"_s);
}

TEST(ExactDecimal, RoundsHalvesUpwardOnce)
{
    // A half goes towards positive infinity, not away from zero: 2.345 gives 2.35 but -2.345 gives
    // -2.34. The ratio is passed as two integers, so the only rounding is the final one to two
    // places.
    const struct
    {
        QString value;
        qint64 num, den;
        QString rounded;
    } cases[] = {
        {u"2.345"_s, 1, 1, u"2.35"_s},
        {u"-2.345"_s, 1, 1, u"-2.34"_s},
        {u"1.005"_s, 1, 1, u"1.01"_s},
        {u"800"_s, 20, 100, u"160"_s},
        // 11 × 10/110 is exactly 1: a rate rounded first to 0.09 would give 0.99.
        {u"11"_s, 10, 110, u"1"_s},
        // 5.9 × 18/118 = 0.9 exactly.
        {u"5.9"_s, 18, 118, u"0.9"_s},
        // 100 × 10/110 = 9.0909…
        {u"100"_s, 10, 110, u"9.09"_s},
        // 0.55 × 10/110 = 0.05 exactly; 0.11 × 10/110 = 0.01.
        {u"0.55"_s, 10, 110, u"0.05"_s},
        {u"0.11"_s, 10, 110, u"0.01"_s},
        // Thirty-five digits times a rate: the value is divided before the rate meets it, so nothing overflows.
        {u"99999999999999999.999999999999999999"_s, 20, 100, u"20000000000000000"_s},
        {u"99999999999999999.999999999999999999"_s, 20, 120, u"16666666666666666.67"_s},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ExactDecimal::ParseOrZero(c.value).MulRatioRounded(c.num, c.den).Text(), c.rounded)
            << qPrintable(c.value) << " " << c.num << "/" << c.den;
    EXPECT_EQ(ExactDecimal::ParseOrZero(u"2.345"_s).Rounded().Text(), u"2.35"_s);
}

TEST(ExactDecimal, RoundsTheLargestValuesWithoutOverflow)
{
    // The longest values have 20 whole and 18 fractional digits, 38 in all, and the carry adds one
    // more whole digit. With 0 places -…999.5 rises to -…999, and -0.005 becomes "0" without a
    // sign. Rounding does not pad: 12.3 stays "12.3".
    const struct
    {
        int places;
        QString value;
        QString rounded;
    } cases[] = {
        {2, u"99999999999999999999.999999999999999999"_s, u"100000000000000000000"_s},
        {2, u"-99999999999999999999.999999999999999999"_s, u"-100000000000000000000"_s},
        {2, u"-99999999999999999999.995"_s, u"-99999999999999999999.99"_s},
        {2, u"99999999999999999999.994999999999999999"_s, u"99999999999999999999.99"_s},
        {0, u"99999999999999999999.5"_s, u"100000000000000000000"_s},
        {0, u"-99999999999999999999.5"_s, u"-99999999999999999999"_s},
        {2, u"-0.005"_s, u"0"_s},
        {2, u"-0.015"_s, u"-0.01"_s},
        {17, u"0.000000000000000005"_s, u"0.00000000000000001"_s},
        {2, u"12.3"_s, u"12.3"_s},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ExactDecimal::ParseOrZero(c.value).Rounded(c.places).Text(), c.rounded)
            << qPrintable(c.value) << " to " << c.places;
}
