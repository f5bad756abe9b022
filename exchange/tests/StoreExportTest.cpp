/*
 * Checks how stored documents, their signatures and their answers are written out to files, once
 * from the cache folder and once from the database blobs. The fixture imports a seller's document
 * and the buyer's answer, both signed; a test then removes the cache, a single cached file or the
 * blobs, to force the source it wants to see used. Written files are compared byte by byte with
 * what was imported. Further tests cover target file names and folders.
 */
#include "StoreFixture.h"

#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace {

// The text "<missing>" keeps an absent file apart from an empty one, a difference that the test of
// the empty signature depends on.
QByteArray contents(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

} // namespace

// Provides a signed seller's document in status 5 and the buyer's signed answer to it. The
// signatures differ in letter and length (600 times S, 610 times B), so a comparison shows at once
// whose signature was written where.
class StoreExport : public StoreTest
{
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        seller = doc(21, u"<Файл>продавец</Файл>"_s);
        seller.ID_STATUS = 5;
        sellerSig = signature(seller, QByteArray(600, 'S'));
        ASSERT_TRUE(store.DB_ImportFile(seller, sellerSig, error)) << error.toStdString();
        buyer = answer(seller, 22, u"<Файл>покупатель</Файл>"_s);
        buyerSig = signature(buyer, QByteArray(610, 'B'));
        ASSERT_TRUE(store.DB_ImportFile(buyer, buyerSig, error)) << error.toStdString();
        QDir().mkpath(home.path(u"out"_s));
    }

    // A copy of the record that points into "out", so an export cannot overwrite the imported
    // source file. The answer's path is cleared, which leaves the choice of that path to the
    // store.
    TDocument target(const TDocument& d) const
    {
        TDocument t = d;
        t.FilePath = home.path(u"out/"_s) + d.FILENAME;
        t.AnswerFilePath.clear();
        return t;
    }

    TDocument seller, sellerSig, buyer, buyerSig;
};

TEST_F(StoreExport, CachedBodyIsServedFromTheCache)
{
    TDocument t = target(seller);
    ASSERT_TRUE(store.Q_ExportFile(t, error, 0));
    EXPECT_EQ(contents(t.FilePath), contents(seller.FilePath));
    EXPECT_EQ(contents(t.FilePath + u".sig"_s), QByteArray(600, 'S'));

    // Served from the cache even when the blob is gone. An answer without a target of its own goes to
    // the per-run folder the hooks give at the time of the export, not to the program's "tmp/".
    exec(u"DELETE FROM FILES"_s);
    store.SetHooks({{}, [this] { return home.path(u"run"_s); }, {}});
    TDocument again = target(seller);
    // A name not used before: the file from the first export cannot be mistaken for the result of
    // this one.
    again.FilePath += u".2"_s;
    ASSERT_TRUE(store.DB_ExportFile(again, error, ExportFlag::All)) << error.toStdString();
    EXPECT_EQ(contents(again.FilePath), contents(seller.FilePath));
    EXPECT_EQ(contents(again.AnswerFilePath), contents(buyer.FilePath));
    EXPECT_TRUE(again.AnswerFilePath.startsWith(home.path(u"run/"_s))) << again.AnswerFilePath.toStdString();
}

