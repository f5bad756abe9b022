#pragma once

// Helpers of the print form tests: the fixture folders, the templates as the program ships them, the keys a
// page still holds.

#include "Unit_FS.h"

#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

namespace PrintTest {

// A fixture of the format tests.
inline QString FormatsData(const QString& name)
{
    return QStringLiteral(QV_SOURCE_DIR "/formats/tests/data/") + name;
}

// A fixture beside these tests.
inline QString DocumentsData(const QString& name)
{
    return QStringLiteral(QV_SOURCE_DIR "/documents/tests/data/") + name;
}

// A template of the program's "Templates/".
inline QString ShippedTemplate(const QString& name)
{
    return Get_Text(QStringLiteral(QV_SOURCE_DIR "/Templates/") + name);
}

// The "#KEY#" markers left in a page, in their order.
inline QStringList Keys(const QString& page)
{
    static const QRegularExpression key(QStringLiteral("#[\\p{L}\\p{N}_.]+#"));
    QStringList keys;
    auto it = key.globalMatch(page);
    while (it.hasNext())
        keys.append(it.next().captured());
    return keys;
}

// A fixture as its reader gives it; a file that does not read fails the test. A reader's further parameters
// (the list its messages may go to) are left empty.
template <typename Rec, typename... Further>
Rec ReadFixture(bool (*read)(const QString&, Rec&, QString&, Further...), const QString& file)
{
    Rec rec;
    QString error;
    EXPECT_TRUE(read(file, rec, error, Further {}...)) << error.toStdString();
    return rec;
}

} // namespace PrintTest
