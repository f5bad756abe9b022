// A print into a file of a page of a long table is made in pieces, as the PDF export is: the file holds
// every row in order within the range of pages chosen, the wait panel shows the pieces, and its "Отменить"
// leaves no file.

#include "PageRowNumbers.h"
#include "ViewerFixture.h"

#include "PdfOnPrinter.h"
#include "PdfPieces.h"
#include "WaitFor.h"
#include "WaitPanel.h"

#include <QImage>
#include <QPdfDocument>
#include <QPrinter>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace {

constexpr int kRows = 1400;

QString LongPage()
{
    QString html = u"<html><head><style>td { border: 1px solid black; }</style></head><body><h1>Накладная</h1>"
                   u"<table width=\"100%\"><thead><tr><th>№</th><th>Товар</th></tr></thead><tbody>"_s;
    for (int i = 1; i <= kRows; ++i)
        html += u"<tr><td>Строка "_s + QString::number(i) + u"</td><td>Товар</td></tr>"_s;
    return html + u"</tbody></table><p>Подписи сторон</p></body></html>"_s;
}

class ViewerLongPrint : public ViewerTest
{
protected:
    void SetUp() override
    {
        ViewerTest::SetUp();
        Dialogs::SetPrinterSetupConfirmed(true);
        viewer = std::make_unique<TFrm_DocViewer>(*program, roads);
        TDocument d;
        d.FILENAME = u"doc.xml"_s;
        viewer->ShowHTML(d, LongPage());
        viewer->resize(900, 700);
        viewer->show();
        ASSERT_TRUE(WaitFor([&] { return viewer->PageLoaded(); }, 30000));
        ASSERT_GT(PdfPieces::Split(viewer->HTMLText).size(), 1);
    }

    void TearDown() override
    {
        viewer.reset();
        ViewerTest::TearDown();
    }

    bool Printed()
    {
        return WaitFor([&] { return !viewer->Busy(); }, 120000);
    }

    // The print the print button starts, waited for to its end, with the panel's captions on its way in `stages`.
    void printTellingStages(QStringList& stages)
    {
        QObject::connect(viewer->WaitPanel()->Bar(), &QProgressBar::valueChanged, viewer.get(),
            [this, &stages] { stages << viewer->WaitPanel()->Caption(); });
        QTest::mouseClick(viewer->findChild<QToolButton*>(u"btn_Print"_s), Qt::LeftButton);
        ASSERT_TRUE(Printed());
        QObject::disconnect(viewer->WaitPanel()->Bar(), nullptr, viewer.get(), nullptr);
    }

    // A print into `printed` cancelled by the panel's button once its caption tells `stage`, the panel then
    // pictured into `shot`: the print ends with no file and tells it was cancelled.
    void printCancelledAt(const QString& stage, const QString& shot, const QString& printed)
    {
        bool pressed = false;
        QObject::connect(viewer->WaitPanel()->Bar(), &QProgressBar::valueChanged, viewer.get(), [&] {
            if (pressed || !viewer->WaitPanel()->Caption().contains(stage))
                return;
            pressed = true;
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            Shot(*viewer, shot);
            QPushButton* cancel = viewer->WaitPanel()->CancelButton();
            EXPECT_TRUE(cancel->isVisible());
            QTest::mouseClick(cancel, Qt::LeftButton);
        });
        QTest::mouseClick(viewer->findChild<QToolButton*>(u"btn_Print"_s), Qt::LeftButton);
        ASSERT_TRUE(Printed());
        EXPECT_TRUE(pressed);
        EXPECT_FALSE(viewer->WaitPanelShown());
        EXPECT_FALSE(QFileInfo::exists(printed));
        EXPECT_EQ(
            noteTexts(TRecordingNotifier::Kind::Notification), QStringList {u"Печать документа | Печать отменена"_s});
    }

    std::unique_ptr<TFrm_DocViewer> viewer;
};

} // namespace