// An answer that is cached without its signature does not count as a complete cache entry once the
// answer is asked for, and the export has to fall back to the database.
TEST_F(StoreExport, AnswerCachedWithoutSignatureIsWrittenAgainFromTheDatabase)
{
    QFile::remove(cache(buyer.FILEGUID + u".file.sig"_s));
    const int flags = ExportFlag::Signatures | ExportFlag::Answer;
    TDocument t = target(seller);
    EXPECT_FALSE(store.Q_ExportFile(t, error, flags));
    // Clears away whatever the refused attempt may have written, so that the checks below see the
    // output of the full export alone.
    QFile::remove(t.FilePath);

    TDocument full = target(seller);
    ASSERT_TRUE(store.DB_ExportFile(full, error, flags)) << error.toStdString();
    EXPECT_EQ(contents(full.FilePath), contents(seller.FilePath));
    EXPECT_EQ(contents(full.FilePath + u".sig"_s), QByteArray(600, 'S'));
    EXPECT_EQ(contents(full.AnswerFilePath), contents(buyer.FilePath));
    EXPECT_FALSE(QFileInfo::exists(full.AnswerFilePath + u".sig"_s)) << "the answer's signature was not asked for";

    // Asked for, the missing signature comes from its blob and refills the cache.
    TDocument withSig = target(seller);
    ASSERT_TRUE(store.DB_ExportFile(withSig, error, ExportFlag::All)) << error.toStdString();
    EXPECT_EQ(contents(withSig.AnswerFilePath + u".sig"_s), QByteArray(610, 'B'));
    EXPECT_EQ(contents(cache(buyer.FILEGUID + u".file.sig"_s)), QByteArray(610, 'B'));
}

TEST_F(StoreExport, BlobExportRefillsTheCache)
{
    // With the whole cache folder gone, the blobs are the one source left. The export must write
    // the targets and also put the files back under the names GUID.file and GUID.file.sig.
    QDir(TDocumentStore::GetStorageDir()).removeRecursively();
    TDocument t = target(seller);
    ASSERT_TRUE(store.DB_ExportFile(t, error, ExportFlag::All)) << error.toStdString();
    EXPECT_EQ(contents(t.FilePath), contents(seller.FilePath));
    EXPECT_EQ(contents(t.FilePath + u".sig"_s), QByteArray(600, 'S'));
    EXPECT_EQ(contents(t.AnswerFilePath), contents(buyer.FilePath));
    EXPECT_EQ(contents(t.AnswerFilePath + u".sig"_s), QByteArray(610, 'B'));
    EXPECT_EQ(contents(cache(seller.FILEGUID + u".file"_s)), contents(seller.FilePath));
    EXPECT_EQ(contents(cache(buyer.FILEGUID + u".file"_s)), contents(buyer.FilePath));
    EXPECT_EQ(contents(cache(buyer.FILEGUID + u".file.sig"_s)), QByteArray(610, 'B'));
}

TEST_F(StoreExport, DocumentNeitherCachedNorStoredIsAnError)
{
    // This record was never imported, so neither source knows its GUID. The export must fail with
    // an error text and leave no target file behind.
    TDocument ghost = doc(21);
    ghost.FilePath = home.path(u"out/ghost.xml"_s);
    EXPECT_FALSE(store.DB_ExportFile(ghost, error, ExportFlag::All));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(ghost.FilePath));
    TDocument bad = target(seller);
    // The seller itself is both cached and stored, so the added "../" alone makes this export
    // fail.
    bad.FILEGUID = u"../"_s + seller.FILEGUID;
    EXPECT_FALSE(store.DB_ExportFile(bad, error, 0)) << "a GUID that is no GUID names no cache file";
}

