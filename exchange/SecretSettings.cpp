#include "SecretSettings.h"

#include "InstallSettings.h"
#include "Unit_FS.h"
#include "Unit_Files.h"

#include <QFile>

#include <cctype>

using namespace Qt::StringLiterals;

const QList<SecretSetting>& SecretSettings()
{
    static const QList<SecretSetting> list {
        {u"Database"_s, u"AdminPassword"_s},
        {InstallSettings::kSection, InstallSettings::kConsoleCodeKey},
        {InstallSettings::kSection, InstallSettings::kReportServiceTokenKey},
    };
    return list;
}

bool IsSecretSetting(const QString& section, const QString& key)
{
    for (const SecretSetting& s : SecretSettings()) {
        if (s.section.compare(section.trimmed(), Qt::CaseInsensitive) == 0
            && s.key.compare(key.trimmed(), Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

QByteArray MaskSecretSettings(const QByteArray& iniText)
{
    // The lines are found the way the ini reader finds them, so every heading and key it would read is
    // seen here too; only the values of the secret settings change, every other byte stays.
    QByteArray out;
    out.reserve(iniText.size());
    QString section;
    qsizetype copied = 0;
    for (const IniBytesLine& line : SplitIniBytes(iniText)) {
        const IniLine parsed = ParseIniLine(line.text);
        if (parsed.kind == IniLine::Kind::Section) {
            section = parsed.name;
            continue;
        }
        if (parsed.kind != IniLine::Kind::Key || section.isEmpty() || parsed.value.isEmpty()
            || !IsSecretSetting(section, parsed.name))
            continue;
        // "=" is one byte of its own in both encodings of the file.
        const qsizetype eq = iniText.indexOf('=', line.begin);
        if (eq < 0 || eq >= line.end)
            continue;
        out += QByteArrayView(iniText).sliced(copied, eq + 1 - copied);
        out += "***";
        copied = line.end;
    }
    out += QByteArrayView(iniText).sliced(copied);
    return out;
}

namespace {

bool isSchemeChar(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '+' || c == '-'
        || c == '.';
}

// Where the authority of a URL ends: its path, query or fragment begins, or the text around it goes on.
bool endsAuthority(char c)
{
    return c == '/' || c == '?' || c == '#' || c == '"' || c == '\'' || c == '<' || c == '>' || c == ' ' || c == '\t'
        || c == '\r' || c == '\n' || c == '\0';
}

} // namespace

QByteArray MaskUrlCredentials(const QByteArray& text)
{
    QByteArray out;
    qsizetype copied = 0;
    for (qsizetype at = text.indexOf("://"); at >= 0; at = text.indexOf("://", at + 3)) {
        // A scheme: letters first, then letters, digits, "+", "-", ".".
        qsizetype scheme = at;
        while (scheme > 0 && isSchemeChar(text.at(scheme - 1)))
            --scheme;
        while (scheme < at && !std::isalpha(static_cast<unsigned char>(text.at(scheme))))
            ++scheme;
        if (scheme == at)
            continue;
        const qsizetype begin = at + 3;
        qsizetype end = begin;
        while (end < text.size() && !endsAuthority(text.at(end)))
            ++end;
        // The last "@" of the authority ends its user information (a password may hold an "@" of its own).
        const qsizetype sign = text.lastIndexOf('@', end - 1);
        if (sign < begin)
            continue;
        out += QByteArrayView(text).sliced(copied, begin - copied);
        out += "***";
        copied = sign;
    }
    if (copied == 0)
        return text;
    out += QByteArrayView(text).sliced(copied);
    return out;
}

bool WriteMaskedIniCopy(const QString& iniFile, const QString& target, QString& error)
{
    QFile in(iniFile);
    if (!in.open(QIODevice::ReadOnly)) {
        error = in.errorString();
        return false;
    }
    const QByteArray text = in.readAll();
    if (in.error() != QFileDevice::NoError) {
        error = in.errorString();
        return false;
    }
    return Save_PrivateBytes(MaskSecretSettings(text), target, error);
}
