#include "Cp1251.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

TEST(Cp1251, RoundTripsEveryByteButTheUnassignedOne)
{
    QByteArray all;
    for (int b = 1; b < 256; ++b) {
        if (b != 0x98)
            all.append(char(b));
    }
    bool lossless = false;
    EXPECT_EQ(Cp1251::encode(Cp1251::decode(all), &lossless), all);
    EXPECT_TRUE(lossless);
}

TEST(Cp1251, KnownLettersAndUnencodable)
{
    EXPECT_EQ(Cp1251::decode(QByteArray("\xC0\xFF\xA8\xB8\xB9")), u"АяЁё№"_s);
    bool lossless = true;
    EXPECT_EQ(Cp1251::encode(u"Ж€✓"_s, &lossless), QByteArray("\xC6\x88?"));
    EXPECT_FALSE(lossless);
    EXPECT_FALSE(Cp1251::canEncode(u"✓"_s));
    EXPECT_TRUE(Cp1251::canEncode(u"Счёт № 5"_s));
}

TEST(Cp1251, CaseRules)
{
    EXPECT_EQ(Cp1251::upper(u"ёжик abc"_s), u"ЁЖИК ABC"_s);
    EXPECT_EQ(Cp1251::lower(u"ЁЖИК ABC"_s), u"ёжик abc"_s);
}
