#pragma once

#include "Cp1251.h"

#include <QFile>
#include <QString>

// A title of a long table, made from a fixture: its first row of the tag `row` repeated after its last until
// the table holds `rows`, written (windows-1251) to `path`; `from` changes to `to` first (an ИдФайл prefix,
// say). False when the fixture cannot be read or the file written.
inline bool WriteLongTitle(const QString& source, const QString& row, qsizetype rows, const QString& path,
    const QString& from = {}, const QString& to = {})
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    QString text = Cp1251::decode(in.readAll());
    if (!from.isEmpty())
        text.replace(from, to);
    const QString open = u'<' + row + u' ';
    const auto endOf = [&text, &row](qsizetype start) {
        const qsizetype close = text.indexOf(u'>', start);
        return text.at(close - 1) == u'/' ? close + 1
                                          : text.indexOf(QStringLiteral("</") + row + u'>', start) + row.size() + 3;
    };
    const qsizetype first = text.indexOf(open);
    if (first < 0)
        return false;
    const QString copy = text.mid(first, endOf(first) - first);
    text.insert(endOf(text.lastIndexOf(open)), copy.repeated(rows - text.count(open)));
    QFile out(path);
    return out.open(QIODevice::WriteOnly | QIODevice::Truncate) && out.write(Cp1251::encode(text)) > 0;
}
