/*
 * Exercises Base64 conversion, ini reading and writing, and the starting of programs and
 * documents, using real files in temporary folders. The ini tests write through INI_Write and
 * check both what INI_Read returns and, where layout matters, the exact bytes on disk. Two pieces
 * of process-wide state are replaced while tests run: the listener for failed ini writes and the
 * shell runner. Each has to be put back before the objects its lambda captures are gone. Nothing
 * is launched in the shell tests, because the runner they install only records requests or refuses
 * them.
 */
#include "FsTestUtil.h"
#include "TempHome.h"
#include "Unit_Convert.h"
#include "Unit_Files.h"
#include "Unit_Shell.h"

#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace Qt::StringLiterals;

TEST(Base64, EncodeKnownAndRoundTrip)
{
    // The lengths leave remainders of zero, one and two bytes after groups of three, which give no
    // padding, two signs and one sign. The last row has bytes above 127 and needs the slash: FF FE
    // FD splits into the six-bit values 63, 63, 59, 61, written //79.
    struct Case
    {
        QByteArray plain, encoded;
    } cases[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"\xFF\xFE\xFD", "//79"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(EncodeBase64(c.plain), c.encoded);
        EXPECT_EQ(DecodeBase64(c.encoded), c.plain);
    }
    // Every byte value in every position of a group.
    for (int len = 0; len < 8; ++len) {
        for (int b = 0; b < 256; ++b) {
            QByteArray bytes = patternBytes(len);
            // A zero length has no byte to replace, and b % len would divide by zero.
            if (len > 0)
                bytes[b % len] = char(b);
            ASSERT_EQ(DecodeBase64(EncodeBase64(bytes)), bytes) << len << ' ' << b;
        }
    }
    // Texts are windows-1251 bytes.
    EXPECT_EQ(EncodeBase64(u"Ёж"_s), u"qOY="_s);
    // In windows-1251 the two letters are the bytes A8 E6, so they fill three characters and one
    // padding sign. UTF-8 would need four bytes and give a different text.
    EXPECT_EQ(DecodeBase64(u"qOY="_s), u"Ёж"_s);
}

