/*
 * Moves files by a rename that fails when the target name is taken, so no existing file is
 * replaced. RenameNoReplace asks the kernel for this in one step and falls back to a link and an
 * unlink; MoveToFreeName repeats it with numbered names as long as the error is EEXIST. A separate
 * age check tells whether a file changed within the last seconds.
 */
#include "ExchangeFiles.h"
#include "FileModes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

QString systemText(int code)
{
    return QString::fromLocal8Bit(std::strerror(code));
}

} // namespace

bool MayStillBeWritten(const QString& file, const QDateTime& now)
{
    const QFileInfo info(file);
    if (!info.exists())
        return false;
    const QDateTime changed = info.lastModified();
    // A change time ahead of `now` gives a negative difference and counts as recent; a change 9
    // seconds old does too, one 10 seconds old does not.
    return changed.secsTo(now) < kStillWrittenSeconds;
}

bool RenameNoReplace(const QString& source, const QString& target, QString& error, int* codeOut)
{
    error.clear();
    if (codeOut)
        *codeOut = 0;
    const QByteArray from = QFile::encodeName(source);
    const QByteArray to = QFile::encodeName(target);
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0)
        return true;
    int code = errno;
    if (code == EINVAL || code == ENOSYS) {
        // A file system without the exclusive rename: a hard link cannot replace anything either. Two
        // clients may both link the source; only the one whose unlink of it succeeds has it.
        if (::link(from.constData(), to.constData()) == 0) {
            if (::unlink(from.constData()) == 0)
                return true;
            // Kept before the next unlink, which may set errno anew. That unlink drops only the
            // name this call has just linked.
            code = errno;
            ::unlink(to.constData());
        } else {
            code = errno;
        }
    }
    if (codeOut)
        *codeOut = code;
    error = u"Не удалось переименовать файл ["_s + source + u"] в ["_s + target + u"]: "_s
        + (code == EEXIST ? u"файл с таким именем уже существует"_s : systemText(code));
    return false;
}

int MoveToFreeName(
    const QString& source, const QString& target, const QString& extension, QString& movedTo, QString& error)
{
    error.clear();
    movedTo.clear();
    const QFileInfo info(target);
    const QString folder = info.absolutePath();
    // The processed and error folders sit in the exchange folders, which keep the workstation program's modes.
    if (!FileModes::MakePathForOthers(folder)) {
        error = u"Ошибка: не удалось создать папку ["_s + folder + u"]"_s;
        return 1;
    }
    const QString name = info.fileName();
    // The number goes in at `split`: with the extension ".CF1.ok", "N.CF1.ok" becomes
    // "N_2.CF1.ok", where the last dot alone would give "N.CF1_2.ok". A name whose only dot comes
    // first gets the number at its end.
    qsizetype split = name.size();
    if (!extension.isEmpty() && name.endsWith(extension, Qt::CaseInsensitive))
        split = name.size() - extension.size();
    else if (name.lastIndexOf(u'.') > 0)
        split = name.lastIndexOf(u'.');
    QString candidate = target;
    for (int n = 2;; ++n) {
        QString reason;
        int code = 0;
        if (RenameNoReplace(source, candidate, reason, &code)) {
            movedTo = candidate;
            return 0;
        }
        // Only a taken name is worth another number. The target itself is tried at n = 2 and
        // "_10000" at n = 10001, after which EEXIST is returned.
        if (code != EEXIST || n > 10000) {
            error = u"Ошибка: ["_s + QString::number(code) + u"] "_s + reason;
            return code != 0 ? code : 1;
        }
        candidate = folder + u'/' + name.left(split) + u'_' + QString::number(n) + name.mid(split);
    }
}
