#include "ArchiveContents.h"
#include "TFrm_DocViewer.h"
#include "ViewerFixture.h"

#include "WaitFor.h"

#include <QMap>
#include <QTableWidget>

#include <zip.h>

#include <map>

using namespace Qt::StringLiterals;
using Control = TFrm_DocViewer::Control;

class ViewerLinked : public ViewerTest
{
protected:
    void SetUp() override
    {
        ViewerTest::SetUp();
        StoreLinkedPair();
        services.documentView = RecordingView();
    }

    bool load(TFrm_DocViewer& viewer)
    {
        bool done = false;
        QObject::connect(&viewer, &TFrm_DocViewer::linkedDocsLoaded, [&] { done = true; });
        viewer.btn_LinkedFilesClick();
        return WaitFor([&] { return done; }, 30000);
    }

    TFrm_DocViewer::Services services;
};

TEST_F(ViewerLinked, LoadShowsThePanelInPlaceOfTheButton)
{
    TFrm_DocViewer viewer(*program, services);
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
    for (int r = 0; r < grid->rowCount(); ++r)
        rows.insert(grid->item(r, 1)->data(Qt::UserRole).toString(), r);
    ASSERT_EQ(grid->rowCount(), 4);
    ASSERT_TRUE(rows.contains(SellerGuid()));
    ASSERT_TRUE(rows.contains(BuyerGuid()));
    const int sellerRow = rows[SellerGuid()];
    EXPECT_EQ(grid->item(rows[BuyerGuid()], 5)->text(), grid->item(sellerRow, 1)->text());
    EXPECT_EQ(grid->item(sellerRow, 2)->text(), u"15.03.2024 10:43:00"_s);
    EXPECT_FALSE(grid->item(sellerRow, 0)->icon().isNull());
    EXPECT_TRUE(dialogs.Shown.isEmpty());
}

TEST_F(ViewerLinked, FailedLoadIsToldAndStillShowsThePanel)
{
    QFile::remove(home.path(u"Templates/LinkedDocsExt.cpl"_s));
    TFrm_DocViewer viewer(*program, services);
    viewer.ShowHTML(card(seller), u"<body>УПД</body>"_s);
    ASSERT_TRUE(load(viewer));
    ASSERT_EQ(dialogs.Shown.size(), 1);
    EXPECT_EQ(dialogs.Shown[0].caption, u"Ошибка при запросе списка документов"_s);
    EXPECT_FALSE(dialogs.Shown[0].text.isEmpty());
    EXPECT_TRUE(viewer.ButtonShown(Control::Panel_LinkedFiles));
    EXPECT_EQ(viewer.LinkedGrid()->rowCount(), 0);
}

TEST_F(ViewerLinked, DoubleClickOpensTheLinkedDocumentWithItsSignature)
{
    TFrm_DocViewer viewer(*program, services);
    viewer.ShowHTML(card(seller), u"<body>УПД</body>"_s);
    ASSERT_TRUE(load(viewer));
    for (int r = 0; r < viewer.LinkedGrid()->rowCount(); ++r) {
        if (viewer.LinkedGrid()->item(r, 1)->data(Qt::UserRole).toString() == BuyerGuid())
            viewer.LinkedGrid()->setCurrentCell(r, 1);
    }
    viewer.OpenLinkedDocClick();
    ASSERT_EQ(viewed.size(), 1);
    EXPECT_TRUE(viewed[0].startsWith(dm->TempDir)) << viewed[0].toStdString();
    EXPECT_TRUE(viewed[0].endsWith(u"/"_s + BuyerName())) << viewed[0].toStdString();
    EXPECT_EQ(read(viewed[0]), read(Data(BuyerName())));
    EXPECT_EQ(read(viewed[0] + u".sig"_s), "BUYER-SIG");
    EXPECT_EQ(viewedGuids, QStringList {BuyerGuid()});
}

TEST_F(ViewerLinked, SaveAllPacksEveryDocumentItsSignatureAndThePage)
{
    TFrm_DocViewer viewer(*program, services);
    viewer.ShowHTML(card(seller), u"<body>УПД</body>"_s);
    viewer.Show();
    ASSERT_TRUE(WaitFor([&] { return viewer.PageLoaded(); }, 30000));
    ASSERT_TRUE(load(viewer));
    const QString archive = home.path(u"out/all.zip"_s);
    QDir().mkpath(home.path(u"out"_s));
    dialogs.Accept(archive);
    viewer.SaveLinkedDocsClick();
    ASSERT_TRUE(WaitFor([&] { return !viewer.ArchiveRunning(); }, 60000));
    EXPECT_TRUE(dialogs.Shown[0].value.startsWith(u"Документы УПД.Счёт-фактура и первичный документ № УТ-0157"_s));
    EXPECT_EQ(dialogs.Shown[0].filter, u"Zip-архив|*.zip"_s);
    const auto entries = ReadArchive(archive);
    QStringList names;
    for (const auto& [name, data] : entries)
        names << name;
    const QString sellerBase = SellerName().chopped(4);
    const QString buyerBase = BuyerName().chopped(4);
    // Each signature is there twice: as a linked row of its own and beside its document.
    EXPECT_EQ(names,
        (QStringList {buyerBase + u".xml"_s, buyerBase + u".xml.sig"_s, buyerBase + u"SGN.sgn"_s,
            sellerBase + u".xml"_s, sellerBase + u".xml.pdf"_s, sellerBase + u".xml.sig"_s,
            sellerBase + u"SGN.sgn"_s}));
    EXPECT_EQ(entries.at(buyerBase + u"SGN.sgn"_s), "BUYER-SIG");
    EXPECT_EQ(entries.at(sellerBase + u".xml"_s), read(Data(SellerName())));
    EXPECT_TRUE(entries.at(sellerBase + u".xml.pdf"_s).startsWith("%PDF"));
    EXPECT_TRUE(
        noteTexts(TRecordingNotifier::Kind::Notification).contains(u"Документы записаны в архив | "_s + archive));
}

TEST_F(ViewerLinked, OneDocumentThatCannotBeExportedMeansNoArchive)
{
    TFrm_DocViewer viewer(*program, services);
    viewer.ShowHTML(card(seller), u"<body>УПД</body>"_s);
    ASSERT_TRUE(load(viewer));
    // The buyer's title is gone from the store and from the cache after the list was loaded.
    TDocument gone = buyer;
    QString error;
    ASSERT_TRUE(dm->Store.DB_DeleteFile(gone, error)) << error.toStdString();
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
}
