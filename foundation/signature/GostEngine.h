#pragma once

#include <QString>

// OpenSSL's GOST engine (package libengine-gost-openssl), loaded once for the process. Only its key,
// key-encoding and digest methods are registered, so no other algorithm of the process changes hands.
namespace GostEngine {

// True when the engine is loaded; otherwise false with a text that names the missing engine.
[[nodiscard]] bool Load(QString& error);

// The text of a failed load, naming the engine and its package.
QString MissingText();

} // namespace GostEngine
