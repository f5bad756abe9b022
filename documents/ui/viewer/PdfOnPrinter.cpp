/*
 * Prints a PDF by rendering one page at a time to an image and painting it on the printer. start()
 * loads the file and fixes the page order, then paintNext() handles one entry of that order and
 * queues itself again through a zero timer. cancel() just raises a flag that the next turn reads.
 * Failures, cancellation and normal completion all pass through finish(), which reports once.
 */
#include "PdfOnPrinter.h"

#include <QFile>
#include <QImage>
#include <QPrinter>
#include <QTimer>

#include <algorithm>

using namespace Qt::StringLiterals;

QList<int> PrintedPageOrder(int pageCount, int fromPage, int toPage, bool lastFirst, int copies, bool collate)
{
    // Pages 2 to 4 of 10, last first, in two copies: the range gives 1, 2, 3, reversed to 3, 2, 1.
    // Collated this is 3, 2, 1, 3, 2, 1; otherwise 3, 3, 2, 2, 1, 1.
    if (pageCount <= 0)
        return {};
    if (fromPage == 0 && toPage == 0) {
        fromPage = 1;
        toPage = pageCount;
    }
    // A range past the end is cut, so 8 to 12 of 10 pages prints 8 to 10. One that starts after
    // its end gives an empty list, which start() reports as an error.
    fromPage = qMax(1, fromPage);
    toPage = qMin(pageCount, toPage);
    QList<int> pages;
    for (int page = fromPage; page <= toPage; ++page)
        pages.append(page - 1);
    if (lastFirst)
        std::reverse(pages.begin(), pages.end());
    copies = qMax(1, copies);
    QList<int> order;
    if (collate) {
        for (int copy = 0; copy < copies; ++copy)
            order += pages;
    } else {
        for (int page : pages)
            for (int copy = 0; copy < copies; ++copy)
                order.append(page);
    }
    return order;
}

TPdfOnPrinter::TPdfOnPrinter(QPrinter& printer, QObject* parent)
    : QObject(parent)
    , m_printer(printer)
{
}

TPdfOnPrinter::~TPdfOnPrinter()
{
    // Aborting comes before end(), because end() would complete the job. No finished() is emitted
    // from here.
    if (m_painter.isActive()) {
        (void)m_printer.abort();
        m_painter.end();
    }
}

void TPdfOnPrinter::start(const QString& pdfFile)
{
    if (m_pdf.load(pdfFile) != QPdfDocument::Error::None) {
        // Failures are reported on a later turn too, so finished() never arrives while start() is
        // still running.
        QTimer::singleShot(0, this, [this] { finish(false, u"Не удалось прочитать PDF для печати"_s); });
        return;
    }
    // A printer that makes its copies itself is given each page once, as the view's print gives it.
    const int copies = m_printer.supportsMultipleCopies() ? 1 : m_printer.copyCount();
    const bool whole = m_printer.printRange() != QPrinter::PageRange;
    m_order = PrintedPageOrder(m_pdf.pageCount(), whole ? 0 : m_printer.fromPage(), whole ? 0 : m_printer.toPage(),
        m_printer.pageOrder() == QPrinter::LastPageFirst, copies, m_printer.collateCopies());
    if (m_order.isEmpty()) {
        QTimer::singleShot(0, this, [this] { finish(false, u"В выбранном диапазоне нет страниц"_s); });
        return;
    }
    QTimer::singleShot(0, this, &TPdfOnPrinter::paintNext);
}

void TPdfOnPrinter::cancel()
{
    m_cancelled = true;
}

void TPdfOnPrinter::paintNext()
{
    if (m_finished)
        return;
    if (m_cancelled) {
        finish(false, u"Печать отменена"_s);
        return;
    }
    // begin() already opens the first sheet, so newPage() is called for the later ones; calling it
    // for the first would leave a blank sheet.
    if (m_next == 0) {
        if (!m_painter.begin(&m_printer)) {
            finish(false, u"Не удалось начать печать"_s);
            return;
        }
    } else if (!m_printer.newPage()) {
        finish(false, u"Не удалось перейти к следующему листу"_s);
        return;
    }
    // The PDF's sheet is the whole paper, margins included; the painter's origin is the printable area's corner
    // unless the printer prints the full page.
    const QRect paper = m_printer.paperRect(QPrinter::DevicePixel).toRect();
    // With a printable area starting at (100, 100), the image is drawn from (-100, -100) and its
    // corner meets the paper's corner.
    const QRect target = paper.translated(-m_printer.pageRect(QPrinter::DevicePixel).toRect().topLeft());
    const QImage image = m_pdf.render(m_order.at(m_next), paper.size());
    if (image.isNull()) {
        finish(false, u"Не удалось подготовить лист %1 для печати"_s.arg(m_order.at(m_next) + 1));
        return;
    }
    m_painter.drawImage(target, image);
    // From here m_next is both the number of pages done and the index of the next one.
    ++m_next;
    emit progress(m_next, int(m_order.size()));
    if (m_next == m_order.size()) {
        const bool ended = m_painter.end();
        finish(ended, ended ? QString() : u"Не удалось завершить печать"_s);
        return;
    }
    QTimer::singleShot(0, this, &TPdfOnPrinter::paintNext);
}

void TPdfOnPrinter::finish(bool ok, const QString& errorText)
{
    if (m_finished)
        return;
    m_finished = true;
    // After a normal end the painter is inactive, so this branch is for jobs broken off midway.
    if (m_painter.isActive()) {
        // Where the job can be given up it is; an engine that cannot (the PDF file's) still ends its
        // file, which a given-up print does not leave behind.
        const bool aborted = m_printer.abort();
        m_painter.end();
        if (!aborted && !m_printer.outputFileName().isEmpty())
            QFile::remove(m_printer.outputFileName());
    }
    m_pdf.close();
    emit finished(ok, errorText);
}