TEST_F(ViewerLongPrint, EveryRowInOrderWithinTheRangeChosen)
{
    const struct
    {
        const char* what;
        int from;
        int to;
    } cases[] = {{"every page", 0, 0}, {"pages 2 to 4", 2, 4}};
    QList<int> all;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString printed = home.path(u"printed-%1.pdf"_s.arg(c.from));
        dialogs.AcceptPrinter([&](QPrinter& printer) {
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(printed);
            if (c.from > 0) {
                printer.setPrintRange(QPrinter::PageRange);
                printer.setFromTo(c.from, c.to);
            }
        });
        QStringList stages;
        ASSERT_NO_FATAL_FAILURE(printTellingStages(stages));
        EXPECT_TRUE(noteTexts(TRecordingNotifier::Kind::Notification).isEmpty());
        EXPECT_TRUE(stages.filter(u"(часть 2 из "_s).size() > 0) << qPrintable(stages.join(u'|'));
        ASSERT_TRUE(QFileInfo::exists(printed));
        QList<int> rows;
        const QString text = PdfText(printed);
        rows = PageRowNumbers(text);
        if (c.from == 0) {
            all = rows;
            QList<int> expected;
            for (int i = 1; i <= kRows; ++i)
                expected.append(i);
            EXPECT_EQ(rows, expected);
            EXPECT_TRUE(text.startsWith(u"Накладная"_s) || text.contains(u"Накладная"_s));
            EXPECT_TRUE(text.contains(u"Подписи сторон"_s));
        } else {
            // Three pages, and their rows the whole print's from somewhere after its first page.
            EXPECT_EQ(text.count(u'\f'), 3);
            ASSERT_FALSE(rows.isEmpty());
            EXPECT_GT(rows.first(), 1);
            EXPECT_EQ(all.mid(all.indexOf(rows.first()), rows.size()), rows);
            EXPECT_FALSE(text.contains(u"Накладная"_s));
        }
    }
}

TEST_F(ViewerLongPrint, CancelledByThePanelsButtonLeavesNoFile)
{
    const QString printed = home.path(u"cancelled.pdf"_s);
    dialogs.AcceptPrinter([&](QPrinter& printer) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(printed);
    });
    printCancelledAt(u"(часть 2 из "_s, u"long-print-cancel.png"_s, printed);
}

// A print to a printer of a page of a long table: the pages of its PDF made in pieces are painted onto the
// printer one at a time. No printer here: a PDF printer is sent down the printer's road, and its pages, which
// are pictures, are told apart by how each looks beside the pages of the same print into a file.

namespace {

// The page's picture in grey, small enough to compare.
QImage Look(QPdfDocument& pdf, int page)
{
    return pdf.render(page, QSize(420, 297)).convertToFormat(QImage::Format_Grayscale8);
}

qint64 Difference(const QImage& a, const QImage& b)
{
    qint64 sum = 0;
    for (int y = 0; y < a.height(); ++y) {
        const uchar* p = a.constScanLine(y);
        const uchar* q = b.constScanLine(y);
        for (int x = 0; x < a.width(); ++x)
            sum += std::abs(int(p[x]) - int(q[x]));
    }
    return sum;
}

// For each printed page, the page of the reference it looks most like (0-based).
QList<int> LooksLike(const QString& printed, const QString& reference)
{
    QPdfDocument p, r;
    if (p.load(printed) != QPdfDocument::Error::None || r.load(reference) != QPdfDocument::Error::None)
        return {};
    QList<QImage> pages;
    for (int i = 0; i < r.pageCount(); ++i)
        pages.append(Look(r, i));
    QList<int> like;
    for (int i = 0; i < p.pageCount(); ++i) {
        const QImage look = Look(p, i);
        int best = -1;
        qint64 least = 0;
        for (int j = 0; j < pages.size(); ++j) {
            const qint64 d = Difference(look, pages[j]);
            if (best < 0 || d < least) {
                best = j;
                least = d;
            }
        }
        like.append(best);
    }
    return like;
}

int PageCount(const QString& file)
{
    QPdfDocument pdf;
    return pdf.load(file) == QPdfDocument::Error::None ? pdf.pageCount() : -1;
}

} // namespace

