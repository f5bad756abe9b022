#pragma once

#include <QString>
#include <QStringList>

#include <ostream>

// How GoogleTest prints a text in a failure message: quoted, as UTF-8.
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

// A list of texts: each quoted, in brackets.
inline void PrintTo(const QStringList& texts, std::ostream* out)
{
    *out << '[';
    for (qsizetype i = 0; i < texts.size(); ++i)
        *out << (i ? ", \"" : "\"") << texts[i].toStdString() << '"';
    *out << ']';
}
