/*
 * Tests TCF1HandOver::CreateCF1, which copies a document into an "out" folder and writes a packet
 * naming the copy. The fixture replaces the folder, the delayed check, the clock and the random
 * number with its own members, so packet names and copy paths can be compared as literals. The
 * tests fill a TCF1Document, hand it over and read the packet back from disk as raw bytes, as a
 * list of attribute names or through ClientDataSet. The clock stands still, so only the random
 * number or the handling of taken names keeps two packets of one test apart.
 */
#include "ClientDataSet.h"
#include "Cp1251.h"
#include "FileBytes.h"
#include "PacketFixture.h"
#include "TCF1HandOver.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace {

// Holds the temporary folder, the values the hooks give back and the object under test. Sources go
// to "src" and results to "Monitoring/CF1", so a listing of the CF1 folder shows only what the
// hand-over made.
class HandOver : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The lambdas read cf1 and random when they are called, not now, so a test may change
        // random between two hand-overs. The second one only records the requested delay, so no
        // test waits for it.
        handOver.SetHooks(
            {[this] { return cf1; }, [this](int ms) { checks.append(ms); }, &clock, [this] { return random; }});
    }

    QString source(const QString& name, const QByteArray& data = "<Файл/>")
    {
        // The name may contain folders, such as "one/report.zip", which is how two sources get the
        // same file name. The folders are made on the way.
        const QString path = dir.filePath(u"src/"_s + name);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(data);
        return path;
    }

    // The attribute names of the packet's row, in the order written.
    static QStringList rowAttributes(const QString& packet)
    {
        // The packet is encoded in windows-1251, so it is decoded before matching. The space after
        // ROW in the pattern keeps it from matching ROWDATA.
        const QString text = Cp1251::decode(FileBytes(packet));
        const QString row = QRegularExpression(u"<ROW (.*) />"_s).match(text).captured(1);
        QStringList names;
        // Collects the word before each =" in the row. The order of the matches is the order of
        // writing, which the expected lists rely on.
        for (const auto& m : QRegularExpression(u"(\\w+)=\""_s).globalMatch(row))
            names.append(m.captured(1));
        return names;
    }

    // Must stay declared before cf1: members are initialized in order of declaration, and cf1 is
    // built from this folder's path.
    QTemporaryDir dir;
    QString cf1 = dir.filePath(u"Monitoring/CF1/"_s);
    // The 42 milliseconds appear in the packet name (101500042) but not in the folder of the copy
    // (101500).
    TClock clock {QDateTime(QDate(2024, 1, 5), QTime(10, 15, 0, 42))};
    int random = 7;
    QList<int> checks;
    TCF1HandOver handOver;
};

