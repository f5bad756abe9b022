/*
 * Drives the viewer's linked-documents panel over a stored pair of titles: loading the list,
 * opening a row and packing the lot into a zip. The fixture stores the pair before the viewer is
 * used, and its helpers connect to a signal or queue a dialog answer before making the click that
 * needs it. Loading and packing finish later, so the tests wait for a signal or a state before
 * they look at the grid, the archive or the disk. What the user would see is read from shared
 * records of dialogs, notifications, viewed files and opened paths. The failure cases check those
 * records together with the work folders, since a failed or abandoned save must also clean up or
 * say where its files are.
 */
#include "ArchiveContents.h"
#include "TFrm_DocViewer.h"
#include "ViewerFixture.h"

#include "WaitFor.h"

#include <QMap>
#include <QPointer>
#include <QProgressBar>
#include <QRegularExpression>
#include <QTableWidget>

#include <zip.h>

#include <map>

using namespace Qt::StringLiterals;
using Control = TFrm_DocViewer::Control;

namespace {

// The search starts at the panel, so a progress bar elsewhere in the window is not picked up. The
// panel has to exist already, because the result of the first lookup is used directly.
QProgressBar* ArchiveBar(TFrm_DocViewer& viewer)
{
    return viewer.findChild<QWidget*>(u"Panel_LinkedFiles"_s)->findChild<QProgressBar*>();
}

// The archive's work folders ("yyMMddhhmmss") in the per-run folder.
QStringList WorkFolders(const QString& tempDir)
{
    // Six two-digit fields make twelve digits, so "240315104300" matches. The anchors reject
    // longer names and names with letters, which keeps other folders in the per-run folder out of
    // the list.
    static const QRegularExpression stamp(u"^\\d{12}$"_s);
    return QDir(tempDir).entryList(QDir::Dirs | QDir::NoDotAndDotDot).filter(stamp);
}

} // namespace

class ViewerLinked : public ViewerTest
{
protected:
    void SetUp() override
    {
        ViewerTest::SetUp();
        StoreLinkedPair();
    }

    bool load(TFrm_DocViewer& viewer)
    {
        // Connected before the click, so that a signal sent during the click is not missed. A true
        // result means that loading ended, not that it succeeded: the test with the removed
        // template also gets true here.
        bool done = false;
        QObject::connect(&viewer, &TFrm_DocViewer::linkedDocsLoaded, [&] { done = true; });
        viewer.btn_LinkedFilesClick();
        return WaitFor([&] { return done; }, 30000);
    }

    // The viewer shows the seller's title, its page loaded and its linked documents listed.
    bool open(TFrm_DocViewer& viewer, const TDocument& shown)
    {
        viewer.ShowHTML(shown, u"<body>УПД</body>"_s);
        viewer.Show();
        // The order matters: if the page does not load in time, && skips the list request and the
        // caller sees a single failure.
        return WaitFor([&] { return viewer.PageLoaded(); }, 30000) && load(viewer);
    }

    void saveAll(TFrm_DocViewer& viewer, const QString& archive)
    {
        // The folder must exist before the zip is written, and the answer must be queued before
        // the click, which asks for the file name. This returns without waiting for the archive;
        // callers wait for the stage they want to examine.
        QDir().mkpath(home.path(u"out"_s));
        dialogs.Accept(archive);
        viewer.SaveLinkedDocsClick();
    }
};

TEST_F(ViewerLinked, LoadShowsThePanelInPlaceOfTheButton)
{
    TFrm_DocViewer viewer(*program, roads);
    viewer.ShowHTML(card(seller), u"<body>УПД</body>"_s);
    ASSERT_TRUE(viewer.ButtonShown(Control::btn_LinkedFiles));
    EXPECT_FALSE(viewer.ButtonShown(Control::Panel_LinkedFiles));
    ASSERT_TRUE(load(viewer));
    EXPECT_FALSE(viewer.ButtonShown(Control::btn_LinkedFiles));
    EXPECT_TRUE(viewer.ButtonShown(Control::Panel_LinkedFiles));
    EXPECT_FALSE(viewer.WaitPanelShown());
    QTableWidget* grid = viewer.LinkedGrid();
    // The seller's title, the buyer's title that names it as its origin, and their detached signatures.
    QMap<QString, int> rows;
    // Rows are looked up by the identifier kept under Qt::UserRole in column 1, so the checks
    // below do not depend on the order in which the query returns them.
    for (int r = 0; r < grid->rowCount(); ++r)
        rows.insert(grid->item(r, 1)->data(Qt::UserRole).toString(), r);
    ASSERT_EQ(grid->rowCount(), 4);
    ASSERT_TRUE(rows.contains(SellerGuid()));
    ASSERT_TRUE(rows.contains(BuyerGuid()));
    const int sellerRow = rows[SellerGuid()];
    // Column 5 names the parent document. For the buyer's title it has to repeat what column 1
    // shows for the seller's.
    EXPECT_EQ(grid->item(rows[BuyerGuid()], 5)->text(), grid->item(sellerRow, 1)->text());
    EXPECT_EQ(grid->item(sellerRow, 2)->text(), u"15.03.2024 10:43:00"_s);
    EXPECT_FALSE(grid->item(sellerRow, 0)->icon().isNull());
    EXPECT_TRUE(dialogs.Shown.isEmpty());
}

