/*
 * Checks the naming rules used when documents are packed: entry names inside the archive, staging
 * paths on disk, the folder name taken from a document's name, and the entry name of a signature.
 * Rules that depend only on their input are driven by tables of cases. The staging tests work in a
 * temporary folder, because there the result depends on what already exists on disk.
 */
#include "ArchiveEntries.h"
#include "TempHome.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

// The number goes before the extension and starts at 2. Names are compared without regard to
// letter case and against everything added so far, including names that already carry a number.
// The paths under "/f/" are never created here, so adding an entry does not need the file to
// exist.
TEST(ArchiveEntries, TakenNamesGetTheFirstFreeNumber)
{
    struct Case
    {
        const char* name;
        QStringList added; // names added in order
        QStringList expected; // the names the entries got
    };
    const Case cases[] = {
        {"distinct names stay", {u"A.xml"_s, u"B.xml"_s}, {u"A.xml"_s, u"B.xml"_s}},
        {"same name twice", {u"N.xml"_s, u"N.xml"_s, u"N.xml"_s}, {u"N.xml"_s, u"N.2.xml"_s, u"N.3.xml"_s}},
        {"letter case does not make a name free", {u"N.xml"_s, u"n.XML"_s}, {u"N.xml"_s, u"n.2.XML"_s}},
        {"the replacement loses its folder", {u"Doc/N.xml"_s, u"Doc/N.xml"_s}, {u"Doc/N.xml"_s, u"N.2.xml"_s}},
        {"a name without extension", {u"README"_s, u"README"_s}, {u"README"_s, u"README.2"_s}},
        {"a taken number is skipped", {u"N.2.xml"_s, u"N.xml"_s, u"N.xml"_s}, {u"N.2.xml"_s, u"N.xml"_s, u"N.3.xml"_s}},
    };
    for (const Case& c : cases) {
        TArchiveEntries e;
        for (const QString& n : c.added)
            EXPECT_TRUE(e.AddFile(u"/f/"_s + n, n)) << c.name;
        EXPECT_EQ(e.Names, c.expected) << c.name;
        // The two lists run in parallel, a source path and its entry name at the same position, so
        // their lengths must match.
        EXPECT_EQ(e.Files.size(), e.Names.size()) << c.name;
    }
    // All 99 numbers taken: the file is left out.
    TArchiveEntries full;
    // The plain name and the numbers 2 to 100 make exactly 100 entries. The refused one after them
    // must leave the count unchanged.
    for (int i = 0; i < 100; ++i)
        EXPECT_TRUE(full.AddFile(u"f"_s, u"N.xml"_s));
    EXPECT_FALSE(full.AddFile(u"f"_s, u"N.xml"_s));
    EXPECT_EQ(full.Count(), 100);
}

TEST(ArchiveEntries, StagingPathsNeverOverwrite)
{
    TempHome home;
    const QString dir = home.dir();
    // An ASSERT inside a lambda leaves only the lambda, so after a failed open the test goes on
    // with the next line.
    const auto touch = [](const QString& path) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    };
    EXPECT_EQ(GetFN(dir + u"N.xml"_s), dir + u"N.xml"_s);
    touch(dir + u"N.xml"_s);
    // Unlike archive entries, the number follows the whole name and the extension is repeated.
    // GetFN only proposes a path, so each result has to be created before the next number can come
    // up.
    EXPECT_EQ(GetFN(dir + u"N.xml"_s), dir + u"N.xml.2.xml"_s);
    touch(dir + u"N.xml.2.xml"_s);
    EXPECT_EQ(GetFN(dir + u"N.xml"_s), dir + u"N.xml.3.xml"_s);
    touch(dir + u"README"_s);
    EXPECT_EQ(GetFN(dir + u"README"_s), dir + u"README.2"_s);
}

// Forbidden and control characters are dropped, not replaced, and a trailing blank stays. The GUID
// steps in when nothing or only dots remain: "../.." loses its slash and becomes "....", which
// would be no usable folder name, while "a..b" is kept.
TEST(ArchiveEntries, FolderNameOfADocument)
{
    struct Case
    {
        QString docName;
        QString expected;
    };
    const QString guid = u"0A1B2C3D-0000-4000-8000-00000000000A"_s;
    const Case cases[] = {
        {u"УПД № 12 от 01.02.2024"_s, u"УПД № 12 от 01.02.2024"_s},
        {u"Акт: \"Ромашка\" <ООО> 1/2 a\\b ?^|"_s, u"Акт Ромашка ООО 12 ab "_s},
        {u"Счёт\r\n№\t5"_s, u"Счёт№5"_s},
        {u"../.."_s, guid},
        {u"a..b"_s, u"a..b"_s},
        {u".."_s, guid},
        {u"/:?"_s, guid},
        {QString(), guid},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PathDocDir(c.docName, guid), c.expected) << c.docName.toStdString();
}

// The name is year, month, day, hour, minute and second, with no leading zero on the hour:
// 09:07:03 gives "90703". The call creates the folder itself, which is why the second call finds
// the name taken and adds "_2".
TEST(ArchiveEntries, StagingFoldersOfOneSecondDiffer)
{
    TempHome home;
    const QDateTime at(QDate(2024, 3, 5), QTime(9, 7, 3));
    QString error;
    const QString first = MakeStagingFolder(home.dir() + u"tmp"_s, at, error);
    const QString second = MakeStagingFolder(home.dir() + u"tmp"_s, at, error);
    EXPECT_EQ(first, home.dir() + u"tmp/24030590703/"_s);
    EXPECT_EQ(second, home.dir() + u"tmp/24030590703_2/"_s);
    EXPECT_TRUE(QDir(first).exists());
    EXPECT_TRUE(QDir(second).exists());
}

// An ".xml" ending in any letter case is replaced by "SGN.sgn".
TEST(ArchiveEntries, SignatureEntryName)
{
    const std::pair<const char16_t*, const char16_t*> cases[] = {
        {u"ON_NSCHFDOPPR_1.xml", u"ON_NSCHFDOPPR_1SGN.sgn"},
        {u"ON_NSCHFDOPPR_1.XML", u"ON_NSCHFDOPPR_1SGN.sgn"},
        // A file that is no XML keeps its extension, with ".sgn" after it.
        {u"scan.pdf", u"scan.pdf.sgn"},
        {u"договор", u"договор.sgn"},
    };
    for (const auto& [name, entry] : cases)
        EXPECT_EQ(SgnEntryName(QString::fromUtf16(name)), QString::fromUtf16(entry));
}
