#include "ArchiveEntries.h"

#include <QDir>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace {

// "a/b/N.xml" -> ("N", ".xml"); the extension is the last dot's part of the file name.
void splitName(const QString& name, QString& base, QString& ext)
{
    const QString file = name.mid(name.lastIndexOf(u'/') + 1);
    const qsizetype dot = file.lastIndexOf(u'.');
    base = dot > 0 ? file.left(dot) : file;
    ext = dot > 0 ? file.mid(dot) : QString();
}

} // namespace

bool TArchiveEntries::Contains(const QString& name) const
{
    return Names.contains(name, Qt::CaseInsensitive);
}

bool TArchiveEntries::AddFile(const QString& file, const QString& name)
{
    QString entry = name;
    if (Contains(entry)) {
        QString base;
        QString ext;
        splitName(name, base, ext);
        entry.clear();
        for (int n = 2; n <= 100 && entry.isEmpty(); ++n) {
            const QString candidate = base + u'.' + QString::number(n) + ext;
            if (!Contains(candidate))
                entry = candidate;
        }
        if (entry.isEmpty())
            return false;
    }
    Files << file;
    Names << entry;
    return true;
}

QString GetFN(const QString& path)
{
    if (!QFileInfo::exists(path))
        return path;
    const qsizetype dot = path.lastIndexOf(u'.');
    const qsizetype slash = path.lastIndexOf(u'/');
    const QString ext = dot > slash + 1 ? path.mid(dot) : QString();
    for (int n = 2; n <= 100; ++n) {
        const QString candidate = path + u'.' + QString::number(n) + ext;
        if (!QFileInfo::exists(candidate))
            return candidate;
    }
    return path;
}

QString PathDocDir(const QString& docName, const QString& guid)
{
    static const QString forbidden = u":\\/?^|\"<>"_s;
    QString result;
    result.reserve(docName.size());
    for (const QChar c : docName) {
        if (!forbidden.contains(c) && c.category() != QChar::Other_Control)
            result += c;
    }
    bool onlyDots = true;
    for (const QChar c : result)
        onlyDots = onlyDots && c == u'.';
    return onlyDots ? guid : result;
}

QString MakeStagingFolder(const QString& tempDir, const QDateTime& now, QString& error)
{
    QString base = tempDir;
    if (!base.endsWith(u'/'))
        base += u'/';
    const QString stamp = now.toString(u"yyMMddhmmss"_s);
    QDir dir;
    for (int n = 1; n <= 1000; ++n) {
        const QString path = base + stamp + (n == 1 ? QString() : u'_' + QString::number(n));
        // mkdir fails when the folder exists: an export of the same second never shares a folder.
        if (!QFileInfo::exists(path) && dir.mkpath(base) && dir.mkdir(path))
            return path + u'/';
    }
    error = u"Не удалось создать папку "_s + base + stamp;
    return {};
}

QString SgnEntryName(const QString& fileName)
{
    // "SGN" stands in for the ".xml" it replaces; a file of another kind keeps its extension ("scan.pdf" gives
    // "scan.pdf.sgn").
    QString name = fileName;
    if (!name.endsWith(u".xml"_s, Qt::CaseInsensitive))
        return name + u".sgn"_s;
    name.chop(4);
    return name + u"SGN.sgn"_s;
}
