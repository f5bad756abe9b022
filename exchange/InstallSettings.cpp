/*
 * Reads the installation's settings from the ini file, trimmed and with no cache, so a changed
 * value counts at the next call. ConsoleCode puts the day's code in place of an empty setting, and
 * both the comparison and RegisterSecrets go through it.
 */
#include "InstallSettings.h"

#include "SecretSettings.h"
#include "Unit_FS.h"
#include "Unit_Files.h"
#include "Unit_Log.h"

#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace InstallSettings {

namespace {

QString read(const QString& key, const QString& iniFile)
{
    return INI_Read(kSection, key, QString(), iniFile).trimmed();
}

} // namespace

QString DayConsoleCode(const QDate& day)
{
    return Str_SHA1_s(u"Quillvane.ЭДО: консоль разработчика "_s + day.toString(u"yyyyMMdd"_s));
}

QString ConsoleCode(const QDate& today, const QString& iniFile)
{
    const QString set = read(kConsoleCodeKey, iniFile);
    return set.isEmpty() ? DayConsoleCode(today) : set;
}

bool ConsoleCodeMatches(const QString& answer, const QDate& today, const QString& iniFile)
{
    // An empty answer is refused before any comparison.
    return !answer.isEmpty() && answer.compare(ConsoleCode(today, iniFile), Qt::CaseInsensitive) == 0;
}

QString DownloadURL(const QString& iniFile)
{
    return read(kDownloadUrlKey, iniFile);
}

QString ReportServiceURL(const QString& iniFile)
{
    return read(kReportServiceUrlKey, iniFile);
}

QString ReportServiceToken(const QString& iniFile)
{
    return read(kReportServiceTokenKey, iniFile);
}

bool IsValidReportToken(const QString& token)
{
    static const QRegularExpression form(u"^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}[A-Z]{8}$"_s);
    // Anchored at both ends: 36 characters of GUID and 8 letters make the 44, and lower case
    // fails.
    return form.match(token).hasMatch();
}

void RegisterSecrets(const QDate& today, const QString& iniFile)
{
    for (const SecretSetting& s : SecretSettings()) {
        // The administrator password is kept Base64-coded; the data module registers the one in force.
        const bool coded = s.key.compare(u"AdminPassword"_s, Qt::CaseInsensitive) == 0;
        const QString value = INI_Read(s.section, s.key, QString(), iniFile, coded);
        if (!value.isEmpty())
            LogWriter().AddSecret(value);
    }
    // The day's code is in no ini key, so the loop cannot reach it. It is registered for `today`
    // only: a run that passes midnight needs another call.
    LogWriter().AddSecret(ConsoleCode(today, iniFile));
}

} // namespace InstallSettings
