#pragma once

#include <QList>
#include <QRegularExpression>
#include <QString>

// The numbers of a test page's rows ("Строка N") in the order a text of it gives them: what a PDF of the page
// holds, piece by piece or whole, is read back by them.
inline QList<int> PageRowNumbers(const QString& text)
{
    using namespace Qt::StringLiterals;
    static const QRegularExpression row(u"Строка (\\d+)"_s);
    QList<int> numbers;
    for (auto it = row.globalMatch(text); it.hasNext();)
        numbers.append(it.next().captured(1).toInt());
    return numbers;
}
