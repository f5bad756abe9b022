#pragma once

#include <QString>

#include <ostream>

// How GoogleTest prints a text in a failure message: quoted, as UTF-8.
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}
