// A document too large to show whole opens in a window that says so before the reading, shows how the reading
// goes, and closes at its cancel or Escape without filling itself afterwards; left alone, it shows the page
// with the rows it can.

#include "FnsLongTitle.h"
#include "ViewerFixture.h"

#include "PrintTemplate.h"
#include "WaitFor.h"
#include "WaitPanel.h"

#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QToolBar>

using namespace Qt::StringLiterals;
using Control = TFrm_DocViewer::Control;

namespace {

// Prepares a title that is too long in both senses that matter here: its file is over the size for
// building aside, and its table has more rows than the page will show.
class LongPageViewer : public ViewerTest
{
protected:
    void SetUp() override
    {
        ViewerTest::SetUp();
        LoadProgramTemplates();
        AddOwnProfile(program->Awp, u"2002"_s, u"Кузнецов"_s);
        file = home.path(SellerName());
        ASSERT_TRUE(WriteLongTitle(Data(SellerName()), u"СведТов"_s, kRows, file));
        // Guards the premise of the tests. With a smaller file the viewer might build the page at
        // once, leaving no wait panel or progress to observe.
        ASSERT_GT(QFileInfo(file).size(), TShownRows::kAsideBytes);
    }

    static bool ToolBarEnabled(const TFrm_DocViewer& viewer)
    {
        return viewer.findChild<QToolBar*>(u"ToolBar"_s)->isEnabled();
    }

    // Above the limit of 5000 rows named in the caption, so at least a thousand rows have to be
    // left out.
    static constexpr int kRows = 6000;
    QString file;
};

} // namespace

TEST_F(LongPageViewer, SaysWhatItShowsAndStopsAtItsCancelOrEscape)
{
    const struct
    {
        const char* what;
        bool escape;
    } cases[] = {{"the panel's button", false}, {"Escape", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The window is up and active before the reading starts, so that the key reaches it at the first news.
        QPointer<TFrm_DocViewer> viewer;
        // Fills the pointer passed in, which turns null once the window is deleted.
        OpenInActiveViewer(file, viewer);
        ASSERT_TRUE(viewer);
        TWaitPanel* panel = viewer->WaitPanel();
        EXPECT_TRUE(panel->isVisible());
        EXPECT_EQ(panel->Caption(), u"Чтение документа (2 МБ) ..."_s);
        EXPECT_FALSE(ToolBarEnabled(*viewer));

        QString caption;
        bool refilled = false;
        // The checks run inside the signal because the panel is in this state just while reading
        // goes on. The viewer is the context object, so the connection ends with it.
        QObject::connect(panel->Bar(), &QProgressBar::valueChanged, viewer, [&] {
            // The stored caption doubles as a flag: after the first news the handler does nothing,
            // so the cancel is sent once.
            if (!caption.isEmpty())
                return;
            caption = panel->Caption();
            EXPECT_TRUE(panel->Bar()->isVisible());
            EXPECT_EQ(panel->Bar()->maximum(), kRows);
            QPushButton* cancel = panel->CancelButton();
            EXPECT_TRUE(cancel->isVisible());
            EXPECT_EQ(cancel->text(), u"Отменить"_s);
            // Connected just before the cancel, so title changes made while opening do not count.
            // One that comes later would mean that the window filled itself after all.
            QObject::connect(viewer, &QWidget::windowTitleChanged, [&] { refilled = true; });
            if (c.escape) {
                // The key goes to the focused widget if it lies inside the viewer, and otherwise
                // to the viewer itself, for instance when nothing has the focus.
                QWidget* focus = QApplication::focusWidget();
                QTest::keyClick(focus && viewer->isAncestorOf(focus) ? focus : viewer.data(), Qt::Key_Escape);
            } else {
                QTest::mouseClick(cancel, Qt::LeftButton);
            }
        });
        EXPECT_TRUE(WaitFor([&] { return viewer.isNull(); }, 30000));
        EXPECT_TRUE(caption.startsWith(u"Документ слишком велик для показа целиком:\nстрок в его таблице 6\u00A0000, "
                                       u"на странице будут\nпервые из них, не более 5\u00A0000."_s))
            << qPrintable(caption);
        EXPECT_TRUE(caption.endsWith(u"\n\nПрочитано строк: 0 из 6\u00A0000"_s)) << qPrintable(caption);
        EXPECT_FALSE(refilled);
        EXPECT_FALSE(ShownViewer());
        EXPECT_TRUE(dialogs.Shown.isEmpty());
    }
}

TEST_F(LongPageViewer, LeftAloneShowsTheRowsItCanAndItsCommands)
{
    TDocument d;
    QString info;
    // Returns while the page is still being built, so success here means that the window is open,
    // not that it is filled.
    ASSERT_TRUE(Views().DocumentView(file, d, info)) << qPrintable(info);
    QPointer<TFrm_DocViewer> viewer = ShownViewer();
    ASSERT_TRUE(viewer);
    EXPECT_TRUE(viewer->BuildingAside());
    ASSERT_TRUE(WaitFor([&] { return !viewer->BuildingAside(); }, 60000));
    EXPECT_TRUE(viewer->PageLoaded());
    EXPECT_FALSE(viewer->WaitPanelShown());
    EXPECT_TRUE(ToolBarEnabled(*viewer));
    EXPECT_EQ(viewer->windowTitle(), u"Просмотр документа: "_s + SellerName());
    // The two names differ: TShownRows::kRows is the limit on shown rows, kRows the 6000 in the
    // file. The notice is escaped before the search because it is sought in HTML.
    EXPECT_TRUE(viewer->HTMLText.contains(
        PrintTemplate::HtmlEscape(TDocumentViews::ShownRowsNotice(TShownRows::kRows, kRows))));
    EXPECT_TRUE(viewer->IsSetVisible(Control::btn_agree));
    EXPECT_TRUE(viewer->ButtonShown(Control::btn_Print));
    Shot(*viewer, u"long-page.png"_s);
    viewer->close();
    EXPECT_TRUE(WaitFor([&] { return viewer.isNull(); }));
}
