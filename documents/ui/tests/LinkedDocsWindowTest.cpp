/*
 * Checks the separate window of linked documents: what it lists, how it opens a row, how it sorts
 * and what its save-all writes. Each test starts with a table already queried from the stored
 * pair, hands it to ShowLinked and then works through the window. Saving ends with a signal, which
 * the saveAll helper awaits before the zip is read back. The table belongs to the test and may be
 * changed or rebuilt, which is how the tests separate the rows the window holds from those of its
 * opener.
 */
#include "TFrm_LinkedDocs.h"
#include "ViewerFixture.h"

#include "AppPaths.h"
#include "WaitFor.h"

#include <QScopeGuard>

#include <QTableWidget>

#include <zip.h>

using namespace Qt::StringLiterals;

namespace {

// Gives an empty list when the zip cannot be opened, so a missing archive shows up as a failed
// comparison of names. Sorting makes the result independent of the order of packing.
QStringList archiveNames(const QString& path)
{
    QStringList names;
    int code = 0;
    // The library takes a narrow-character path, so the name is converted to the file system's
    // encoding first.
    zip_t* z = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &code);
    if (!z)
        return names;
    for (zip_int64_t i = 0; i < zip_get_num_entries(z, 0); ++i)
        names << QString::fromUtf8(zip_get_name(z, zip_uint64_t(i), 0));
    // Nothing was changed, so the handle is released without writing the archive back.
    zip_discard(z);
    names.sort();
    return names;
}

} // namespace

class LinkedDocsWindow : public ViewerTest
{
protected:
    void SetUp() override
    {
        ViewerTest::SetUp();
        StoreLinkedPair();
        QString error;
        // Queried through the program's own statements, so the columns are those the window meets
        // in use. The rows are in memory from here on, and later changes to the store do not alter
        // them.
        ASSERT_TRUE(program->Queries.Get_LinkedDocs(SellerGuid(), linked, error)) << error.toStdString();
    }

    // True means that the save ended, with or without an archive; the test of the failing row
    // relies on this. The signal is connected and the dialog answer queued before the click, which
    // needs both.
    bool saveAll(TFrm_LinkedDocs& window, const QString& archive)
    {
        bool done = false;
        QObject::connect(&window, &TFrm_LinkedDocs::saveFinished, [&] { done = true; });
        QDir().mkpath(QFileInfo(archive).path());
        dialogs.Accept(archive);
        window.SaveToZipClick();
        return WaitFor([&] { return done; }, 60000);
    }

    // The opener's Q_LinkedDocs.
    ClientDataSet linked;
};

TEST_F(LinkedDocsWindow, ShowsTheRowsLoadedAndOpensOne)
{
    TFrm_LinkedDocs window(*program, roads);
    window.ShowLinked(linked, u"УПД № УТ-0157. Связанные документы"_s);
    EXPECT_EQ(window.windowTitle(), u"УПД № УТ-0157. Связанные документы"_s);
    ASSERT_EQ(window.Grid()->rowCount(), 4);
    // Making a row current fills the file name text and also chooses what the double click opens.
    window.Grid()->setCurrentCell(0, 1);
    EXPECT_FALSE(window.FileNameText().isEmpty());
    Shot(window, u"linked-docs.png"_s);
    const QString guid = LinkedDocsGrid::GuidAt(window.Grid(), 0);
    window.DBGridEhDblClick();
    ASSERT_EQ(viewed.size(), 1);
    // The viewed identifier is recorded in upper case, so the grid's value is brought to the same
    // form before comparing.
    EXPECT_EQ(viewedGuids[0], guid.toUpper());
    EXPECT_TRUE(viewed[0].startsWith(program->TempDir()));
    EXPECT_TRUE(QFileInfo::exists(viewed[0]));
}

TEST_F(LinkedDocsWindow, AProgramFolderOfDataOnlyUsesTheStatementsBesideTheExecutable)
{
    // The statements lie only beside the executable, as the build lays out the program folder.
    AppPaths::SetExecutableDir(QStringLiteral(QV_PROGRAM_DIR));
    // The folder is a process-wide setting. The guard restores it even when a failed ASSERT leaves
    // the test early, so later tests are not affected.
    const auto reset = qScopeGuard([] { AppPaths::SetExecutableDir({}); });
    ASSERT_TRUE(QDir(home.path(u"Templates"_s)).removeRecursively());
    // SetUp has already filled the table while the home folder still had its templates. It is
    // queried again, since otherwise the four rows would not show that the other folder was used.
    linked.Close();
    QString error;
    ASSERT_TRUE(program->Queries.Get_LinkedDocs(SellerGuid(), linked, error)) << error.toStdString();
    TFrm_LinkedDocs window(*program, roads);
    window.resize(900, 320);
    window.ShowLinked(linked, u"УПД № УТ-0157. Связанные документы"_s);
    ASSERT_EQ(window.Grid()->rowCount(), 4);
    Shot(window, u"linked-docs-data-only.png"_s);
}

