#include "SecretSettings.h"
#include "TempHome.h"
#include "Unit_Files.h"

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

TEST(SecretSettings, UserInformationOfEveryUrlIsMasked)
{
    struct Case
    {
        const char* name;
        QByteArray in;
        QByteArray out;
    };
    const Case cases[] = {
        {"user and password", "ReportServiceURL=https://user:pa55@reports.example.org/r.aspx?x=1\r\n",
            "ReportServiceURL=https://***@reports.example.org/r.aspx?x=1\r\n"},
        {"user alone, port kept", "DownloadURL=http://bob@example.org:8080/setup\n",
            "DownloadURL=http://***@example.org:8080/setup\n"},
        {"a password holding @ and :", "u=ftp://a:b@c:d@host/", "u=ftp://***@host/"},
        {"two in one line, the text around kept", "от https://a:b@x/ к \xCF\xF0 http://c:d@y?q",
            "от https://***@x/ к \xCF\xF0 http://***@y?q"},
        {"an @ only after the host stays", "https://host/path?mail=a@b.ru\n", "https://host/path?mail=a@b.ru\n"},
        {"an e-mail address stays", "SupportEmail=help@example.org\n", "SupportEmail=help@example.org\n"},
        {"no scheme is no URL", "x ://a:b@c", "x ://a:b@c"},
        {"ends at a quote", "<a href=\"https://a:b@h\">@</a>", "<a href=\"https://***@h\">@</a>"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MaskUrlCredentials(c.in), c.out) << c.name;
}

// Every heading the ini reader takes for a section hides its secrets in the copy: the reader and the
// masking see the same sections and keys, whatever the heading looks like.
TEST(SecretSettings, EveryHeadingTheReaderAcceptsIsMasked)
{
    TempHome home;
    const QString ini = home.path(u"forms.ini"_s);
    struct Case
    {
        const char* name;
        QByteArray text; // "%s" and "%l" stand for the section name, "%k" and "%kl" for the key
    };
    const Case cases[] = {
        {"plain", "[%s]\r\n%k=top\r\n"},
        {"comment after the heading", "[%s] ; installation\r\n%k=top\r\n"},
        {"text after the heading", "[%s]x\r\n%k=top\r\n"},
        {"blanks inside and around", "  [ %s ]  \r\n  %k = top \r\n"},
        {"no closing bracket", "[%s\r\n%k=top\r\n"},
        {"tab before the heading", "\t[%s]\t;c\n%k=top\n"},
        {"lower case", "[%l]\n%kl=top\n"},
        {"quoted value", "[%s]\n%k=\"top\"\n"},
        {"lines broken by CR alone", "[Main]\rX=1\r[%s]\r%k=top\r"},
        {"UTF-8 mark", "\xEF\xBB\xBF[%s] ; \xD1\x83\xD1\x81\xD1\x82\r\n%k=top\r\n"},
        {"after another section", "[Main]\r\nSupportEmail=a@b.ru\r\n[%s] ;x\r\n%k=top\r\n"},
    };
    for (const SecretSetting& secret : SecretSettings()) {
        for (const Case& c : cases) {
            QByteArray text = c.text;
            text.replace("%s", secret.section.toLatin1())
                .replace("%l", secret.section.toLower().toLatin1())
                .replace("%kl", secret.key.toLower().toLatin1())
                .replace("%k", secret.key.toLatin1());
            QFile f(ini);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(text);
            f.close();
            const std::string what = std::string(c.name) + " " + secret.key.toStdString();
            // The reader finds the secret under this heading ...
            ASSERT_EQ(INI_Read(secret.section, secret.key, {}, ini), u"top"_s) << what;
            // ... and the copy does not carry it.
            const QByteArray masked = MaskSecretSettings(text);
            EXPECT_FALSE(masked.contains("top")) << what << ": " << masked.toStdString();
            EXPECT_TRUE(masked.contains("***")) << what;
        }
    }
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
    // The copy is for its owner alone, like every file the program writes.
    EXPECT_EQ(QFile::permissions(home.path(u"copy.ini"_s)),
        QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);
    EXPECT_FALSE(WriteMaskedIniCopy(home.path(u"none.ini"_s), home.path(u"copy2.ini"_s), error));
    EXPECT_FALSE(error.isEmpty());
}
