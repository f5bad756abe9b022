#pragma once

#include <QString>
#include <QStringList>

#include <functional>

// Zip archives of exported documents: a list of files, each packed under the name the caller gives it.
// Names are written in UTF-8 and are always relative: "\" becomes "/", and drive letters, leading slashes,
// "." and ".." are dropped, so a name taken from a document never points outside the folder the archive is
// unpacked into. An existing archive is replaced only once the new one is complete. The routines keep no
// state and may run on worker threads.

// Called while the archive is written with the share done (0-100); returning false cancels the archive.
using TZipProgress = std::function<bool(int percent)>;

// Packs with a level by name: "None" and "Store" store, "Fast", "Default", "Max" deflate; any other name
// means "Default". Every file must be readable. Returns false with a Russian error text.
[[nodiscard]] bool ZipFilesAndFoldersExt(const QStringList& files, const QStringList& names, const QString& archive,
    QString& errorText, const QString& level, const TZipProgress& progress = {});

// ZipFilesAndFoldersExt with "Store" and no progress.
[[nodiscard]] bool StoreFilesAndFolders(
    const QStringList& files, const QStringList& names, const QString& archive, QString& errorText);

// Packs with a compression type by name: "ctNormal", "ctMaximum" (also for names outside the list),
// "ctFast", "ctSuperFast", "ctUnknown"; "ctNone" stores. Files that do not exist are skipped. Without
// `storeFolders` only the last part of each name is kept; `storeRelativePath` changes nothing, since every
// entry is named by the caller. On success the message text is "Сжатие выполнено", otherwise the error.
[[nodiscard]] bool ZipFilesAndFolders(const QStringList& files, const QStringList& names, const QString& archive,
    QString& messageText, const QString& compression, bool storeFolders, bool storeRelativePath);