// Here a signature row is named like the signature beside its document, "a.xml" giving
// "a.xml.sig". Four rows plus two companion signatures make six files, and the two repeated names
// leave four entries.
TEST_F(LinkedDocsWindow, SaveAllGivesSignaturesTheDocumentsFullName)
{
    TFrm_LinkedDocs window(*program, roads);
    window.ShowLinked(linked, u"x"_s);
    const QString archive = home.path(u"out/all.zip"_s);
    ASSERT_TRUE(saveAll(window, archive));
    EXPECT_TRUE(dialogs.Shown[0].value.startsWith(u"Документы "_s));
    EXPECT_TRUE(dialogs.Shown[0].value.endsWith(u".zip"_s));
    EXPECT_EQ(dialogs.Shown[0].filter, u"Zip-архив|*.zip"_s);
    // Each signature row and the signature beside its document are the same file: one entry.
    EXPECT_EQ(archiveNames(archive),
        (QStringList {BuyerName(), BuyerName() + u".sig"_s, SellerName(), SellerName() + u".sig"_s}));
    EXPECT_TRUE(
        noteTexts(TRecordingNotifier::Kind::Notification).contains(u"Документы записаны в архив | "_s + archive));
    EXPECT_FALSE(window.ProgressShown());
}

// The window keeps the rows it was shown: the opener's table loading other links (another window's) changes
// neither the list nor what "save all" packs.
TEST_F(LinkedDocsWindow, KeepsItsRowsWhateverTheOpenersTableHoldsLater)
{
    TFrm_LinkedDocs window(*program, roads);
    window.ShowLinked(linked, u"x"_s);
    linked.EmptyDataSet();
    EXPECT_EQ(window.Grid()->rowCount(), 4);
    const QString archive = home.path(u"out/kept.zip"_s);
    ASSERT_TRUE(saveAll(window, archive));
    EXPECT_EQ(archiveNames(archive),
        (QStringList {BuyerName(), BuyerName() + u".sig"_s, SellerName(), SellerName() + u".sig"_s}));
}

TEST_F(LinkedDocsWindow, ARowThatCannotBeExportedMeansNoArchive)
{
    // The table was loaded in SetUp and still lists the buyer's title, so the window tries to
    // export a row whose content is gone from both the store and the cache.
    TDocument gone = buyer;
    QString error;
    ASSERT_TRUE(program->Store.DB_DeleteFile(gone, error)) << error.toStdString();
    QFile::remove(TDocumentStore::CacheFilePath(BuyerGuid()));
    TFrm_LinkedDocs window(*program, roads);
    window.ShowLinked(linked, u"x"_s);
    const QString archive = home.path(u"out/none.zip"_s);
    ASSERT_TRUE(saveAll(window, archive));
    EXPECT_FALSE(QFileInfo::exists(archive));
    const QStringList warnings = dialogs.Texts(Dialogs::Kind::Warning);
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_TRUE(warnings[0].startsWith(u"Обнаружена ошибка при сохранении документов: \r\n"_s));
}

TEST_F(LinkedDocsWindow, SendTimesSortByTheMoment)
{
    // The queried layout is replaced by a hand-made one. The table has to be closed and its old
    // fields cleared before new ones are defined, and CreateDataSet must follow the last
    // definition.
    linked.Close();
    linked.ClearFieldDefs();
    for (const char* name :
        {"FILEGUID", "FILENAME", "DOCNAME", "AUTHORORGANIZATION", "RECIPIENTORGANIZATION", "PARENTDOCNAME"})
        linked.AddFieldDef(QString::fromLatin1(name), FieldType::String, 100);
    linked.AddFieldDef(u"ID_IMAGE"_s, FieldType::Integer);
    linked.AddFieldDef(u"DT_SEND"_s, FieldType::DateTime);
    linked.CreateDataSet();
    // As text "01.04.2024" comes before "15.03.2024".
    for (const auto& [name, day] :
        {std::pair {u"март"_s, QDate(2024, 3, 15)}, std::pair {u"апрель"_s, QDate(2024, 4, 1)}}) {
        // Each Append is closed by its own Post. Fields that are not set here stay without a
        // value, and the window has to accept such rows.
        linked.Append();
        linked.FieldByName(u"DOCNAME"_s).SetAsString(name);
        linked.FieldByName(u"DT_SEND"_s).SetAsDateTime(QDateTime(day, QTime(10, 0)));
        linked.Post();
    }
    TFrm_LinkedDocs window(*program, roads);
    window.ShowLinked(linked, u"x"_s);
    window.Grid()->sortItems(2, Qt::AscendingOrder);
    EXPECT_EQ(window.Grid()->item(0, 1)->text(), u"март"_s);
    EXPECT_EQ(window.Grid()->item(0, 2)->text(), u"15.03.2024 10:00:00"_s);
    // The rows were added with March first, so the ascending check would also pass on an unsorted
    // grid. The reversed order proves that sorting takes place.
    window.Grid()->sortItems(2, Qt::DescendingOrder);
    EXPECT_EQ(window.Grid()->item(0, 1)->text(), u"апрель"_s);
}
