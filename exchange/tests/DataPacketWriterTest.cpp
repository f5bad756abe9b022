/*
 * Builds data packets with DataPacketWriter and loads them back through ClientDataSet. The first
 * test pins the exact bytes of a hand-over packet as well as the values read from it, so a change
 * in field order, escaping or encoding shows up at once. The second checks that awkward characters
 * survive the round trip. Fields have to be declared before rows are added.
 */
#include "DataPacketWriter.h"
#include "ClientDataSet.h"
#include "PacketFixture.h"
#include "TCF1HandOver.h"

#include <QDate>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Expected bytes in windows-1251, where \xB9 is the number sign; the space after it also ends the
// hex escape. The ampersand in the path and the quotes in doc_number appear escaped.
const QByteArray kHandOverBytes = QByteArray(PacketFixture::kHandOverHead)
    + "<ROW file_address=\"/home/u/Monitoring/CF1/out/2024/01/05/101500/a&amp;b.xml\" "
      "file_address_sig=\"/home/u/Monitoring/CF1/out/2024/01/05/101500/a&amp;b.xml.sig\" "
      "file_name=\"a&amp;b.xml\" "
      "file_guid=\"3F2A9C1E-5B7D-4E8A-9C0B-1D2E3F4A5B6C\" "
      "primedoctype=\"21\" "
      "use_sig=\"1\" "
      "id_author=\"2VQ7\" "
      "doc_number=\"\xB9 15&amp;&quot;A&quot;\" "
      "doc_date=\"20240105T00:00:000000\" "
      "doc_sum=\"100.50\" "
      "request_sig=\"0\" />"
      "</ROWDATA></DATAPACKET>";

} // namespace

TEST(DataPacketWriter, HandOverPacketBytesAndReadBack)
{
    DataPacketWriter w;
    TCF1HandOver::AddPacketFields(w);
    const QString path = u"/home/u/Monitoring/CF1/out/2024/01/05/101500/a&b.xml"_s;
    // Leaves out resultcode and dt_send: the packet then carries no attribute for them, and they
    // read back as null.
    w.addRow({
        {u"file_address"_s, path},
        {u"file_address_sig"_s, path + u".sig"_s},
        {u"file_name"_s, u"a&b.xml"_s},
        {u"file_guid"_s, u"3F2A9C1E-5B7D-4E8A-9C0B-1D2E3F4A5B6C"_s},
        {u"primedoctype"_s, u"21"_s},
        {u"use_sig"_s, u"1"_s},
        {u"id_author"_s, u"2VQ7"_s},
        {u"doc_number"_s, u"№ 15&\"A\""_s, true},
        {u"doc_date"_s, DataPacketWriter::dateValue(QDate(2024, 1, 5))},
        {u"doc_sum"_s, u"100.50"_s},
        {u"request_sig"_s, u"0"_s},
    });
    EXPECT_EQ(w.bytes(), QByteArray(kHandOverBytes));

    // what the workstation program reads back
    ClientDataSet cds;
    cds.LoadFromBytes(w.bytes(), u"x.CF1"_s);
    ASSERT_EQ(cds.RecordCount(), 1);
    EXPECT_EQ(cds.FieldByName(u"file_address"_s).AsString(), path);
    EXPECT_EQ(cds.FieldByName(u"file_name"_s).AsString(), u"a&b.xml"_s);
    EXPECT_EQ(cds.FieldByName(u"doc_number"_s).AsString(), u"№ 15&\"A\""_s);
    EXPECT_EQ(cds.FieldByName(u"doc_date"_s).AsDateTime().date(), QDate(2024, 1, 5));
    EXPECT_EQ(cds.FieldByName(u"primedoctype"_s).AsInteger(), 21);
    EXPECT_TRUE(cds.FieldByName(u"resultcode"_s).IsNull());
    EXPECT_TRUE(cds.FieldByName(u"dt_send"_s).IsNull());
}

TEST(DataPacketWriter, ValuesNeverBreakThePacket)
{
    DataPacketWriter w;
    w.addField(u"Value"_s, u"string"_s, 255);
    w.addField(u"Path"_s, u"string"_s, 255);
    // Mixes XML specials, both quotes, a backslash and a check mark that windows-1251 cannot hold.
    const QString tricky = u"ООО \"Рога & Копыта\" <b> 'x' C:\\dir ✓"_s;
    w.addRow({{u"Value"_s, tricky, true}, {u"Path"_s, tricky}});
    // A row without values still counts as a record; the reads below stay on the first one.
    w.addRow({});
    ClientDataSet cds;
    cds.LoadFromBytes(w.bytes());
    ASSERT_EQ(cds.RecordCount(), 2);
    EXPECT_EQ(cds.FieldByName(u"value"_s).AsString(), tricky);
    EXPECT_EQ(cds.FieldByName(u"path"_s).AsString(), tricky);
    EXPECT_TRUE(w.text().contains(u"C:&#092;dir"_s));
    // The check mark is U+2713, decimal 10003, so it travels as a character reference.
    EXPECT_TRUE(w.bytes().contains("&#10003;"));
}