TEST_F(StoreExport, ThirdSignatureNameDiffersByExport)
{
    // The signatures come in the order they were stored, wherever the engine put their rows: a change of the
    // document's status leaves an old version of its row behind, and once that is collected the next row
    // stored may take its place, ahead of the rows stored before it.
    {
        FbConnection reader;
        ASSERT_TRUE(reader.open(db.Params(), error)) << error.toStdString();
        FbTransaction older(reader);
        ASSERT_TRUE(older.start(error)) << error.toStdString(); // keeps the old version until it ends
        ASSERT_TRUE(store.DB_DocumentSetStatus(seller.FILEGUID, 7, error, {}));
        ASSERT_TRUE(store.DB_DocumentSetStatus(seller.FILEGUID, 5, error, {}));
        // Imported while the older transaction still keeps the old row version in its place. The
        // third signature follows after the collection and may land ahead of this one, so physical
        // row order and import order can differ.
        TDocument second = signature(seller, QByteArray(615, 'T'));
        import(second);
    }
    (void)count(u"SELECT COUNT(*) FROM DOCS"_s); // collects it
    TDocument third = signature(seller, QByteArray(620, '3'));
    import(third);
    QDir(TDocumentStore::GetStorageDir()).removeRecursively();

    // This export has two names for signatures, .sig and .p7s. The third is written over the
    // first, so .sig ends up with the 620 bytes of '3' instead of the 600 of 'S'.
    TDocument full = target(seller);
    ASSERT_TRUE(store.DB_ExportFile(full, error, ExportFlag::Signatures));
    EXPECT_EQ(contents(full.FilePath + u".p7s"_s), QByteArray(615, 'T'));
    EXPECT_EQ(contents(full.FilePath + u".sig"_s), QByteArray(620, '3')) << "the third replaces the first";

    // The export before this one refilled the cache, so it is emptied again to have the blobs read
    // once more.
    QDir(TDocumentStore::GetStorageDir()).removeRecursively();
    TDocument ext = target(seller);
    ext.FilePath = home.path(u"out/ext.xml"_s);
    ASSERT_TRUE(store.DB_ExportFileEXT(ext, error, ExportFlag::Signatures));
    EXPECT_EQ(contents(ext.FilePath + u".sig"_s), QByteArray(600, 'S'));
    EXPECT_EQ(contents(ext.FilePath + u".p7s"_s), QByteArray(615, 'T'));
    // Here the third signature has a name of its own, and all three survive side by side.
    EXPECT_EQ(contents(ext.FilePath + u"_.sig"_s), QByteArray(620, '3'));

    QString first, secondFile;
    const QString p7s = home.path(u"out/card.xml"_s);
    // The two output arguments return the paths of the first and second signature. The third is
    // found on disk only, under the suffix " [3].sig".
    EXPECT_TRUE(store.DB_ExportP7S_File(seller.FILEGUID, p7s, first, secondFile, error));
    EXPECT_EQ(first, p7s + u".sig"_s);
    EXPECT_EQ(secondFile, p7s + u".p7s"_s);
    EXPECT_EQ(contents(p7s), contents(seller.FilePath));
    EXPECT_EQ(contents(first), QByteArray(600, 'S'));
    EXPECT_EQ(contents(secondFile), QByteArray(615, 'T'));
    EXPECT_EQ(contents(p7s + u" [3].sig"_s), QByteArray(620, '3'));
}

TEST_F(StoreExport, EitherAnswerOfADocumentWithTwo)
{
    TDocument notice = answer(seller, 70, u"<Файл>уточнение</Файл>"_s);
    TDocument noticeSig = signature(notice, QByteArray(630, 'N'));
    ASSERT_TRUE(store.DB_ImportFile(notice, noticeSig, error));
    QDir(TDocumentStore::GetStorageDir()).removeRecursively();
    TDocument t = target(seller);
    ASSERT_TRUE(store.DB_ExportFile(t, error, ExportFlag::All));
    const QByteArray written = contents(t.AnswerFilePath);
    // Which of the two answers is exported is left open. The rule is that the signature beside it
    // belongs to the same answer: 610 times B for the buyer's, 630 times N for the notice.
    EXPECT_TRUE(written == contents(buyer.FilePath) || written == contents(notice.FilePath));
    const QByteArray sig = contents(t.AnswerFilePath + u".sig"_s);
    EXPECT_EQ(sig, written == contents(buyer.FilePath) ? QByteArray(610, 'B') : QByteArray(630, 'N'));
}

TEST(ExportTarget, FileNamesFromOutsideStayInTheFolder)
{
    struct Case
    {
        QString name, expected;
    };
    // Only the part after the last slash or backslash is kept: "..\..\win.ini" becomes
    // "/t/win.ini". When that leaves "..", or the name is empty, "document" takes its place.
    const Case cases[] = {
        {u"ON_NSCHFDOPPR_A_B_20210201_X.xml"_s, u"/t/ON_NSCHFDOPPR_A_B_20210201_X.xml"_s},
        {u"../../etc/passwd"_s, u"/t/passwd"_s},
        {u"..\\..\\win.ini"_s, u"/t/win.ini"_s},
        {u"/abs/path.xml"_s, u"/t/path.xml"_s},
        {u".."_s, u"/t/document"_s},
        {u""_s, u"/t/document"_s},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TDocumentStore::ExportTargetPath(u"/t"_s, c.name), c.expected) << c.name.toStdString();
}

