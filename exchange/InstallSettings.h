#pragma once

#include <QDate>
#include <QString>

// Settings of the installation that used to be built into the program: the developer-console access code,
// the installer's download address and the report service with its access token. All sit in the ini
// section "Install"; only the console code has a default (built from the day).
namespace InstallSettings {

inline const QString kSection = QStringLiteral("Install");
inline const QString kConsoleCodeKey = QStringLiteral("ConsoleCode");
inline const QString kDownloadUrlKey = QStringLiteral("DownloadURL");
inline const QString kReportServiceUrlKey = QStringLiteral("ReportServiceURL");
inline const QString kReportServiceTokenKey = QStringLiteral("ReportServiceToken");

// The console code of a day when none is set: 40 hexadecimal characters, a new one every day.
QString DayConsoleCode(const QDate& day);
// The code the console asks for on `today`: the set one, or the day's code when the setting is empty.
QString ConsoleCode(const QDate& today, const QString& iniFile = {});
// True when the typed answer is the code of `today` (letter case ignored).
bool ConsoleCodeMatches(const QString& answer, const QDate& today, const QString& iniFile = {});

QString DownloadURL(const QString& iniFile = {});
QString ReportServiceURL(const QString& iniFile = {});
QString ReportServiceToken(const QString& iniFile = {});
// The token's form: an upper-case GUID with dashes followed by 8 upper-case Latin letters (44 characters).
bool IsValidReportToken(const QString& token);

// Registers the values in force (and the console code of `today`) with the log, which then writes "***" for
// each of them.
void RegisterSecrets(const QDate& today, const QString& iniFile = {});

} // namespace InstallSettings
