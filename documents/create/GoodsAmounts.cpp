/*
 * Turns the typed cells of a goods row into exact amounts with and without VAT. GoodsRowAmounts
 * leads: it normalises count and price through GoodsNumber, matches the rate through VatRateOf,
 * multiplies and passes the product to VatAmounts. Values travel between the steps as decimal text
 * and are parsed again for arithmetic, so no binary rounding comes in. TAmountTotals then adds up
 * the texts of the finished rows. A refused cell ends the row with a message naming its position
 * and column.
 */
#include "GoodsAmounts.h"

#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace {

const QString kNoTax = u"без НДС"_s;

// Blanks a number may be grouped by: a space, a no-break space and the narrow ones a spreadsheet copies.
const QString kGroupBlanks = u" \u00A0\u202F\u2009"_s;

// Digits before and after the point of a number in its shortest form.
qsizetype wholeDigits(const QString& text)
{
    // The zero before the point counts too: 0.5 has one whole digit.
    const qsizetype dot = text.indexOf(u'.');
    return dot < 0 ? text.size() : dot;
}

qsizetype decimalDigits(const QString& text)
{
    const qsizetype dot = text.indexOf(u'.');
    return dot < 0 ? 0 : text.size() - dot - 1;
}

qsizetype significantDigits(const QString& text)
{
    // Only leading zeros go: 0.05 counts as 1 digit, 1200 as 4, and plain 0 as none.
    QString digits = QString(text).remove(u'.');
    while (digits.startsWith(u'0'))
        digits.remove(0, 1);
    return digits.size();
}

// A rate's text with blanks and letter case set aside.
QString rateKey(const QString& text)
{
    QString key;
    for (const QChar c : text) {
        if (!c.isSpace())
            key += c.toLower();
    }
    return key;
}

} // namespace

// Has three outcomes: an empty string for a blank cell, the normalised number, or nullopt with the
// reason when the text is refused.
std::optional<QString> GoodsNumber(const QString& typed, int places, QString* reason)
{
    const auto refuse = [reason](const QString& why) -> std::optional<QString> {
        if (reason)
            *reason = why;
        return std::nullopt;
    };
    QString text = typed.trimmed();
    if (text.isEmpty())
        return QString();
    // Blanks are removed only where they group by threes: 1 234,5 becomes 1234,5, whereas 12 34 is
    // left as typed for the parser to judge.
    static const QRegularExpression grouped(u"^[0-9]{1,3}(["_s + kGroupBlanks + u"][0-9]{3})+([.,][0-9]*)?$"_s);
    if (grouped.match(text).hasMatch()) {
        for (const QChar blank : kGroupBlanks)
            text.remove(blank);
    }
    const std::optional<ExactDecimal> value = ExactDecimal::Parse(text);
    if (!value)
        return refuse(u"«"_s + typed.trimmed() + u"» — не число"_s);
    if (*value < ExactDecimal())
        return refuse(u"число не может быть меньше нуля"_s);
    // Both length limits are measured on the normalised text, not on what was typed.
    const QString shortest = value->Text();
    if (decimalDigits(shortest) > places)
        return refuse(u"после запятой допускается знаков: "_s + QString::number(places));
    if (wholeDigits(shortest) > 15)
        return refuse(u"до запятой допускается не больше 15 цифр"_s);
    return shortest;
}

QStringList VatRates(bool taxAgent)
{
    QStringList rates {u"20%"_s, u"10%"_s, u"0%"_s, kNoTax, u"20/120"_s, u"10/110"_s, u"18%"_s, u"18/118"_s};
    if (taxAgent)
        rates << kTaxAgentRate;
    return rates;
}

// Returns the list's own spelling, whatever blanks or letter case were typed; a blank cell means
// no VAT, and an unlisted rate gives nullopt.
std::optional<QString> VatRateOf(const QString& typed, bool taxAgent)
{
    QString key = rateKey(typed);
    if (key.isEmpty())
        return kNoTax;
    // A whole number is read as a percentage, so 20 finds 20%; 20/120 has a slash and stays as it
    // is.
    static const QRegularExpression whole(u"^[0-9]+$"_s);
    if (whole.match(key).hasMatch())
        key += u'%';
    for (const QString& rate : VatRates(taxAgent)) {
        if (rateKey(rate) == key)
            return rate;
    }
    return std::nullopt;
}

