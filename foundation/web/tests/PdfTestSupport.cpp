/*
 * Reads a finished PDF back for the tests: text and images through the poppler command-line tools,
 * pages and sizes through libqpdf. A tool that cannot start, runs over a minute or exits with an
 * error yields empty output, while an unreadable file makes libqpdf throw.
 */
#include "PdfTestSupport.h"

#include <QFile>
#include <QProcess>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>

using namespace Qt::StringLiterals;

namespace PdfProbe {

namespace {
QByteArray run(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return {};
    return p.readAllStandardOutput();
}
} // namespace

QString pageText(const QString& pdfFile, int page)
{
    const QString n = QString::number(page);
    return QString::fromUtf8(
        run(u"pdftotext"_s, {u"-enc"_s, u"UTF-8"_s, u"-f"_s, n, u"-l"_s, n, u"-layout"_s, pdfFile, u"-"_s}));
}

int pageCount(const QString& pdfFile)
{
    QPDF doc;
    doc.processFile(QFile::encodeName(pdfFile).constData());
    return int(QPDFPageDocumentHelper(doc).getAllPages().size());
}

QSizeF firstPageSize(const QString& pdfFile)
{
    QPDF doc;
    doc.processFile(QFile::encodeName(pdfFile).constData());
    auto pages = QPDFPageDocumentHelper(doc).getAllPages();
    const auto r = pages.front().getMediaBox().getArrayAsRectangle();
    return QSizeF(r.urx - r.llx, r.ury - r.lly);
}

int imageCount(const QString& pdfFile)
{
    // The listing has two heading lines, then one line per image.
    const QList<QByteArray> lines = run(u"pdfimages"_s, {u"-list"_s, pdfFile}).trimmed().split('\n');
    // Trimming drops the last line end, which would count as a line. Empty output still splits
    // into one entry, so a failed tool gives -1 and not 0.
    return int(lines.size()) - 2;
}

} // namespace PdfProbe
