#pragma once

#include <QString>
#include <functional>

// Where the database layer writes its log lines. The data module points it at the program's log
// channels once logging runs; until then (and in tests that set nothing) lines are dropped.
namespace DbLog {

// `dated` chooses the channel's daily file over its undated one; an empty channel is the general log.
using Writer = std::function<void(const QString& text, const QString& channel, bool dated)>;

void SetWriter(Writer writer);

// A dated line.
void XLog(const QString& text, const QString& channel = {});
// An undated line.
void Log(const QString& text, const QString& channel = {});

} // namespace DbLog
