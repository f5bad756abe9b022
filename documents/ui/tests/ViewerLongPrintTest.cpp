// A print into a file of a page of a long table is made in pieces, as the PDF export is: the file holds
// every row in order within the range of pages chosen, the wait panel shows the pieces, and its "Отменить"
// leaves no file.

#include "ViewerFixture.h"

#include "PdfPieces.h"
#include "WaitFor.h"
#include "WaitPanel.h"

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

// The numbers of the rows on the pages of the PDF, in order.
QList<int> RowsIn(const QString& text)
{
    static const QRegularExpression row(u"Строка (\\d+)"_s);
    QList<int> numbers;
    for (auto it = row.globalMatch(text); it.hasNext();)
        numbers.append(it.next().captured(1).toInt());
    return numbers;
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
        QObject::connect(viewer->WaitPanel()->Bar(), &QProgressBar::valueChanged, viewer.get(),
            [&] { stages << viewer->WaitPanel()->Caption(); });
        QTest::mouseClick(viewer->findChild<QToolButton*>(u"btn_Print"_s), Qt::LeftButton);
        ASSERT_TRUE(Printed());
        QObject::disconnect(viewer->WaitPanel()->Bar(), nullptr, viewer.get(), nullptr);
        EXPECT_TRUE(noteTexts(TRecordingNotifier::Kind::Notification).isEmpty());
        EXPECT_TRUE(stages.filter(u"(часть 2 из "_s).size() > 0) << qPrintable(stages.join(u'|'));
        ASSERT_TRUE(QFileInfo::exists(printed));
        QList<int> rows;
        const QString text = PdfText(printed);
        rows = RowsIn(text);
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
    bool pressed = false;
    QObject::connect(viewer->WaitPanel()->Bar(), &QProgressBar::valueChanged, viewer.get(), [&] {
        if (pressed || !viewer->WaitPanel()->Caption().contains(u"(часть 2 из "_s))
            return;
        pressed = true;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        Shot(*viewer, u"long-print-cancel.png"_s);
        QPushButton* cancel = viewer->WaitPanel()->CancelButton();
        EXPECT_TRUE(cancel->isVisible());
        QTest::mouseClick(cancel, Qt::LeftButton);
    });
    QTest::mouseClick(viewer->findChild<QToolButton*>(u"btn_Print"_s), Qt::LeftButton);
    ASSERT_TRUE(Printed());
    EXPECT_TRUE(pressed);
    EXPECT_FALSE(viewer->WaitPanelShown());
    EXPECT_FALSE(QFileInfo::exists(printed));
    EXPECT_EQ(noteTexts(TRecordingNotifier::Kind::Notification), QStringList {u"Печать документа | Печать отменена"_s});
}
