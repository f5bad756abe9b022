#pragma once

#include <QByteArray>
#include <QString>

// The one place where windows-1251 bytes and text meet. FNS files, exchange packets and templates are
// windows-1251; everything in memory is QString.
namespace Cp1251 {

// Bytes to text; every byte has a meaning except 0x98, which becomes U+FFFD.
QString decode(const QByteArray& bytes);

// Text to bytes. A character outside the code page becomes '?' and, when `lossless` is given, clears it;
// callers that write XML use libxml2's own encoder instead, which writes such characters as "&#N;".
QByteArray encode(const QString& text, bool* lossless = nullptr);

// True when every character of the text has a windows-1251 byte.
bool canEncode(const QString& text);

// Upper and lower case by the Windows-1251 rules (Cyrillic and Latin letters, "ё"/"Ё").
QString upper(const QString& text);
QString lower(const QString& text);

} // namespace Cp1251
