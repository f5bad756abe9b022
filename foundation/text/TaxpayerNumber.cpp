/*
 * Checks the length and the characters first, then recomputes each control digit from the digits
 * before it and compares.
 */
#include "TaxpayerNumber.h"

#include <array>
#include <span>

namespace {

// The weighted sum of the digits before the control digit, modulo 11, then modulo 10.
int ControlDigit(const QString& inn, std::span<const int> weights)
{
    // For 123456789 with the nine weights the sum is 279, and 279 % 11 = 4; a remainder of 10
    // becomes 0.
    int sum = 0;
    for (size_t i = 0; i < weights.size(); ++i)
        sum += weights[i] * inn.at(qsizetype(i)).digitValue();
    return sum % 11 % 10;
}

} // namespace

bool InnControlDigitsMatch(const QString& inn)
{
    static constexpr std::array<int, 9> kTen {2, 4, 10, 3, 5, 9, 4, 6, 8};
    static constexpr std::array<int, 10> kEleventh {7, 2, 4, 10, 3, 5, 9, 4, 6, 8};
    static constexpr std::array<int, 11> kTwelfth {3, 7, 2, 4, 10, 3, 5, 9, 4, 6, 8};
    if (inn.size() != 10 && inn.size() != 12)
        return false;
    // ControlDigit relies on this, as digitValue gives -1 for a non-digit and also accepts digits
    // of other scripts.
    for (const QChar c : inn)
        if (c < u'0' || c > u'9')
            return false;
    const auto digit = [&inn](qsizetype at) { return inn.at(at).digitValue(); };
    if (inn.size() == 10)
        return ControlDigit(inn, kTen) == digit(9);
    // The second sum includes the eleventh digit itself.
    return ControlDigit(inn, kEleventh) == digit(10) && ControlDigit(inn, kTwelfth) == digit(11);
}
