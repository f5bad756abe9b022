/*
 * Turns a document name given by a sender into a name to write on disk, and judges whether a file
 * would run when opened. Clean() reduces the name to its last part, and ForContent() then compares
 * its extension with the type found in the content, adding a second extension where the two
 * disagree. Both use the same tests that IsRunnableFile() combines.
 */
#include "SenderFileNames.h"

#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QStringList>

using namespace Qt::StringLiterals;

namespace SenderFileNames {

namespace {

QMimeType contentType(const QString& file)
{
    return QMimeDatabase().mimeTypeForFile(file, QMimeDatabase::MatchContent);
}

bool isRunnableType(const QMimeType& type)
{
    static const QStringList runnableTypes {u"application/x-executable"_s, u"application/x-sharedlib"_s,
        u"application/x-pie-executable"_s, u"application/x-shellscript"_s, u"application/x-desktop"_s,
        u"application/x-ms-dos-executable"_s, u"application/x-msdownload"_s,
        u"application/vnd.microsoft.portable-executable"_s, u"application/x-msi"_s, u"application/x-java-archive"_s,
        u"application/x-perl"_s, u"text/x-python"_s, u"text/x-python3"_s, u"application/x-ruby"_s,
        u"application/javascript"_s, u"text/javascript"_s, u"application/x-appimage"_s,
        u"application/x-executable-script"_s, u"application/x-bat"_s, u"application/x-desktop-entry"_s};
    for (const QString& runnable : runnableTypes) {
        // inherits() also accepts types derived from a listed one, so a script type based on a
        // listed type needs no entry of its own.
        if (type.inherits(runnable))
            return true;
    }
    return false;
}

} // namespace

QString Clean(const QString& name)
{
    QString path = name;
    path.replace(u'\\', u'/');
    // A name that ends in a slash has an empty last part and gives an empty result.
    const QString last = path.section(u'/', -1);
    QString clean;
    clean.reserve(last.size());
    for (const QChar c : last) {
        switch (c.category()) {
        case QChar::Other_Control:
        case QChar::Separator_Line:
        case QChar::Separator_Paragraph:
            clean += u' ';
            break;
        case QChar::Other_Format:
            break;
        default:
            clean += c;
        }
    }
    qsizetype begin = 0;
    qsizetype end = clean.size();
    // Dots go only from the end, so ".profile" keeps its first character while "x.exe. ." becomes
    // "x.exe".
    const auto trimmed = [](QChar c) { return c.isSpace() || c == u'.'; };
    while (begin < end && clean.at(begin).isSpace())
        ++begin;
    while (end > begin && trimmed(clean.at(end - 1)))
        --end;
    return clean.mid(begin, end - begin);
}

bool IsRunnableSuffix(const QString& suffix)
{
    static const QStringList runnableSuffixes {u"desktop"_s, u"sh"_s, u"bash"_s, u"zsh"_s, u"csh"_s, u"ksh"_s, u"py"_s,
        u"pl"_s, u"rb"_s, u"js"_s, u"jse"_s, u"jar"_s, u"exe"_s, u"com"_s, u"bat"_s, u"cmd"_s, u"msi"_s, u"scr"_s,
        u"pif"_s, u"hta"_s, u"cpl"_s, u"vbs"_s, u"vbe"_s, u"wsf"_s, u"wsh"_s, u"ps1"_s, u"reg"_s, u"appimage"_s,
        u"run"_s, u"bin"_s, u"so"_s, u"elf"_s, u"lnk"_s};
    return runnableSuffixes.contains(suffix.toLower());
}

bool IsRunnableContent(const QString& file)
{
    if (isRunnableType(contentType(file)))
        return true;
    // A script names its interpreter in its first bytes, whatever its name says.
    QFile f(file);
    return f.open(QIODevice::ReadOnly) && f.read(2) == "#!";
}

bool IsRunnableFile(const QString& file)
{
    // The tests run from cheap to costly: the first two need only the name, the last one reads the
    // file.
    if (IsRunnableSuffix(QFileInfo(file).suffix()))
        return true;
    if (isRunnableType(QMimeDatabase().mimeTypeForFile(file, QMimeDatabase::MatchExtension)))
        return true;
    return IsRunnableContent(file);
}

QString ForContent(const QString& name, const QString& contentFile)
{
    const QString clean = Clean(name);
    // The name stays as it is when its extension is harmless to open, or when the content really
    // is a program.
    if (!IsRunnableSuffix(QFileInfo(clean).suffix()) || IsRunnableContent(contentFile))
        return clean;
    const QString own = contentType(contentFile).preferredSuffix();
    // A runnable extension is not accepted as the added one either; "dat" stands in for it.
    return clean + u'.' + (own.isEmpty() || IsRunnableSuffix(own) ? u"dat"_s : own);
}

} // namespace SenderFileNames
