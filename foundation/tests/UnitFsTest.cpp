/*
 * Runs the file helpers against real files: opening, searching, copying, moving, deleting, text in
 * Windows-1251, hashes, version markers and sizes. Tests that need files build them in their own
 * QTemporaryDir, call the helper and then look at the disk again, so a result code alone does not
 * pass. The folder goes away with its object at the end of the test. Two settings reach beyond a
 * single folder, the TMPDIR variable and the file size limit, and each is confined to a short
 * stretch of its test. Expected messages are compared literally, so rewording one in a helper
 * breaks its test.
 */
#include "FsTestUtil.h"
#include "TempHome.h"
#include "Unit_FS.h"
#include "Unit_Wait.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <openssl/cms.h>

#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

// A FIFO without a writer: an ordinary open would wait forever. Every reader refuses it at once, as if the
// file were not there.
TEST(UnitFs, ReadersNeverWaitOnASpecialFile)
{
    QTemporaryDir dir;
    const QString fifo = dir.filePath(u"fifo.xml"_s);
    // The owner may read and write the FIFO, so a refusal comes from the kind of file and not from
    // its permissions.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString plain = dir.filePath(u"plain.txt"_s);
    {
        // The block closes the file before anything reads it; until then the bytes could still sit
        // in the QFile buffer.
        QFile f(plain);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("text\r\n");
    }
    const QString linked = dir.filePath(u"linked.txt"_s);
    // A second hard link to the same file, which makes the link count below 2.
    ASSERT_EQ(::link(QFile::encodeName(plain).constData(), QFile::encodeName(linked).constData()), 0);

    QFile file(fifo);
    QString error;
    EXPECT_FALSE(OpenForReading(file, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(file.isOpen());
    // Each helper refuses in its own way: false, an empty string, or a code other than
    // FileCopy_Done. One that opened the FIFO plainly would hang the whole test run here instead
    // of failing.
    EXPECT_FALSE(IsRegularFile(fifo));
    EXPECT_TRUE(File_SHA1_s(fifo).isEmpty());
    EXPECT_TRUE(Get_Text(fifo).isEmpty());
    QString line;
    EXPECT_FALSE(Search_Str(fifo, u"x"_s, false, line));
    EXPECT_NE(File_Copy(fifo, dir.filePath(u"copy"_s)), FileCopy_Done);
    EXPECT_TRUE(FileVersion(fifo).isEmpty());

    // The counterpart: an ordinary file still opens and gives its bytes unchanged, line ending
    // included.
    QFile regular(plain);
    ASSERT_TRUE(OpenForReading(regular));
    EXPECT_EQ(regular.readAll(), "text\r\n");
    quint64 links = 0;
    EXPECT_TRUE(IsRegularFile(plain, &links));
    EXPECT_EQ(links, 2u);
    EXPECT_FALSE(IsRegularFile(dir.path())) << "a folder is no regular file";
}

TEST(UnitFs, GuidAndUuidForms)
{
    // Get_Guid gives upper-case hex in groups of 8-4-4-4-12 without braces, Get_UUID 32 lower-case
    // digits without hyphens. The anchors reject anything around them.
    const QRegularExpression guid(u"^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$"_s);
    const QRegularExpression uuid(u"^[0-9a-f]{32}$"_s);
    const QString a = Get_Guid();
    EXPECT_TRUE(guid.match(a).hasMatch()) << a.toStdString();
    EXPECT_NE(a, Get_Guid());
    EXPECT_TRUE(uuid.match(Get_UUID()).hasMatch());
}

TEST(UnitFs, TempNamesArePrivateAndNotCreated)
{
    QTemporaryDir tmp;
    // TMPDIR belongs to the whole process, so it is put back right after the two calls. The ASSERT
    // further down can leave the test early, and by then the variable must no longer point to a
    // folder about to be removed.
    const QByteArray saved = qgetenv("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(tmp.path()));
    const QString a = GetTmpFileName();
    const QString b = GetTmpFileName_inProfile();
    qputenv("TMPDIR", saved);

    EXPECT_NE(a, b);
    EXPECT_TRUE(a.startsWith(tmp.path() + u"/tfs/"_s)) << a.toStdString();
    EXPECT_TRUE(a.endsWith(u".~tmp"_s));
    EXPECT_FALSE(QFileInfo::exists(a));
    struct stat st
    {
    };
    // Asking for a name creates no file but does create the tfs folder, open to its owner alone.
    // The mask drops the file type bits from st_mode.
    ASSERT_EQ(::stat(QFile::encodeName(tmp.path() + u"/tfs"_s).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST(UnitFs, TrailingSlashOnceAndNeverOnNothing)
{
    const std::pair<QString, QString> cases[] = {
        {u"/tmp/a"_s, u"/tmp/a/"_s},
        {u"/tmp/a/"_s, u"/tmp/a/"_s},
        {u"relative"_s, u"relative/"_s},
        {u"/"_s, u"/"_s},
        // An empty folder setting must not turn into the root.
        {QString(), QString()},
    };
    for (const auto& [folder, expected] : cases)
        EXPECT_EQ(WithTrailingSlash(folder), expected) << folder.toStdString();
}

TEST(UnitFs, MaskMatching)
{
    // Name and mask are compared as a whole and without regard to case, Cyrillic included: "*.CF6"
    // does not match "packet.CF6.ok". "*.*" also takes names without a dot, and an empty mask
    // takes everything. "?" is exactly one character, and "ON_*_*.xml" needs two underscores.
    struct Case
    {
        const char16_t* name;
        const char16_t* mask;
        bool match;
    } cases[] = {
        {u"README", u"*.*", true},
        {u"a.b.c", u"*.*", true},
        {u"anything", u"", true},
        {u"packet.cf6", u"*.CF6", true},
        {u"PACKET.CF6", u"*.cf6", true},
        {u"packet.CF6.ok", u"*.CF6", false},
        {u"quillvane-edo_2024_01_02_DB.log", u"*_DB.log", true},
        {u"счёт.XML", u"СЧЁТ.xml", true},
        {u"a1.txt", u"a?.txt", true},
        {u"a12.txt", u"a?.txt", false},
        {u"ON_NSCHFDOPPR_1.xml", u"ON_*_*.xml", true},
        {u"ON_NSCHFDOPPR.xml", u"ON_*_*.xml", false},
        // Every other character of a mask is itself: a bracket begins no set, a dot is no "any character".
        {u"Акт [2].xml", u"Акт [2].xml", true},
        {u"Акт 2.xml", u"Акт [2].xml", false},
        {u"a+b(1)^$.xml", u"a+b(1)^$.*", true},
        {u"axml", u"a.xml", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MatchesMask(QString::fromUtf16(c.name), QString::fromUtf16(c.mask)), c.match)
            << QString::fromUtf16(c.name).toStdString() << " ~ " << QString::fromUtf16(c.mask).toStdString();
    }
}

TEST(UnitFs, FileSearchHonoursLimitAndSkipsFolders)
{
    QTemporaryDir dir;
    // Zero-padded names f0000.xml to f1499.xml. The hidden file below counts too, which makes 1501
    // matches without a limit, while the folder sub.xml fits the mask but must not appear.
    for (int i = 0; i < 1500; ++i)
        writeFile(dir.filePath(u"f%1.xml"_s.arg(i, 4, 10, QChar(u'0'))), "x");
    QDir().mkpath(dir.filePath(u"sub.xml"_s));
    writeFile(dir.filePath(u".hidden.xml"_s), "x");

    struct Case
    {
        qint64 limit;
        // A limit of zero or below still returns one file, so neither value means "no limit"; that
        // is what kNoSearchLimit is for.
        qsizetype expected;
    } cases[] = {{1000, 1000}, {0, 1}, {-5, 1}, {kNoSearchLimit, 1501}};
    for (const Case& c : cases) {
        // A new list for each round, so its size is the yield of one search.
        QStringList list;
        EXPECT_TRUE(File_Search(dir.path(), u"*.XML"_s, list, c.limit));
        EXPECT_EQ(list.size(), c.expected) << c.limit;
        EXPECT_FALSE(list.contains(dir.filePath(u"sub.xml"_s)));
    }
    QStringList none;
    // Finding nothing returns false, and a folder given with a trailing slash is accepted.
    EXPECT_FALSE(File_Search(dir.path() + u'/', u"*.pdf"_s, none));
    EXPECT_TRUE(none.isEmpty());
}

TEST(UnitFs, ScanDirWalksTreeWithoutFollowingLinks)
{
    QTemporaryDir dir, outside;
    writeFile(dir.filePath(u"a.log"_s), "1");
    writeFile(dir.filePath(u"x/b.log"_s), "2");
    writeFile(dir.filePath(u"x/y/c.LOG"_s), "3");
    writeFile(dir.filePath(u"x/y/skip.txt"_s), "4");
    writeFile(outside.filePath(u"d.log"_s), "5");
    // A link to a folder inside the scanned tree. Following it would add link/d.log to the list,
    // and a link back to a parent could make the walk endless.
    ASSERT_TRUE(QFile::link(outside.path(), dir.filePath(u"link"_s)));

    QStringList list;
    ScanDir(dir.path(), u"*.log"_s, list);
    const QString root = dir.path() + u'/';
    // The comparison covers the order as well: the files of a folder come before those of its
    // subfolder. The mask ignores case, so c.LOG is found.
    EXPECT_EQ(list, (QStringList {root + u"a.log"_s, root + u"x/b.log"_s, root + u"x/y/c.LOG"_s}));
}

TEST(UnitFs, DeleteFilesByModeAndDate)
{
    QTemporaryDir dir;
    // One fixed moment serves both for dating the files and as the limit, so the edge case is
    // exact and does not depend on how fast the test runs.
    const QDateTime limit = QDateTime::currentDateTime().addDays(-7);
    writeFile(dir.filePath(u"old.CF6"_s), "o");
    // A minute older than the limit is old enough to be deleted.
    setMTime(dir.filePath(u"old.CF6"_s), limit.addSecs(-60));
    writeFile(dir.filePath(u"new.CF6"_s), "n");
    writeFile(dir.filePath(u"old.txt"_s), "t");
    setMTime(dir.filePath(u"old.txt"_s), limit.addSecs(-60));
    writeFile(dir.filePath(u"sub/deep.CF6"_s), "d");
    setMTime(dir.filePath(u"sub/deep.CF6"_s), limit.addSecs(-60));
    // Exactly at the limit is not older than it.
    writeFile(dir.filePath(u"edge.CF6"_s), "e");
    setMTime(dir.filePath(u"edge.CF6"_s), limit);

    // The third argument is the mode. 7 deletes nothing, 1 deletes old matching files in the
    // folder itself, and 0 goes into subfolders too but leaves the folders standing.
    DeleteFiles(dir.path(), u"*.CF6"_s, 7, limit);
    EXPECT_TRUE(QFileInfo::exists(dir.filePath(u"old.CF6"_s)));

    DeleteFiles(dir.path(), u"*.CF6"_s, 1, limit);
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(u"old.CF6"_s)));
    EXPECT_TRUE(QFileInfo::exists(dir.filePath(u"new.CF6"_s)));
    EXPECT_TRUE(QFileInfo::exists(dir.filePath(u"edge.CF6"_s)));
    EXPECT_TRUE(QFileInfo::exists(dir.filePath(u"old.txt"_s)));
    EXPECT_TRUE(QFileInfo::exists(dir.filePath(u"sub/deep.CF6"_s)));

    DeleteFiles(dir.path(), u"*.CF6"_s, 0, limit);
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(u"sub/deep.CF6"_s)));
    EXPECT_TRUE(QFileInfo::exists(dir.filePath(u"sub"_s)));
}

TEST(UnitFs, FullRemoveDirRemovesReadOnlyTreeButNotLinkTargets)
{
    QTemporaryDir parent, outside;
    const QString root = parent.filePath(u"run"_s);
    writeFile(root + u"/a.txt"_s, "a");
    writeFile(root + u"/ro/b.txt"_s, "b");
    writeFile(outside.filePath(u"keep.txt"_s), "k");
    ASSERT_TRUE(QFile::link(outside.path(), root + u"/link"_s));
    // Deleting an entry needs write permission on its folder, not on the file. Since ro has lost
    // its write bit, b.txt can only go after the remover has given that bit back.
    QFile::setPermissions(root + u"/ro/b.txt"_s, QFile::ReadOwner);
    QFile::setPermissions(root + u"/ro"_s, QFile::ReadOwner | QFile::ExeOwner);

    // A folder that does not exist gives false, not a silent success.
    EXPECT_FALSE(FullRemoveDir(parent.filePath(u"missing"_s), true, false, true));
    EXPECT_TRUE(FullRemoveDir(root + u'/', true, false, true));
    EXPECT_FALSE(QFileInfo::exists(root));
    // The link itself goes with the tree, but the folder it points to keeps its content.
    EXPECT_TRUE(QFileInfo::exists(outside.filePath(u"keep.txt"_s)));

    // Keeping the folder itself leaves it empty.
    writeFile(root + u"/c.txt"_s, "c");
    EXPECT_TRUE(FullRemoveDir(root, true, false, false));
    // QDir::isEmpty does not count hidden entries by default; the Hidden flag makes a leftover dot
    // file fail the check.
    EXPECT_TRUE(QDir(root).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
}

TEST(UnitFs, CopyReplacesAtomicallyAndKeepsDate)
{
    QTemporaryDir dir;
    const QString src = dir.filePath(u"src.xml"_s);
    // Neither out nor deeper exists yet, so the copy has to create both.
    const QString dst = dir.filePath(u"out/deeper/dst.xml"_s);
    writeFile(src, "new content");
    // A date years back, so a copy that merely got the current time cannot pass.
    const QDateTime when = QDateTime(QDate(2021, 3, 4), QTime(5, 6, 7));
    setMTime(src, when);

    EXPECT_EQ(File_Copy(src, dst), FileCopy_Done);
    EXPECT_EQ(readFile(dst), QByteArray("new content"));
    EXPECT_EQ(QFileInfo(dst).lastModified(), when);

    // A read-only target is replaced and does not stay read-only.
    writeFile(dst, "old");
    QFile::setPermissions(dst, QFile::ReadOwner);
    EXPECT_EQ(File_Copy(src, dst), FileCopy_Done);
    EXPECT_EQ(readFile(dst), QByteArray("new content"));
    EXPECT_TRUE(QFile::permissions(dst) & QFile::WriteOwner);

    // The same file under another name is left untouched, never truncated.
    ASSERT_TRUE(QFile::link(src, dir.filePath(u"alias.xml"_s)));
    // Three ways to name the source as its own target: the same path, a symbolic link and a path
    // with "./". Comparing the path strings would catch only the first, and opening the target for
    // writing would then empty the source.
    EXPECT_EQ(File_Copy(src, src), FileCopy_Done);
    EXPECT_EQ(File_Copy(dir.filePath(u"alias.xml"_s), src), FileCopy_Done);
    EXPECT_EQ(File_Copy(dir.path() + u"/./src.xml"_s, src), FileCopy_Done);
    EXPECT_EQ(readFile(src), QByteArray("new content"));
}

TEST(UnitFs, CopyResultCodes)
{
    QTemporaryDir dir;
    const QString src = dir.filePath(u"src.bin"_s);
    writeFile(src, "data");
    writeFile(dir.filePath(u"plainfile"_s), "x");
    QDir().mkpath(dir.filePath(u"adir"_s));
    struct Case
    {
        // The rows fail for different reasons: the source is missing, the target's parent is a
        // regular file, or the target itself is a folder. Each has its own code, and the error
        // text must be filled every time.
        QString source, target;
        int code;
    } cases[] = {
        {dir.filePath(u"nope.bin"_s), dir.filePath(u"t1.bin"_s), FileCopy_NoSource},
        {src, dir.filePath(u"plainfile/t2.bin"_s), FileCopy_NoTargetFolder},
        {src, dir.filePath(u"adir"_s), FileCopy_TargetLocked},
    };
    for (const Case& c : cases) {
        QString error;
        EXPECT_EQ(File_Copy(c.source, c.target, &error), c.code) << c.target.toStdString();
        EXPECT_FALSE(error.isEmpty());
    }
}

TEST(UnitFs, FailingWritesKeepTheOldFile)
{
    QTemporaryDir dir;
    const QString target = dir.filePath(u"doc.xml"_s);
    const QString big = dir.filePath(u"big.bin"_s);
    writeFile(target, "old body\r\n");
    // The large source is written before the limit applies; under it this call would fail as well.
    writeFile(big, patternBytes(256 * 1024));
    QString error;
    {
        // The limit is 65536 and holds only inside this block. The text needs 100000 bytes in
        // Windows-1251, one per letter, and the copy 262144, so both break off in the middle of
        // writing. The old document survives only if new data goes to another file first.
        FileSizeLimit limit(64 * 1024);
        EXPECT_FALSE(Save_Text(QString(100000, u'я'), target, error));
        EXPECT_TRUE(error.startsWith(u"Ошибка при записи информации в файл: "_s)) << error.toStdString();
        QString copyError;
        EXPECT_EQ(File_Copy(big, target, &copyError), FileCopy_ReadWriteFailed);
        EXPECT_FALSE(copyError.isEmpty());
    }
    EXPECT_EQ(readFile(target), QByteArray("old body\r\n"));
    // No temporary file is left beside it.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 2);
}

TEST(UnitFs, MoveReplacesAndReportsErrors)
{
    QTemporaryDir dir;
    const QString a = dir.filePath(u"a.txt"_s);
    const QString b = dir.filePath(u"sub/b.txt"_s);
    writeFile(a, "A");
    writeFile(b, "B");
    // Filled beforehand to show that a successful move clears the message.
    QString error = u"stale"_s;
    EXPECT_EQ(File_Move(a, b, error), 0);
    EXPECT_TRUE(error.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(a));
    EXPECT_EQ(readFile(b), QByteArray("A"));

    // Moving a file onto itself succeeds and keeps it; deleting the target first would lose the
    // only copy.
    EXPECT_EQ(File_Move(b, b, error), 0);
    EXPECT_EQ(readFile(b), QByteArray("A"));

    // The first move took a away, so the source is missing. The system's error number is returned,
    // and the message carries it in brackets: ENOENT is 2.
    EXPECT_EQ(File_Move(a, b, error), ENOENT);
    EXPECT_TRUE(error.startsWith(u"Ошибка: [2] "_s)) << error.toStdString();
    EXPECT_TRUE(error.endsWith(u". Источник: Перемещение файла ["_s + a + u"] в ["_s + b + u"]"_s));
    EXPECT_EQ(readFile(b), QByteArray("A"));

    writeFile(dir.filePath(u"plain"_s), "x");
    // The target path leads through a regular file, so its folder cannot be made. That gives 1,
    // and the source stays where it was.
    EXPECT_EQ(File_Move(b, dir.filePath(u"plain/c.txt"_s), error), 1);
    EXPECT_TRUE(QFileInfo::exists(b));
}

TEST(UnitFs, AnUnreadableFileIsPutAsideUnderAFreeName)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(u"list.xml"_s);
    QString aside = u"stale"_s;
    // Nothing to put aside counts as success, and the empty name tells the caller that no file was
    // moved.
    EXPECT_TRUE(PutAside(file, aside));
    EXPECT_TRUE(aside.isEmpty());

    writeFile(file, "first");
    ASSERT_TRUE(PutAside(file, aside));
    EXPECT_EQ(aside, file + u".bad"_s);
    writeFile(file, "second");
    ASSERT_TRUE(PutAside(file, aside));
    // The name .bad is taken by now, so a number is added. Files put aside earlier are not
    // overwritten.
    EXPECT_EQ(aside, file + u".bad1"_s);
    EXPECT_FALSE(QFileInfo::exists(file));
    EXPECT_EQ(readFile(file + u".bad"_s), QByteArray("first"));
    EXPECT_EQ(readFile(file + u".bad1"_s), QByteArray("second"));
}

TEST(UnitFs, TextLoadAndSave)
{
    QTemporaryDir dir;
    struct Case
    {
        // The bytes are Windows-1251 and may end lines with LF, CR or CRLF. Loading turns each
        // into CRLF and closes the last line too, so "one" becomes "one\r\n", while an empty file
        // stays empty.
        QByteArray onDisk;
        QString text;
    } cases[] = {
        {"", u""_s},
        {"one", u"one\r\n"_s},
        {"a\nb\rc\r\n\r\nd", u"a\r\nb\r\nc\r\n\r\nd\r\n"_s},
        {"\xD1\xF7\xE5\xF2\r\n", u"Счет\r\n"_s},
    };
    const QString file = dir.filePath(u"t.txt"_s);
    for (const Case& c : cases) {
        writeFile(file, c.onDisk);
        EXPECT_EQ(Get_Text(file), c.text) << c.onDisk.toStdString();
    }
    EXPECT_EQ(Get_Text(dir.filePath(u"missing"_s)), QString());

    QString error;
    // Saving creates the missing folders, turns LF into CRLF and ends the last line, all in
    // Windows-1251 with one byte per Cyrillic letter.
    EXPECT_TRUE(Save_Text(u"Строка 1\nСтрока 2"_s, dir.filePath(u"new/folder/s.txt"_s), error));
    EXPECT_TRUE(error.isEmpty());
    EXPECT_EQ(readFile(dir.filePath(u"new/folder/s.txt"_s)),
        QByteArray("\xD1\xF2\xF0\xEE\xEA\xE0 1\r\n\xD1\xF2\xF0\xEE\xEA\xE0 2\r\n"));

    // "/tmp/" has 5 characters and the name 256, together 261. The message must blame the length,
    // not a failed open.
    const QString longName = u"/tmp/"_s + QString(256, u'n');
    ASSERT_EQ(longName.size(), 261);
    EXPECT_FALSE(Save_Text(u"x"_s, longName, error));
    EXPECT_EQ(error, u"Слишком длинное имя файла: "_s + longName);

    QDir().mkpath(dir.filePath(u"isdir"_s));
    EXPECT_FALSE(Save_Text(u"x"_s, dir.filePath(u"isdir"_s), error));
    EXPECT_EQ(error, u"Нет доступа на запись в файл: "_s + dir.filePath(u"isdir"_s));
}

TEST(UnitFs, SearchStrStopsAtFirstMatch)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(u"s.txt"_s);
    // Three lines, the second in Windows-1251 and the last without a line ending, which must be
    // searched all the same.
    writeFile(file, "first line\r\n\xF1\xF7\xE5\xF2 \xB9 5\nlast");
    struct Case
    {
        QString sub;
        // With this flag the case of the line is ignored, yet the line comes back as written:
        // "СЧЕТ" finds "счет № 5". Without a match the result holds the last line read, so only
        // the return value tells whether something was found.
        bool upper;
        bool found;
        QString line;
    } cases[] = {
        {u"line"_s, false, true, u"first line"_s},
        {u"СЧЕТ"_s, true, true, u"счет № 5"_s},
        {u"СЧЕТ"_s, false, false, u"last"_s},
        {u"last"_s, false, true, u"last"_s},
    };
    for (const Case& c : cases) {
        QString line;
        EXPECT_EQ(Search_Str(file, c.sub, c.upper, line), c.found) << c.sub.toStdString();
        EXPECT_EQ(line, c.line);
    }
    QString line = u"x"_s;
    EXPECT_FALSE(Search_Str(dir.filePath(u"missing"_s), u"a"_s, false, line));
    EXPECT_TRUE(line.isEmpty());
}

TEST(UnitFs, Sha1RoutesAgreeOnBoundarySizes)
{
    QTemporaryDir dir;
    EXPECT_EQ(Str_SHA1_s(u"abc"_s), u"A9993E364706816ABA3E25717850C26C9CD0D89D"_s);
    // An empty string and a missing file give no digest at all, unlike an empty file, which has
    // the usual SHA-1 of zero bytes checked below.
    EXPECT_EQ(Str_SHA1_s(QString()), QString());
    EXPECT_EQ(File_SHA1_s(dir.filePath(u"missing"_s)), QString());

    // SHA-1 works in blocks of 64 bytes and appends at least 9 bytes, so 55 is the largest size
    // that still fits one block and 56 needs a second. The larger sizes lie on or next to
    // multiples of 65536 and 4194304, where reading in pieces can go wrong by one.
    const qsizetype sizes[] = {0, 1, 55, 56, 63, 64, 65535, 65536, 3 * 65536, 4194304, 2 * 4194304 + 1};
    const QByteArray data = patternBytes(2 * 4194304 + 1);
    for (const qsizetype size : sizes) {
        const QString file = dir.filePath(u"h%1"_s.arg(size));
        writeFile(file, data.left(size));
        QString builtin;
        File_SHA1(file, true, builtin);
        const QString platform = File_SHA1_s(file);
        EXPECT_EQ(platform, builtin) << size;
        EXPECT_EQ(platform.size(), 40);
        if (size == 0) {
            EXPECT_EQ(platform, u"DA39A3EE5E6B4B0D3255BFEF95601890AFD80709"_s);
        }
    }

    // The string is hashed as Windows-1251 bytes. The file below holds exactly those, so hashing
    // UTF-8 or UTF-16 instead would give another digest.
    const QString text = u"Счёт-фактура № 17"_s;
    const QString file = dir.filePath(u"text.bin"_s);
    QString error;
    ASSERT_TRUE(Save_Bytes(QByteArray("\xD1\xF7\xB8\xF2-\xF4\xE0\xEA\xF2\xF3\xF0\xE0 \xB9 17"), file, error));
    EXPECT_EQ(Str_SHA1_s(text), File_SHA1_s(file));
}

TEST(UnitFs, HashFileReportsProgressAndWritesMessage)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(u"doc.bin"_s);
    writeFile(file, patternBytes(1000));
    const QString raw = dir.filePath(u"doc.p7"_s);

    QList<int> seen;
    TWait wait;
    // Called before each piece: 1000 bytes in pieces of 400 make three reads, starting at 0, 40
    // and 80 percent. There is no call for 100.
    wait.OnProgress = [&seen](int& p) {
        seen.append(p);
        throw 1; // a failing progress display must not break the hash
    };
    QString error, hash;
    QStringList log;
    int percent = -1;
    ASSERT_EQ(Get_HashFile(file, raw, 400, error, hash, &wait, percent, &log), 0) << error.toStdString();
    EXPECT_TRUE(error.isEmpty());
    EXPECT_EQ(hash, File_SHA1_s(file));
    EXPECT_EQ(seen, (QList<int> {0, 40, 80}));
    EXPECT_TRUE(log.first().contains(u" @GetHash.      Алгоритм хеширования: 1.3.14.3.2.26"_s));

    // The raw output is a detached CMS digested-data message whose last bytes are the digest.
    const QByteArray der = readFile(raw);
    const auto* p = reinterpret_cast<const unsigned char*>(der.constData());
    // d2i_CMS_ContentInfo moves the pointer it is given, hence the separate p. The result belongs
    // to the caller and is freed below.
    CMS_ContentInfo* cms = d2i_CMS_ContentInfo(nullptr, &p, der.size());
    ASSERT_NE(cms, nullptr);
    EXPECT_EQ(OBJ_obj2nid(CMS_get0_type(cms)), NID_pkcs7_digest);
    CMS_ContentInfo_free(cms);
    EXPECT_EQ(ByteArrayToStr(der.right(20)), hash);

    EXPECT_EQ(Get_HashFile(dir.filePath(u"none"_s), {}, 0, error, hash, nullptr, percent, nullptr), -1);
    EXPECT_EQ(error, u"Не найден файл :"_s + dir.filePath(u"none"_s));
    // An unknown algorithm fails and must also empty hash, which the successful call above had
    // filled; a caller could otherwise take the old digest for the new one.
    EXPECT_EQ(Get_HashFile(file, {}, 0, error, hash, nullptr, percent, nullptr, u"1.2.3.4.5"_s), -1);
    EXPECT_TRUE(hash.isEmpty());
}

