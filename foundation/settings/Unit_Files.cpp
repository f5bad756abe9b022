#include "Unit_Files.h"

#include "AppPaths.h"
#include "Cp1251.h"
#include "Unit_Convert.h"
#include "Unit_FS.h"

#include <QFile>
#include <QFileInfo>
#include <QMutex>

#include <optional>

using namespace Qt::StringLiterals;

namespace {

constexpr char kUtf8Bom[] = "\xEF\xBB\xBF";

struct IniText
{
    QStringList lines;
    bool utf8 = false;
};

QString iniPath(const QString& iniFile)
{
    return iniFile.isEmpty() ? AppPaths::ExeSibling(u".ini"_s) : iniFile;
}

std::optional<IniText> load(const QString& path)
{
    QFile in(path);
    if (!in.open(QIODevice::ReadOnly))
        return std::nullopt;
    QByteArray bytes = in.readAll();
    if (in.error() != QFileDevice::NoError)
        return std::nullopt;
    IniText ini;
    for (const IniBytesLine& line : SplitIniBytes(bytes, &ini.utf8))
        ini.lines.append(line.text);
    return ini;
}

// The section name of a "[name]" line; nullopt for other lines.
std::optional<QString> sectionOf(const QString& line)
{
    const IniLine parsed = ParseIniLine(line);
    return parsed.kind == IniLine::Kind::Section ? std::optional<QString>(parsed.name) : std::nullopt;
}

// The key of a "key=value" line and, optionally, its value as the reader sees it.
std::optional<QString> keyOf(const QString& line, QString* value = nullptr)
{
    const IniLine parsed = ParseIniLine(line);
    if (parsed.kind != IniLine::Kind::Key)
        return std::nullopt;
    if (value)
        *value = parsed.value;
    return parsed.name;
}

bool sameName(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Where the key of the section is: the section's first line, the key's line (or -1), the line after which
// a new key goes.
struct Place
{
    qsizetype section = -1;
    qsizetype key = -1;
    qsizetype insertAfter = -1;
};

Place find(const QStringList& lines, const QString& section, const QString& key)
{
    Place place;
    bool inside = false;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (const auto s = sectionOf(lines[i])) {
            if (inside)
                break; // only the first section of that name counts, as for the reader
            inside = sameName(*s, section);
            if (inside)
                place.section = place.insertAfter = i;
            continue;
        }
        if (!inside)
            continue;
        if (!lines[i].trimmed().isEmpty())
            place.insertAfter = i;
        if (const auto k = keyOf(lines[i]); k && sameName(*k, key)) {
            place.key = i;
            break;
        }
    }
    return place;
}

// A value that the reader would alter (outer blanks, outer matching quotes) is written inside quotes,
// which the reader removes again.
QString quoted(const QString& value)
{
    const bool blanks = !value.isEmpty() && (value.front().isSpace() || value.back().isSpace());
    const bool quotes
        = value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'') && value.back() == value.front();
    return blanks || quotes ? u'"' + value + u'"' : value;
}

QMutex& writeLock()
{
    static QMutex mutex;
    return mutex;
}

QMutex& listenerLock()
{
    static QMutex mutex;
    return mutex;
}

std::function<void(const QString&, const QString&)>& failureListener()
{
    static std::function<void(const QString&, const QString&)> listener;
    return listener;
}

bool writeFailed(const QString& path, const QString& reason)
{
    QMutexLocker lock(&listenerLock());
    if (failureListener())
        failureListener()(path, reason);
    return false;
}

} // namespace

IniLine ParseIniLine(const QString& line)
{
    IniLine parsed;
    const QString t = line.trimmed();
    if (t.startsWith(u'[')) {
        const qsizetype close = t.indexOf(u']');
        parsed.kind = IniLine::Kind::Section;
        parsed.name = (close < 0 ? t.mid(1) : t.mid(1, close - 1)).trimmed();
        return parsed;
    }
    if (t.startsWith(u';'))
        return parsed;
    const qsizetype eq = line.indexOf(u'=');
    if (eq < 0)
        return parsed;
    QString v = line.mid(eq + 1).trimmed();
    if (v.size() >= 2 && (v.front() == u'"' || v.front() == u'\'') && v.back() == v.front())
        v = v.mid(1, v.size() - 2);
    parsed.kind = IniLine::Kind::Key;
    parsed.name = line.left(eq).trimmed();
    parsed.value = v;
    return parsed;
}