// A percentage is added on top of the amount, a fraction is taken out of it. An amount of 100 at
// 20% gives tax 20 and 120 with tax; 120 at 20/120 gives tax 20 and 100 without. A rate of neither
// form, or one not recognised, leaves the tax at zero and both sums equal.
TVatAmounts VatAmounts(const ExactDecimal& amount, const QString& rate)
{
    static const QRegularExpression percent(u"^([0-9]+)%$"_s);
    static const QRegularExpression fraction(u"^([0-9]+)/([0-9]+)$"_s);
    TVatAmounts v;
    v.rate = VatRateOf(rate).value_or(kNoTax);
    const ExactDecimal rounded = amount.Rounded(kAmountPlaces);
    ExactDecimal without = rounded, tax, with = rounded;
    if (const QRegularExpressionMatch m = percent.match(v.rate); m.hasMatch()) {
        // The tax is worked out from the unrounded amount, but the total from the two rounded
        // figures, so the written columns add up.
        tax = amount.MulRatioRounded(m.captured(1).toLongLong(), 100, kAmountPlaces);
        with = without + tax;
    } else if (const QRegularExpressionMatch f = fraction.match(v.rate); f.hasMatch()) {
        tax = amount.MulRatioRounded(f.captured(1).toLongLong(), f.captured(2).toLongLong(), kAmountPlaces);
        without = with - tax;
    }
    v.withoutTax = without.Text();
    v.withTax = with.Text();
    v.tax = tax.Text();
    return v;
}

QString GoodsCellError(int position, const QString& caption, const QString& reason)
{
    return u"Товары, строка "_s + QString::number(position) + u", «"_s + caption.trimmed() + u"»: "_s + reason;
}

// Use row only after true: the last size check comes when its fields are already filled. A blank
// count or price is no error and is multiplied as zero.
bool GoodsRowAmounts(int position, const QString& count, const QString& price, const QString& rate, bool taxAgent,
    TGoodsRowAmounts& row, QString& error, const TGoodsCaptions& captions)
{
    QString reason;
    const std::optional<QString> quantity = GoodsNumber(count, kGoodsNumberPlaces, &reason);
    if (!quantity) {
        error = GoodsCellError(position, captions.count, reason);
        return false;
    }
    const std::optional<QString> unitPrice = GoodsNumber(price, kGoodsNumberPlaces, &reason);
    if (!unitPrice) {
        error = GoodsCellError(position, captions.price, reason);
        return false;
    }
    const std::optional<QString> vatRate = VatRateOf(rate, taxAgent);
    if (!vatRate) {
        error = GoodsCellError(position, captions.rate,
            u"ставку «"_s + rate.trimmed() + u"» программа рассчитать не может, выберите ставку из списка"_s);
        return false;
    }
    // The amounts are written with at most seventeen digits before the point; the product of longer
    // numbers would not even fit the arithmetic.
    const QString tooLarge = u"стоимость строки не помещается в документ"_s;
    // A product has at most as many digits as its factors together, so the limit can be tested
    // before multiplying.
    if (significantDigits(*quantity) + significantDigits(*unitPrice) > 36) {
        error = GoodsCellError(position, captions.price, tooLarge);
        return false;
    }
    row.count = *quantity;
    row.price = *unitPrice;
    row.vat = VatAmounts(ExactDecimal::ParseOrZero(row.price) * ExactDecimal::ParseOrZero(row.count), *vatRate);
    // The first test does not bound the whole part: 1000000000 by 1000000000 has 20 digits between
    // the factors and passes it, yet the product has 19 before the point.
    if (wholeDigits(row.vat.withTax) > 17 || wholeDigits(row.vat.withoutTax) > 17) {
        error = GoodsCellError(position, captions.price, tooLarge);
        return false;
    }
    error.clear();
    return true;
}

// Adds the amounts as the rows state them, already rounded, so the totals agree with the sum of
// the written lines.
void TAmountTotals::Add(const TVatAmounts& row)
{
    withoutTax += ExactDecimal::ParseOrZero(row.withoutTax);
    tax += ExactDecimal::ParseOrZero(row.tax);
    withTax += ExactDecimal::ParseOrZero(row.withTax);
}
