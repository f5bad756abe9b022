#pragma once

#include "Cp1251.h"
#include "TempHome.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

// The 5.02 schemas of the TORG-12, act and УКД titles are not published with the test data. A test that needs
// one derives it from the published 5.01 schema of the same title: the same file with "5.02" allowed for
// ВерсФорм, written into the test's own program folder under `installedAs` ("xsd/..."). Nothing derived
// leaves that folder. Empty when the published schema has no ВерсФорм enumeration to widen.
inline QString DeriveSchema502(const TempHome& home, const QString& published, const QString& installedAs)
{
    QFile in(SharedTestData(QStringLiteral("fns/xsd/") + published));
    if (!in.open(QIODevice::ReadOnly))
        return {};
    QByteArray bytes = in.readAll();
    const QByteArray attribute = "name=\"" + Cp1251::encode(QStringLiteral("ВерсФорм")) + '"';
    const qsizetype at = bytes.indexOf(attribute);
    const QByteArray allowed = "<xs:enumeration value=\"5.01\"/>";
    const qsizetype enumeration = at < 0 ? -1 : bytes.indexOf(allowed, at);
    if (enumeration < 0)
        return {};
    bytes.insert(enumeration + allowed.size(), "<xs:enumeration value=\"5.02\"/>");
    const QString target = home.path(installedAs);
    QDir().mkpath(QFileInfo(target).absolutePath());
    QFile out(target);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(bytes) != bytes.size())
        return {};
    return target;
}
