#pragma once

#include <QByteArray>
#include <QSizeF>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// What a reader of the PDF sees, through the poppler tools the project installs.
namespace PdfProbe {

// The text of one page (1-based), empty when the tool fails.
QString pageText(const QString& pdfFile, int page);

// Number of pages and the first page's size in points, from libqpdf.
int pageCount(const QString& pdfFile);
QSizeF firstPageSize(const QString& pdfFile);

// Number of images the PDF draws.
int imageCount(const QString& pdfFile);

} // namespace PdfProbe

// A test that writes its PDFs into a folder of its own, gone with the test.
class PdfFilesTest : public ::testing::Test
{
protected:
    QString pdf(const QString& name) const { return dir.filePath(name); }
    QTemporaryDir dir;
};
