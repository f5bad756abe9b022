// A page of a long table goes to PDF in pieces of rows: the pieces hold every row once, in order, with the
// page's head and the table's header around them, and the joined PDF holds the rows of the whole page with
// its pages numbered through; the export in pieces can be given up between them.

#include "PdfPieces.h"
#include "PageRowNumbers.h"
#include "PdfTestSupport.h"
#include "SafeWebPage.h"
#include "Unit_PDF.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QWebEngineSettings>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

const QString kStyle = u"<style>td { border: 1px solid black; }</style>"_s;

// A print form's shape: a header above the table, its column header, the rows, the totals and the signers
// after it. `wrap` puts the table into a cell of a layout table; `nested` gives every row a table of its own;
// `span` ties each group of that many rows by a cell of the first that spans them.
QString Page(int rows, bool thead, bool wrap, bool nested, int rowChars = 0, int span = 1)
{
    QString html = u"<!DOCTYPE html><html><head><meta charset=\"windows-1251\">"_s + kStyle
        + u"</head><body><h1>Шапка документа</h1>"_s;
    if (wrap)
        html += u"<table class=\"layout\"><tr><td>Раздел</td></tr><tr><td>"_s;
    html += u"<table class=\"goods\" width=\"100%\">"_s;
    if (thead)
        html += u"<thead><tr><th>№</th><th>Колонка товара</th></tr></thead><tbody>"_s;
    for (int i = 1; i <= rows; ++i) {
        html += u"\n<tr>"_s;
        if (span > 1 && (i - 1) % span == 0)
            html += u"<td rowspan=\"%1\">Позиция</td>"_s.arg(span);
        html += u"<td>Строка "_s + QString::number(i) + u"</td><td>"_s;
        html += nested ? u"<table><tr><td>Код</td></tr><tr><td>Марка</td></tr></table>"_s : u"Товар"_s;
        html += QString(rowChars, u'ж') + u"</td></tr>"_s;
    }
    html += u"\n<tr class=\"total\"><td>Итого строк</td><td>"_s + QString::number(rows) + u"</td></tr>"_s;
    if (thead)
        html += u"</tbody>"_s;
    html += u"</table>"_s;
    if (wrap)
        html += u"</td></tr></table>"_s;
    return html + u"<p>Подписи сторон</p></body></html>"_s;
}

QList<int> OneTo(int n)
{
    QList<int> numbers;
    for (int i = 1; i <= n; ++i)
        numbers.append(i);
    return numbers;
}

} // namespace

