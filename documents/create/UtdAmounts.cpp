/*
 * Reads decimal texts into a 128-bit integer with a power-of-ten scale, multiplies or adds those
 * integers exactly and prints the result back as text. Arguments enter through valueOf, which
 * turns a text parse refuses into zero, and Multiply, Add and Round2 leave through Shortest, so
 * their results share one form.
 */
#include "UtdAmounts.h"

#include "Unit_Functions.h"

#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace {

// units × 10^-scale, kept small enough for the products of a price, a quantity and a factor.
struct Decimal
{
    __int128 units = 0;
    int scale = 0;
};

constexpr int kMaxScale = 12;

__int128 pow10(int n)
{
    __int128 p = 1;
    while (n-- > 0)
        p *= 10;
    return p;
}

QString text(Decimal d)
{
    const bool negative = d.units < 0;
    __int128 u = negative ? -d.units : d.units;
    QString digits;
    do {
        digits.prepend(QChar(u'0' + int(u % 10)));
        u /= 10;
    } while (u > 0);
    // Zeros are added until a digit stands before the point: units 5 at scale 2 grow from "5" to
    // "005" and print as "0.05".
    while (digits.size() <= d.scale)
        digits.prepend(u'0');
    if (d.scale > 0)
        digits.insert(digits.size() - d.scale, u'.');
    return negative ? u'-' + digits : digits;
}

// Cuts the scale down to kMaxScale places, halves upward: far below a kopeck, it only keeps the numbers
// inside their range.
Decimal limited(Decimal d)
{
    if (d.scale <= kMaxScale)
        return d;
    const QString rounded = RoundHalfUp(text(d), kMaxScale);
    Decimal r;
    const QString digits = QString(rounded).remove(u'.');
    r.units = 0;
    const bool negative = digits.startsWith(u'-');
    for (const QChar c : digits) {
        if (c.isDigit())
            r.units = r.units * 10 + (c.unicode() - u'0');
    }
    if (negative)
        r.units = -r.units;
    r.scale = kMaxScale;
    return r;
}

bool parse(const QString& input, Decimal& d)
{
    static const QRegularExpression form(u"^([+-]?)([0-9]*)(?:\\.([0-9]*))?(?:[eE]([+-]?[0-9]+))?$"_s);
    const QString t = QString(input).replace(u',', u'.').trimmed();
    const QRegularExpressionMatch m = form.match(t);
    if (!m.hasMatch() || (m.captured(2).isEmpty() && m.captured(3).isEmpty()))
        return false;
    QString digits = m.captured(2) + m.captured(3);
    int scale = int(m.captured(3).size());
    if (!m.captured(4).isEmpty())
        scale -= m.captured(4).toInt();
    while (digits.size() > 1 && digits.startsWith(u'0'))
        digits.remove(0, 1);
    if (digits.size() > 30 || scale > 30 || scale < -10)
        return false;
    d.units = 0;
    for (const QChar c : digits)
        d.units = d.units * 10 + (c.unicode() - u'0');
    // An exponent larger than the fraction leaves the scale negative: "1.5e3" gives digits 15 and
    // scale -2, so the units become 1500 at scale 0.
    if (scale < 0) {
        d.units *= pow10(-scale);
        scale = 0;
    }
    d.scale = scale;
    if (m.captured(1) == u"-"_s)
        d.units = -d.units;
    d = limited(d);
    // Two such values multiply without overflow.
    return d.units < pow10(18) && d.units > -pow10(18);
}

Decimal valueOf(const QString& t)
{
    Decimal d;
    if (!parse(t, d))
        return {};
    return d;
}

} // namespace

namespace UtdAmounts {

QString Multiply(const QString& a, const QString& b)
{
    const Decimal x = valueOf(a);
    const Decimal y = valueOf(b);
    return Shortest(text(limited(Decimal {x.units * y.units, x.scale + y.scale})));
}

QString Add(const QString& a, const QString& b)
{
    const Decimal x = valueOf(a);
    const Decimal y = valueOf(b);
    // Units add up only at a common scale, so the smaller one is raised: 1.5 and 0.25 become 150
    // and 25 at scale 2, giving 1.75.
    const int scale = std::max(x.scale, y.scale);
    return Shortest(text(Decimal {x.units * pow10(scale - x.scale) + y.units * pow10(scale - y.scale), scale}));
}

QString Round2(const QString& decimal)
{
    return Shortest(RoundHalfUp(text(valueOf(decimal)), 2));
}

QString Shortest(const QString& decimal)
{
    QString t = text(valueOf(decimal));
    // Zeros are cut only behind a point, which keeps "100" whole while "3.00" shrinks to "3." and
    // then to "3".
    if (t.contains(u'.')) {
        while (t.endsWith(u'0'))
            t.chop(1);
        if (t.endsWith(u'.'))
            t.chop(1);
    }
    if (t == u"-0"_s)
        t = u"0"_s;
    return t;
}

} // namespace UtdAmounts
