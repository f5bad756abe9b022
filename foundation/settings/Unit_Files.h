#pragma once

#include <QString>

// One value of an ini file, read or written. Every setting of the system passes through these two.
//
// The file keeps the layout users and the settings window know: "[Section]" lines and "key=value" lines,
// names without regard to case, ";" comments, blanks around names and values ignored, a value in matching
// quotes taken without them. It is windows-1251 unless it begins with a UTF-8 byte order mark. An empty
// file name means the program's own ini file (the executable's path followed by ".ini").

// Writes the value (its Base64 form when `base64`) under section and key, creating the file's folders. The
// rest of the file is kept as it was, and the file is replaced atomically. A new file is made readable and
// writable by its owner only; an existing one keeps its mode. False on any failure, also for
// an empty section or key and for a plain value that holds a line break (it would break the file apart).
bool INI_Write(
    const QString& section, const QString& key, const QString& value, const QString& iniFile = {}, bool base64 = false);

// The value under section and key, or `defaultValue` when the section or key is empty, the file or the key
// is missing. With `base64`, a value that differs from the default is decoded. Never fails.
void INI_Read(const QString& section, const QString& key, const QString& defaultValue, const QString& iniFile,
    bool base64, QString& value);
QString INI_Read(const QString& section, const QString& key, const QString& defaultValue, const QString& iniFile = {},
    bool base64 = false);
