#pragma once

#include <QDateTime>
#include <QString>

// File moves of the exchange folders, where the workstation program writes while this program reads: a
// rename never replaces a file that is already there, and a file that changed moments ago is left to its
// writer.

// How long after its last change a file may still be growing.
inline constexpr int kStillWrittenSeconds = 10;

// True when the file's last change lies less than kStillWrittenSeconds before `now` (or after it).
bool MayStillBeWritten(const QString& file, const QDateTime& now);

// Renames `source` to `target` unless `target` exists. False, with the reason in `error`, when it exists
// or the rename fails; the source is then untouched. `code`, when given, gets the system's error code
// (ENOENT: the source is gone, as when another client renamed it first). Of two processes renaming one
// source at once, exactly one succeeds.
[[nodiscard]] bool RenameNoReplace(const QString& source, const QString& target, QString& error, int* code = nullptr);

// Moves `source` to `target`, creating its folder; when `target` is taken, the first free name with "_2",
// "_3", ... inserted before `extension` (or before the last extension). Returns 0 and the name used in
// `movedTo`, or the system's error code with the reason in `error`.
int MoveToFreeName(
    const QString& source, const QString& target, const QString& extension, QString& movedTo, QString& error);
