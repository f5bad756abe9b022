#include "CardActions.h"

#include "DocKinds.h"

#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>

using namespace Qt::StringLiterals;

namespace CardActions {

bool IsRunnableFile(const QString& file)
{
    static const QStringList runnableTypes {u"application/x-executable"_s, u"application/x-sharedlib"_s,
        u"application/x-pie-executable"_s, u"application/x-shellscript"_s, u"application/x-desktop"_s,
        u"application/x-ms-dos-executable"_s, u"application/x-msdownload"_s,
        u"application/vnd.microsoft.portable-executable"_s, u"application/x-msi"_s, u"application/x-java-archive"_s,
        u"application/x-perl"_s, u"text/x-python"_s, u"text/x-python3"_s, u"application/x-ruby"_s,
        u"application/javascript"_s, u"text/javascript"_s, u"application/x-appimage"_s,
        u"application/x-executable-script"_s, u"application/x-bat"_s, u"application/x-desktop-entry"_s};
    static const QStringList runnableSuffixes {u"desktop"_s, u"sh"_s, u"bash"_s, u"zsh"_s, u"csh"_s, u"ksh"_s, u"py"_s,
        u"pl"_s, u"rb"_s, u"js"_s, u"jar"_s, u"exe"_s, u"com"_s, u"bat"_s, u"cmd"_s, u"msi"_s, u"scr"_s, u"vbs"_s,
        u"ps1"_s, u"appimage"_s, u"run"_s, u"bin"_s, u"so"_s, u"elf"_s, u"lnk"_s};
    const QFileInfo info(file);
    if (runnableSuffixes.contains(info.suffix().toLower()))
        return true;
    const QMimeDatabase db;
    for (const QMimeType& type : {db.mimeTypeForFile(file, QMimeDatabase::MatchContent),
             db.mimeTypeForFile(file, QMimeDatabase::MatchExtension)}) {
        for (const QString& runnable : runnableTypes) {
            if (type.inherits(runnable))
                return true;
        }
    }
    // A script names its interpreter in its first bytes, whatever its name says.
    QFile f(file);
    return f.open(QIODevice::ReadOnly) && f.read(2) == "#!";
}

void DropExecuteBits(const QString& file)
{
    QFile::setPermissions(
        file, QFile::permissions(file) & ~(QFile::ExeOwner | QFile::ExeUser | QFile::ExeGroup | QFile::ExeOther));
}

} // namespace CardActions
