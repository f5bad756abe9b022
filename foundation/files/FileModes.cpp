/*
 * Narrows the process umask so that new files are private, and gives chosen paths back the mode
 * they would otherwise have had. UsePrivateModes() keeps the earlier umask in g_usualMask, from
 * which SetUsualMode() and MakePathForOthers() work; SetPrivateMode() does not need it.
 */
#include "FileModes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <atomic>
#include <sys/stat.h>

namespace FileModes {

namespace {
std::atomic<int> g_usualMask {-1};
} // namespace

void UsePrivateModes()
{
    const mode_t previous = ::umask(077);
    int expected = -1;
    if (!g_usualMask.compare_exchange_strong(expected, int(previous)))
        ::umask(077); // a second call keeps the mask of the first
}

void SetUsualMode(const QString& path)
{
    const int mask = g_usualMask.load();
    if (mask < 0)
        return;
    const QByteArray name = QFile::encodeName(path);
    struct stat info
    {
    };
    // chmod() follows links, so a link is left alone rather than changing the mode of what it
    // points to.
    if (::lstat(name.constData(), &info) != 0 || S_ISLNK(info.st_mode))
        return;
    const mode_t full = S_ISDIR(info.st_mode) ? 0777 : 0666;
    ::chmod(name.constData(), full & ~mode_t(mask));
}

bool MakePathForOthers(const QString& dir)
{
    QStringList made;
    // The missing folders are noted before mkpath(), because afterwards new ones cannot be told
    // from old ones.
    for (QString d = QDir::cleanPath(QFileInfo(dir).absoluteFilePath()); !QFileInfo::exists(d);
         d = QFileInfo(d).absolutePath()) {
        made.prepend(d);
        if (d == QFileInfo(d).absolutePath())
            break;
    }
    if (!QDir().mkpath(dir))
        return false;
    for (const QString& d : std::as_const(made))
        SetUsualMode(d);
    return true;
}

void SetPrivateMode(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat info
    {
    };
    if (::lstat(name.constData(), &info) != 0 || S_ISLNK(info.st_mode))
        return;
    ::chmod(name.constData(), S_ISDIR(info.st_mode) ? 0700 : 0600);
}

} // namespace FileModes
