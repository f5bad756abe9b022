#pragma once

#include "ArchiveEntries.h"

#include <QDate>
#include <QString>

// The diagnostic report: the engine's log, a copy of the ini file with its secret settings masked, the
// workstation configuration copies, the error copies of the last four days and the log files of the last
// six, packed into one archive for the maker's support. Files that do not exist are left out; no URL in any
// of them carries its user name and password to support.
namespace DiagnosticReport {

// The engine's log of this installation: the program folder's "firebird.log".
QString FirebirdLogFile();

// The machine-wide engine logs (the engine's root folder when FIREBIRD names it, the distribution's log
// folder): they serve every installation on the machine, so the report takes only their entries that
// name `programDir`.
QStringList SharedFirebirdLogs();
// The entries of an engine log (a line at the left margin and the indented or blank lines under it)
// that name `programDir`, in their order; empty when none does.
QByteArray EntriesNaming(const QByteArray& log, const QString& programDir);

// The entries in their order; `maskedIni` is the file that stands for the ini file (under the ini's own
// name), `engineLog` the one for "firebird.log". `today` is the local date the days count back from.
TArchiveEntries Entries(const QString& maskedIni, const QDate& today, const QString& engineLog = FirebirdLogFile());

// Every entry whose text holds a URL with user information ("https://user:password@host/") is packed from
// a masked copy in `workFolder` instead (MaskUrlCredentials); gives the copies written.
QStringList MaskUrlsOfEntries(TArchiveEntries& entries, const QString& workFolder);

// Writes the masked ini copy (and, without an engine log of the program folder, the shared logs' entries
// about this installation) into `workFolder` and packs every entry into `archive` (maximum compression).
// False with the error text.
[[nodiscard]] bool Write(const QString& archive, const QString& workFolder, const QDate& today, QString& error);

} // namespace DiagnosticReport

namespace DiagnosticReport {
// The participant ID of the maker's support, the report's recipient: "[Install]" "SupportID", empty by
// default (then the report is only saved).
QString SupportParticipantId();
} // namespace DiagnosticReport