TEST(Base64, DecodeSkipsForeignCharactersAndStopsAtPadding)
{
    // Line breaks, blanks and other foreign characters are passed over without ending the text,
    // while the first padding sign ends it. So Zg==Zm9v gives only f, and the second group is not
    // read. A group that is neither full nor padded yields nothing: Zm9vYg gives foo, although its
    // last two characters could carry one more byte.
    struct Case
    {
        QByteArray encoded, plain;
    } cases[] = {
        {"Zm9v\r\nYmFy", "foobar"},
        {" Z m 9 v ", "foo"},
        {"Zg==Zm9v", "f"},
        {"Zm8=Zm9v", "fo"},
        {"Zm9vY", "foo"}, // five characters: the incomplete group is dropped
        {"Zm9vYg", "foo"},
        {"====", ""},
        {"Z===", ""},
        {"!!!", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DecodeBase64(c.encoded), c.plain) << c.encoded.toStdString();
}

TEST(Base64, WholeFile)
{
    QTemporaryDir dir;
    QString text, error;
    writeFile(dir.filePath(u"empty"_s), {});
    // An empty file counts as success with an empty text and is not reported as an error.
    EXPECT_TRUE(BinFileToBase64Text(dir.filePath(u"empty"_s), text, error));
    EXPECT_TRUE(text.isEmpty());
    EXPECT_TRUE(error.isEmpty());

    // Larger than one read piece and not a multiple of three: padding only at the very end.
    const QByteArray body = patternBytes(510 * 1024 * 2 + 1);
    writeFile(dir.filePath(u"big"_s), body);
    EXPECT_TRUE(BinFileToBase64Text(dir.filePath(u"big"_s), text, error));
    // The body has 1044481 bytes, one more than a multiple of three, so the expected text ends in
    // two padding signs. Encoding pieces separately matches this only if each piece before the
    // last is a multiple of three long.
    EXPECT_EQ(text, QString::fromLatin1(EncodeBase64(body)));

    const QString missing = dir.filePath(u"missing.pdf"_s);
    EXPECT_FALSE(BinFileToBase64Text(missing, text, error));
    EXPECT_EQ(error, u"Ошибка при конвертировании в BASE64. Не найден файл: ["_s + missing + u"]"_s);
}

TEST(Ini, ValuesRoundTrip)
{
    QTemporaryDir dir;
    // Neither folder exists yet, so the first write has to create both.
    const QString ini = dir.filePath(u"cfg/deeper/app.ini"_s);
    // These values are easily damaged by an ini format: outer blanks and quotes that a reader
    // might strip, an equals sign and a semicolon inside the value, and an empty value that must
    // not turn into the default.
    const QString values[] = {
        u"1"_s, u""_s, u"C:\\Monitoring\\CF1\\"_s, u"  blanks around  "_s, u"\"quoted\""_s, u"'single'"_s, u"a=b;c"_s,
        u"Счёт № 5"_s,
        u"日本"_s, // outside windows-1251
    };
    int n = 0;
    for (const QString& value : values) {
        ++n;
        for (const bool base64 : {false, true}) {
            // Each value gets two keys, such as Key1p for the plain form and Key1b for Base64, so
            // all of them pile up in one file and later writes can be seen to spare earlier ones.
            const QString key = u"Key%1"_s.arg(n) + (base64 ? u"b"_s : u"p"_s);
            ASSERT_TRUE(INI_Write(u"Main"_s, key, value, ini, base64)) << value.toStdString();
            QString back;
            INI_Read(u"Main"_s, key, u"<default>"_s, ini, base64, back);
            if (base64 && value == u"日本"_s)
                EXPECT_EQ(back, u"??"_s); // Base64 carries windows-1251 bytes
            else
                EXPECT_EQ(back, value) << key.toStdString() << (base64 ? " base64" : "");
        }
    }
    // Every key written before is still there.
    EXPECT_EQ(INI_Read(u"main"_s, u"KEY1P"_s, u"x"_s, ini), u"1"_s);
    // Reading without the Base64 flag shows the stored form: the character 1 is byte 31 hex,
    // encoded as MQ==.
    EXPECT_EQ(INI_Read(u"Main"_s, u"Key1b"_s, u"x"_s, ini), u"MQ=="_s);
}

TEST(Ini, ReadsHandWrittenFileAndKeepsItsLayout)
{
    QTemporaryDir dir;
    const QString ini = dir.filePath(u"quillvane-edo.ini"_s);
    // The hand-written forms a reader must accept: blanks around key and value, a commented-out
    // key, windows-1251 bytes in Name, and a section heading that occurs twice, where the first
    // one counts.
    writeFile(ini,
        "; settings\r\n"
        "[Server]\r\n"
        "  Dir = /srv/awp/ \r\n"
        ";Dir=commented\r\n"
        "\r\n"
        "[Main]\r\n"
        "UseSimpleCPL=1\r\n"
        "Name=\xD2\xE5\xEC\xE0\r\n"
        "[Server]\r\n"
        "Dir=second section ignored\r\n");
    struct Case
    {
        QString section, key, expected;
    } cases[] = {
        {u"Server"_s, u"Dir"_s, u"/srv/awp/"_s},
        {u"SERVER"_s, u"dir"_s, u"/srv/awp/"_s},
        {u"Main"_s, u"UseSimpleCPL"_s, u"1"_s},
        {u"Main"_s, u"Name"_s, u"Тема"_s},
        {u"Main"_s, u"Missing"_s, u"dflt"_s},
        {u"Nowhere"_s, u"Dir"_s, u"dflt"_s},
        {u""_s, u"Dir"_s, u"dflt"_s},
        {u"Server"_s, u""_s, u"dflt"_s},
    };
    for (const Case& c : cases)
        EXPECT_EQ(INI_Read(c.section, c.key, u"dflt"_s, ini), c.expected) << c.key.toStdString();

    // Names match regardless of case. The existing line is replaced where it stands and keeps the
    // file's spelling Dir, not the caller's DIR, but loses its surrounding blanks.
    ASSERT_TRUE(INI_Write(u"server"_s, u"DIR"_s, u"/new/"_s, ini));
    ASSERT_TRUE(INI_Write(u"Main"_s, u"UseThreadExportDoc"_s, u"0"_s, ini));
    ASSERT_TRUE(INI_Write(u"Themes"_s, u"Active"_s, u"1"_s, ini));
    // A new key goes to the end of its section, here before the second Server heading, and a new
    // section goes to the end of the file. Comments, blank lines and the repeated section stay
    // byte for byte.
    EXPECT_EQ(readFile(ini),
        QByteArray("; settings\r\n"
                   "[Server]\r\n"
                   "Dir=/new/\r\n"
                   ";Dir=commented\r\n"
                   "\r\n"
                   "[Main]\r\n"
                   "UseSimpleCPL=1\r\n"
                   "Name=\xD2\xE5\xEC\xE0\r\n"
                   "UseThreadExportDoc=0\r\n"
                   "[Server]\r\n"
                   "Dir=second section ignored\r\n"
                   "[Themes]\r\n"
                   "Active=1\r\n"));
}

TEST(Ini, DefaultsAndRefusals)
{
    TempHome home;
    // An empty name is the program's own ini file.
    EXPECT_EQ(INI_Read(u"Main"_s, u"UseSimpleCPL"_s, u"0"_s), u"0"_s);
    ASSERT_TRUE(INI_Write(u"Main"_s, u"UseSimpleCPL"_s, u"1"_s));
    EXPECT_EQ(readFile(home.path(u"quillvane-edo.ini"_s)), QByteArray("[Main]\r\nUseSimpleCPL=1\r\n"));

    const QString ini = home.path(u"other.ini"_s);
    // Base64 read of a missing key gives the default as it stands.
    EXPECT_EQ(INI_Read(u"Main"_s, u"Secret"_s, u"plain default"_s, ini, true), u"plain default"_s);
    ASSERT_TRUE(INI_Write(u"Main"_s, u"Secret"_s, u"plain default"_s, ini, false));
    // The stored text comes back undecoded despite the Base64 flag. DecodeBase64 alone would skip
    // the blank and turn the twelve letters into nine bytes.
    EXPECT_EQ(INI_Read(u"Main"_s, u"Secret"_s, u"plain default"_s, ini, true), u"plain default"_s);

    const QByteArray before = readFile(ini);
    // No section means nothing to look up, not the keys standing before the first section heading.
    const QString loose = home.path(u"loose.ini"_s);
    // The two Secret values decode to different texts, top and x, so a wrong lookup would show
    // which line it took.
    writeFile(loose, "Secret=dG9w\r\n[Main]\r\nSecret=eA==\r\n");
    EXPECT_EQ(INI_Read(u""_s, u"Secret"_s, u"d"_s, loose, true), u"d"_s);
    EXPECT_EQ(readFile(loose), QByteArray("Secret=dG9w\r\n[Main]\r\nSecret=eA==\r\n"));
    // Written plainly, this value would break into several lines and add a heading and a key of
    // its own, so the write is refused.
    EXPECT_FALSE(INI_Write(u"Main"_s, u"Injected"_s, u"x\r\n[Server]\r\nDir=/evil"_s, ini));
    EXPECT_FALSE(INI_Write(u""_s, u"Key"_s, u"x"_s, ini));
    EXPECT_FALSE(INI_Write(u"Main"_s, u""_s, u"x"_s, ini));
    // A key containing an equals sign could not be found again, since the name ends at the first
    // one; a value may contain it.
    EXPECT_FALSE(INI_Write(u"Main"_s, u"a=b"_s, u"x"_s, ini));
    EXPECT_EQ(readFile(ini), before);
    // A value with line breaks can still be kept in its Base64 form.
    ASSERT_TRUE(INI_Write(u"Main"_s, u"Multi"_s, u"a\r\nb"_s, ini, true));
    EXPECT_EQ(INI_Read(u"Main"_s, u"Multi"_s, {}, ini, true), u"a\r\nb"_s);

    // A failing write keeps the old file whole.
    {
        // The size limit holds only inside this block. It leaves far less room than the 5000
        // characters need, so the write fails for want of space, not because the value is refused.
        FileSizeLimit limit(before.size() + 100);
        EXPECT_FALSE(INI_Write(u"Main"_s, u"Big"_s, QString(5000, u'x'), ini));
    }
    EXPECT_EQ(INI_Read(u"Main"_s, u"Multi"_s, {}, ini, true), u"a\r\nb"_s);
    EXPECT_EQ(INI_Read(u"Main"_s, u"Big"_s, u"none"_s, ini), u"none"_s);
}

TEST(Ini, TheFileIsPrivateOnceWritten)
{
    TempHome home;
    const QString ini = home.path(u"modes.ini"_s);
    // Even under a permissive mask the file made by the first write is its owner's alone.
    const mode_t mask = ::umask(0);
    // With a zero mask nothing is taken off the requested mode, so the permissions checked below
    // are the writer's own choice.
    ASSERT_TRUE(INI_Write(u"Database"_s, u"AdminPassword"_s, u"secret"_s, ini, true));
    ::umask(mask);
    EXPECT_EQ(QFile::permissions(ini), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);

    // A file readable by others (made by hand, or by an older build) holds the same secrets: the next
    // write closes it.
    const QFile::Permissions open = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser
        | QFile::ReadGroup | QFile::ReadOther;
    ASSERT_TRUE(QFile::setPermissions(ini, open));
    // The write touches another section, yet it must tighten the mode of the whole file and keep
    // the password already in it.
    ASSERT_TRUE(INI_Write(u"Main"_s, u"UseSimpleCPL"_s, u"1"_s, ini));
    EXPECT_EQ(QFile::permissions(ini), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);
    EXPECT_EQ(INI_Read(u"Database"_s, u"AdminPassword"_s, {}, ini, true), u"secret"_s);
}

// A file the write cannot reach is heard, with the file and why, however it fails; a refused value is the
// caller's and is not.
TEST(Ini, AWriteThatCannotReachTheFileIsHeard)
{
    TempHome home;
    QStringList heard;
    SetIniWriteFailureListener(
        [&heard](const QString& file, const QString& reason) { heard << file + u" | "_s + reason; });
    // The listener holds a reference to heard and would outlive this test. The guard is declared
    // after heard, so it runs first, and it also runs when an ASSERT leaves the test early.
    const auto stop = qScopeGuard([] { SetIniWriteFailureListener({}); });
    writeFile(home.path(u"plain"_s), "a file where a folder should be");
    const struct
    {
        const char* what;
        QString ini;
        QString reason;
    } cases[] = {
        {"a folder in the file's place", home.path(u"folder.ini"_s), u"на месте файла настроек находится папка"_s},
        {"the file's folder is a file", home.path(u"plain/quillvane-edo.ini"_s), u"Нет доступа на запись в файл: "_s},
    };
    ASSERT_TRUE(QDir().mkpath(cases[0].ini));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        heard.clear();
        EXPECT_FALSE(INI_Write(u"Main"_s, u"UseSimpleCPL"_s, u"1"_s, c.ini));
        // Exactly one report per failed write; the check also has to stop the test before heard[0]
        // is read from an empty list.
        ASSERT_EQ(heard.size(), 1);
        // Only the start is compared, as the second reason ends in a colon and goes on with
        // further text.
        EXPECT_TRUE(heard[0].startsWith(c.ini + u" | "_s + c.reason)) << heard[0].toStdString();
    }
    heard.clear();
    EXPECT_FALSE(INI_Write(u"Main"_s, u"Injected"_s, u"x\r\n[Server]"_s, home.path(u"other.ini"_s)));
    EXPECT_TRUE(INI_Write(u"Main"_s, u"UseSimpleCPL"_s, u"1"_s, home.path(u"other.ini"_s)));
    EXPECT_TRUE(heard.isEmpty());
}

