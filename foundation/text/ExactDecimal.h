#pragma once

#include <QString>

#include <optional>

// A decimal number held as an integer count of 10^-scale units, so that products and sums of amounts are
// exact and a rounding sees the digits as they were written, never a binary neighbour of them.
class ExactDecimal
{
public:
    ExactDecimal() = default;

    // Sign, digits and "." or "," (no exponent, no thousands separator), blanks around it allowed; nothing
    // for any other text or more than 18 decimals.
    static std::optional<ExactDecimal> Parse(const QString& text);
    // The same with 0 for text that is not a number.
    static ExactDecimal ParseOrZero(const QString& text);
    static ExactDecimal FromInt(qint64 value);

    ExactDecimal operator+(const ExactDecimal& other) const;
    ExactDecimal operator-(const ExactDecimal& other) const;
    ExactDecimal operator*(const ExactDecimal& other) const;
    ExactDecimal& operator+=(const ExactDecimal& other) { return *this = *this + other; }
    bool operator==(const ExactDecimal& other) const { return Compare(other) == 0; }
    bool operator<(const ExactDecimal& other) const { return Compare(other) < 0; }
    bool operator>=(const ExactDecimal& other) const { return Compare(other) >= 0; }
    int Compare(const ExactDecimal& other) const;

    // Rounded to `places` decimals, halves upward (2.345 gives 2.35, -2.345 gives -2.34).
    ExactDecimal Rounded(int places = 2) const;
    // value × numerator / denominator rounded once to `places` decimals, halves upward: a rate such as
    // 10/110 has no finite decimal form, so it is never rounded on its own.
    ExactDecimal MulRatioRounded(qint64 numerator, qint64 denominator, int places = 2) const;

    // The shortest form with "." ("12.5", "800", "-0.01").
    QString Text() const;

private:
    ExactDecimal(__int128 units, int scale)
        : m_units(units)
        , m_scale(scale)
    {
    }
    ExactDecimal Normalized() const;
    __int128 ScaledTo(int scale) const;

    __int128 m_units = 0;
    int m_scale = 0;
};
