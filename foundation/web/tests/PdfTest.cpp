/*
 * Checks how HTML becomes a PDF and how page numbers get onto it, by reading the finished file
 * back. The numbering and time functions are called directly; the HtmlPdf tests export through a
 * THtml2Pdf job, which reports by signals while the event loop runs, or through HtmlToPdf, which
 * returns with the outcome. PdfProbe then gives the text, page count, page size or images of the
 * file in the test's temporary folder. A job takes one export at a time and tells its end once,
 * with a success flag and a message.
 */
#include "PdfPageNumbers.h"
#include "PdfPieces.h"
#include "PdfTestSupport.h"
#include "SafeWebPage.h"
#include "Unit_PDF.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QPainter>
#include <QPdfWriter>
#include <QSet>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <limits>

using namespace Qt::StringLiterals;

namespace {

const QString kPixel
    = u"data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNk+M9QDwADhgGAWjR9awAAAABJRU5ErkJggg=="_s;

// A print form as the templates write it: windows-1251 declared, a wide table running over several pages.
QString printForm(int rows)
{
    // The text is a QString, already decoded, so the declared charset must not be applied to it
    // again: the Cyrillic words searched for in the PDF would come out garbled.
    QString html = u"<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=Windows-1251\">"
                   u"</head><body><h1>Товарная накладная</h1><img src=\""_s
        + kPixel + u"\" width=40 height=40><table border=1 width=\"100%\">"_s;
    for (int i = 1; i <= rows; ++i)
        html += u"<tr><td>"_s + QString::number(i) + u"</td><td>Грузоотправитель ООО «Ромашка»</td></tr>"_s;
    return html + u"</table></body></html>"_s;
}

QByteArray threePagePdf()
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setPageSize(QPageSize(QPageSize::A4));
    QPainter painter(&writer);
    for (int i = 1; i <= 3; ++i) {
        // The painter starts on a page that is already there, so only pages 2 and 3 ask for a new
        // one; asking on the first turn too would give four pages.
        if (i > 1)
            writer.newPage();
        // The point is in device units, and QPdfWriter's default is 1200 to the inch: 500 and 1500
        // are 30 and 90 points from the left and top of the printable area.
        painter.drawText(QPointF(500, 1500), u"Содержимое страницы "_s + QString::number(i));
    }
    // Ending the painter makes the writer put the closing tables of the PDF into the buffer; bytes
    // returned before that would be an unfinished file.
    painter.end();
    return bytes;
}

} // namespace