TEST_F(StoreTest, FoldersAreFlatAndNumberedFromOne)
{
    // Asking for the next ID reserves nothing: it returns 1 here, and the first folder created
    // afterwards still gets 1.
    EXPECT_EQ(store.Get_FolderNewID(u"x"_s), 1);
    ASSERT_TRUE(store.DB_FolderCreate(u"Входящие 2021"_s, error)) << error.toStdString();
    ASSERT_TRUE(store.DB_FolderCreate(u"Архив"_s, error));
    QList<TFolderRow> folders;
    ASSERT_TRUE(store.DB_GetFolders(folders, error));
    ASSERT_EQ(folders.size(), 2);
    EXPECT_EQ(folders[0].ID, 1);
    EXPECT_EQ(folders[1].ID, 2);
    EXPECT_EQ(folders[1].ID_PARENT, 0);
    // The name holds a quote and SQL text and must come back character for character, which works
    // only if it is treated as a value.
    ASSERT_TRUE(store.DB_FolderRename(2, u"Архив'; DROP TABLE DOCS; --"_s, error));
    EXPECT_EQ(scalar(u"SELECT FOLDERNAME FROM FOLDERS WHERE ID = 2"_s).toString(), u"Архив'; DROP TABLE DOCS; --"_s);

    TDocument a = doc(80), b = doc(80), c = doc(80);
    import(a);
    import(b);
    import(c);
    ASSERT_TRUE(store.DB_DocumentSetFolder(a.FILEGUID, 1, error));
    // The GUID is given in lower case and must still find the row.
    ASSERT_TRUE(store.DB_DocumentSetFolder(b.FILEGUID.toLower(), 1, error));
    ASSERT_TRUE(store.DB_DocumentSetFolder(c.FILEGUID, -1, error));
    ASSERT_TRUE(store.DB_FolderDelete(1, error));
    EXPECT_EQ(column(u"ID_FOLDER"_s, a.FILEGUID).toInt(), 0) << "out of every folder, not deleted";
    EXPECT_EQ(column(u"ID_FOLDER"_s, b.FILEGUID).toInt(), 0);
    // The document in -1 is untouched, since deleting folder 1 resets just the documents that were
    // in folder 1.
    EXPECT_EQ(column(u"ID_FOLDER"_s, c.FILEGUID).toInt(), -1);
    ASSERT_TRUE(store.DB_GetFolders(folders, error));
    ASSERT_EQ(folders.size(), 1);
    // Folder 2 is left, so the next number is 3; the freed 1 is not given out again.
    EXPECT_EQ(store.Get_FolderNewID(u"y"_s), 3);
}

// An empty signature came in and was stored: it goes out with its document, from the cache and from the
// blob, so the page can say that it does not read instead of showing no signature at all.
TEST_F(StoreExport, AnEmptySignatureGoesOutAsItCameIn)
{
    TDocument empty = doc(21, u"<Файл>без подписи</Файл>"_s);
    TDocument emptySig = signature(empty, QByteArray());
    ASSERT_TRUE(store.DB_ImportFile(empty, emptySig, error)) << error.toStdString();
    TDocument fromCache = target(empty);
    ASSERT_TRUE(store.DB_ExportFile(fromCache, error, ExportFlag::All)) << error.toStdString();
    // An empty result means that the file exists with no bytes; a file that was not written would
    // read as "<missing>".
    EXPECT_EQ(contents(fromCache.FilePath + u".sig"_s), QByteArray());

    QDir(TDocumentStore::GetStorageDir()).removeRecursively();
    TDocument fromBlob = target(empty);
    fromBlob.FilePath += u".2"_s;
    ASSERT_TRUE(store.DB_ExportFile(fromBlob, error, ExportFlag::All)) << error.toStdString();
    EXPECT_EQ(contents(fromBlob.FilePath + u".sig"_s), QByteArray());
}