TEST_F(ViewerLinked, FailedLoadIsToldAndStillShowsThePanel)
{
    // Without this file the list request fails. It is removed before the viewer is made, so the
    // viewer meets the failure on its first load.
    QFile::remove(home.path(u"Templates/LinkedDocsExt.cpl"_s));
    TFrm_DocViewer viewer(*program, roads);
    viewer.ShowHTML(card(seller), u"<body>УПД</body>"_s);
    ASSERT_TRUE(load(viewer));
    // Asserted before Shown[0] is read, and it also proves that the failure is told once.
    ASSERT_EQ(dialogs.Shown.size(), 1);
    EXPECT_EQ(dialogs.Shown[0].caption, u"Ошибка при запросе списка документов"_s);
    EXPECT_FALSE(dialogs.Shown[0].text.isEmpty());
    EXPECT_TRUE(viewer.ButtonShown(Control::Panel_LinkedFiles));
    EXPECT_EQ(viewer.LinkedGrid()->rowCount(), 0);
}

TEST_F(ViewerLinked, DoubleClickOpensTheLinkedDocumentWithItsSignature)
{
    TFrm_DocViewer viewer(*program, roads);
    viewer.ShowHTML(card(seller), u"<body>УПД</body>"_s);
    ASSERT_TRUE(load(viewer));
    // Selects the buyer's row by identifier. OpenLinkedDocClick works on the current row, so the
    // selection has to be made before it.
    for (int r = 0; r < viewer.LinkedGrid()->rowCount(); ++r) {
        if (viewer.LinkedGrid()->item(r, 1)->data(Qt::UserRole).toString() == BuyerGuid())
            viewer.LinkedGrid()->setCurrentCell(r, 1);
    }
    viewer.OpenLinkedDocClick();
    ASSERT_EQ(viewed.size(), 1);
    EXPECT_TRUE(viewed[0].startsWith(program->TempDir())) << viewed[0].toStdString();
    EXPECT_TRUE(viewed[0].endsWith(u"/"_s + BuyerName())) << viewed[0].toStdString();
    // Compares contents, not just names: the viewed copy must equal the source file, and its
    // signature must lie beside it under the full name plus ".sig".
    EXPECT_EQ(read(viewed[0]), read(Data(BuyerName())));
    EXPECT_EQ(read(viewed[0] + u".sig"_s), "BUYER-SIG");
    EXPECT_EQ(viewedGuids, QStringList {BuyerGuid()});
}

TEST_F(ViewerLinked, SaveAllPacksEveryDocumentItsSignatureAndThePage)
{
    TFrm_DocViewer viewer(*program, roads);
    viewer.ShowHTML(card(seller), u"<body>УПД</body>"_s);
    viewer.Show();
    // The archive takes in a PDF printed from this page, so the page is loaded before the save
    // begins.
    ASSERT_TRUE(WaitFor([&] { return viewer.PageLoaded(); }, 30000));
    ASSERT_TRUE(load(viewer));
    const QString archive = home.path(u"out/all.zip"_s);
    QDir().mkpath(home.path(u"out"_s));
    dialogs.Accept(archive);
    viewer.SaveLinkedDocsClick();
    ASSERT_TRUE(WaitFor([&] { return !viewer.ArchiveRunning(); }, 60000));
    // Loading the list showed no dialog, so the first one recorded is the request for the
    // archive's name.
    EXPECT_TRUE(dialogs.Shown[0].value.startsWith(u"Документы УПД.Счёт-фактура и первичный документ № УТ-0157"_s));
    EXPECT_EQ(dialogs.Shown[0].filter, u"Zip-архив|*.zip"_s);
    const auto entries = ReadArchive(archive);
    QStringList names;
    for (const auto& [name, data] : entries)
        names << name;
    // Drops ".xml", four characters. A signature row is named from the bare base, as in "a" +
    // "SGN.sgn", while the signature beside a document keeps the extension, as in "a.xml.sig".
    const QString sellerBase = SellerName().chopped(4);
    const QString buyerBase = BuyerName().chopped(4);
    // Each signature is there twice: as a linked row of its own and beside its document.
    EXPECT_EQ(names,
        (QStringList {buyerBase + u".xml"_s, buyerBase + u".xml.sig"_s, buyerBase + u"SGN.sgn"_s,
            sellerBase + u".xml"_s, sellerBase + u".xml.pdf"_s, sellerBase + u".xml.sig"_s,
            sellerBase + u"SGN.sgn"_s}));
    EXPECT_EQ(entries.at(buyerBase + u"SGN.sgn"_s), "BUYER-SIG");
    EXPECT_EQ(entries.at(sellerBase + u".xml"_s), read(Data(SellerName())));
    // A PDF starts with this mark, so the entry is a printed page and not its HTML under another
    // extension.
    EXPECT_TRUE(entries.at(sellerBase + u".xml.pdf"_s).startsWith("%PDF"));
    EXPECT_TRUE(
        noteTexts(TRecordingNotifier::Kind::Notification).contains(u"Документы записаны в архив | "_s + archive));
    // The page opened as it was printed, then the archive's folder.
    EXPECT_EQ(opened, (QStringList {program->TempDir() + SellerName() + u".pdf"_s, home.path(u"out"_s)}));
    EXPECT_FALSE(ArchiveBar(viewer)->isVisible());
    EXPECT_TRUE(dialogs.Texts(Dialogs::Kind::Warning).isEmpty());
}

