#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// A page of a long table laid out for print in pieces of rows: the page engine needs about 200 KB for each
// row it prints, and it frees nothing of one page until the page is gone, so a page of 5,000 rows printed
// whole took it to 2.4 GB. Each piece is a page of its own: the first holds everything before the table and
// its first rows, every next one the page's head (its styles), the table's opening with its header rows and
// its next rows, and the last one also everything after the table (totals, signatures). The PDFs of the
// pieces, joined in order, hold the same rows as the PDF of the whole page.
namespace PdfPieces {

// Rows of one piece: at most this many, and no more of them than take kPieceChars of the page's text
// (a row of the 2020 forms may carry thousands of marking codes).
inline constexpr int kPieceRows = 500;
inline constexpr qsizetype kPieceChars = 2 << 20;

// The pieces of the page. A page whose longest run of table rows fits in one piece is its only piece,
// unchanged.
QStringList Split(const QString& html, int pieceRows = kPieceRows, qsizetype pieceChars = kPieceChars);

// The PDFs given, their pages in order, as one PDF; with a range (1-based, inclusive; 0 for no bound) only
// the pages of the joined file within it. False with the error text when one cannot be read or the result
// cannot be written.
[[nodiscard]] bool Join(
    const QList<QByteArray>& pdfs, QByteArray& joined, QString& errorText, int fromPage = 0, int toPage = 0);

} // namespace PdfPieces
