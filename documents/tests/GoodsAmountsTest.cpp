/*
 * Checks the arithmetic behind a goods row: reading numbers and tax rates as a person types them,
 * computing the amounts without tax, of tax and with tax, and refusing input with a message that
 * names the row and cell. The parsing tests call GoodsNumber and VatRateOf alone; the row tests
 * pass text through GoodsRowAmounts and add the results up in TAmountTotals. The rule they hold to
 * is that the amount without tax plus the tax equals the amount with tax exactly.
 */
#include "GoodsAmounts.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

TEST(GoodsAmounts, NumbersAsAPersonTypesThem)
{
    // Spaces are accepted between groups of three digits, as in 1 000,50, but 1 0,5 is refused.
    // The limits are 15 digits before the separator and places after it: with 11 places, 12
    // decimals fail, and with 2 places 10,125 does.
    const struct
    {
        QString typed;
        int places;
        QString value; // empty with a reason: refused
        QString reason = {};
    } cases[] = {
        {u"1 000,50"_s, 11, u"1000.5"_s},
        {u"12\u00A0345\u00A0678,9"_s, 11, u"12345678.9"_s},
        {u"1,125"_s, 11, u"1.125"_s},
        {u"0.333"_s, 11, u"0.333"_s},
        {u" 7 "_s, 11, u"7"_s},
        {u"0,12345678901"_s, 11, u"0.12345678901"_s},
        {QString(), 11, QString()},
        {u"0,123456789012"_s, 11, QString(), u"после запятой допускается знаков: 11"_s},
        {u"10,125"_s, 2, QString(), u"после запятой допускается знаков: 2"_s},
        {u"1234567890123456"_s, 11, QString(), u"до запятой допускается не больше 15 цифр"_s},
        {u"-1"_s, 11, QString(), u"число не может быть меньше нуля"_s},
        {u"1 0,5"_s, 11, QString(), u"«1 0,5» — не число"_s},
        {u"1e3"_s, 11, QString(), u"«1e3» — не число"_s},
        {u"сто"_s, 11, QString(), u"«сто» — не число"_s},
    };
    for (const auto& c : cases) {
        QString reason;
        const std::optional<QString> value = GoodsNumber(c.typed, c.places, &reason);
        EXPECT_EQ(value.value_or(QString()), c.value) << qPrintable(c.typed);
        // Tells an accepted empty input from a refusal, which value_or above maps to the same
        // empty string: an empty cell must yield a value.
        EXPECT_EQ(value.has_value(), c.reason.isEmpty()) << qPrintable(c.typed);
        EXPECT_EQ(value ? QString() : reason, c.reason) << qPrintable(c.typed);
    }
}

TEST(GoodsAmounts, RatesInTheirSchemaForm)
{
    EXPECT_EQ(VatRates(),
        (QStringList {u"20%"_s, u"10%"_s, u"0%"_s, u"без НДС"_s, u"20/120"_s, u"10/110"_s, u"18%"_s, u"18/118"_s,
            u"НДС исчисляется налоговым агентом"_s}));
    // Passing false leaves the tax agent rate out of the list; VatRateOf and GoodsRowAmounts take
    // a flag with the same effect.
    EXPECT_FALSE(VatRates(false).contains(kTaxAgentRate));
    const struct
    {
        QString typed;
        QString rate; // empty: no rate of the list
        bool taxAgent = true;
    } cases[] = {
        {u"20"_s, u"20%"_s},
        {u" 20 % "_s, u"20%"_s},
        {u"10"_s, u"10%"_s},
        {u"0"_s, u"0%"_s},
        {u"20 / 120"_s, u"20/120"_s},
        {u"БЕЗ ндс"_s, u"без НДС"_s},
        {QString(), u"без НДС"_s},
        {u"ндс исчисляется  налоговым агентом"_s, kTaxAgentRate},
        {kTaxAgentRate, QString(), false},
        {u"7%"_s, QString()},
        {u"20/100"_s, QString()},
        {u"двадцать"_s, QString()},
    };
    // An empty expected rate means nullopt, which is unambiguous because no listed rate is an
    // empty string. Empty input is not such a case: it counts as без НДС.
    for (const auto& c : cases)
        EXPECT_EQ(VatRateOf(c.typed, c.taxAgent).value_or(QString()), c.rate) << qPrintable(c.typed);
}

