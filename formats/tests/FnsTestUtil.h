#pragma once

// Helpers of the format tests: fixture files in a private program folder, published schemas.

#include "Cp1251.h"
#include "FnsSchema.h"
#include "TempHome.h"
#include "TestPrinters.h"
#include "UNIT_XML.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <cstddef>
#include <functional>
#include <type_traits>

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

// The head every test title carries: its file identifier, the program and form versions, its sender and
// recipient, and the sender's operator.
template <typename Title>
void TitleHead(Title& r, const QString& idFile, const QString& sender, const QString& recipient)
{
    r.ИдФайл = idFile;
    r.ВерсПрог = QStringLiteral("Quillvane.ЭДО 1.0.0.1");
    r.ВерсФорм = QStringLiteral("5.01");
    r.ИдОтпр = sender;
    r.ИдПол = recipient;
    r.СвОЭДОтпр = {QStringLiteral("7799000012"), QStringLiteral("2VQ"), QStringLiteral("ООО Халворн")};
}

// Readable values in failure messages.

inline std::string s(const QString& text)
{
    return text.toStdString();
}

// The round trip of a writer and its reader: `rec` is written to `path` leaving no error behind, the file
// passes its schema and reads as `type`, and `back` is what the reader gives. `schema` is the schema's path,
// or a function that finds it once the file is written. Call it under ASSERT_NO_FATAL_FAILURE.
template <typename Save, typename Read, typename Rec, typename Back, typename Schema>
void writeCheckRead(Save save, Read read, Rec& rec, const QString& path, const Schema& schema, int type, Back& back)
{
    QString error = QStringLiteral("stale");
    ASSERT_TRUE(save(path, rec, error, nullptr)) << s(error);
    EXPECT_EQ(error, QString());
    QString xsd;
    if constexpr (std::is_invocable_v<const Schema&>)
        xsd = schema();
    else
        xsd = schema;
    EXPECT_TRUE(Check_XML(path, xsd, error)) << s(error);
    EXPECT_EQ(Get_PrimeDocType(path, 0), type);
    ASSERT_TRUE(read(path, back, error, nullptr)) << s(error);
}

// A case of a writer and its reader: the changes made to the start record before it is written, and what
// the writer leaves out, as the record reads back.
template <typename Rec> struct RoundTripCase
{
    const char* name;
    std::function<void(Rec&)> fill;
    std::function<void(Rec&)> expect = [](Rec&) {};
};

// Each case through writeCheckRead, from the start record, under the file name the record gives.
template <typename Rec, std::size_t N, typename Save, typename Read>
void roundTrips(const RoundTripCase<Rec> (&cases)[N], Rec (*start)(), Save save, Read read, const TempHome& home,
    const QString& xsd, int type)
{
    for (const RoundTripCase<Rec>& c : cases) {
        SCOPED_TRACE(c.name);
        Rec rec = start();
        c.fill(rec);
        const QString path = home.path(rec.ИдФайл + QStringLiteral(".xml"));
        Rec back;
        ASSERT_NO_FATAL_FAILURE(writeCheckRead(save, read, rec, path, xsd, type, back));
        Rec expected = rec;
        c.expect(expected);
        EXPECT_EQ(back, expected);
    }
}
