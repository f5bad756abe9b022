#pragma once

#include <QByteArray>
#include <QMarginsF>
#include <QString>

// Page numbers stamped onto a finished PDF: WebEngine prints no headers or footers of its own, so each
// page gets an overlay with its footer line.

// The footer of one page. The format's last two "%d" take the page number and the page count; every other
// character, "%" included, stands as it is (the format carries a document's name, which is outside text).
// A format with one "%d" gets the page number only.
QString PageNumberText(const QString& format, int page, int pages);

// Stamps PageNumberText(format, page, pages) at the bottom right of every page, inside the bottom and right
// margins (in points) when they leave room for it, else close to the page's edge. False with the error
// text when the PDF cannot be read or written; the bytes are then unchanged.
[[nodiscard]] bool StampPageNumbers(
    QByteArray& pdf, const QString& format, const QMarginsF& marginsPt, const QString& fontName, QString& errorText);