// Pins the whole packet byte for byte, so the order of the attributes, the spacing and the
// encoding are all part of what is checked.
TEST_F(HandOver, PacketBytesAndPlaces)
{
    TCF1Document d;
    d.FileAddress = source(u"ON_NSCHFDOPPR.xml"_s);
    d.FileGUID = u"3F2A9C1E-5B7D-4E8A-9C0B-1D2E3F4A5B6C"_s;
    d.FileName = u"ON_NSCHFDOPPR_2VQ2_2VQ1_20240105_3F2A9C1E-5B7D-4E8A-9C0B-1D2E3F4A5B6C.xml"_s;
    d.PrimeDocType = DocKind::FromStored(21);
    d.RequestSig = 1;
    d.IdAuthor = u"2VQ1"_s;
    d.IdRecipient = u"2VQ2"_s;
    d.ParentType = DocKind::FromStored(20);
    d.ParentGUID = u"0A1B2C3D-0000-4000-8000-00000000000F"_s;
    d.DocNumber = u"№ 15"_s;
    // The sum is given with a decimal comma and must arrive with a point: 1200,50 becomes 1200.50.
    d.DocSum = u"1200,50"_s;
    d.DocDate = QDate(2024, 1, 4);
    QString error, packet;
    ASSERT_TRUE(handOver.CreateCF1(d, error, packet)) << error.toStdString();
    EXPECT_TRUE(error.isEmpty());
    // The name is made of date, time and milliseconds, then the random number: 2024-01-05
    // 10:15:00.042 and 7 give 20240105101500042.7.CF1.
    EXPECT_EQ(packet, cf1 + u"20240105101500042.7.CF1"_s);
    // The copy keeps the name of the source file. The longer d.FileName goes only into the
    // file_name attribute.
    const QString copy = cf1 + u"out/2024/01/05/101500/ON_NSCHFDOPPR.xml"_s;
    EXPECT_EQ(FileBytes(copy), QByteArray("<Файл/>"));
    // A successful hand-over asks for exactly one check, with a delay of 5000 ms.
    EXPECT_EQ(checks, QList<int> {5000});

    // The byte B9 is the sign № in windows-1251; the space after it also ends the hex escape. The
    // signature address is the address of the copy with .sig added.
    const QByteArray expected = QByteArray(PacketFixture::kHandOverHead) + "<ROW file_address=\"" + Cp1251::encode(copy)
        + "\" file_address_sig=\"" + Cp1251::encode(copy)
        + ".sig\" "
          "file_name=\"ON_NSCHFDOPPR_2VQ2_2VQ1_20240105_3F2A9C1E-5B7D-4E8A-9C0B-1D2E3F4A5B6C.xml\" "
          "file_guid=\"3F2A9C1E-5B7D-4E8A-9C0B-1D2E3F4A5B6C\" "
          "primedoctype=\"21\" "
          "parent_guid=\"0A1B2C3D-0000-4000-8000-00000000000F\" "
          "parent_type=\"20\" "
          "use_sig=\"1\" "
          "id_author=\"2VQ1\" "
          "id_recipient=\"2VQ2\" "
          "doc_number=\"\xB9 15\" "
          "doc_date=\"20240104T00:00:000000\" "
          "doc_sum=\"1200.50\" "
          "request_sig=\"1\" />"
          "</ROWDATA></DATAPACKET>";
    EXPECT_EQ(FileBytes(packet), expected);
    // Nothing but the packet and the copies: the temporary name is gone.
    EXPECT_EQ(QDir(cf1).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
        (QStringList {u"20240105101500042.7.CF1"_s, u"out"_s}));
}

// Runs a table of cases, each changing a minimal document, and compares the names of the
// attributes written. Number and date go in only together, while parent GUID and parent type are
// independent of each other.
TEST_F(HandOver, OptionalValuesAreWrittenOnlyWhenGiven)
{
    // file_guid and id_author are missing here because the minimal document leaves both unset. The
    // lists are compared in order, so a new attribute must be entered at the place where it is
    // written.
    const QStringList always {
        u"file_address"_s, u"file_address_sig"_s, u"file_name"_s, u"primedoctype"_s, u"use_sig"_s, u"request_sig"_s};
    const struct
    {
        const char* what;
        std::function<void(TCF1Document&)> set;
        QStringList expected;
    } cases[] = {
        {"nothing optional", [](TCF1Document&) {}, always},
        {"number without date", [](TCF1Document& d) { d.DocNumber = u"15"_s; }, always},
        {"date without number", [](TCF1Document& d) { d.DocDate = QDate(2024, 1, 4); }, always},
        {"number and date",
            [](TCF1Document& d) {
                d.DocNumber = u"15"_s;
                d.DocDate = QDate(2024, 1, 4);
            },
            {u"file_address"_s, u"file_address_sig"_s, u"file_name"_s, u"primedoctype"_s, u"use_sig"_s, u"doc_number"_s,
                u"doc_date"_s, u"request_sig"_s}},
        {"parent GUID without type", [](TCF1Document& d) { d.ParentGUID = u"G"_s; },
            {u"file_address"_s, u"file_address_sig"_s, u"file_name"_s, u"primedoctype"_s, u"parent_guid"_s,
                u"use_sig"_s, u"request_sig"_s}},
        {"parent type without GUID", [](TCF1Document& d) { d.ParentType = DocKind::FromStored(21); },
            {u"file_address"_s, u"file_address_sig"_s, u"file_name"_s, u"primedoctype"_s, u"parent_type"_s,
                u"use_sig"_s, u"request_sig"_s}},
        {"recipient and sum",
            [](TCF1Document& d) {
                d.IdRecipient = u"2VQ9"_s;
                d.DocSum = u"5"_s;
            },
            {u"file_address"_s, u"file_address_sig"_s, u"file_name"_s, u"primedoctype"_s, u"use_sig"_s,
                u"id_recipient"_s, u"doc_sum"_s, u"request_sig"_s}},
    };
    for (const auto& c : cases) {
        TCF1Document d;
        d.FileAddress = source(u"a.xml"_s);
        d.FileName = u"a.xml"_s;
        d.PrimeDocType = DocKind::FromStored(80);
        c.set(d);
        // Gives each case a packet name of its own while the clock stands still: 8 for the first
        // case, 14 for the seventh.
        ++random;
        QString error, packet;
        ASSERT_TRUE(handOver.CreateCF1(d, error, packet)) << c.what << error.toStdString();
        EXPECT_EQ(rowAttributes(packet), c.expected) << c.what;
    }
}

