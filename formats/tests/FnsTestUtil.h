#pragma once

// Helpers of the format tests: fixture files in a private program folder, published schemas.

#include "Cp1251.h"
#include "TempHome.h"
#include "TestPrinters.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

inline void writeBytes(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << qPrintable(path);
    ASSERT_EQ(f.write(bytes), bytes.size());
}

inline QByteArray readBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A windows-1251 XML file with the declaration the FNS files carry.
inline QString writeCp1251Xml(const TempHome& home, const QString& name, const QString& body)
{
    const QString path = home.path(name);
    writeBytes(path, "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\n" + Cp1251::encode(body));
    return path;
}

// A published schema copied into the private program folder's "xsd/".
inline QString copyXsd(const TempHome& home, const QString& name, const QString& folder = QStringLiteral("xsd"))
{
    return home.copyShared(QStringLiteral("fns/xsd/") + name, folder + u'/' + name);
}

inline QString sharedXsd(const QString& name)
{
    return SharedTestData(QStringLiteral("fns/xsd/") + name);
}

inline QString fixture(const QString& name)
{
    return QStringLiteral(QV_SOURCE_DIR) + QStringLiteral("/formats/tests/data/") + name;
}

// Readable values in failure messages.

inline std::string s(const QString& text)
{
    return text.toStdString();
}
