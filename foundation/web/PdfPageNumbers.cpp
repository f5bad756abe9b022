/*
 * Draws the footers with Qt as a second PDF and lays it over the finished one with qpdf.
 * StampPageNumbers reads the page boxes, overlayPages makes a page of the same size for each with
 * the text from PageNumberText, and each of those becomes a form XObject on its document page. The
 * two PDFs are matched by index alone, so their page counts and order must agree. The caller's
 * bytes are replaced last, after the steps that can throw.
 */
#include "PdfPageNumbers.h"

#include "QpdfBytes.h"

#include <QBuffer>
#include <QFont>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>

#include <exception>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

constexpr double kFooterPt = 10; // font size of the footer line
constexpr double kEdgePt = 6; // distance from the page edge when a margin is too small to hold the line

// A PDF box in points; its lower left corner need not be at 0, 0, so the size is taken as a
// difference.
struct PageBox
{
    double x0, y0, x1, y1;
    double width() const { return x1 - x0; }
    double height() const { return y1 - y0; }
};

// One overlay page per document page, of the same size, with nothing on it but the footer line.
QByteArray overlayPages(
    const std::vector<PageBox>& boxes, const QString& format, const QMarginsF& margins, const QString& fontName)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    // At 72 dots per inch one painter unit is one point, so boxes and margins are used
    // unconverted.
    writer.setResolution(72);
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    const auto sizeOf = [](const PageBox& b) {
        return QPageSize(QSizeF(b.width(), b.height()), QPageSize::Point, QString(), QPageSize::ExactMatch);
    };
    // The painter opens the first page as it begins, so that page's size is set before it; boxes
    // must not be empty.
    writer.setPageSize(sizeOf(boxes.front()));
    QPainter painter(&writer);
    QFont font(fontName);
    font.setPointSizeF(kFooterPt);
    painter.setFont(font);
    const int pages = int(boxes.size());
    for (int i = 0; i < pages; ++i) {
        const PageBox& b = boxes[size_t(i)];
        if (i > 0) {
            writer.setPageSize(sizeOf(b));
            writer.newPage();
        }
        const double lineHeight = painter.fontMetrics().height();
        // The footer is centred in a band as high as the bottom margin. With a line height of 12,
        // a margin of 40 is kept, while one of 10 is below 12 + 6 and gives a band of 18.
        const double bottom = margins.bottom() >= lineHeight + kEdgePt ? margins.bottom() : lineHeight + kEdgePt;
        const double right = margins.right() >= kEdgePt * 2 ? margins.right() : kEdgePt;
        const QRectF line(0, b.height() - bottom, b.width() - right, bottom);
        painter.drawText(line, Qt::AlignRight | Qt::AlignVCenter, PageNumberText(format, i + 1, pages));
    }
    // Ending the painter completes the PDF; the bytes are not a whole file before that.
    painter.end();
    return bytes;
}

PageBox boxOf(QPDFPageObjectHelper& page)
{
    const QPDFObjectHandle::Rectangle r = page.getMediaBox().getArrayAsRectangle();
    return {r.llx, r.lly, r.urx, r.ury};
}

} // namespace

// Looks from the end, so a "%d" inside a document's name in front stays: "A%d %d/%d" for page 2 of
// 7 gives "A%d 2/7".
QString PageNumberText(const QString& format, int page, int pages)
{
    QString text = format;
    const qsizetype last = text.lastIndexOf(u"%d"_s);
    if (last < 0)
        return text;
    // A start of -1 would mean the last character to lastIndexOf, hence the test for a match at 0.
    const qsizetype first = last > 0 ? text.lastIndexOf(u"%d"_s, last - 1) : -1;
    if (first < 0)
        return text.replace(last, 2, QString::number(page));
    // The later place is filled first, so the offset of the earlier one still holds.
    text.replace(last, 2, QString::number(pages));
    return text.replace(first, 2, QString::number(page));
}

bool StampPageNumbers(
    QByteArray& pdf, const QString& format, const QMarginsF& marginsPt, const QString& fontName, QString& errorText)
{
    try {
        QPDF doc;
        doc.setSuppressWarnings(true);
        doc.processMemoryFile("document", pdf.constData(), size_t(pdf.size()));
        std::vector<QPDFPageObjectHelper> pages = QPDFPageDocumentHelper(doc).getAllPages();
        if (pages.empty())
            return true;
        std::vector<PageBox> boxes;
        for (QPDFPageObjectHelper& page : pages)
            boxes.push_back(boxOf(page));

        const QByteArray overlayBytes = overlayPages(boxes, format, marginsPt, fontName);
        // Copied streams may still be read from the overlay's bytes when doc is written, so both
        // stay in scope until then.
        QPDF overlay;
        overlay.setSuppressWarnings(true);
        overlay.processMemoryFile("overlay", overlayBytes.constData(), size_t(overlayBytes.size()));
        std::vector<QPDFPageObjectHelper> overlayPageList = QPDFPageDocumentHelper(overlay).getAllPages();
        if (overlayPageList.size() != pages.size()) {
            errorText = u"Не удалось нанести номера страниц на PDF"_s;
            return false;
        }

        for (size_t i = 0; i < pages.size(); ++i) {
            QPDFPageObjectHelper& page = pages[i];
            QPDFObjectHandle form = doc.copyForeignObject(overlayPageList[i].getFormXObjectForPage());
            // A resource dictionary shared with other pages is copied here, so the new entry goes
            // to this page.
            QPDFObjectHandle resources = page.getAttribute("/Resources", true);
            if (!resources.isDictionary()) {
                resources = QPDFObjectHandle::newDictionary();
                page.getObjectHandle().replaceKey("/Resources", resources);
            }
            if (!resources.getKey("/XObject").isDictionary())
                resources.replaceKey("/XObject", QPDFObjectHandle::newDictionary());
            int suffix = 1;
            const std::string name = resources.getUniqueResourceName("/Fx", suffix);
            resources.getKey("/XObject").replaceKey(name, form);
            const std::string placement = page.placeFormXObject(form, name, page.getMediaBox().getArrayAsRectangle());
            // The page's own drawing is closed off first, so a state it leaves behind cannot move the footer.
            page.addPageContents(doc.newStream("q\n"), true);
            // The first Q undoes the q put in front of the page's content; the footer then has a q
            // and Q of its own.
            page.addPageContents(doc.newStream("\nQ\nq\n" + placement + "\nQ\n"), false);
        }

        pdf = WrittenPdf(doc);
        return true;
    } catch (const std::exception& e) {
        errorText = u"Не удалось нанести номера страниц на PDF: "_s + QString::fromLocal8Bit(e.what());
        return false;
    }
}
