#pragma once

#include <QString>

// One line per document file for edo-inspect:
//   FILE<TAB>type=CODE<TAB>sender=ID<TAB>recipient=ID<TAB>date=yyyyMMdd<TAB>guid=GUID<TAB>schema=RESULT
// where RESULT is "ok", "missing" (no schema found for the file; "missing: " and the reason when no schema
// is installed at all) or "error: " and the first error: the schema's, or why the file cannot be looked at
// (missing, unreadable, empty, not XML, XML in UTF-16). For the kinds the format readers know, a last field
// read=SUMMARY or read=error: TEXT follows. The type is the one the informal sending assigns (80 for a file of
// no known kind). Each format reader adds its summary to the table in EdoIdentify.cpp.
namespace EdoInspect {

// The line for one file (without the line break). `passed` is set when the file could be read and did
// not fail its schema check (a file without a schema to check passes).
QString Line(const QString& file, bool* passed = nullptr);

} // namespace EdoInspect
