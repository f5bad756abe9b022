#include "SecretSettings.h"

#include "InstallSettings.h"

#include <QFile>
#include <QSaveFile>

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
    // Section and key names are ASCII, so the lines are looked at as bytes: the text keeps whatever
    // encoding it has, and only the masked values change.
    QByteArray out;
    out.reserve(iniText.size());
    QString section;
    qsizetype start = 0;
    while (start < iniText.size()) {
        qsizetype end = iniText.indexOf('\n', start);
        const qsizetype next = end < 0 ? iniText.size() : end + 1;
        if (end < 0)
            end = iniText.size();
        QByteArray line = iniText.mid(start, end - start);
        const bool cr = line.endsWith('\r');
        if (cr)
            line.chop(1);
        QByteArray body = line;
        if (start == 0 && body.startsWith("\xEF\xBB\xBF"))
            body = body.mid(3);
        const QByteArray trimmed = body.trimmed();
        if (trimmed.startsWith('[') && trimmed.endsWith(']')) {
            section = QString::fromLatin1(trimmed.mid(1, trimmed.size() - 2));
        } else if (!trimmed.startsWith(';')) {
            const qsizetype eq = line.indexOf('=');
            if (eq > 0 && !section.isEmpty()) {
                const QString key = QString::fromLatin1(body.left(body.indexOf('=')));
                if (IsSecretSetting(section, key) && !line.mid(eq + 1).trimmed().isEmpty())
                    line = line.left(eq + 1) + "***";
            }
        }
        out += line;
        if (cr)
            out += '\r';
        if (next > end)
            out += '\n';
        start = next;
    }
    return out;
}

bool WriteMaskedIniCopy(const QString& iniFile, const QString& target, QString& error)
{
    QFile in(iniFile);
    if (!in.open(QIODevice::ReadOnly)) {
        error = in.errorString();
        return false;
    }
    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly) || out.write(MaskSecretSettings(in.readAll())) < 0 || !out.commit()) {
        error = out.errorString();
        return false;
    }
    return true;
}