// Checks the escaping from both sides: the raw bytes must hold the entities, and the reader must
// turn them back into the original text.
TEST_F(HandOver, MarkupInValuesArrivesIntact)
{
    TCF1Document d;
    // Quotes and angle brackets are legal in a Linux file name, so they also reach the path of the
    // copy and the two address attributes.
    d.FileAddress = source(u"R&D \"<1>\".xml"_s);
    d.FileName = u"Счёт R&D \"<1>\" 'x'.xml"_s;
    d.DocNumber = u"№ 5&\"A\" <b>"_s;
    d.DocDate = QDate(2024, 1, 4);
    d.DocSum = u"1,5"_s;
    d.IdAuthor = u"2VQ\"&"_s;
    QString error, packet;
    ASSERT_TRUE(handOver.CreateCF1(d, error, packet)) << error.toStdString();
    const QByteArray bytes = FileBytes(packet);
    EXPECT_TRUE(bytes.contains("doc_number=\"\xB9 5&amp;&quot;A&quot; &lt;b&gt;\"")) << bytes.toStdString();

    // What the workstation program reads back is what was handed over.
    ClientDataSet cds;
    cds.LoadFromFile(packet);
    ASSERT_EQ(cds.RecordCount(), 1);
    EXPECT_EQ(cds.FieldByName(u"file_name"_s).AsString(), d.FileName);
    EXPECT_EQ(cds.FieldByName(u"doc_number"_s).AsString(), d.DocNumber);
    EXPECT_EQ(cds.FieldByName(u"id_author"_s).AsString(), d.IdAuthor);
    EXPECT_EQ(cds.FieldByName(u"doc_sum"_s).AsString(), u"1.5"_s);
    const QString copy = cds.FieldByName(u"file_address"_s).AsString();
    EXPECT_EQ(copy, cf1 + u"out/2024/01/05/101500/R&D \"<1>\".xml"_s);
    EXPECT_EQ(cds.FieldByName(u"file_address_sig"_s).AsString(), copy + u".sig"_s);
    EXPECT_TRUE(QFile::exists(copy));
}

