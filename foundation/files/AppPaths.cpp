/*
 * Builds the program's absolute paths from one base folder. ProgramDir() picks that base,
 * ExePath() and ExeSibling() append to it, and the folder and resource lookups resolve names below
 * it through FindNoCase(), which reads the disk at each call. The only state is the override set
 * by SetExecutableDir(), which is shared without a lock.
 */
#include "AppPaths.h"

#include "Unit_FS.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace AppPaths {

namespace {
QString& executableDirOverride()
{
    // Made at the first call, so it does not depend on the order in which global objects are
    // initialized.
    static QString dir;
    return dir;
}

QString ExecutableDir()
{
    if (!executableDirOverride().isEmpty())
        return executableDirOverride();
    // Qt knows the program's folder only once the application object exists; before that the
    // kernel's link to the running binary answers.
    if (QCoreApplication::instance())
        return WithTrailingSlash(QCoreApplication::applicationDirPath());
    return WithTrailingSlash(QFileInfo(u"/proc/self/exe"_s).canonicalFilePath().section(u'/', 0, -2));
}
} // namespace

void SetExecutableDir(const QString& dir)
{
    executableDirOverride() = dir.isEmpty() ? QString() : WithTrailingSlash(QDir(dir).absolutePath());
}

QString ProgramDir()
{
    const QString home = qEnvironmentVariable("QUILLVANE_HOME");
    if (!home.isEmpty())
        return WithTrailingSlash(QDir(home).absolutePath());
    return ExecutableDir();
}

QString ExePath()
{
    return ProgramDir() + QString::fromUtf16(ExeBaseName);
}

QString ExeSibling(const QString& suffix)
{
    return ExePath() + suffix;
}

QString IniFile()
{
    return ExeSibling(u".ini"_s);
}

QString FindNoCase(const QString& dir, const QString& name)
{
    const QString base = WithTrailingSlash(dir);
    // The exact spelling wins over an entry that differs only in case.
    if (QFileInfo::exists(base + name))
        return base + name;
    const QStringList entries = QDir(base).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    for (const QString& entry : entries) {
        if (entry.compare(name, Qt::CaseInsensitive) == 0)
            return base + entry;
    }
    return base + name;
}

QString ProgramSubdir(const QString& name)
{
    return WithTrailingSlash(FindNoCase(ProgramDir(), name));
}

QStringList ResourceDirs(const QString& name)
{
    const QString own = ProgramSubdir(name);
    const QString beside = WithTrailingSlash(FindNoCase(ExecutableDir(), name));
    // A missing folder has an empty canonical path, so two missing ones would look equal; hence
    // the existence test first.
    const bool same = own == beside
        || (QFileInfo::exists(own) && QFileInfo(own).canonicalFilePath() == QFileInfo(beside).canonicalFilePath());
    return same ? QStringList {own} : QStringList {own, beside};
}

QString ResourceFile(const QString& subdir, const QString& fileName)
{
    const QStringList dirs = ResourceDirs(subdir);
    for (const QString& dir : dirs) {
        const QString path = FindNoCase(dir, fileName);
        if (QFileInfo(path).isFile())
            return path;
    }
    return FindNoCase(dirs.first(), fileName);
}

QString FromWindowsDefault(const QString& windowsPath)
{
    QString path = windowsPath;
    path.replace(u'\\', u'/');
    if (path.size() >= 2 && path.at(1) == u':' && path.at(0).isLetter()) {
        QString rest = path.mid(2);
        // "C:\\Data" and "C:Data" both end up as "Data" under the home folder.
        while (rest.startsWith(u'/'))
            rest.remove(0, 1);
        return QDir::homePath() + u'/' + rest;
    }
    return path;
}

} // namespace AppPaths
