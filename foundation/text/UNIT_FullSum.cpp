#include "UNIT_FullSum.h"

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

// Splits |x| into its integer part and `decimals` digits of fraction. The value is first written with the
// 15 significant digits a double holds, so 1.005 and 2.9999999999999996 are seen as the user wrote them;
// with `round` the next digit rounds the fraction half up (a carry moves into the integer part, so there is
// never a "100 копеек"), without it the digits are cut.
Split split(double x, int decimals, bool round)
{
    Split s;
    if (!std::isfinite(x))
        return s;
    s.finite = true;
    s.negative = x < 0;
    const double a = std::abs(x);
    if (a >= 1e15) {
        s.wholeDigits = QString::number(a, 'f', 0);
        s.whole = -1;
        return s;
    }
    const int intDigits = a >= 1 ? int(std::floor(std::log10(a))) + 1 : 1;
    const QString text = QString::number(a, 'f', std::max(decimals + 1, 15 - intDigits));
    const qsizetype dot = text.indexOf(u'.');
    qint64 whole = text.left(dot).toLongLong();
    const QString digits = text.mid(dot + 1);
    qint64 fraction = decimals > 0 ? digits.left(decimals).toLongLong() : 0;
    qint64 scale = 1;
    for (int i = 0; i < decimals; ++i)
        scale *= 10;
    if (round && digits.at(decimals) >= u'5' && ++fraction == scale) {
        fraction = 0;
        ++whole;
    }
    s.negative = s.negative && (whole != 0 || fraction != 0);
    s.whole = whole;
    s.wholeDigits = QString::number(whole);
    s.fraction = int(fraction);
    return s;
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

} // namespace

QString SumNumToFull(double x)
{
    const Split s = split(x, 2, true);
    if (!s.finite)
        return {};
    return wholeText(s, kRoubles) + twoDigits(s.fraction) + u' ' + kopeckWord(s.fraction);
}

QString NumToFull(const QString& intUnit, const QString& fracUnit, bool wordsOnly, double x)
{
    const Split s = split(x, wordsOnly ? 0 : 2, !wordsOnly);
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

QString MassaToStr(double x)
{
    const Split s = split(x, 3, true);
    if (!s.finite)
        return {};
    return wholeText(s, kMassBlanks) + QString::number(s.fraction) + u' ';
}

namespace UNIT_FullSum {

double MyRound(double x)
{
    return Unit_Functions::MyRound(x);
}

} // namespace UNIT_FullSum
