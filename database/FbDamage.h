#pragma once

#include <QString>

#include <functional>
#include <vector>

// The engine's errors that say the database file itself failed: damaged pages, a header that is no
// database's, reads or writes of the file that did not succeed (a cut file, a failing disk). No statement
// is to blame for them and every later statement may fail the same way; only a restore from a backup, or
// a validation, helps. So they are not only logged: the program hears of each one (from whatever thread
// met it) and tells its user once.
//
// A write that failed because the disk is full is heard as well, but as what it is: nothing is damaged,
// and the same write works again once there is room.
namespace FbDamage {

enum class Fault {
    None,
    Damage, // a damaged page or header, a failed read or write of the file
    NoSpace, // a write the disk (or the user's quota) had no room for
    InUse, // another process holds the database
    NoAccess, // the file may not be read or written
    Other, // any other error, the file's own (no database at all) or a statement's
};

// How many damage and no-space errors the process has met; a caller compares two readings.
quint64 Count();
// The same for one fault alone.
quint64 Count(Fault fault);

// The one listener, called for every damage or no-space error with the engine's text, in the thread that
// met it. An empty function removes it; once this returns, no call of the old listener is running or will
// start.
void SetListener(std::function<void(Fault fault, const QString& engineText)> listener);

// Counts the error and tells the listener. The status wrapper calls it; tests call it to stand for one.
void Note(const QString& engineText, Fault fault = Fault::Damage);

// What the engine's error codes (those of one status, in order) and the system's error numbers it carries
// tell of. A file that could not be opened, made or closed is no damage: that is the start's own error (a
// first start creates the database), which the start-up reports itself.
Fault Classify(const std::vector<long>& codes, const std::vector<long>& systemErrors = {});
bool IsDamage(const std::vector<long>& codes, const std::vector<long>& systemErrors = {});

// The fault of the last engine error this thread met since its last ClearLast (None when it met none):
// what the start-up tells a database that would not open by.
Fault LastFault();
void ClearLast();
// Recorded by the status wrapper for every error it turns into a text.
void SetLast(Fault fault);

} // namespace FbDamage
