#pragma once

#include <QString>

// The classifier names the legacy forms print: the built-in reference lists, read-only, shared by every
// renderer of the run.
namespace LegacyLookups {

// The unit's national designation; `defaultName` for a code the list lacks.
QString Okei(int code, const QString& defaultName = {});
// The country's name; `defaultName` for a code the list lacks.
QString Country(int code, const QString& defaultName = {});

} // namespace LegacyLookups
