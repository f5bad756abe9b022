/*
 * Runs a benchmark body, turns a standard exception from it into a message and exit status 1, and
 * counts result lines so that a silent run fails too.
 */
#include "BenchRun.h"

#include <cstdio>

using namespace Qt::StringLiterals;

namespace Bench {

namespace {

int s_lines = 0;

} // namespace

void Fail(const QString& why)
{
    throw Failure(why.toStdString());
}

void Line(const QString& text)
{
    std::printf("BENCH %s\n", text.toUtf8().constData());
    std::fflush(stdout);
    ++s_lines;
}

int Lines()
{
    return s_lines;
}

int Run(const char* name, const std::function<int()>& body, const Options& options)
{
    // Stays 1 when the body throws, even with an empty message.
    int status = 1;
    QString why;
    try {
        status = body();
    } catch (const Failure& e) {
        why = QString::fromStdString(e.what());
    } catch (const std::exception& e) {
        why = u"unexpected error: "_s + QString::fromStdString(e.what());
    }
    // Placed after the try, where unwinding has already destroyed the body's locals.
    if (options.atEnd)
        options.atEnd();
    // A nonzero status from the body passes through without a message.
    if (why.isEmpty() && status == 0 && options.needsLines && s_lines == 0)
        why = u"no result line was printed"_s;
    std::fflush(stdout);
    if (!why.isEmpty()) {
        std::fprintf(stderr, "%s: %s\n", name, why.toUtf8().constData());
        status = 1;
    }
    std::fflush(stderr);
    return status;
}

} // namespace Bench
