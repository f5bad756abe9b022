#pragma once

#include <QString>

#include <functional>
#include <vector>

// The engine's errors that say the database file itself failed: damaged pages, a header that is no
// database's, reads or writes of the file that did not succeed (a cut file, a failing disk, a full one).
// No statement is to blame for them and every later statement may fail the same way; only a restore from
// a backup, or a validation, helps. So they are not only logged: the program hears of each one (from
// whatever thread met it) and tells its user once.
namespace FbDamage {

// How many such errors the process has met; a caller compares two readings.
quint64 Count();

// The one listener, called for every such error with the engine's text, in the thread that met it. An
// empty function removes it; once this returns, no call of the old listener is running or will start.
void SetListener(std::function<void(const QString& engineText)> listener);

// Counts the error and tells the listener. The status wrapper calls it; tests call it to stand for one.
void Note(const QString& engineText);

// True when the engine's error codes (those of one status, in order) tell of a damaged or unreadable
// file: a damaged page or header, or a failed read or write of the file. A file that could not be
// opened, made or closed is none: that is the start's own error (a first start creates the database),
// which the start-up reports itself.
bool IsDamage(const std::vector<long>& codes);

} // namespace FbDamage
