#pragma once

#include <QString>

#include <functional>
#include <stdexcept>

// What every benchmark shares: its result lines ("BENCH name: ours vs floor unit = ratio"), and an end that
// says why when it cannot print them. A benchmark that stops on an error unwinds (its data module, workers,
// connections and temporary folders go in order) instead of leaving the process with threads still running,
// and ends with status 1.
namespace Bench {

// Why a benchmark cannot go on; thrown by Fail, told by Run.
class Failure : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// Stops the benchmark. Never from a slot or an event handler (the event loop cannot pass it on): keep the
// error there and fail once the loop has returned.
[[noreturn]] void Fail(const QString& why);

// One result line: "BENCH " and the text, on stdout at once.
void Line(const QString& text);
// The result lines printed so far.
int Lines();

struct Options
{
    // Runs once the body's objects are gone, whether it ended well or not (the engine's shutdown).
    std::function<void()> atEnd;
    // A helper process of a benchmark prints no result line of its own.
    bool needsLines = true;
};

// The body's exit status; 1 with a line "<name>: why" on stderr when it failed, threw, or ended without a
// result line.
int Run(const char* name, const std::function<int()>& body, const Options& options = {});

} // namespace Bench
