#include "UNIT_FullSum.h"

#include "ExactDecimal.h"
#include "Unit_Functions.h"

#include <array>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

constexpr qint64 kBillion = 1000000000;

const std::array<QString, 10> kHundreds = {u""_s, u"сто "_s, u"двести "_s, u"триста "_s, u"четыреста "_s, u"пятьсот "_s,
    u"шестьсот "_s, u"семьсот "_s, u"восемьсот "_s, u"девятьсот "_s};
const std::array<QString, 10> kTeens = {u"десять "_s, u"одиннадцать "_s, u"двенадцать "_s, u"тринадцать "_s,
    u"четырнадцать "_s, u"пятнадцать "_s, u"шестнадцать "_s, u"семнадцать "_s, u"восемнадцать "_s, u"девятнадцать "_s};
const std::array<QString, 10> kTens = {u""_s, u""_s, u"двадцать "_s, u"тридцать "_s, u"сорок "_s, u"пятьдесят "_s,
    u"шестьдесят "_s, u"семьдесят "_s, u"восемьдесят "_s, u"девяносто "_s};
const std::array<QString, 10> kUnits = {u""_s, u"один "_s, u"два "_s, u"три "_s, u"четыре "_s, u"пять "_s, u"шесть "_s,
    u"семь "_s, u"восемь "_s, u"девять "_s};

// The word that follows a group, by the group's last digits. Masses use blanks instead of words and tell
// ten-to-nineteen apart from the other plural endings, so all four cases are kept.
struct GroupWord
{
    QString one; // last digit 1
    QString few; // last digit 2-4
    QString teens; // last two digits 10-19
    QString other; // every other last digit, 0 included
};

const QString& pick(const GroupWord& w, qint64 group)
{
    const qint64 lastTwo = group % 100;
    if (lastTwo >= 10 && lastTwo <= 19)
        return w.teens;
    const qint64 last = group % 10;
    if (last == 1)
        return w.one;
    if (last >= 2 && last <= 4)
        return w.few;
    return w.other;
}

const GroupWord kMillions {u"миллион "_s, u"миллиона "_s, u"миллионов "_s, u"миллионов "_s};
const GroupWord kThousands {u"тысяча "_s, u"тысячи "_s, u"тысяч "_s, u"тысяч "_s};
const GroupWord kRoubles {u"рубль "_s, u"рубля "_s, u"рублей "_s, u"рублей "_s};
const GroupWord kMassBlanks {u"  "_s, u"  "_s, u"  "_s, u" "_s};

QString groupText(qint64 group, bool feminine, const GroupWord& word)
{
    QString text = kHundreds[group / 100];
    const qint64 lastTwo = group % 100;
    if (lastTwo >= 10 && lastTwo <= 19) {
        text += kTeens[lastTwo - 10];
    } else {
        text += kTens[lastTwo / 10];
        const qint64 last = group % 10;
        if (feminine && last == 1)
            text += u"одна "_s;
        else if (feminine && last == 2)
            text += u"две "_s;
        else
            text += kUnits[last];
    }
    return text + pick(word, group);
}

struct Split
{
    bool finite = false;
    bool negative = false;
    QString wholeDigits; // the integer part of |x| in digits
    qint64 whole = 0; // the same as a number, -1 when it does not fit
    int fraction = 0; // in units of 10^-decimals
};

// Splits |x| into its integer part and `decimals` digits of fraction, on the digits themselves. With `round`
// the next digit rounds the fraction half up (a carry moves into the integer part, so there is never a
// "100 копеек"), without it the digits are cut.
Split split(const ExactDecimal& x, int decimals, bool round)
{
    Split s;
    s.finite = true;
    const bool negative = x < ExactDecimal();
    ExactDecimal a = negative ? ExactDecimal() - x : x;
    if (round)
        a = a.Rounded(decimals);
    const QString text = a.Text();
    const qsizetype dot = text.indexOf(u'.');
    s.wholeDigits = dot < 0 ? text : text.left(dot);
    const QString digits = (dot < 0 ? QString() : text.mid(dot + 1)).leftJustified(decimals, u'0', true);
    bool fits = false;
    const qint64 whole = s.wholeDigits.size() <= 18 ? s.wholeDigits.toLongLong(&fits) : 0;
    s.whole = fits ? whole : -1;
    s.fraction = decimals > 0 ? digits.toInt() : 0;
    s.negative = negative && (whole != 0 || !fits || s.fraction != 0);
    return s;
}

