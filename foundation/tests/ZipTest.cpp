/*
 * Packs small files with two archive writers, ZipFilesAndFolders and ZipFilesAndFoldersExt, and
 * reads the result back through libzip to compare names, methods and content. Both writers take a
 * list of source paths and a parallel list of names inside the archive. They differ where a source
 * is missing: the first skips it, the second fails and keeps the old archive. The fixture supplies
 * the source files and one archive path that the tests reuse, so a later call in a test must
 * replace what an earlier one wrote.
 */
#include "UNIT_Zip.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <zip.h>

#include <map>

using namespace Qt::StringLiterals;

namespace {

struct ReadEntry
{
    zip_uint16_t method = 0;
    QByteArray data;
};

// The archive as an unpacking program sees it. Names are read by the letter of the format, so a name
// without the UTF-8 mark would come back as CP437 and not match.
std::map<QString, ReadEntry> readArchive(const QString& path, bool* opened = nullptr)
{
    std::map<QString, ReadEntry> out;
    int code = 0;
    // ZIP_CHECKCONS makes libzip compare the archive's headers with each other and refuse it when
    // they disagree, so a sloppy archive fails here.
    zip_t* z = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
    // An archive without entries and one that cannot be opened both give an empty map; this flag
    // tells them apart.
    if (opened)
        *opened = z != nullptr;
    if (!z)
        return out;
    const zip_int64_t n = zip_get_num_entries(z, 0);
    for (zip_int64_t i = 0; i < n; ++i) {
        zip_stat_t st;
        zip_stat_index(z, zip_uint64_t(i), ZIP_FL_ENC_STRICT, &st);
        ReadEntry e;
        e.method = st.comp_method;
        // st.size is the unpacked size, so the buffer can take the whole entry in one read.
        e.data.resize(qsizetype(st.size));
        zip_file_t* f = zip_fopen_index(z, zip_uint64_t(i), 0);
        zip_fread(f, e.data.data(), st.size);
        zip_fclose(f);
        // The name belongs to the open archive and is copied here before it closes. Two entries of
        // the same name would collapse into one, which lowers the size that the tests compare.
        out[QString::fromUtf8(st.name)] = e;
    }
    // Closes the archive without writing anything and frees it.
    zip_discard(z);
    return out;
}

class Zip : public ::testing::Test
{
protected:
    // Creates missing parent folders, so names like "out/x" work. The file is closed on return,
    // before a writer reads it.
    QString file(const QString& name, const QByteArray& data)
    {
        const QString path = dir.filePath(name);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(data);
        return path;
    }
    // The fixture does not create the out folder; unless a test does, the writers must.
    QString archive() const { return dir.filePath(u"out/Документы.zip"_s); }