// Every rate with its tax; the amount without tax plus the tax is the amount with tax.
TEST(GoodsAmounts, EachRateWithItsTax)
{
    // With a rate like 20/120 the tax is taken out of the rounded total: 0.333 × 3 = 0.999 gives 1
    // with tax, the tax is 0.17, and 1 - 0.17 leaves 0.83. With a plain rate the tax is added:
    // 1.15 × 3 = 3.45, plus 0.62, makes 4.07.
    const struct
    {
        QString price, count, rate;
        QString without, tax, with;
    } cases[] = {
        // Each rounded apart, 251.38 + 25.14 stood beside 276.51.
        {u"100.55"_s, u"2.5"_s, u"10%"_s, u"251.38"_s, u"25.14"_s, u"276.52"_s},
        {u"100"_s, u"3"_s, u"20%"_s, u"300"_s, u"60"_s, u"360"_s},
        {u"1.15"_s, u"3"_s, u"18%"_s, u"3.45"_s, u"0.62"_s, u"4.07"_s},
        {u"0.0125"_s, u"2"_s, u"20%"_s, u"0.03"_s, u"0.01"_s, u"0.04"_s},
        // The tax inside the amount: the amount is the one with tax.
        {u"120"_s, u"1"_s, u"20/120"_s, u"100"_s, u"20"_s, u"120"_s},
        {u"100"_s, u"1"_s, u"10/110"_s, u"90.91"_s, u"9.09"_s, u"100"_s},
        {u"5.9"_s, u"1"_s, u"18/118"_s, u"5"_s, u"0.9"_s, u"5.9"_s},
        {u"0.333"_s, u"3"_s, u"20/120"_s, u"0.83"_s, u"0.17"_s, u"1"_s},
        {u"7"_s, u"2"_s, u"0%"_s, u"14"_s, u"0"_s, u"14"_s},
        {u"7"_s, u"2"_s, u"без НДС"_s, u"14"_s, u"0"_s, u"14"_s},
        {u"7"_s, u"2"_s, kTaxAgentRate, u"14"_s, u"0"_s, u"14"_s},
    };
    for (const auto& c : cases) {
        TGoodsRowAmounts row;
        QString error;
        ASSERT_TRUE(GoodsRowAmounts(1, c.count, c.price, c.rate, true, row, error)) << qPrintable(error);
        EXPECT_EQ(row.vat.rate, c.rate);
        EXPECT_EQ(row.vat.withoutTax, c.without) << qPrintable(c.rate + u' ' + c.price);
        EXPECT_EQ(row.vat.tax, c.tax) << qPrintable(c.rate + u' ' + c.price);
        EXPECT_EQ(row.vat.withTax, c.with) << qPrintable(c.rate + u' ' + c.price);
    }
    // Over many prices and quantities, at every rate, the row adds up and so do the totals of the rows.
    for (const QString& rate : VatRates()) {
        TAmountTotals totals;
        // Runs through 286 prices. The cents are padded to two digits, so 8 becomes 0.08 and not
        // 0.8, and the 5 appended below makes it 0.085; times 1.125 that is 0.095625, which has to
        // be rounded.
        for (int cents = 1; cents < 2000; cents += 7) {
            const QString price
                = QString::number(cents / 100) + u'.' + QString::number(cents % 100).rightJustified(2, u'0');
            TGoodsRowAmounts row;
            QString error;
            ASSERT_TRUE(GoodsRowAmounts(1, u"1.125"_s, price + u"5"_s, rate, true, row, error)) << qPrintable(error);
            // Compared as exact decimals, so no floating-point error can hide or imitate a
            // difference of one kopeck.
            EXPECT_EQ(ExactDecimal::ParseOrZero(row.vat.withoutTax) + ExactDecimal::ParseOrZero(row.vat.tax),
                ExactDecimal::ParseOrZero(row.vat.withTax))
                << qPrintable(rate + u' ' + price);
            totals.Add(row.vat);
        }
        // Holds only because each added row balances by itself; totals rounded separately from the
        // rows could drift apart.
        EXPECT_EQ(totals.withoutTax + totals.tax, totals.withTax) << qPrintable(rate);
    }
}

TEST(GoodsAmounts, RowsRefusedNamingTheCell)
{
    // The row number passed below is 3, hence строка 3 in each message. In the last two cases
    // count and price are valid alone but their product is too large: 999999999 squared has 18
    // digits. That error is reported against the price cell.
    const struct
    {
        QString count, price, rate;
        bool taxAgent;
        QString error;
    } cases[] = {
        {u"1,1,1"_s, u"1"_s, u"20%"_s, true, u"Товары, строка 3, «Кол-во»: «1,1,1» — не число"_s},
        {u"1"_s, u"1 000,5x"_s, u"20%"_s, true, u"Товары, строка 3, «Цена»: «1 000,5x» — не число"_s},
        {u"1"_s, u"1"_s, u"7%"_s, true,
            u"Товары, строка 3, «НДС, %»: ставку «7%» программа рассчитать не может, выберите ставку из списка"_s},
        {u"1"_s, u"1"_s, kTaxAgentRate, false,
            u"Товары, строка 3, «НДС, %»: ставку «НДС исчисляется налоговым агентом» программа рассчитать не может, "
            "выберите ставку из списка"_s},
        {u"999999999"_s, u"999999999"_s, u"20%"_s, true,
            u"Товары, строка 3, «Цена»: стоимость строки не помещается в документ"_s},
        {u"123456789012345.12345678901"_s, u"123456789012345.12345678901"_s, u"20%"_s, true,
            u"Товары, строка 3, «Цена»: стоимость строки не помещается в документ"_s},
    };
    for (const auto& c : cases) {
        TGoodsRowAmounts row;
        QString error;
        EXPECT_FALSE(GoodsRowAmounts(3, c.count, c.price, c.rate, c.taxAgent, row, error));
        EXPECT_EQ(error, c.error);
    }
}