// The same for a double, first written with the 15 significant digits it holds, so 1.005 and
// 2.9999999999999996 are seen as the user wrote them.
Split split(double x, int decimals, bool round)
{
    Split s;
    if (!std::isfinite(x))
        return s;
    const double a = std::abs(x);
    if (a >= 1e15) {
        s.finite = true;
        s.negative = x < 0;
        s.wholeDigits = QString::number(a, 'f', 0);
        s.whole = -1;
        return s;
    }
    const int intDigits = a >= 1 ? int(std::floor(std::log10(a))) + 1 : 1;
    return split(
        ExactDecimal::ParseOrZero(QString::number(x, 'f', std::max(decimals + 1, 15 - intDigits))), decimals, round);
}

// The integer part in words up to and including the units group's word; nothing for zero. What the tables
// cannot name keeps its digits and its sign, with the word the last digits call for.
QString wholeText(const Split& s, const GroupWord& unitsWord)
{
    if (s.negative || s.whole < 0 || s.whole >= kBillion) {
        return (s.negative ? u"-"_s : QString()) + s.wholeDigits + u' '
            + pick(unitsWord, s.wholeDigits.right(3).toLongLong());
    }
    if (s.whole == 0)
        return {};
    const qint64 millions = s.whole / 1000000;
    const qint64 thousands = s.whole / 1000 % 1000;
    QString text;
    if (millions != 0)
        text += groupText(millions, false, kMillions);
    if (thousands != 0)
        text += groupText(thousands, true, kThousands);
    return text + groupText(s.whole % 1000, false, unitsWord);
}

QString twoDigits(int n)
{
    return QString::number(n).rightJustified(2, u'0');
}

const QString& kopeckWord(int kopecks)
{
    static const QString one = u"копейка"_s, few = u"копейки"_s, many = u"копеек"_s;
    const int lastTwo = kopecks % 100;
    if (lastTwo >= 11 && lastTwo <= 14)
        return many;
    const int last = kopecks % 10;
    if (last == 1)
        return one;
    if (last >= 2 && last <= 4)
        return few;
    return many;
}

QString sumText(const Split& s)
{
    if (!s.finite)
        return {};
    return wholeText(s, kRoubles) + twoDigits(s.fraction) + u' ' + kopeckWord(s.fraction);
}

QString numText(const QString& intUnit, const QString& fracUnit, bool wordsOnly, const Split& s)
{
    if (!s.finite)
        return {};
    const QString unit = intUnit + u' ';
    const QString text = wholeText(s, GroupWord {unit, unit, unit, unit});
    if (wordsOnly)
        return text;
    if (s.fraction != 0)
        return text + twoDigits(s.fraction) + u' ' + fracUnit;
    return text + (fracUnit.contains(u"гр"_s) ? u" 0 "_s : u" 00 "_s) + fracUnit;
}

QString massText(const Split& s)
{
    if (!s.finite)
        return {};
    return wholeText(s, kMassBlanks) + QString::number(s.fraction) + u' ';
}

} // namespace

QString SumNumToFull(double x)
{
    return sumText(split(x, 2, true));
}

QString SumNumToFull(const ExactDecimal& x)
{
    return sumText(split(x, 2, true));
}

QString NumToFull(const QString& intUnit, const QString& fracUnit, bool wordsOnly, double x)
{
    return numText(intUnit, fracUnit, wordsOnly, split(x, wordsOnly ? 0 : 2, !wordsOnly));
}

QString NumToFull(const QString& intUnit, const QString& fracUnit, bool wordsOnly, const ExactDecimal& x)
{
    return numText(intUnit, fracUnit, wordsOnly, split(x, wordsOnly ? 0 : 2, !wordsOnly));
}

QString MassaToStr(double x)
{
    return massText(split(x, 3, true));
}

QString MassaToStr(const ExactDecimal& x)
{
    return massText(split(x, 3, true));
}

namespace UNIT_FullSum {

double MyRound(double x)
{
    return Unit_Functions::MyRound(x);
}

} // namespace UNIT_FullSum