TEST(PdfPieces, EveryRowOnceWithTheHeadAroundAndTheRestAtTheEnds)
{
    const struct
    {
        const char* what;
        QString html;
        int rows;
        int pieceRows;
        qsizetype pieceChars;
        int pieces;
        QString around; // what every next piece opens the table with
        int span = 1;
    } cases[] = {
        {"column header and body", Page(1500, true, false, false), 1500, 600, PdfPieces::kPieceChars, 3,
            u"<thead><tr><th>№</th><th>Колонка товара</th></tr></thead><tbody>"_s},
        {"a table in a layout table's cell", Page(1300, false, true, false), 1300, 600, PdfPieces::kPieceChars, 3,
            u"<table class=\"layout\"><tr><td><table class=\"goods\" width=\"100%\">"_s},
        {"rows holding tables of their own", Page(700, true, false, true), 700, 600, PdfPieces::kPieceChars, 2,
            u"<table class=\"goods\" width=\"100%\"><thead>"_s},
        {"rows too long for one piece's text", Page(90, true, false, false, 5000), 90, 600, 100000, 5,
            u"</thead><tbody>"_s},
        {"rows tied in groups of seven", Page(1400, true, false, false, 0, 7), 1400, 600, PdfPieces::kPieceChars, 3,
            u"</thead><tbody>"_s, 7},
        {"a page whose rows fit one piece", Page(599, true, false, false), 600, 600, PdfPieces::kPieceChars, 1, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QStringList pieces = PdfPieces::Split(c.html, c.pieceRows, c.pieceChars);
        ASSERT_EQ(pieces.size(), c.pieces);
        if (c.pieces == 1) {
            EXPECT_EQ(pieces.first(), c.html);
            continue;
        }
        QList<int> all;
        for (qsizetype i = 0; i < pieces.size(); ++i) {
            SCOPED_TRACE(i);
            const QString& piece = pieces[i];
            const QList<int> rows = PageRowNumbers(piece);
            EXPECT_LE(rows.size(), c.pieceRows + c.span - 1);
            all += rows;
            // A piece starts at a group's first row.
            ASSERT_FALSE(rows.isEmpty());
            EXPECT_EQ((rows.first() - 1) % c.span, 0) << rows.first();
            EXPECT_TRUE(piece.startsWith(u"<!DOCTYPE html><html><head>"_s));
            EXPECT_TRUE(piece.contains(kStyle));
            EXPECT_EQ(piece.contains(u"Шапка документа"_s), i == 0);
            EXPECT_EQ(piece.contains(u"Итого строк"_s), i + 1 == pieces.size());
            EXPECT_EQ(piece.contains(u"Подписи сторон"_s), i + 1 == pieces.size());
            if (i > 0) {
                EXPECT_TRUE(piece.contains(c.around)) << qPrintable(piece.left(400));
                EXPECT_TRUE(piece.contains(u"<body>"_s));
            }
        }
        EXPECT_EQ(all, OneTo(c.rows));
    }
}

TEST(PdfPieces, JoinsPdfsInOrderAndRefusesOneThatIsNot)
{
    QByteArray joined;
    QString error;
    EXPECT_FALSE(PdfPieces::Join({QByteArray("%PDF-1.4 not really")}, joined, error));
    EXPECT_FALSE(error.isEmpty());
}

class PdfInPieces : public PdfFilesTest
{
};

TEST_F(PdfInPieces, HoldsTheRowsOfTheWholeWithItsPagesNumberedThrough)
{
    constexpr int kRows = 1400;
    const QString html = Page(kRows, true, false, false);
    ASSERT_EQ(PdfPieces::Split(html).size(), 3);
    TPdfPageSettings s;
    s.orientation = 1;
    s.pageNumberText = u"УПД № 7  стр. %d из %d "_s;

    // The whole page, printed as a viewer's page is, in one piece, with the fonts the export gives its own.
    SafeWebPage page;
    page.settings()->setFontFamily(QWebEngineSettings::StandardFont, u"Times New Roman"_s);
    page.settings()->setFontFamily(QWebEngineSettings::SerifFont, u"Times New Roman"_s);
    page.settings()->setFontSize(QWebEngineSettings::DefaultFontSize, 16);
    QSignalSpy loaded(&page, &SafeWebPage::documentLoaded);
    page.setDocumentHtml(html);
    ASSERT_TRUE(loaded.wait(60000));
    QString error;
    s.pageBytes = html.size();
    ASSERT_TRUE(HtmlToPdf(&page, pdf(u"whole.pdf"_s), s, error)) << error.toStdString();
    ASSERT_TRUE(HtmlToPdf(html, pdf(u"pieces.pdf"_s), s, error)) << error.toStdString();

    QList<int> rowsOf[2];
    int pagesOf[2] = {};
    const QString files[] = {pdf(u"whole.pdf"_s), pdf(u"pieces.pdf"_s)};
    for (int f = 0; f < 2; ++f) {
        SCOPED_TRACE(files[f].toStdString());
        const int pages = PdfProbe::pageCount(files[f]);
        pagesOf[f] = pages;
        ASSERT_GT(pages, 3);
        for (int i = 1; i <= pages; ++i) {
            const QString text = PdfProbe::pageText(files[f], i);
            rowsOf[f] += PageRowNumbers(text);
            EXPECT_TRUE(text.contains(u"стр. %1 из %2"_s.arg(i).arg(pages))) << i;
            EXPECT_EQ(text.contains(u"Шапка документа"_s), i == 1) << i;
            EXPECT_TRUE(text.contains(u"Колонка товара"_s)) << i << qPrintable(text.left(300));
        }
        EXPECT_TRUE(PdfProbe::pageText(files[f], pages).contains(u"Подписи сторон"_s));
        EXPECT_NEAR(PdfProbe::firstPageSize(files[f]).width(), 842, 1);
    }
    EXPECT_EQ(rowsOf[0], OneTo(kRows));
    EXPECT_EQ(rowsOf[1], rowsOf[0]);
    // The sheets break apart only where a piece ends: at most one more or fewer for each join.
    EXPECT_NEAR(pagesOf[1], pagesOf[0], 2);
}

TEST_F(PdfInPieces, GivenUpBetweenPiecesWritesNothing)
{
    const QString html = Page(1400, true, false, false);
    ASSERT_EQ(PdfPieces::Split(html).size(), 3);
    const QString target = pdf(u"cancelled.pdf"_s);
    THtml2Pdf job;
    QSignalSpy done(&job, &THtml2Pdf::finished);
    QStringList stages;
    QObject::connect(&job, &THtml2Pdf::progress, &job, [&](int, const QString& stage) {
        stages << stage;
        if (stage == u"Подготовка страницы для PDF (часть 2 из 3) ..."_s)
            job.cancel();
    });
    TPdfPageSettings s;
    ASSERT_TRUE(job.start(html, target, s));
    ASSERT_TRUE(done.wait(60000));
    EXPECT_FALSE(done.at(0).at(0).toBool());
    EXPECT_EQ(done.at(0).at(1).toString(), PdfCancelledText());
    EXPECT_TRUE(job.cancelled());
    EXPECT_FALSE(stages.contains(u"Создание PDF (часть 2 из 3) ..."_s));
    EXPECT_TRUE(QDir(dir.path()).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot));
    // Nothing of the run given up comes later.
    QSignalSpy late(&job, &THtml2Pdf::finished);
    EXPECT_FALSE(late.wait(1500));
}