TEST(UnitFs, VersionReadFromMarkerInAnyFile)
{
    QTemporaryDir dir;
    EXPECT_EQ(FileVersion(), QStringLiteral(QV_VERSION_TEXT));
    EXPECT_EQ(FileVersion_Build(), QString::number(QV_BUILD_NUMBER));
    // Without a file name, and here with a name that begins with a colon, the answer is the
    // running program's own build number.
    EXPECT_EQ(FileVersion_Build(u":app.exe"_s), QString::number(QV_BUILD_NUMBER));
    // This test program is a build of ours too.
    EXPECT_EQ(FileVersion(QCoreApplication::applicationFilePath()), QStringLiteral(QV_VERSION_TEXT));

    const QString update = dir.filePath(u"Quillvane.Exchange.update"_s);
    // A marker split across the reader's 1 MiB pieces, after a decoy that is not a version.
    QByteArray body = patternBytes((1 << 20) - 16 - 5);
    // Breaks any marker that happens to occur in the pattern bytes. The replacement has the same
    // length, so the position worked out above still holds.
    body.replace("QVFILEVERSION{", "QVFILEVERSIOX{");
    writeFile(update, VersionMarker(u"x"_s) + body + VersionMarker(u"2.3.4.517"_s) + "tail");
    EXPECT_EQ(FileVersion(update), u"2.3.4.517"_s);
    EXPECT_EQ(FileVersion_Build(update), u"517"_s);

    writeFile(dir.filePath(u"plain"_s), "no marker here");
    EXPECT_EQ(FileVersion(dir.filePath(u"plain"_s)), QString());
    EXPECT_EQ(FileVersion(dir.filePath(u"missing"_s)), QString());
    // The build is the part behind the last dot, so a version without a dot has none and the
    // result is empty.
    writeFile(dir.filePath(u"nodot"_s), VersionMarker(u"7"_s));
    EXPECT_EQ(FileVersion_Build(dir.filePath(u"nodot"_s)), QString());
}