TEST_F(ViewerLinked, OneDocumentThatCannotBeExportedMeansNoArchive)
{
    TFrm_DocViewer viewer(*program, roads);
    viewer.ShowHTML(card(seller), u"<body>УПД</body>"_s);
    ASSERT_TRUE(load(viewer));
    // The buyer's title is gone from the store and from the cache after the list was loaded.
    TDocument gone = buyer;
    // The deletion gets a copy, so the fixture's buyer stays as it was whatever the call does to
    // its argument.
    QString error;
    ASSERT_TRUE(program->Store.DB_DeleteFile(gone, error)) << error.toStdString();
    // Both places have to lose the file: a cached copy could still satisfy the export and the
    // expected failure would not happen.
    QFile::remove(TDocumentStore::CacheFilePath(BuyerGuid()));
    const QString archive = home.path(u"out/none.zip"_s);
    QDir().mkpath(home.path(u"out"_s));
    dialogs.Accept(archive);
    viewer.SaveLinkedDocsClick();
    ASSERT_TRUE(WaitFor([&] { return !viewer.ArchiveRunning(); }, 60000));
    EXPECT_FALSE(QFileInfo::exists(archive));
    const QStringList warnings = dialogs.Texts(Dialogs::Kind::Warning);
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_TRUE(warnings[0].startsWith(u"Обнаружена ошибка при сохранении документов: \r\n"_s));
    // The rows exported before it are not left behind.
    EXPECT_EQ(WorkFolders(program->TempDir()), QStringList {});
}

TEST_F(ViewerLinked, ClosingTheViewerWhileThePageIsPrintedWritesNoArchive)
{
    // Made on the heap because closing the viewer also deletes it. The QPointer turns null at that
    // moment, which is how the test learns of it.
    auto* viewer = new TFrm_DocViewer(*program, roads);
    const QPointer<TFrm_DocViewer> alive(viewer);
    ASSERT_TRUE(open(*viewer, card(seller)));
    const QString archive = home.path(u"out/closed.zip"_s);
    saveAll(*viewer, archive);
    // The bar counts exported rows, so 4 means that all four linked rows are done. ArchiveRunning
    // must still be true then, or the close below would come after the work and test nothing.
    QProgressBar* bar = ArchiveBar(*viewer);
    // Every row is in the work folder: the worker waits for the page, which takes the renderer a while.
    ASSERT_TRUE(WaitFor([&] { return bar->value() == 4; }, 60000));
    ASSERT_TRUE(viewer->ArchiveRunning());
    viewer->close();
    ASSERT_TRUE(WaitFor(
        [&] {
            // Outside a running event loop, ordinary event processing can leave a deleteLater
            // request pending, so it is delivered explicitly on each poll.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return alive.isNull();
        },
        30000));
    // Nothing that was on its way arrives later.
    RunEventsFor(1000);
    // Checked after the extra second of events, so a late result would show up here. An abandoned
    // save leaves no zip and no work folder, and gives neither a warning nor a notice of success.
    EXPECT_FALSE(QFileInfo::exists(archive));
    EXPECT_EQ(WorkFolders(program->TempDir()), QStringList {});
    EXPECT_TRUE(dialogs.Texts(Dialogs::Kind::Warning).isEmpty());
    EXPECT_TRUE(noteTexts(TRecordingNotifier::Kind::Notification).filter(u"Документы записаны в архив"_s).isEmpty());
}