TEST(PdfPageNumbers, FooterText)
{
    // The numbers go into the last two %d, the page first and the total second: of the three in
    // the invoice case the first stays as text and the others become 4 and 9. A single %d takes
    // the page, so page 6 of 8 gives 6 and the total is dropped; a format without any comes back
    // unchanged.
    const struct
    {
        const char* format;
        int page, pages;
        const char* expected;
    } cases[] = {
        {" стр. %d из %d ", 3, 7, " стр. 3 из 7 "},
        {"Page %d/%d", 1, 1, "Page 1/1"},
        {"Протокол проверки электронной подписи стр. %d из %d ", 2, 5,
            "Протокол проверки электронной подписи стр. 2 из 5 "},
        // A document's name in front of the format is text, whatever it holds.
        {"Счёт %d %s %n 100%  стр. %d из %d ", 4, 9, "Счёт %d %s %n 100%  стр. 4 из 9 "},
        {"стр. %d", 6, 8, "стр. 6"},
        {"без номеров", 1, 2, "без номеров"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PageNumberText(QString::fromUtf8(c.format), c.page, c.pages), QString::fromUtf8(c.expected))
            << c.format;
}

TEST(PdfPageNumbers, EveryPageGetsItsNumberAndKeepsItsContent)
{
    QTemporaryDir dir;
    QByteArray pdf = threePagePdf();
    QString error;
    ASSERT_TRUE(
        StampPageNumbers(pdf, u"Протокол стр. %d из %d "_s, QMarginsF(28, 28, 28, 28), u"Times New Roman"_s, error))
        << error.toStdString();
    const QString file = dir.filePath(u"stamped.pdf"_s);
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(pdf);
    out.close();
    ASSERT_EQ(PdfProbe::pageCount(file), 3);
    for (int i = 1; i <= 3; ++i) {
        const QString text = PdfProbe::pageText(file, i);
        EXPECT_TRUE(text.contains(u"Содержимое страницы "_s + QString::number(i))) << text.toStdString();
        EXPECT_TRUE(text.contains(u"Протокол стр. "_s + QString::number(i) + u" из 3"_s)) << text.toStdString();
    }

    // Bytes that only begin like a PDF are refused with a message, and the caller keeps them as
    // they were: the stamping works on the caller's own array, so a failure must not spoil it.
    QByteArray broken("%PDF-1.4 not really");
    EXPECT_FALSE(StampPageNumbers(broken, u"%d"_s, {}, u"Times New Roman"_s, error));
    EXPECT_EQ(broken, QByteArray("%PDF-1.4 not really"));
    EXPECT_FALSE(error.isEmpty());
}

// Adds nothing but the suite's name; each test gets its own fixture object and so its own
// temporary folder, and file names may repeat between tests.
class HtmlPdf : public PdfFilesTest
{
};

TEST_F(HtmlPdf, PrintFormInLandscapeWithTheFooterOnEveryPage)
{
    TPdfPageSettings s;
    s.orientation = 1;
    s.pageNumberText = u"ТОРГ-12 № 5  стр. %d из %d "_s;
    THtml2Pdf job;
    QSignalSpy done(&job, &THtml2Pdf::finished);
    ASSERT_TRUE(job.start(printForm(60), pdf(u"Накладная.pdf"_s), s));
    EXPECT_FALSE(job.start(printForm(1), pdf(u"second.pdf"_s), s)); // one export at a time
    ASSERT_TRUE(done.wait(60000));
    ASSERT_EQ(done.size(), 1);
    // The first argument of finished is success, the second the message, which is empty on
    // success.
    ASSERT_TRUE(done.at(0).at(0).toBool()) << done.at(0).at(1).toString().toStdString();
    EXPECT_TRUE(done.at(0).at(1).toString().isEmpty());
    EXPECT_FALSE(QFile::exists(pdf(u"second.pdf"_s)));

    const QString file = pdf(u"Накладная.pdf"_s);
    const QSizeF size = PdfProbe::firstPageSize(file);
    // A4 is 210 by 297 mm; 297 / 25.4 * 72 is 841.9 points and 210 gives 595.3, so a tolerance of
    // one point covers the rounding. Orientation 1 puts the longer side across.
    EXPECT_NEAR(size.width(), 842, 1);
    EXPECT_NEAR(size.height(), 595, 1);
    const int pages = PdfProbe::pageCount(file);
    ASSERT_GE(pages, 2);
    for (int i = 1; i <= pages; ++i) {
        const QString text = PdfProbe::pageText(file, i);
        EXPECT_TRUE(text.contains(u"стр. %1 из %2"_s.arg(i).arg(pages))) << i << text.toStdString();
        EXPECT_TRUE(text.contains(u"Грузоотправитель ООО «Ромашка»"_s)) << i;
    }
    EXPECT_TRUE(PdfProbe::pageText(file, 1).contains(u"Товарная накладная"_s));
    EXPECT_GE(PdfProbe::imageCount(file), 1);
}

TEST_F(HtmlPdf, PageOverTwoMegabytesIsPrintedWhole)
{
    // Each of these 3,145,728 letters takes two bytes in UTF-8, about 6 MB in all, well over the
    // two megabytes. Being an HTML comment they print as nothing, so the paragraphs before and
    // after both belong on page 1, and a page cut short would lose the second.
    const QString padding = u"<!-- "_s + QString(3 * 1024 * 1024, u'ж') + u" -->"_s;
    const QString html = u"<html><body><p>Начало документа</p>"_s + padding + u"<p>Конец документа</p></body></html>"_s;
    TPdfPageSettings s;
    s.pageNumbers = false;
    QString error;
    ASSERT_TRUE(HtmlToPdf(html, pdf(u"big.pdf"_s), s, error)) << error.toStdString();
    const QString text = PdfProbe::pageText(pdf(u"big.pdf"_s), 1);
    EXPECT_TRUE(text.contains(u"Начало документа"_s));
    EXPECT_TRUE(text.contains(u"Конец документа"_s));
    EXPECT_FALSE(text.contains(u"Page"_s));
    EXPECT_NEAR(PdfProbe::firstPageSize(pdf(u"big.pdf"_s)).width(), 595, 1);
}

TEST_F(HtmlPdf, NothingInThePageRunsOrReachesOut)
{
    // Every address in the page but the file's leads to this listener, so a single fetch or a
    // followed refresh would raise the count.
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    int connections = 0;
    QObject::connect(&server, &QTcpServer::newConnection, [&] {
        ++connections;
        delete server.nextPendingConnection();
    });
    const QString remote = u"http://127.0.0.1:"_s + QString::number(server.serverPort());
    const QString secret = dir.filePath(u"secret.html"_s);
    // A real file with text that can be searched for: were the frame with its file address loaded,
    // the text would turn up in the PDF.
    QFile f(secret);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("<p>SECRET-FILE-TEXT</p>");
    f.close();

    // Scripts first: a stylesheet that never arrives would hold them back and hide whether they run.
    const QString html = u"<html><head><meta http-equiv=\"refresh\" content=\"0; url="_s + remote
        + u"/away\"></head><body><script>document.write('SCRIPT-RAN')</script><p>Видимый текст</p>"_s
          u"<link rel=stylesheet href=\""_s
        + remote + u"/s.css\"><img src=\""_s + remote + u"/a.png\"><iframe src=\""_s + remote
        + u"/frame\"></iframe><iframe src=\""_s + QUrl::fromLocalFile(secret).toString() + u"\"></iframe><a href=\""_s
        + remote + u"/link\">ссылка</a></body></html>"_s;
    QString error;
    ASSERT_TRUE(HtmlToPdf(html, pdf(u"safe.pdf"_s), TPdfPageSettings {}, error)) << error.toStdString();
    const QString text = PdfProbe::pageText(pdf(u"safe.pdf"_s), 1);
    EXPECT_TRUE(text.contains(u"Видимый текст"_s)) << text.toStdString();
    // The words stand in the source only inside the script, which is not printed, so they can
    // appear in the PDF only if document.write ran.
    EXPECT_FALSE(text.contains(u"SCRIPT-RAN"_s));
    EXPECT_FALSE(text.contains(u"SECRET-FILE-TEXT"_s));
    QCoreApplication::processEvents(); // deliver a connection that may have reached the listener
    EXPECT_EQ(connections, 0);
}

TEST_F(HtmlPdf, ShownPageAndTargetThatCannotBeReplaced)
{
    SafeWebPage page;
    QSignalSpy loaded(&page, &QWebEnginePage::loadFinished);
    page.setDocumentHtml(u"<html><body><p>Страница в окне просмотра</p></body></html>"_s);
    ASSERT_TRUE(loaded.wait(60000));
    ASSERT_TRUE(loaded.at(0).at(0).toBool());

    QString error;
    const QString target = pdf(u"shown.pdf"_s);
    QDir().mkpath(target); // a folder where the file should go
    EXPECT_FALSE(HtmlToPdf(&page, target, TPdfPageSettings {}, error));
    EXPECT_EQ(error,
        u"Нет доступа на запись в файл: "_s + target + u"\r\nЗакройте приложение, которое использует данный файл."_s);
    EXPECT_FALSE(HtmlToPdf(printForm(1), target, TPdfPageSettings {}, error));
    EXPECT_TRUE(error.startsWith(u"Нет доступа на запись в файл: "_s));

    // An existing PDF is replaced; an empty footer format means the default one.
    const QString file = pdf(u"replaced.pdf"_s);
    QFile old(file);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old contents");
    old.close();
    ASSERT_TRUE(HtmlToPdf(&page, file, TPdfPageSettings {}, error)) << error.toStdString();
    const QString text = PdfProbe::pageText(file, 1);
    EXPECT_TRUE(text.contains(u"Страница в окне просмотра"_s));
    // The settings were left at their defaults, so numbering is on unless switched off, and a
    // one-page document shows 1/1.
    EXPECT_TRUE(text.contains(u"Page 1/1"_s)) << text.toStdString();
}

// One unbroken run of 200 characters in a goods name (the schema allows 1,000), with the places to break
// that the print forms give it, breaks inside its cell: every amount column after it stays on the page,
// whole.
TEST_F(HtmlPdf, ALongWordWrapsInItsCellAndEveryColumnStaysOnThePage)
{
    QStringList parts(10, QString(20, u'Ж'));
    const QString name = parts.join(u"&#8203;"_s);
    const QString html = u"<html><head><meta charset=\"utf-8\"></head><body><table border=1 width=\"100%\">"
                         u"<tr><th>Наименование</th><th>Количество</th><th>Цена</th><th>Стоимость</th>"
                         u"<th>Налог</th><th>Всего</th></tr><tr><td>"_s
        + name
        + u"</td><td>11,000</td><td>222,22</td><td>3333,33</td><td>20%</td><td>4444,44</td></tr></table>"
          u"</body></html>"_s;
    TPdfPageSettings s;
    s.orientation = 1;
    s.pageNumbers = false;
    QString error;
    ASSERT_TRUE(HtmlToPdf(html, pdf(u"long.pdf"_s), s, error)) << error.toStdString();
    const QString text = PdfProbe::pageText(pdf(u"long.pdf"_s), 1);
    for (const QString& amount : {u"11,000"_s, u"222,22"_s, u"3333,33"_s, u"20%"_s, u"4444,44"_s, u"Всего"_s})
        EXPECT_TRUE(text.contains(amount)) << amount.toStdString() << " missing in:\n" << text.toStdString();
    // The letter occurs nowhere else in the page, so 200 of them mean that the wrapped word lost
    // none.
    EXPECT_EQ(text.count(u'Ж'), 200) << text.toStdString();
}

TEST_F(HtmlPdf, ProgressRisesToTheEndThroughEveryStage)
{
    // Six thousand lines as paragraphs are one piece; as table rows they are printed in pieces.
    QString paragraphs = u"<html><body>"_s;
    for (int i = 1; i <= 6000; ++i)
        paragraphs += u"<p>"_s + QString::number(i) + u" Грузоотправитель ООО «Ромашка»</p>"_s;
    paragraphs += u"</body></html>"_s;
    const struct
    {
        const char* what;
        QString html;
    } cases[] = {{"a page in one piece", paragraphs}, {"a table in pieces", printForm(6000)}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const qsizetype pieces = PdfPieces::Split(c.html).size();
        // With several pieces a stage names its part before the dots: the last four characters, a
        // space and three dots, are cut off and put back after it, so Создание PDF ... becomes
        // Создание PDF (часть 2 из 3) ... for the second of three.
        const auto stage = [pieces](QString text, qsizetype piece) {
            if (pieces == 1)
                return text;
            text.chop(4);
            return text + u" (часть %1 из %2) ..."_s.arg(piece).arg(pieces);
        };
        THtml2Pdf job;
        QList<std::pair<int, QString>> steps;
        QObject::connect(&job, &THtml2Pdf::progress, [&](int percent, const QString& text) {
            steps.append({percent, text});
        });
        QSignalSpy done(&job, &THtml2Pdf::finished);
        TPdfPageSettings s;
        s.pageNumberText = u"стр. %d из %d"_s;
        ASSERT_TRUE(job.start(c.html, pdf(u"steps.pdf"_s), s));
        ASSERT_TRUE(done.wait(120000));
        ASSERT_TRUE(done.at(0).at(0).toBool()) << done.at(0).at(1).toString().toStdString();
        ASSERT_FALSE(steps.isEmpty());
        EXPECT_EQ(steps.first(), std::make_pair(0, stage(u"Подготовка страницы для PDF ..."_s, 1)));
        EXPECT_EQ(steps.last(), std::make_pair(100, u"Запись файла PDF ..."_s));
        QStringList stages;
        for (qsizetype i = 0; i < steps.size(); ++i) {
            if (i > 0) {
                EXPECT_GE(steps[i].first, steps[i - 1].first) << i;
            }
            // Only neighbouring repeats are folded, so a stage that came back after another would
            // appear twice and fail the comparison.
            if (stages.isEmpty() || stages.last() != steps[i].second)
                stages << steps[i].second;
        }
        QStringList expected;
        for (qsizetype piece = 1; piece <= pieces; ++piece)
            expected << stage(u"Подготовка страницы для PDF ..."_s, piece) << stage(u"Создание PDF ..."_s, piece);
        // The pieces are prepared and printed one after another, then joined; a single piece has
        // no joining stage.
        if (pieces > 1)
            expected << u"Сборка PDF из частей ..."_s;
        expected << u"Нумерация страниц PDF ..."_s << u"Запись файла PDF ..."_s;
        EXPECT_EQ(stages, expected);
        if (pieces == 1) {
            // The print of six thousand lines (about 2 s here) is long enough for the estimate to move the bar
            // on its own.
            int printing = 0;
            for (const auto& [percent, text] : steps)
                printing += text == u"Создание PDF ..."_s && percent > 15 && percent < 95 ? 1 : 0;
            EXPECT_GT(printing, 0);
        } else {
            // Each piece takes its share of the bar.
            EXPECT_GT(pieces, 2);
            // More different values than pieces are wanted, at least four for three pieces, so a
            // bar that merely jumps once per piece is not enough.
            QSet<int> percents;
            for (const auto& step : steps)
                percents.insert(step.first);
            EXPECT_GT(percents.size(), pieces);
        }
        EXPECT_FALSE(job.cancelled());
    }
}

TEST_F(HtmlPdf, ACancelledExportWritesNothingAndTheJobWorksAgain)
{
    // A file of the user's where the PDF would go stays as it was, and nothing else appears beside it.
    const QString target = pdf(u"cancelled.pdf"_s);
    QFile old(target);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("the user's own file");
    old.close();
    for (const bool shownPage : {false, true}) {
        SCOPED_TRACE(shownPage ? "a page already shown" : "a page of its own");
        SafeWebPage page;
        if (shownPage) {
            QSignalSpy loaded(&page, &QWebEnginePage::loadFinished);
            page.setDocumentHtml(printForm(3000));
            ASSERT_TRUE(loaded.wait(60000));
        }
        THtml2Pdf job;
        QSignalSpy done(&job, &THtml2Pdf::finished);
        // Given up as soon as the renderer has the page to print.
        QObject::connect(&job, &THtml2Pdf::progress, &job, [&job](int, const QString& stage) {
            // The beginning is enough, because a stage printed in parts carries its number after
            // these words. The cancel is called from inside the job's own signal, so the job must
            // bear being stopped there.
            if (stage.startsWith(u"Создание PDF"_s))
                job.cancel();
        });
        TPdfPageSettings s;
        s.pageBytes = 3000 * 60;
        ASSERT_TRUE(shownPage ? job.startFromPage(&page, target, s) : job.start(printForm(3000), target, s));
        // A page already shown goes to print at once, and so the cancel may come before the start returns.
        ASSERT_TRUE(done.count() == 1 || done.wait(60000));
        // A cancel is told as an end without success and with a text of its own; cancelled() tells
        // it from a true failure.
        EXPECT_FALSE(done.at(0).at(0).toBool());
        EXPECT_EQ(done.at(0).at(1).toString(), u"Создание PDF отменено"_s);
        EXPECT_TRUE(job.cancelled());
        EXPECT_FALSE(job.busy());
        // The same job exports in full at once, while the renderer still prints what was given up: a page
        // already shown prints again once that print has answered.
        QObject::disconnect(&job, &THtml2Pdf::progress, &job, nullptr);
        const QString next = pdf(u"next.pdf"_s);
        // No wait comes between the two exports, so the job must be free to start the moment it
        // has told of the cancel.
        ASSERT_TRUE(shownPage ? job.startFromPage(&page, next, s) : job.start(printForm(3), next, s));
        ASSERT_TRUE(done.wait(60000));
        EXPECT_TRUE(done.at(1).at(0).toBool()) << done.at(1).at(1).toString().toStdString();
        EXPECT_FALSE(job.cancelled());
        EXPECT_TRUE(PdfProbe::pageText(next, 1).contains(u"Товарная накладная"_s));
        // The given-up print's late answer neither writes nor reports.
        QTest::qWait(1000);
        // One end for the cancelled export and one for the full export; a third would be the late
        // answer taken for a result.
        EXPECT_EQ(done.count(), 2);
        QFile kept(target);
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
        EXPECT_EQ(kept.readAll(), QByteArray("the user's own file"));
        // Hidden and system entries are listed too, so a temporary file left behind would show.
        // The listing is sorted by name, which puts cancelled.pdf first.
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
            (QStringList {u"cancelled.pdf"_s, u"next.pdf"_s}));
        QFile::remove(next);
    }
}

TEST(PdfTime, GrowsWithThePage)
{
    constexpr qint64 mb = 1024 * 1024;
    EXPECT_EQ(PdfTimeAllowedMs(0), 120000);
    EXPECT_EQ(PdfTimeAllowedMs(-5), 120000);
    // The allowance is two minutes plus time for the size. 200 KB is 204,800 bytes, and 204800 *
    // 30000 / 1048576 is 5859.4, cut to 5859, which makes 30 seconds a megabyte; 14 MB would then
    // get 540,000 ms, above the 408,000 asked for below.
    EXPECT_EQ(PdfTimeAllowedMs(200 * 1024), 120000 + 5859);
    // 20,000 goods rows (about 14 MB): twice the page that took 68 s here, with room to spare.
    EXPECT_GE(PdfTimeAllowedMs(14 * mb), 3 * 136000);
    // Never more than a few hours, whatever the size says.
    EXPECT_EQ(PdfTimeAllowedMs(std::numeric_limits<qint64>::max() / 2), 6 * 3600 * 1000);
}
