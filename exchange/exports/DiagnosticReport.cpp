#include "DiagnosticReport.h"

#include "AppPaths.h"
#include "SecretSettings.h"
#include "UNIT_Zip.h"
#include "Unit_FS.h"
#include "Unit_Log.h"

#include <QDir>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace DiagnosticReport {

QString FirebirdLogFile()
{
    QStringList candidates;
    const QString root = qEnvironmentVariable("FIREBIRD");
    if (!root.isEmpty())
        candidates << WithTrailingSlash(root) + u"firebird.log"_s;
    candidates << u"/var/log/firebird/firebird3.0.log"_s << u"/var/log/firebird/firebird.log"_s
               << u"/usr/lib/x86_64-linux-gnu/firebird/3.0/firebird.log"_s;
    const QString own = AppPaths::ProgramDir() + u"firebird.log"_s;
    candidates << own;
    for (const QString& c : candidates) {
        const QFileInfo info(c);
        if (info.isFile() && info.isReadable())
            return c;
    }
    return own;
}

TArchiveEntries Entries(const QString& maskedIni, const QDate& today)
{
    TArchiveEntries e;
    const auto add = [&e](const QString& file) { e.AddFile(file, QFileInfo(file).fileName()); };
    e.AddFile(FirebirdLogFile(), u"firebird.log"_s);
    e.AddFile(maskedIni, QFileInfo(AppPaths::IniFile()).fileName());
    const auto filesOf
        = [](const QString& folder) { return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name); };
    const QString config = AppPaths::ProgramSubdir(u"config"_s);
    for (const QString& name : filesOf(config))
        add(WithTrailingSlash(config) + name);
    for (int back = 3; back >= 0; --back) {
        const QString folder
            = AppPaths::ProgramDir() + u"Errors/"_s + today.addDays(-back).toString(u"yyyy.MM.dd"_s) + u'/';
        for (const QString& name : filesOf(folder))
            add(folder + name);
    }
    const QString logs = WithTrailingSlash(LogWriter().Folder());
    add(logs + TLogWriter::FileName(u"DB"_s, today, false));
    const QString channels[] = {u"Errors"_s, u"Exception"_s, QString(), u"DB"_s, u"dbmanager"_s, u"SQL"_s};
    for (int back = 5; back >= 0; --back) {
        for (const QString& channel : channels)
            add(logs + TLogWriter::FileName(channel, today.addDays(-back), true));
    }
    return e;
}

bool Write(const QString& archive, const QString& workFolder, const QDate& today, QString& error)
{
    const QString masked = WithTrailingSlash(workFolder) + QFileInfo(AppPaths::IniFile()).fileName();
    QDir().mkpath(workFolder);
    // No ini yet (a fresh installation) is no failure: the report is packed without it.
    if (QFileInfo::exists(AppPaths::IniFile()) && !WriteMaskedIniCopy(AppPaths::IniFile(), masked, error))
        return false;
    const TArchiveEntries e = Entries(masked, today);
    const bool ok = ZipFilesAndFolders(e.Files, e.Names, archive, error, u"ctMaximum"_s, false, false);
    QFile::remove(masked);
    return ok;
}

} // namespace DiagnosticReport

#include "Unit_Files.h"

namespace DiagnosticReport {
QString SupportParticipantId()
{
    return INI_Read(u"Install"_s, u"SupportID"_s, QString(), AppPaths::IniFile()).trimmed().toUpper();
}
} // namespace DiagnosticReport
