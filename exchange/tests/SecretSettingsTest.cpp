#include "SecretSettings.h"
#include "TempHome.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

TEST(SecretSettings, MaskedCopyOfTheIni)
{
    struct Case
    {
        const char* name;
        QByteArray in;
        QByteArray out;
    };
    const Case cases[] = {
        {"secret masked, neighbours kept", "[Main]\r\nSupportEmail=a@b.ru\r\n[Database]\r\nAdminPassword=c2VjcmV0\r\n",
            "[Main]\r\nSupportEmail=a@b.ru\r\n[Database]\r\nAdminPassword=***\r\n"},
        {"names without regard to case, blanks around", "[ database ]\n  adminpassword = x y \n",
            "[ database ]\n  adminpassword =***\n"},
        {"same key in another section stays", "[Main]\nAdminPassword=visible\n", "[Main]\nAdminPassword=visible\n"},
        {"empty value stays empty", "[Database]\nAdminPassword=\n", "[Database]\nAdminPassword=\n"},
        {"comment stays", "[Database]\n;AdminPassword=old\n", "[Database]\n;AdminPassword=old\n"},
        {"no line end at the end", "[Database]\r\nAdminPassword=abc", "[Database]\r\nAdminPassword=***"},
        {"UTF-8 mark before the section", "\xEF\xBB\xBF[Database]\nAdminPassword=abc\n",
            "\xEF\xBB\xBF[Database]\nAdminPassword=***\n"},
        {"windows-1251 bytes kept", "[Main]\nName=\xCF\xF0\xEE\xE1\xE0\n[Database]\nAdminPassword=\xEF\n",
            "[Main]\nName=\xCF\xF0\xEE\xE1\xE0\n[Database]\nAdminPassword=***\n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MaskSecretSettings(c.in), c.out) << c.name;
}

TEST(SecretSettings, CopyLeavesTheIniAsItWas)
{
    TempHome home;
    const QString ini = home.path(u"quillvane-edo.ini"_s);
    QFile f(ini);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[Database]\r\nAdminPassword=c2VjcmV0\r\n");
    f.close();
    QString error;
    ASSERT_TRUE(WriteMaskedIniCopy(ini, home.path(u"copy.ini"_s), error)) << error.toStdString();
    QFile copy(home.path(u"copy.ini"_s));
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    EXPECT_EQ(copy.readAll(), QByteArray("[Database]\r\nAdminPassword=***\r\n"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("[Database]\r\nAdminPassword=c2VjcmV0\r\n"));
    EXPECT_FALSE(WriteMaskedIniCopy(home.path(u"none.ini"_s), home.path(u"copy2.ini"_s), error));
    EXPECT_FALSE(error.isEmpty());
}
