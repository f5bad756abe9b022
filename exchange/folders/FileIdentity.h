#pragma once

#include "DocKind.h"

#include <QString>

// What the windows of the exchange need to know of an FNS file without reading the formats themselves.
namespace FileIdentity {

// The file's FNS identifier (ИдФайл), empty when it has none.
QString Identifier(const QString& file);
// The document type code of the file, `defaultCode` when it is of no known kind.
DocKind DocType(const QString& file, DocKind defaultCode);

} // namespace FileIdentity
