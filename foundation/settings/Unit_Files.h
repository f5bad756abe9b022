#pragma once

#include <QList>
#include <QString>

#include <functional>

// One value of an ini file, read or written. Every setting of the system passes through these two.
//
// The file keeps the layout users and the settings window know: "[Section]" lines and "key=value" lines,
// names without regard to case, ";" comments, blanks around names and values ignored, a value in matching
// quotes taken without them. It is windows-1251 unless it begins with a UTF-8 byte order mark. An empty
// file name means the program's own ini file (the executable's path followed by ".ini").

// Writes the value (its Base64 form when `base64`) under section and key, creating the file's folders. The
// rest of the file is kept as it was, and the file is replaced atomically. The file holds secrets: once
// written it is readable and writable by its owner only, also when it had a wider mode. False on any failure, also for
// an empty section or key and for a plain value that holds a line break (it would break the file apart).
bool INI_Write(
    const QString& section, const QString& key, const QString& value, const QString& iniFile = {}, bool base64 = false);

// The one listener of the ini files that could not be written (a folder in the file's place, a folder the
// user may not write to, a full disk): the file and why, from whichever thread wrote. The callers of
// INI_Write go on without the value; the program tells its user that what it keeps there is lost. Not
// called for a refused section, key or value. An empty function removes it.
void SetIniWriteFailureListener(std::function<void(const QString& file, const QString& reason)> listener);

// The value under section and key, or `defaultValue` when the section or key is empty, the file or the key
// is missing. With `base64`, a value that differs from the default is decoded. Never fails.
void INI_Read(const QString& section, const QString& key, const QString& defaultValue, const QString& iniFile,
    bool base64, QString& value);
QString INI_Read(const QString& section, const QString& key, const QString& defaultValue, const QString& iniFile = {},
    bool base64 = false);

// How the ini routines take a file apart. The reader, the writer and the masked copy of the diagnostic
// report all go through these two, so a line the reader takes for a section or a key is taken for one
// by every other user of the file too.

// One line as the routines see it: a section heading "[name]" (whatever follows the closing bracket,
// such as "; comment", is ignored; a missing bracket ends the name at the line's end), a "key=value" line
// (the value without outer blanks and one pair of matching outer quotes), or anything else (comments,
// blank and malformed lines).
struct IniLine
{
    enum class Kind { Other, Section, Key };
    Kind kind = Kind::Other;
    QString name;
    QString value;
};
IniLine ParseIniLine(const QString& line);

// The lines of an ini file's bytes: windows-1251, or UTF-8 after a byte order mark (`utf8` tells which).
// CR LF, LF and CR each end a line; a final break starts no other. Each line's text lies in
// bytes[begin, end) (the mark and the line break excluded).
struct IniBytesLine
{
    qsizetype begin = 0;
    qsizetype end = 0;
    QString text;
};
QList<IniBytesLine> SplitIniBytes(const QByteArray& bytes, bool* utf8 = nullptr);
