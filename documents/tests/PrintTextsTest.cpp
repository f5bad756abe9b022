/*
 * Checks the lookups that turn stored codes into printed Russian texts, one table row per call.
 * Each row pairs a call with the text it must return, and a single parameterized test runs the
 * call and compares.
 */
#include "PrintTexts.h"

#include <gtest/gtest.h>

#include <functional>

using namespace Qt::StringLiterals;
using namespace PrintTexts;

namespace {

struct CodeCase
{
    const char* table;
    // Kept as a function so that the lookup runs inside the test body, not while the table is
    // being built.
    std::function<QString()> call;
    QString expected;
};

// GoogleTest finds this overload by argument type and prints the case name instead of dumping the
// bytes of the struct.
void PrintTo(const CodeCase& c, std::ostream* out)
{
    *out << c.table;
}

class CodeTexts : public ::testing::TestWithParam<CodeCase>
{
};

TEST_P(CodeTexts, Text)
{
    EXPECT_EQ(GetParam().call(), GetParam().expected) << GetParam().table;
}

// Rows sit at the ends of a range and just past them: powers 0 and 6 have texts, -1 and 7 give an
// empty string. A region goes through a number, so "07" prints as 7 and a non-number as 0.
INSTANTIATE_TEST_SUITE_P(PrintTexts, CodeTexts,
    ::testing::Values(CodeCase {"currency 643", [] { return Get_OKB(u"643"_s); }, u"Российский рубль"_s},
        CodeCase {"currency 840", [] { return Get_OKB(u"840"_s); }, u"- - -"_s},
        CodeCase {"currency empty", [] { return Get_OKB(QString()); }, u"- - -"_s},
        CodeCase {"currency not a number", [] { return Get_OKB(u"RUB"_s); }, u"- - -"_s},
        CodeCase {"status 1", [] { return Get_StatusID(1); }, u"работник организации"_s},
        CodeCase {"status 4", [] { return Get_StatusID(4); }, u"уполномоченное физическое лицо (в том числе ИП)"_s},
        CodeCase {"status 0", [] { return Get_StatusID(0); }, QString()},
        CodeCase {"status 5", [] { return Get_StatusID(5); }, QString()},
        CodeCase {"powers 0", [] { return Get_PowersId(0); }, u"лицо, ответственное за подписание счетов-фактур"_s},
        CodeCase {"powers 6", [] { return Get_PowersId(6); },
            u"лицо, ответственное за оформление свершившегося события и за подписание счетов-фактур"_s},
        CodeCase {"powers 7", [] { return Get_PowersId(7); }, QString()},
        CodeCase {"powers -1", [] { return Get_PowersId(-1); }, QString()},
        CodeCase {"kind 1", [] { return GetExtensionTypeX(1); }, u"имущество"_s},
        CodeCase {"kind 5", [] { return GetExtensionTypeX(5); }, u"иное"_s},
        CodeCase {"kind 0", [] { return GetExtensionTypeX(0); }, QString()},
        CodeCase {"region 07", [] { return Get_RegionName(u"07"_s); }, u"код региона: 7"_s},
        CodeCase {"region 77", [] { return Get_RegionName(u"77"_s); }, u"код региона: 77"_s},
        CodeCase {"region not a number", [] { return Get_RegionName(u"Мо"_s); }, u"код региона: 0"_s},
        CodeCase {"region empty", [] { return Get_RegionName(QString()); }, u"код региона: 0"_s}));

} // namespace
