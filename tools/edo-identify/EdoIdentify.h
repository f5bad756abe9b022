#pragma once

#include <QString>

// One line per document file for edo-inspect:
//   FILE<TAB>type=CODE<TAB>sender=ID<TAB>recipient=ID<TAB>date=yyyyMMdd<TAB>guid=GUID<TAB>schema=RESULT
// where RESULT is "ok", "missing" (no schema found for the file) or "error: " and the first error, and,
// for the kinds the format readers know, a last field read=SUMMARY or read=error: TEXT. The type is the
// one the informal sending assigns (80 for a file of no known kind). Each format reader adds its summary
// to the table in EdoIdentify.cpp.
namespace EdoInspect {

// The line for one file (without the line break). `readable` is cleared when the file cannot be read.
QString Line(const QString& file, bool* readable = nullptr);

} // namespace EdoInspect
