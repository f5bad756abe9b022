#pragma once

#include "ArchiveEntries.h"

#include <QDate>
#include <QString>

// The diagnostic report: the engine's log, a copy of the ini file with its secret settings masked, the
// workstation configuration copies, the error copies of the last four days and the log files of the last
// six, packed into one archive for the maker's support. Files that do not exist are left out.
namespace DiagnosticReport {

// Where the embedded database engine writes its log: the engine's root folder when FIREBIRD names it,
// the distribution's log folder, else the program folder. The first readable one; the program folder's
// name when none is.
QString FirebirdLogFile();

// The entries in their order; `maskedIni` is the file that stands for the ini file (under the ini's own
// name). `today` is the local date the days count back from.
TArchiveEntries Entries(const QString& maskedIni, const QDate& today);

// Writes the masked ini copy into `workFolder` and packs every entry into `archive` (maximum compression).
// False with the error text.
[[nodiscard]] bool Write(const QString& archive, const QString& workFolder, const QDate& today, QString& error);

} // namespace DiagnosticReport

namespace DiagnosticReport {
// The participant ID of the maker's support, the report's recipient: "[Install]" "SupportID", empty by
// default (then the report is only saved).
QString SupportParticipantId();
} // namespace DiagnosticReport