    // googletest builds a new fixture for each test, so each starts with an empty folder.
    QTemporaryDir dir;
    // 10 bytes in UTF-8 repeated 2000 times: 20000 bytes that compress well.
    const QByteArray text = QByteArray("<Файл>").repeated(2000);
};

TEST_F(Zip, ListsOfDifferentLengthFailWithTheCountsAndWriteNothing)
{
    const QStringList files {file(u"a"_s, "1"), file(u"b"_s, "2"), file(u"c"_s, "3")};
    const QStringList names {u"a"_s, u"b"_s};
    const QString expected = u"Ошибка в данных. В списке файлов: 3 список имен: 2"_s;
    QString error;
    EXPECT_FALSE(ZipFilesAndFolders(files, names, archive(), error, u"ctMaximum"_s, true, false));
    EXPECT_EQ(error, expected);
    EXPECT_FALSE(ZipFilesAndFoldersExt(files, names, archive(), error, u"Default"_s));
    EXPECT_EQ(error, expected);
    // The lists are checked before anything is written, so no partial archive appears.
    EXPECT_FALSE(QFile::exists(archive()));
}

TEST_F(Zip, LevelAndCompressionNamesChooseTheMethod)
{
    const struct
    {
        const char* name;
        // Selects the writer: true for ZipFilesAndFoldersExt, whose names carry no "ct". In both,
        // a name they do not know means deflate and is no error.
        bool ext;
        zip_uint16_t method;
    } cases[] = {
        {"Store", true, ZIP_CM_STORE},
        {"None", true, ZIP_CM_STORE},
        {"Fast", true, ZIP_CM_DEFLATE},
        {"Max", true, ZIP_CM_DEFLATE},
        {"something else", true, ZIP_CM_DEFLATE},
        {"ctNone", false, ZIP_CM_STORE},
        {"ctMaximum", false, ZIP_CM_DEFLATE},
        {"ctSuperFast", false, ZIP_CM_DEFLATE},
        {"whatever", false, ZIP_CM_DEFLATE},
    };
    const QString source = file(u"doc.xml"_s, text);
    for (const auto& c : cases) {
        QString error;
        const QString name = QString::fromUtf8(c.name);
        const bool ok = c.ext ? ZipFilesAndFoldersExt({source}, {u"doc.xml"_s}, archive(), error, name)
                              : ZipFilesAndFolders({source}, {u"doc.xml"_s}, archive(), error, name, true, false);
        ASSERT_TRUE(ok) << c.name << ": " << error.toStdString();
        // On success one writer leaves the message empty and the other puts "Сжатие выполнено"
        // into it. Callers must go by the return value, not by an empty message.
        EXPECT_EQ(error, c.ext ? QString() : u"Сжатие выполнено"_s) << c.name;
        const auto entries = readArchive(archive());
        ASSERT_EQ(entries.count(u"doc.xml"_s), 1u) << c.name;
        EXPECT_EQ(entries.at(u"doc.xml"_s).method, c.method) << c.name;
        EXPECT_EQ(entries.at(u"doc.xml"_s).data, text) << c.name;
    }
}

TEST_F(Zip, EntryNamesStayInsideTheArchive)
{
    // Backslashes become slashes, and drive letters, leading slashes, empty parts, "." and ".."
    // are dropped. ".." is not resolved: "a/./b/../c.txt" becomes "a/b/c.txt", not "a/c.txt".
    // Without folders only the last part remains.
    const struct
    {
        const char* given;
        const char* withFolders;
        const char* withoutFolders;
    } cases[] = {
        {"Папка\\Документ №1.xml", "Папка/Документ №1.xml", "Документ №1.xml"},
        {"..\\..\\evil.txt", "evil.txt", "evil.txt"},
        {"/etc/passwd", "etc/passwd", "passwd"},
        {"C:\\Windows\\win.ini", "Windows/win.ini", "win.ini"},
        {"a/./b/../c.txt", "a/b/c.txt", "c.txt"},
        {"a//b.txt", "a/b.txt", "b.txt"},
    };
    QStringList files, names;
    for (const auto& c : cases) {
        // The sources on disk are simply named 0, 1, 2 and so on, since the given names would lead
        // out of the folder.
        files.append(file(QString::number(files.size()), QByteArray(c.given)));
        names.append(QString::fromUtf8(c.given));
    }
    for (bool folders : {true, false}) {
        QString error;
        ASSERT_TRUE(ZipFilesAndFolders(files, names, archive(), error, u"ctMaximum"_s, folders, false));
        const auto entries = readArchive(archive());
        // The cleaned names differ in both modes, so a smaller number would mean a lost or doubled
        // entry.
        EXPECT_EQ(entries.size(), std::size(cases));
        for (const auto& c : cases) {
            const QString expected = QString::fromUtf8(folders ? c.withFolders : c.withoutFolders);
            ASSERT_EQ(entries.count(expected), 1u) << expected.toStdString();
        }
    }
    // The writer with levels cleans names the same way and keeps folders.
    QString error;
    ASSERT_TRUE(ZipFilesAndFoldersExt(files, names, archive(), error, u"Default"_s));
    const auto entries = readArchive(archive());
    for (const auto& c : cases)
        EXPECT_EQ(entries.count(QString::fromUtf8(c.withFolders)), 1u) << c.withFolders;
    // A name with nothing left in it cannot be packed.
    EXPECT_FALSE(ZipFilesAndFoldersExt({files.first()}, {u"..\\."_s}, archive(), error, u"Default"_s));
    EXPECT_EQ(error, u"Ошибка добавления данных ["_s + files.first() + u"] в zip-архив"_s);
}

TEST_F(Zip, ExistingArchiveIsReplacedOnlyByAFinishedOne)
{
    const QString a = file(u"a.xml"_s, "first"), b = file(u"b.xml"_s, text), missing = dir.filePath(u"nope.xml"_s);
    // Something that is no archive already lies at the target. A writer that tried to open and
    // extend it would fail.
    file(u"out/Документы.zip"_s, "not an archive at all");
    QString error;
    ASSERT_TRUE(ZipFilesAndFolders({a}, {u"a.xml"_s}, archive(), error, u"ctMaximum"_s, true, false))
        << error.toStdString();
    ASSERT_TRUE(ZipFilesAndFoldersExt({b}, {u"b.xml"_s}, archive(), error, u"Default"_s));
    auto entries = readArchive(archive());
    // Only b.xml is left: the second call replaces the first archive and does not add to it.
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries.count(u"b.xml"_s), 1u);

