#pragma once

#include <QString>

// What the windows of the exchange need to know of an FNS file without reading the formats themselves.
namespace FileIdentity {

// The file's FNS identifier (ИдФайл), empty when it has none.
QString Identifier(const QString& file);
// The document type code of the file, `defaultCode` when it is of no known kind.
int DocType(const QString& file, int defaultCode);

} // namespace FileIdentity