QList<IniBytesLine> SplitIniBytes(const QByteArray& bytes, bool* utf8)
{
    const bool isUtf8 = bytes.startsWith(kUtf8Bom);
    if (utf8)
        *utf8 = isUtf8;
    // Both encodings keep CR and LF as single bytes of their own, so the bytes split where the text does.
    const auto decode = [isUtf8](QByteArrayView part) {
        return isUtf8 ? QString::fromUtf8(part) : Cp1251::decode(part.toByteArray());
    };
    QList<IniBytesLine> lines;
    qsizetype start = isUtf8 ? 3 : 0;
    const qsizetype n = bytes.size();
    for (qsizetype i = start; i < n; ++i) {
        const char c = bytes.at(i);
        if (c != '\r' && c != '\n')
            continue;
        lines.append({start, i, decode(QByteArrayView(bytes).sliced(start, i - start))});
        if (c == '\r' && i + 1 < n && bytes.at(i + 1) == '\n')
            ++i;
        start = i + 1;
    }
    if (start < n)
        lines.append({start, n, decode(QByteArrayView(bytes).sliced(start))});
    return lines;
}

bool INI_Write(const QString& section, const QString& key, const QString& value, const QString& iniFile, bool base64)
{
    if (section.trimmed().isEmpty() || key.trimmed().isEmpty())
        return false;
    const QString stored = base64 ? EncodeBase64(value) : value;
    if (stored.contains(u'\r') || stored.contains(u'\n') || key.contains(u'=') || key.contains(u'\n')
        || key.contains(u'\r') || section.contains(u']') || section.contains(u'\n') || section.contains(u'\r'))
        return false;
    const QString path = iniPath(iniFile);
    // One writer at a time: two settings saved at once must not lose one of them.
    QMutexLocker locker(&writeLock());
    IniText ini;
    if (QFileInfo(path).isDir()) {
        locker.unlock();
        return writeFailed(path, u"на месте файла настроек находится папка"_s);
    }
    if (QFileInfo::exists(path)) {
        auto loaded = load(path);
        if (!loaded) {
            locker.unlock();
            // What else the file holds would be lost with a file written without it.
            return writeFailed(path, u"файл не читается"_s);
        }
        ini = *loaded;
    }
    const QString line = key.trimmed() + u'=' + quoted(stored);
    const Place place = find(ini.lines, section.trimmed(), key.trimmed());
    if (place.key >= 0) {
        const QString oldKey = ini.lines[place.key].left(ini.lines[place.key].indexOf(u'=')).trimmed();
        ini.lines[place.key] = oldKey + u'=' + quoted(stored);
    } else if (place.section >= 0) {
        ini.lines.insert(place.insertAfter + 1, line);
    } else {
        ini.lines.append(u'[' + section.trimmed() + u']');
        ini.lines.append(line);
    }
    QString text;
    for (const QString& l : ini.lines)
        text += l + u"\r\n"_s;
    QByteArray bytes;
    if (!ini.utf8 && Cp1251::canEncode(text)) {
        bytes = Cp1251::encode(text);
    } else {
        // A value outside windows-1251 would be lost as '?': the file becomes UTF-8, marked as such.
        bytes = QByteArray(kUtf8Bom) + text.toUtf8();
    }
    QString error;
    // The ini holds secrets (passwords, access codes): whatever mode it had, once written here it is for
    // its owner alone.
    if (Save_PrivateBytes(bytes, path, error))
        return true;
    locker.unlock();
    return writeFailed(path, error);
}

void SetIniWriteFailureListener(std::function<void(const QString& file, const QString& reason)> listener)
{
    QMutexLocker lock(&listenerLock());
    failureListener() = std::move(listener);
}

void INI_Read(const QString& section, const QString& key, const QString& defaultValue, const QString& iniFile,
    bool base64, QString& value)
{
    value = defaultValue;
    if (section.isEmpty() || key.isEmpty())
        return;
    const QString path = iniPath(iniFile);
    if (!QFileInfo(path).isFile())
        return;
    const auto ini = load(path);
    if (!ini)
        return;
    const Place place = find(ini->lines, section.trimmed(), key.trimmed());
    if (place.key < 0)
        return;
    QString stored;
    keyOf(ini->lines[place.key], &stored);
    value = base64 && !stored.isEmpty() && stored != defaultValue ? DecodeBase64(stored) : stored;
}

QString INI_Read(
    const QString& section, const QString& key, const QString& defaultValue, const QString& iniFile, bool base64)
{
    QString value;
    INI_Read(section, key, defaultValue, iniFile, base64, value);
    return value;
}