// Hands over equal file names at one frozen moment, so that both the packet name and the folder of
// the copy collide.
TEST_F(HandOver, TwoHandOversInOneMomentKeepBothFiles)
{
    TCF1Document first, second;
    first.FileAddress = source(u"one/report.zip"_s, "first");
    second.FileAddress = source(u"two/report.zip"_s, "second");
    first.FileName = second.FileName = u"report.zip"_s;
    QString error, packet1, packet2;
    ASSERT_TRUE(handOver.CreateCF1(first, error, packet1)) << error.toStdString();
    ASSERT_TRUE(handOver.CreateCF1(second, error, packet2)) << error.toStdString();
    EXPECT_NE(packet1, packet2);
    // The random number is still 7 and that name is taken, so the next free number, 8, is used.
    EXPECT_EQ(packet2, cf1 + u"20240105101500042.8.CF1"_s);

    // An answered packet keeps its name taken as well.
    QFile::rename(packet1, packet1 + u".ok"_s);
    QString packet3;
    ASSERT_TRUE(handOver.CreateCF1(first, error, packet3)) << error.toStdString();
    // 7 is taken by the answered packet, now ending in .CF1.ok, and 8 by the second one. If
    // answered packets were not counted, this one would get 7 again.
    EXPECT_EQ(packet3, cf1 + u"20240105101500042.9.CF1"_s);

    const auto addressOf = [](const QString& packet) {
        ClientDataSet cds;
        cds.LoadFromFile(packet);
        return cds.FieldByName(u"file_address"_s).AsString();
    };
    // Copies made in the same second get folders of their own: 101500, then 101500_2 and 101500_3.
    // The file name itself stays report.zip.
    EXPECT_EQ(addressOf(packet1 + u".ok"_s), cf1 + u"out/2024/01/05/101500/report.zip"_s);
    EXPECT_EQ(addressOf(packet2), cf1 + u"out/2024/01/05/101500_2/report.zip"_s);
    EXPECT_EQ(addressOf(packet3), cf1 + u"out/2024/01/05/101500_3/report.zip"_s);
    // Comparing the contents shows that the second copy did not overwrite the first.
    EXPECT_EQ(FileBytes(addressOf(packet1 + u".ok"_s)), QByteArray("first"));
    EXPECT_EQ(FileBytes(addressOf(packet2)), QByteArray("second"));
}

TEST_F(HandOver, APrivateCopyIsItsOwnersAlone)
{
    // The diagnostic report's copy carries the logs: 0600 even where copies are made for others.
    const mode_t mask = ::umask(0);
    TCF1Document report;
    report.FileAddress = source(u"report.rqev1"_s, "logs");
    report.FileName = u"report.rqev1"_s;
    report.Private = true;
    QString error, packet;
    // The result is kept rather than asserted here: a failing ASSERT returns at once and would
    // leave the process with a umask of 0 for the tests that follow.
    const bool made = handOver.CreateCF1(report, error, packet);
    ::umask(mask);
    ASSERT_TRUE(made) << error.toStdString();
    ClientDataSet cds;
    cds.LoadFromFile(packet);
    const QString copy = cds.FieldByName(u"file_address"_s).AsString();
    EXPECT_TRUE(copy.startsWith(cf1 + u"out/"_s)) << copy.toStdString();
    // Qt reports the owner's rights twice, as Owner and as User for the current user, so 0600
    // shows up as these four flags and none for group or others.
    EXPECT_EQ(QFile::permissions(copy), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);
}

// Makes two hand-overs fail, first at copying a missing source, then at creating the output
// folder. Neither may leave a packet name or request a check.
TEST_F(HandOver, FailuresWriteNoPacketAndStartNoCheck)
{
    TCF1Document d;
    d.FileAddress = dir.filePath(u"src/missing.xml"_s);
    d.FileName = u"missing.xml"_s;
    QString error, packet;
    EXPECT_FALSE(handOver.CreateCF1(d, error, packet));
    const QString target = cf1 + u"out/2024/01/05/101500/missing.xml"_s;
    // Only the beginning is compared; the text after the code is left open.
    EXPECT_TRUE(error.startsWith(
        u"Ошибка при копировании файла ["_s + d.FileAddress + u"] в "_s + target + u". Код ошибки: -2 "_s))
        << error.toStdString();

    // A file where the CF1 folder should be.
    ASSERT_TRUE(QDir(cf1).removeRecursively());
    // Opening this file needs the Monitoring folder, and nothing in the test makes it: it is left
    // from the first call, which creates its folders before it tries to copy. Without that call
    // the open would fail.
    QFile blocker(dir.filePath(u"Monitoring/CF1"_s));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    d.FileAddress = source(u"a.xml"_s);
    EXPECT_FALSE(handOver.CreateCF1(d, error, packet));
    EXPECT_EQ(error, u"Не удалось создать папку для сохранения исходящего документа:\r\n"_s + cf1 + u"out/"_s);
    EXPECT_TRUE(packet.isEmpty());
    EXPECT_TRUE(checks.isEmpty());
}

} // namespace
