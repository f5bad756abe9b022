/*
 * Runs one check over a table of numbers: the control digits must match for well-formed numbers of
 * ten or twelve digits and for nothing else. Each row becomes a test of its own, named after the
 * row.
 */
#include "TaxpayerNumber.h"

#include <gtest/gtest.h>

#include <string>

using namespace Qt::StringLiterals;

namespace {

// One number and whether its control digits are right; the name is the test's.
struct InnCase
{
    // Becomes part of the test's name, so it must be unique and hold only letters, digits and
    // underscores.
    const char* name;
    QString inn;
    bool matches;
};

// For 7707083893 the weights 2, 4, 10, 3, 5, 9, 4, 6, 8 give 267; 267 mod 11 is 3, the last digit.
const InnCase kInnCases[] = {
    {"organisation", u"7707083893"_s, true},
    {"organisation_control_digit_zero", u"7701234560"_s, true},
    {"organisation_last_digit_slipped", u"7707083894"_s, false},
    {"organisation_two_digits_swapped", u"7707083839"_s, false},
    {"organisation_digit_slipped_early", u"7717083893"_s, false},
    {"entrepreneur", u"500100732259"_s, true},
    {"entrepreneur_other", u"772345678901"_s, true},
    {"entrepreneur_eleventh_digit_slipped", u"500100732269"_s, false},
    {"entrepreneur_twelfth_digit_slipped", u"500100732258"_s, false},
    {"entrepreneur_digit_slipped_early", u"500200732259"_s, false},
    {"too_short", u"770708389"_s, false},
    {"eleven_digits", u"77070838931"_s, false},
    {"empty", QString(), false},
    {"letter", u"77070838A3"_s, false},
    {"blank_inside", u"7707 83893"_s, false},
    // Digits of another script count nowhere in the code.
    {"arabic_indic_digits", u"٧٧٠٧٠٨٣٨٩٣"_s, false},
};

class InnControlDigits : public ::testing::TestWithParam<InnCase>
{
};

} // namespace

TEST_P(InnControlDigits, MatchOnlyWhereTheyShould)
{
    EXPECT_EQ(InnControlDigitsMatch(GetParam().inn), GetParam().matches);
}

INSTANTIATE_TEST_SUITE_P(TaxpayerNumber, InnControlDigits, ::testing::ValuesIn(kInnCases),
    [](const ::testing::TestParamInfo<InnCase>& info) { return std::string(info.param.name); });
