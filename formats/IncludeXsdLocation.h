#pragma once

#include <atomic>

// When set, the writers add the schema-location attribute to the FNS XML they write. Set once at start
// from the ini file and by the settings window; read by writers on any thread.
inline std::atomic<bool> IncludeXsdLocation {false};
