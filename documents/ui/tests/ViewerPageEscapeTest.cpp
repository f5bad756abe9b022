// Escape closes the viewer after a click into its page, as a user presses it: the page has the focus and
// takes the key. A page shown closes; a long reading stops, no page comes, and no reading is left running.

#include "FnsLongTitle.h"
#include "ViewerFixture.h"

#include "WaitFor.h"
#include "WaitPanel.h"

#include <QDirIterator>
#include <QPointer>
#include <QProgressBar>
#include <QTest>
#include <QWebEngineView>

using namespace Qt::StringLiterals;

namespace {

// The threads of this process with the name given (the reading's worker is named after its job).
int ThreadsNamed(const QString& name)
{
    int count = 0;
    for (QDirIterator it(u"/proc/self/task"_s, QDir::Dirs | QDir::NoDotAndDotDot); it.hasNext();) {
        QFile comm(it.next() + u"/comm"_s);
        if (comm.open(QIODevice::ReadOnly) && QString::fromUtf8(comm.readAll()).trimmed() == name)
            ++count;
    }
    return count;
}

class ViewerPageEscape : public ViewerTest
{
protected:
    void SetUp() override
    {
        ViewerTest::SetUp();
        LoadProgramTemplates();
        AddOwnProfile(program->Awp, u"2002"_s, u"Кузнецов"_s);
    }

    // Clicks into the page and presses Escape where the focus went.
    static void ClickPageAndEscape(TFrm_DocViewer& viewer)
    {
        QWidget* page = viewer.View()->focusProxy() ? viewer.View()->focusProxy() : viewer.View();
        QTest::mouseClick(page, Qt::LeftButton, {}, page->rect().center());
        QWidget* focus = QApplication::focusWidget();
        EXPECT_TRUE(focus && (focus == viewer.View() || viewer.View()->isAncestorOf(focus)));
        QTest::keyClick(focus ? focus : page, Qt::Key_Escape);
    }
};

} // namespace

TEST_F(ViewerPageEscape, ClosesAShownPageAndStopsALongReading)
{
    const QString longFile = home.path(SellerName());
    ASSERT_TRUE(WriteLongTitle(Data(SellerName()), u"СведТов"_s, 6000, longFile));
    ASSERT_GT(QFileInfo(longFile).size(), TShownRows::kAsideBytes);
    const QString shortFile = home.path(u"short/"_s + SellerName());
    QDir().mkpath(QFileInfo(shortFile).absolutePath());
    ASSERT_TRUE(QFile::copy(Data(SellerName()), shortFile));

    const struct
    {
        const char* what;
        QString file;
        bool reading;
    } cases[] = {{"a page shown", shortFile, false}, {"a long reading", longFile, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QPointer<TFrm_DocViewer> viewer;
        OpenInActiveViewer(c.file, viewer);
        ASSERT_TRUE(viewer);
        bool pageCame = false;
        if (c.reading) {
            ASSERT_TRUE(viewer->BuildingAside());
            QObject::connect(viewer, &TFrm_DocViewer::pageLoaded, [&] { pageCame = true; });
            // At the first news of the reading, as the user sees the bar move.
            bool pressed = false;
            QObject::connect(viewer->WaitPanel()->Bar(), &QProgressBar::valueChanged, viewer, [&] {
                if (std::exchange(pressed, true))
                    return;
                EXPECT_TRUE(viewer->BuildingAside());
                Shot(*viewer, u"long-reading-escape.png"_s);
                ClickPageAndEscape(*viewer);
            });
        } else {
            ASSERT_TRUE(WaitFor([&] { return viewer->PageLoaded(); }, 30000));
            Shot(*viewer, u"shown-page-escape.png"_s);
            ClickPageAndEscape(*viewer);
        }
        EXPECT_TRUE(WaitFor([&] { return viewer.isNull(); }, 10000));
        EXPECT_FALSE(pageCame);
        // The reading's worker is told to stop and ends at its next row, which may come a moment after the window.
        EXPECT_TRUE(WaitFor([] { return ThreadsNamed(u"PageBuild"_s) == 0; }, 10000)) << ThreadsNamed(u"PageBuild"_s);
        EXPECT_TRUE(dialogs.Shown.isEmpty());
        // A viewer the key did not close goes here, so the next case starts alone.
        delete viewer.data();
    }
}