TEST(UnitFs, Sizes)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(u"s.bin"_s);
    writeFile(file, QByteArray(3 * 1048576 + 5, 'z'));
    EXPECT_EQ(FSizeX64(file), 3 * 1048576 + 5);
    // Kilobytes and megabytes are rounded down: the 5 extra bytes vanish in both.
    EXPECT_EQ(FSize_Kb(file), 3 * 1024);
    EXPECT_EQ(FSize_Mb(file), 3);
    // A missing file and a folder both give 0, the same as an empty file, so a size of 0 does not
    // prove that the file exists.
    EXPECT_EQ(FSizeX64(dir.filePath(u"missing"_s)), 0);
    EXPECT_EQ(FSizeX64(dir.path()), 0);
    EXPECT_FALSE(GetFileDateTime(dir.filePath(u"missing"_s)).isValid());
}

TEST(UnitFs, ReadableSizes)
{
    const struct
    {
        // Steps are 1024, with at most one decimal, written with a comma and dropped when it is
        // zero. The unit is chosen before rounding: 1048575 is below one megabyte, so it stays in
        // kilobytes and rounds to 1024.
        qint64 bytes;
        const char16_t* text;
    } cases[] = {
        {0, u"0 байт"},
        {1023, u"1023 байт"},
        {1024, u"1 КБ"},
        {1536, u"1,5 КБ"},
        {76800, u"75 КБ"},
        {1048575, u"1024 КБ"},
        {1048576, u"1 МБ"},
        {1468006, u"1,4 МБ"},
        {250LL * 1048576, u"250 МБ"},
        {2254857830LL, u"2,1 ГБ"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ReadableSize(c.bytes), QString::fromUtf16(c.text)) << c.bytes;
}
