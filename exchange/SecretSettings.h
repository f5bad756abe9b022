#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// Settings whose values must never leave the machine in a copy of the ini file (the diagnostic report packs
// one): every (section, key) here is written masked. One list for the whole program: a new secret setting
// joins it here, and every copy of the ini masks it from then on.
struct SecretSetting
{
    QString section;
    QString key;
};

const QList<SecretSetting>& SecretSettings();

// True when the setting is one of SecretSettings(); names compare without regard to case, as the ini
// routines read them.
bool IsSecretSetting(const QString& section, const QString& key);

// The ini text with the value of every secret setting replaced by "***"; every other byte (comments, the
// encoding, line ends) as it was. A key outside any section and malformed lines are kept as they stand.
QByteArray MaskSecretSettings(const QByteArray& iniText);

// The text with the user information of every URL in it ("https://user:password@host/...") replaced by
// "***" ("https://***@host/..."); every other byte as it was. Works on bytes: the encoding of the text
// (UTF-8 or windows-1251) does not matter, the URLs' own characters being ASCII.
QByteArray MaskUrlCredentials(const QByteArray& text);

// Writes the masked copy of `iniFile` to `target` (temporary file, then renamed). False with the error.
[[nodiscard]] bool WriteMaskedIniCopy(const QString& iniFile, const QString& target, QString& error);