    // A missing file fails the writer with levels and leaves the old archive as it was.
    EXPECT_FALSE(ZipFilesAndFoldersExt({a, missing}, {u"a.xml"_s, u"n.xml"_s}, archive(), error, u"Default"_s));
    EXPECT_EQ(error, u"Ошибка добавления данных ["_s + missing + u"] в zip-архив"_s);
    // So does a cancel from the progress event.
    int calls = 0;
    // Returning false from the progress callback cancels the job. The counter shows that the
    // callback really ran.
    EXPECT_FALSE(ZipFilesAndFoldersExt({a}, {u"a.xml"_s}, archive(), error, u"Default"_s, [&](int) {
        ++calls;
        return false;
    }));
    EXPECT_EQ(error, u"создание архива отменено"_s);
    EXPECT_GT(calls, 0);
    entries = readArchive(archive());
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries.at(u"b.xml"_s).data, text);
    // Neither the failure nor the cancel leaves a half-written file beside the archive.
    EXPECT_EQ(QDir(dir.filePath(u"out"_s)).entryList(QDir::Files), QStringList {u"Документы.zip"_s});

    // The other writer skips what does not exist.
    ASSERT_TRUE(
        ZipFilesAndFolders({missing, a}, {u"n.xml"_s, u"a.xml"_s}, archive(), error, u"ctMaximum"_s, true, false));
    // The missing file comes first, which shows that skipping it neither stops the run nor shifts
    // the pairing of files and names.
    entries = readArchive(archive());
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries.at(u"a.xml"_s).data, QByteArray("first"));
}

TEST_F(Zip, ProgressRunsUpToTheWholeArchive)
{
    int last = -1;
    bool ordered = true;
    QString error;
    ASSERT_TRUE(ZipFilesAndFoldersExt(
        {file(u"a"_s, text), file(u"b"_s, text)}, {u"a"_s, u"b"_s}, archive(), error, u"Max"_s, [&](int percent) {
            // Percentages may repeat but not fall; the start at -1 lets the first one be 0.
            ordered = ordered && percent >= last;
            last = percent;
            return true;
        }));
    EXPECT_TRUE(ordered);
    EXPECT_EQ(last, 100);
}

TEST_F(Zip, NothingToPackStillGivesAnArchive)
{
    QString error;
    ASSERT_TRUE(
        ZipFilesAndFolders({dir.filePath(u"gone"_s)}, {u"gone"_s}, archive(), error, u"ctMaximum"_s, true, false));
    bool opened = false;
    // Even when every source is missing, the result is a readable archive with no entries.
    EXPECT_TRUE(readArchive(archive(), &opened).empty());
    EXPECT_TRUE(opened);
}

TEST_F(Zip, ArchiveFolderThatCannotBeMadeIsReported)
{
    // A regular file stands where a folder is needed, so creating the path fails whatever rights
    // the user running the test has.
    const QString blocker = file(u"blocker"_s, "a file where a folder should be");
    const QString target = blocker + u"/sub/a.zip"_s;
    QString error;
    EXPECT_FALSE(ZipFilesAndFoldersExt({blocker}, {u"x"_s}, target, error, u"Default"_s));
    EXPECT_TRUE(error.startsWith(u"Не удалось создать папку: "_s)) << error.toStdString();
    EXPECT_FALSE(ZipFilesAndFolders({blocker}, {u"x"_s}, target, error, u"ctMaximum"_s, true, false));
    EXPECT_TRUE(error.startsWith(u"Не удалось создать папку: "_s)) << error.toStdString();
}

} // namespace
