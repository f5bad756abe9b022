// Names from outside on their way to a disk or an archive.

#include "SenderFileNames.h"
#include "TempHome.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

// Both slashes count as separators and only the last part stays. Each control or line separator
// character becomes one space, so "\r\n" gives two, while the direction override U+202E is
// dropped. Spaces at the start and dots and spaces at the end are cut, which leaves ".." and "\n"
// empty.
TEST(SenderFileNames, CleanKeepsTheNameAloneWithoutWhatHidesOrMovesIt)
{
    const struct
    {
        QString name;
        QString clean;
    } cases[] = {
        {u"Счёт № 5.pdf"_s, u"Счёт № 5.pdf"_s},
        {u"Счёт\n5.pdf"_s, u"Счёт 5.pdf"_s},
        {u"a\r\nb\t.pdf"_s, u"a  b .pdf"_s},
        {u"a\u2028b.pdf"_s, u"a b.pdf"_s},
        {u"x\u202Efdp.exe"_s, u"xfdp.exe"_s},
        {u"../../etc/passwd"_s, u"passwd"_s},
        {u"C:\\Users\\x.pdf"_s, u"x.pdf"_s},
        {u"x.exe. . "_s, u"x.exe"_s},
        {u"  x.pdf"_s, u"x.pdf"_s},
        {u".."_s, QString()},
        {u"\n"_s, QString()},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SenderFileNames::Clean(c.name), c.clean) << c.name.toStdString();
}

TEST(SenderFileNames, ARunnableExtensionStaysOnlyWhereItIsTheContentsOwn)
{
    TempHome home;
    // The files are named without an extension, so only their bytes can tell what they are.
    const auto file = [&home](const QString& name, const QByteArray& bytes) {
        const QString path = home.path(name);
        QFile f(path);
        // ASSERT_TRUE cannot be used here: it returns nothing, and this lambda returns a path.
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    };
    const QString pdf = file(u"a"_s, "%PDF-1.4\n1 0 obj\n");
    const QString xml = file(u"b"_s, "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\n<a/>\n");
    const QString script = file(u"c"_s, "#!/bin/sh\necho\n");
    const QString unknown = file(u"d"_s, QByteArray("\x01\x02\x03\x04\xFF\xFE", 6));
    const struct
    {
        QString name;
        QString content;
        // The right extension is appended, not swapped in: "Акт.EXE" with PDF bytes gives
        // "Акт.EXE.pdf". Unrecognised bytes get ".dat", and the name is cleaned first, so
        // "x\n.bat" gives "x .bat.dat".
        QString result;
    } cases[] = {
        {u"Акт.pdf"_s, pdf, u"Акт.pdf"_s},
        {u"Акт.pdf.desktop"_s, pdf, u"Акт.pdf.desktop.pdf"_s},
        {u"Акт.EXE"_s, pdf, u"Акт.EXE.pdf"_s},
        {u"doc.js"_s, xml, u"doc.js.xml"_s},
        {u"doc.xml"_s, xml, u"doc.xml"_s},
        {u"setup.sh"_s, script, u"setup.sh"_s},
        {u"x.bat"_s, unknown, u"x.bat.dat"_s},
        {u"x\n.bat"_s, unknown, u"x .bat.dat"_s},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SenderFileNames::ForContent(c.name, c.content), c.result) << c.name.toStdString();
}
