#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

// What the exports of the main window pack: two parallel lists, the files and, at the same position, the
// name each takes inside the archive (a name may carry a folder part ending in "/").
struct TArchiveEntries
{
    QStringList Files;
    QStringList Names;

    // Adds the file under `name`; a name already taken (letters compared without regard to case, as the
    // archive is often unpacked on such a disk) becomes the name's file name without folder and extension,
    // ".", the first free number from 2 to 100 and the extension: "N.xml" then "N.2.xml". False, nothing
    // added, when every number is taken.
    bool AddFile(const QString& file, const QString& name);
    bool Contains(const QString& name) const;
    int Count() const { return int(Files.size()); }
};

// A staging path that does not exist yet: the path itself, or the path, ".", the first free number from 2
// to 100 and its extension ("N.xml" then "N.xml.2.xml"). The path itself when all are taken.
QString GetFN(const QString& path);

// The folder name of a document in an archive: its name without ":", "\", "/", "?", "^", "|", the double
// quote, "<", ">" and control characters; a name that is then empty or only dots is the GUID, so no entry
// ever climbs out of its folder.
QString PathDocDir(const QString& docName, const QString& guid);

// The staging folder of one export below the per-run folder: the local time as "yyMMddhmmss"; an export
// started within the same second gets "_2", "_3" ... appended. Created with a trailing "/"; empty with the
// error when it cannot be made.
QString MakeStagingFolder(const QString& tempDir, const QDateTime& now, QString& error);

// The ".sig" entry of a listed document: `FILENAME` with ".xml" replaced by "SGN" followed by ".sgn"; a name
// without ".xml" is followed by ".sgn" alone.
QString SgnEntryName(const QString& fileName);