// Fixture that swaps the shell runner for one that records each request and answers that it
// succeeded.
class Shell : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetShellRunner([this](const ShellRequest& r) {
            requests.append(r);
            return true;
        });
    }
    // The recording lambda captures this fixture, so it must be removed before the fixture is
    // destroyed.
    void TearDown() override { ResetShellRunner(); }
    QList<ShellRequest> requests;
};

TEST_F(Shell, StartsProgramsWithArgumentListsAndOpensDocuments)
{
    QTemporaryDir dir;
    const QString script = dir.filePath(u"App_Upd.cmd"_s);
    writeFile(script, "#!/bin/sh\n");
    QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // The blanks and the semicolon would split this name into several commands if it ever went
    // through a shell command line.
    const QString pdf = dir.filePath(u"Отчет; rm -rf ~.pdf"_s);
    writeFile(pdf, "%PDF");

    ShellExecute(u"open"_s, script, {u"/SILENT"_s});
    EXPECT_TRUE(OpenFile(pdf));
    EXPECT_TRUE(OpenProgram(u"/usr/bin/true"_s, {u"a b"_s, u"$(x)"_s}));
    EXPECT_FALSE(OpenExplorerAndSelectFile(dir.filePath(u"missing"_s)));
    EXPECT_TRUE(OpenExplorerAndSelectFile(pdf));

    // Five calls but four requests: the missing file is turned down before the runner is asked.
    ASSERT_EQ(requests.size(), 4);
    EXPECT_EQ(requests[0].program, script);
    EXPECT_EQ(requests[0].arguments, QStringList {u"/SILENT"_s});
    // An empty program marks a request to open a document, which is then named in file.
    EXPECT_TRUE(requests[1].program.isEmpty());
    EXPECT_EQ(requests[1].file, pdf);
    EXPECT_EQ(requests[2].arguments, (QStringList {u"a b"_s, u"$(x)"_s}));
    // Showing a file in its folder is requested as opening the folder itself.
    EXPECT_EQ(requests[3].file, dir.path());

    // A desktop that takes nothing: the caller hears it, to say where the file is.
    SetShellRunner([](const ShellRequest&) { return false; });
    // The refusing runner has replaced the recording one, so its false must come back through both
    // functions.
    EXPECT_FALSE(OpenFile(pdf));
    EXPECT_FALSE(OpenExplorerAndSelectFile(pdf));
}
