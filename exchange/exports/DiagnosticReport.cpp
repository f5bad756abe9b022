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
    return AppPaths::ProgramDir() + u"firebird.log"_s;
}

QStringList SharedFirebirdLogs()
{
    QStringList logs;
    const QString root = qEnvironmentVariable("FIREBIRD");
    if (!root.isEmpty())
        logs << WithTrailingSlash(root) + u"firebird.log"_s;
    logs << u"/var/log/firebird/firebird3.0.log"_s << u"/var/log/firebird/firebird.log"_s
         << u"/usr/lib/x86_64-linux-gnu/firebird/3.0/firebird.log"_s;
    return logs;
}

QByteArray EntriesNaming(const QByteArray& log, const QString& programDir)
{
    QList<QByteArray> names {QFile::encodeName(QDir::cleanPath(programDir))};
    const QString canonical = QFileInfo(programDir).canonicalFilePath();
    if (!canonical.isEmpty() && canonical != QDir::cleanPath(programDir))
        names << QFile::encodeName(canonical);
    // "/home/a/edo" must not take the entries of "/home/a/edo2": a name counts when a separator or the
    // end of the path follows it.
    const auto namesProgram = [&names](const QByteArray& entry) {
        for (const QByteArray& name : std::as_const(names)) {
            for (qsizetype at = entry.indexOf(name); at >= 0; at = entry.indexOf(name, at + 1)) {
                const qsizetype after = at + name.size();
                if (after >= entry.size() || QByteArrayView("/ \t\r\n\"':,)").contains(entry.at(after)))
                    return true;
            }
        }
        return false;
    };
    QByteArray out;
    QByteArray entry;
    const auto flush = [&] {
        if (!entry.isEmpty() && namesProgram(entry))
            out += entry;
        entry.clear();
    };
    for (qsizetype start = 0; start < log.size();) {
        qsizetype end = log.indexOf('\n', start);
        end = end < 0 ? log.size() : end + 1;
        const QByteArray line = log.mid(start, end - start);
        const bool heading = !line.trimmed().isEmpty() && line.at(0) != ' ' && line.at(0) != '\t';
        if (heading)
            flush();
        entry += line;
        start = end;
    }
    flush();
    return out;
}

TArchiveEntries Entries(const QString& maskedIni, const QDate& today, const QString& engineLog)
{
    TArchiveEntries e;
    const auto add = [&e](const QString& file) { e.AddFile(file, QFileInfo(file).fileName()); };
    e.AddFile(engineLog, u"firebird.log"_s);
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

QStringList MaskUrlsOfEntries(TArchiveEntries& entries, const QString& workFolder)
{
    QStringList copies;
    for (qsizetype i = 0; i < entries.Files.size(); ++i) {
        QFile file(entries.Files[i]);
        if (!IsRegularFile(entries.Files[i]) || !file.open(QIODevice::ReadOnly))
            continue;
        const QByteArray text = file.readAll();
        const QByteArray masked = MaskUrlCredentials(text);
        if (masked == text)
            continue;
        const QString copy = WithTrailingSlash(workFolder) + u"masked-"_s + QString::number(copies.size());
        QString ignored;
        copies << copy;
        if (Save_PrivateBytes(masked, copy, ignored)) {
            entries.Files[i] = copy;
            continue;
        }
        // A file whose masked copy cannot be written is left out rather than sent with its passwords.
        entries.Files.removeAt(i);
        entries.Names.removeAt(i);
        --i;
    }
    return copies;
}

bool Write(const QString& archive, const QString& workFolder, const QDate& today, QString& error)
{
    const QString masked = WithTrailingSlash(workFolder) + QFileInfo(AppPaths::IniFile()).fileName();
    QDir().mkpath(workFolder);
    // No ini yet (a fresh installation) is no failure: the report is packed without it.
    if (QFileInfo::exists(AppPaths::IniFile()) && !WriteMaskedIniCopy(AppPaths::IniFile(), masked, error))
        return false;
    QString engineLog = FirebirdLogFile();
    const QString excerpt = WithTrailingSlash(workFolder) + u"firebird.log"_s;
    if (!QFileInfo::exists(engineLog)) {
        QByteArray entries;
        for (const QString& shared : SharedFirebirdLogs()) {
            QFile log(shared);
            if (IsRegularFile(shared) && log.open(QIODevice::ReadOnly))
                entries += EntriesNaming(log.readAll(), AppPaths::ProgramDir());
        }
        QString ignored;
        if (!entries.isEmpty() && Save_PrivateBytes(entries, excerpt, ignored))
            engineLog = excerpt;
    }
    TArchiveEntries e = Entries(masked, today, engineLog);
    const QStringList copies = MaskUrlsOfEntries(e, workFolder);
    const bool ok = ZipFilesAndFolders(e.Files, e.Names, archive, error, u"ctMaximum"_s, false, false);
    QFile::remove(masked);
    QFile::remove(excerpt);
    for (const QString& copy : copies)
        QFile::remove(copy);
    // The report carries the logs: for its owner alone, like every file the program writes.
    if (ok)
        QFile::setPermissions(archive, QFile::ReadOwner | QFile::WriteOwner);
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
