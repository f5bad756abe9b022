#pragma once

#include <QString>

#include <cstdio>

// A line for the terminal in the local encoding, flushed at once: a script that reads the tool's output
// through a pipe sees each line as it comes, not when the buffer fills.
inline void PrintLine(const QString& line, std::FILE* to = stdout)
{
    std::fputs((line + u'\n').toLocal8Bit().constData(), to);
    std::fflush(to);
}