TEST(PrintedPageOrder, TheRangeTheOrderAndTheCopiesThePrinterDoesNotMake)
{
    const struct
    {
        const char* what;
        int pages, from, to;
        bool lastFirst;
        int copies;
        bool collate;
        QList<int> order;
    } cases[] = {
        {"every page", 4, 0, 0, false, 1, false, {0, 1, 2, 3}},
        {"a range", 6, 2, 4, false, 1, false, {1, 2, 3}},
        {"a range past the end", 3, 2, 9, false, 1, false, {1, 2}},
        {"last page first", 3, 0, 0, true, 1, false, {2, 1, 0}},
        {"two copies collated", 3, 1, 2, false, 2, true, {0, 1, 0, 1}},
        {"two copies not collated", 3, 1, 2, false, 2, false, {0, 0, 1, 1}},
        {"a range beyond the pages", 3, 5, 6, false, 1, false, {}},
        {"no pages", 0, 0, 0, false, 1, false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(PrintedPageOrder(c.pages, c.from, c.to, c.lastFirst, c.copies, c.collate), c.order);
    }
}

TEST_F(ViewerLongPrint, ToAPrinterThePagesOfThePiecesInTheRangeAndCopiesChosen)
{
    // The same print into a file is the reference the printer's pages are told by.
    const QString reference = home.path(u"reference.pdf"_s);
    dialogs.AcceptPrinter([&](QPrinter& printer) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(reference);
    });
    QTest::mouseClick(viewer->findChild<QToolButton*>(u"btn_Print"_s), Qt::LeftButton);
    ASSERT_TRUE(Printed());
    const int pages = PageCount(reference);
    ASSERT_GT(pages, 5);

    viewer->SetPrintsIntoFile([](const QPrinter&) { return false; });
    const struct
    {
        const char* what;
        int from, to, copies;
        QList<int> looks;
    } cases[] = {
        {"every page", 0, 0, 1, {}},
        {"pages 2 to 4", 2, 4, 1, {1, 2, 3}},
        {"pages 3 to 4, two copies", 3, 4, 2, {2, 3, 2, 3}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString printed = home.path(u"to-printer-%1-%2.pdf"_s.arg(c.from).arg(c.copies));
        dialogs.AcceptPrinter([&](QPrinter& printer) {
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(printed);
            printer.setResolution(100);
            printer.setCopyCount(c.copies);
            printer.setCollateCopies(true);
            printer.setPrintRange(c.from > 0 ? QPrinter::PageRange : QPrinter::AllPages);
            printer.setFromTo(c.from, c.to);
        });
        QStringList stages;
        ASSERT_NO_FATAL_FAILURE(printTellingStages(stages));
        EXPECT_TRUE(noteTexts(TRecordingNotifier::Kind::Notification).isEmpty());
        EXPECT_FALSE(stages.filter(u"(часть 2 из "_s).isEmpty()) << qPrintable(stages.join(u'|'));
        const int painted = c.looks.isEmpty() ? pages : int(c.looks.size());
        EXPECT_FALSE(stages.filter(u"лист %1 из %1"_s.arg(painted)).isEmpty()) << qPrintable(stages.join(u'|'));
        ASSERT_TRUE(QFileInfo::exists(printed));
        if (c.looks.isEmpty()) {
            EXPECT_EQ(PageCount(printed), pages);
        } else {
            EXPECT_EQ(LooksLike(printed, reference), c.looks);
        }
    }
}

TEST_F(ViewerLongPrint, ToAPrinterCancelledBetweenPagesEndsTheJobAndLeavesNoFile)
{
    viewer->SetPrintsIntoFile([](const QPrinter&) { return false; });
    const QString printed = home.path(u"cancelled-on-printer.pdf"_s);
    dialogs.AcceptPrinter([&](QPrinter& printer) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(printed);
        printer.setResolution(100);
        printer.setCopyCount(1);
        printer.setPrintRange(QPrinter::AllPages);
    });
    printCancelledAt(u"лист 2 из "_s, u"long-print-to-printer-cancel.png"_s, printed);
}
