#include "ExactDecimal.h"

#include <QRegularExpression>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

constexpr int kMaxScale = 18;

__int128 Pow10(int n)
{
    __int128 p = 1;
    for (int i = 0; i < n; ++i)
        p *= 10;
    return p;
}

// Floor division, so that halves round toward positive infinity for either sign.
__int128 FloorDiv(__int128 a, __int128 b)
{
    __int128 q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0)))
        --q;
    return q;
}

} // namespace

std::optional<ExactDecimal> ExactDecimal::Parse(const QString& text)
{
    static const QRegularExpression re(u"^([+-]?)([0-9]*)(?:\\.([0-9]*))?$"_s);
    const QRegularExpressionMatch m = re.match(text.trimmed().replace(u',', u'.'));
    if (!m.hasMatch())
        return std::nullopt;
    const QString whole = m.captured(2);
    const QString fraction = m.captured(3);
    if ((whole + fraction).isEmpty() || whole.size() > 20 || fraction.size() > kMaxScale)
        return std::nullopt;
    __int128 units = 0;
    for (const QChar c : whole + fraction)
        units = units * 10 + (c.unicode() - u'0');
    if (m.captured(1) == u"-"_s)
        units = -units;
    return ExactDecimal(units, int(fraction.size())).Normalized();
}

ExactDecimal ExactDecimal::ParseOrZero(const QString& text)
{
    return Parse(text).value_or(ExactDecimal());
}

ExactDecimal ExactDecimal::FromInt(qint64 value)
{
    return ExactDecimal(value, 0);
}

__int128 ExactDecimal::ScaledTo(int scale) const
{
    return m_units * Pow10(scale - m_scale);
}

ExactDecimal ExactDecimal::Normalized() const
{
    ExactDecimal d = *this;
    while (d.m_scale > 0 && d.m_units % 10 == 0) {
        d.m_units /= 10;
        --d.m_scale;
    }
    if (d.m_units == 0)
        d.m_scale = 0;
    return d;
}

ExactDecimal ExactDecimal::operator+(const ExactDecimal& other) const
{
    const int scale = std::max(m_scale, other.m_scale);
    return ExactDecimal(ScaledTo(scale) + other.ScaledTo(scale), scale).Normalized();
}

ExactDecimal ExactDecimal::operator-(const ExactDecimal& other) const
{
    const int scale = std::max(m_scale, other.m_scale);
    return ExactDecimal(ScaledTo(scale) - other.ScaledTo(scale), scale).Normalized();
}

ExactDecimal ExactDecimal::operator*(const ExactDecimal& other) const
{
    ExactDecimal product(m_units * other.m_units, m_scale + other.m_scale);
    product = product.Normalized();
    // Beyond 18 decimals nothing a document carries is left; the product stays in range.
    return product.m_scale > kMaxScale ? product.Rounded(kMaxScale) : product;
}

int ExactDecimal::Compare(const ExactDecimal& other) const
{
    const int scale = std::max(m_scale, other.m_scale);
    const __int128 a = ScaledTo(scale);
    const __int128 b = other.ScaledTo(scale);
    return a < b ? -1 : (a > b ? 1 : 0);
}

ExactDecimal ExactDecimal::Rounded(int places) const
{
    if (m_scale <= places)
        return *this;
    // From the remainder, not from 2 × units + divisor: the largest values would overflow that.
    const __int128 divisor = Pow10(m_scale - places);
    __int128 kept = FloorDiv(m_units, divisor);
    if (2 * (m_units - kept * divisor) >= divisor)
        ++kept;
    return ExactDecimal(kept, places).Normalized();
}

ExactDecimal ExactDecimal::MulRatioRounded(qint64 numerator, qint64 denominator, int places) const
{
    // value × num / den in units of 10^-places is U × num / D; halves upward: floor(x + 1/2). U is split
    // into q × D + r first, so that only the remainder meets the numerator and a product of a long price
    // and a long quantity stays in range.
    __int128 u = m_units;
    __int128 d = denominator;
    if (m_scale >= places)
        d *= Pow10(m_scale - places);
    else
        u *= Pow10(places - m_scale);
    const __int128 q = FloorDiv(u, d);
    const __int128 r = u - q * d;
    return ExactDecimal(q * numerator + FloorDiv(2 * r * numerator + d, 2 * d), places).Normalized();
}

QString ExactDecimal::Text() const
{
    const ExactDecimal d = Normalized();
    const bool negative = d.m_units < 0;
    unsigned __int128 magnitude = negative ? static_cast<unsigned __int128>(-d.m_units) : d.m_units;
    QString digits;
    do {
        digits.prepend(QChar(u'0' + int(magnitude % 10)));
        magnitude /= 10;
    } while (magnitude != 0);
    while (digits.size() <= d.m_scale)
        digits.prepend(u'0');
    if (d.m_scale > 0)
        digits.insert(digits.size() - d.m_scale, u'.');
    return negative ? u'-' + digits : digits;
}
