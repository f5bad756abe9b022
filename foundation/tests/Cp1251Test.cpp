#include "Cp1251.h"

#include <QStringDecoder>
#include <QStringEncoder>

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

// The table gives Qt's windows-1251 text for every byte but one, and is kept for the two things Qt does
// otherwise: the unassigned 0x98 is U+FFFD here (Qt: the control character U+0098), and a character outside
// the code page is written as '?' and reported lost (Qt: 0x1A, a byte that no XML file may carry, so an FNS
// file written through it would not parse).
TEST(Cp1251, GivesQtsTextForEveryByteButTheUnassignedOne)
{
    for (int b = 0; b < 256; ++b) {
        SCOPED_TRACE(b);
        const QByteArray one(1, char(b));
        QStringDecoder qtDecoder("windows-1251");
        ASSERT_TRUE(qtDecoder.isValid());
        const QString qtText = qtDecoder.decode(one);
        const QString text = Cp1251::decode(one);
        if (b == 0x98) {
            EXPECT_EQ(text, QString(QChar(0xFFFD)));
            continue;
        }
        EXPECT_EQ(text, qtText);
        QStringEncoder qtEncoder("windows-1251");
        bool lossless = false;
        EXPECT_EQ(Cp1251::encode(text, &lossless), QByteArray(qtEncoder.encode(text)));
        EXPECT_TRUE(lossless);
    }
    for (const QString& outside : {u"✓"_s, QString(QChar(0x98)), QString(QChar(0xFFFD))}) {
        bool lossless = true;
        EXPECT_EQ(Cp1251::encode(outside, &lossless), QByteArray("?"));
        EXPECT_FALSE(lossless);
    }
}

TEST(Cp1251, CaseRules)
{
    EXPECT_EQ(Cp1251::upper(u"ёжик abc"_s), u"ЁЖИК ABC"_s);
    EXPECT_EQ(Cp1251::lower(u"ЁЖИК ABC"_s), u"ёжик abc"_s);
}