// After every row is in, what goes wrong is told and what can still be packed is.
TEST_F(ViewerLinked, AFailureAfterTheRowsIsToldAsItsOwn)
{
    // Either the document shown cannot be exported (the archive goes without it) or the zip cannot be written.
    const std::pair<bool, QString> cases[] = {
        {false, u"Выявлена ошибка при сохранении данных:\r\n"_s},
        {true, u"Не удалось создать архив из документов.\r\n"_s},
    };
    for (const auto& [zipFails, warning] : cases) {
        SCOPED_TRACE(zipFails ? "the zip cannot be written" : "the document shown cannot be exported");
        // Both cases share the fixture's records. Without clearing them, the second pass would
        // count the first one's warning and opened paths as its own.
        dialogs.Shown.clear();
        opened.clear();
        TDocument shown = card(seller);
        if (!zipFails) {
            // Its folder cannot be made: a file stands in its place.
            write(u"blocked"_s, "x");
            // Just the shown document's own path is redirected. The linked rows are still exported
            // from the store.
            shown.FilePath = home.path(u"blocked/"_s + SellerName());
        }
        // In the zip case the path runs through "a.txt", which is an ordinary file, so no folder
        // can be made there and the zip cannot be created.
        const QString archive = home.path(zipFails ? u"out/a.txt/all.zip"_s : u"out/all.zip"_s);
        if (zipFails)
            write(u"out/a.txt"_s, "x");
        TFrm_DocViewer viewer(*program, roads);
        ASSERT_TRUE(open(viewer, shown));
        bool finished = false;
        // The signal is awaited in both cases, so it has to come after a failure as well as after
        // a partial success.
        QObject::connect(&viewer, &TFrm_DocViewer::archiveFinished, [&] { finished = true; });
        saveAll(viewer, archive);
        ASSERT_TRUE(WaitFor([&] { return finished; }, 60000));
        const QStringList warnings = dialogs.Texts(Dialogs::Kind::Warning);
        ASSERT_EQ(warnings.size(), 1);
        EXPECT_TRUE(warnings[0].startsWith(warning)) << warnings[0].toStdString();
        EXPECT_EQ(QFileInfo::exists(archive), !zipFails);
        if (!zipFails) {
            // The linked rows and the page are there; the seller's title came as a row of its own.
            const auto entries = ReadArchive(archive);
            // As many as in a full save: two titles, two ".sig" files beside them, two "SGN.sgn"
            // rows and the PDF. The failed export costs no entry, because the same title is also a
            // linked row.
            EXPECT_EQ(entries.size(), 7u);
            EXPECT_TRUE(entries.count(SellerName().chopped(4) + u".xml.pdf"_s));
        } else {
            // The work folder is opened for the user and still holds the exported rows.
            ASSERT_EQ(opened.size(), 2) << opened.join(u", "_s).toStdString();
            const QString work = opened.last();
            EXPECT_TRUE(work.startsWith(program->TempDir())) << work.toStdString();
            EXPECT_TRUE(QFileInfo::exists(QDir(work).filePath(BuyerName()))) << work.toStdString();
        }
        EXPECT_FALSE(viewer.ArchiveRunning());
    }
}

TEST_F(ViewerLinked, AStoredNameWithFoldersKeepsThePageInThePerRunFolder)
{
    TDocument shown = card(seller);
    // Joined as it stands to the per-run folder, this name would climb two levels out of it. The
    // page is expected under the last part alone: "escape.xml" plus ".pdf".
    shown.FILENAME = u"../../escape.xml"_s;
    TFrm_DocViewer viewer(*program, roads);
    ASSERT_TRUE(open(viewer, shown));
    bool finished = false;
    QObject::connect(&viewer, &TFrm_DocViewer::archiveFinished, [&] { finished = true; });
    const QString archive = home.path(u"out/all.zip"_s);
    saveAll(viewer, archive);
    ASSERT_TRUE(WaitFor([&] { return finished; }, 60000));
    EXPECT_FALSE(QFileInfo::exists(home.path(u"escape.xml.pdf"_s)));
    // The name is appended with no separator, so TempDir() has to end with one.
    EXPECT_TRUE(QFileInfo::exists(program->TempDir() + u"escape.xml.pdf"_s));
    const auto entries = ReadArchive(archive);
    // Asserted before at(), which has no fallback for a missing key.
    ASSERT_TRUE(entries.count(u"escape.xml.pdf"_s));
    EXPECT_TRUE(entries.at(u"escape.xml.pdf"_s).startsWith("%PDF"));
}
