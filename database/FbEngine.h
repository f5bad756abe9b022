#pragma once

#include <QString>

// The embedded database engine as a whole: where it keeps its lock files and how it is stopped.
namespace FbEngine {

// Points the engine at a lock folder this user may write (root uses the engine's own default) before
// the first call into it; every process touching one database must agree on the folder, so an
// explicit FIREBIRD_LOCK is always kept. Called by every entry of the layer; calling it again is harmless.
void prepareEnvironment();

// Stops the engine's threads and closes every attachment; after a SIGTERM the process does not end
// while they run. Nothing of the layer may be used afterwards.
void shutdown();

} // namespace FbEngine
