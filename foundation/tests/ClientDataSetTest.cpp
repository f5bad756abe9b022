/*
 * Checks ClientDataSet through its packets and through its editing calls. Packets given as bytes
 * or files are loaded and read field by field; sets built in code are saved, loaded into a second
 * set and compared. Bad input has to raise DataSetError, and the tests also look at the message
 * and at the state left behind. Values are set between Append or Edit and Post or Cancel, and
 * reads refer to the current row, so the order of calls within a test matters.
 */
#include "ClientDataSet.h"
#include "Cp1251.h"

#include "TempHome.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <functional>

using namespace Qt::StringLiterals;

namespace {

QByteArray cp1251(const QString& text)
{
    return Cp1251::encode(text);
}

// The shape of the workstation program's ".CF2" packets, two rows, field names in mixed case.
QString twoRowPacket(const QString& encoding)
{
    // The second row has a code that is no number and leaves out three attributes, so one sample
    // covers good values, a failing read and nulls. The blanks around the equals sign of
    // Primedoctype are legal XML and must not disturb the reading.
    return u"<?xml version=\"1.0\" encoding=\""_s + encoding + uR"(" standalone="yes"?>
<DATAPACKET Version="2.0">
  <METADATA>
    <FIELDS>
      <FIELD attrname="RESULTCODE" fieldtype="string" WIDTH="10"/>
      <FIELD attrname="resultmsg" fieldtype="string" WIDTH="1000"/>
      <FIELD attrname="Primedoctype" fieldtype="i4"/>
      <FIELD attrname="doc_date" fieldtype="date"/>
      <FIELD attrname="dt_send" fieldtype="dateTime"/>
    </FIELDS>
    <PARAMS/>
  </METADATA>
  <ROWDATA>
    <ROW RESULTCODE="0" resultmsg="Отправлен: ООО &quot;Ёлка&quot; &amp; К°" Primedoctype = "21" doc_date="20210201" dt_send="20210201T10:15:00000"/>
    <ROW RESULTCODE="abc" Primedoctype="-5"/>
  </ROWDATA>
</DATAPACKET>)"_s;
}

} // namespace

TEST(ClientDataSet, ReadsPacketValuesInEveryDeclaredEncoding)
{
    struct Case
    {
        const char* label;
        QByteArray bytes;
    };
    // In the third case section() drops the first line, the XML declaration, and keeps the rest,
    // so the loader has to fall back on UTF-8.
    const Case cases[] = {
        {"windows-1251", cp1251(twoRowPacket(u"Windows-1251"_s))},
        {"utf-8", twoRowPacket(u"UTF-8"_s).toUtf8()},
        {"no declaration means utf-8", twoRowPacket(u"UTF-8"_s).section(u'\n', 1).toUtf8()},
    };
    for (const Case& c : cases) {
        // The label is added to each failure message in this pass, which tells which encoding
        // broke.
        SCOPED_TRACE(c.label);
        ClientDataSet cds;
        cds.LoadFromBytes(c.bytes, u"test.CF2"_s);
        ASSERT_EQ(cds.RecordCount(), 2);
        EXPECT_EQ(cds.GetFieldNames(),
            QStringList({u"RESULTCODE"_s, u"resultmsg"_s, u"Primedoctype"_s, u"doc_date"_s, u"dt_send"_s}));

        cds.First();
        EXPECT_FALSE(cds.Eof());
        // names are found without regard to case
        EXPECT_EQ(cds.FieldByName(u"resultcode"_s).AsString(), u"0"_s);
        EXPECT_EQ(cds.FieldByName(u"ResultCode"_s).AsInteger(), 0);
        EXPECT_EQ(cds.FieldByName(u"RESULTMSG"_s).AsString(), u"Отправлен: ООО \"Ёлка\" & К°"_s);
        EXPECT_EQ(cds.FieldByName(u"primedoctype"_s).AsInteger(), 21);
        EXPECT_EQ(cds.FieldByName(u"doc_date"_s).AsDateTime(), QDateTime(QDate(2021, 2, 1), QTime(0, 0)));
        // Seconds and milliseconds stand in the packet without a separator: the final 00000 is 00
        // seconds and 000 milliseconds.
        EXPECT_EQ(cds.FieldByName(u"dt_send"_s).AsDateTime(), QDateTime(QDate(2021, 2, 1), QTime(10, 15)));
        EXPECT_EQ(cds.FieldByName(u"dt_send"_s).AsString(), u"01.02.2021 10:15:00"_s);

        cds.Next();
        EXPECT_FALSE(cds.Eof());
        EXPECT_EQ(cds.FieldByName(u"primedoctype"_s).AsInteger(), -5);
        // absent attributes are nulls
        EXPECT_TRUE(cds.FieldByName(u"resultmsg"_s).IsNull());
        // Reading a null does not raise: as text it is empty, as a date it is invalid. IsNull is
        // what tells a null from a value that happens to be empty.
        EXPECT_EQ(cds.FieldByName(u"resultmsg"_s).AsString(), QString());
        EXPECT_EQ(cds.FieldByName(u"doc_date"_s).AsString(), QString());
        EXPECT_FALSE(cds.FieldByName(u"dt_send"_s).AsDateTime().isValid());
        // a text that is no number, read as an integer, raises
        EXPECT_THROW(cds.FieldByName(u"resultcode"_s).AsInteger(), DataSetError);

        // Eof was still false on the last row; it turns true only when Next is called from there.
        cds.Next();
        EXPECT_TRUE(cds.Eof());
    }
}

// A ROW without attributes is still a row, with a null in each field. Each read then gives the
// zero value of the type asked for: 0, empty text, false or an invalid date.
TEST(ClientDataSet, MissingFieldsAndNullsOfEveryType)
{
    ClientDataSet cds;
    cds.LoadFromBytes(uR"(<?xml version="1.0" encoding="UTF-8"?>
<DATAPACKET Version="2.0"><METADATA><FIELDS>
<FIELD attrname="n" fieldtype="i4"/><FIELD attrname="s" fieldtype="string" WIDTH="5"/>
<FIELD attrname="d" fieldtype="dateTime"/><FIELD attrname="b" fieldtype="boolean"/>
<FIELD attrname="r" fieldtype="r8"/>
</FIELDS><PARAMS/></METADATA><ROWDATA><ROW/></ROWDATA></DATAPACKET>)"_s.toUtf8());
    ASSERT_EQ(cds.RecordCount(), 1);
    EXPECT_EQ(cds.FieldByName(u"n"_s).AsInteger(), 0);
    EXPECT_EQ(cds.FieldByName(u"s"_s).AsString(), QString());
    EXPECT_EQ(cds.FieldByName(u"s"_s).AsInteger(), 0);
    EXPECT_FALSE(cds.FieldByName(u"d"_s).AsDateTime().isValid());
    EXPECT_FALSE(cds.FieldByName(u"b"_s).AsBoolean());
    EXPECT_EQ(cds.FieldByName(u"r"_s).AsFloat(), 0);

    // FindField answers an unknown name with a result that tests false, where FieldByName raises.
    EXPECT_FALSE(cds.FindField(u"file_address"_s));
    // The exception is caught by hand because its message is checked too: it has to name the field
    // that was asked for.
    try {
        cds.FieldByName(u"file_address"_s);
        FAIL() << "a missing field must raise";
    } catch (const DataSetError& e) {
        EXPECT_TRUE(e.message().contains(u"file_address"_s)) << e.what();
    }
}

TEST(ClientDataSet, TextFieldsReadAsOtherTypes)
{
    ClientDataSet cds;
    cds.AddFieldDef(u"t"_s, FieldType::String, 40);
    cds.CreateDataSet();
    struct Case
    {
        const char16_t* text;
        bool intOk;
        int asInt;
    };
    // A leading blank is accepted. 99999999999 is made of digits only but exceeds the 32-bit limit
    // of 2147483647, so it raises just as letters do. Where intOk is false, asInt is not looked
    // at.
    const Case cases[] = {
        {u"00", true, 0}, {u" 42", true, 42}, {u"-7", true, -7}, {u"1.5", false, 0}, {u"abc", false, 0},
        {u"99999999999", false, 0}, {u"", true, 0}, // an empty text is no value
    };
    // The row stays in insert mode to the end of the test, so each case can overwrite the same
    // field without a Post.
    cds.Append();
    for (const Case& c : cases) {
        cds.FieldByName(u"t"_s).SetAsString(QString::fromUtf16(c.text));
        if (c.intOk)
            EXPECT_EQ(cds.FieldByName(u"t"_s).AsInteger(), c.asInt) << QString::fromUtf16(c.text).toStdString();
        else
            EXPECT_THROW(cds.FieldByName(u"t"_s).AsInteger(), DataSetError) << QString::fromUtf16(c.text).toStdString();
    }
    // A decimal comma is read like a point.
    cds.FieldByName(u"t"_s).SetAsString(u"1,25"_s);
    EXPECT_DOUBLE_EQ(cds.FieldByName(u"t"_s).AsFloat(), 1.25);
    cds.FieldByName(u"t"_s).SetAsString(u"05.03.2022 14:30:00"_s);
    EXPECT_EQ(cds.FieldByName(u"t"_s).AsDateTime(), QDateTime(QDate(2022, 3, 5), QTime(14, 30)));
    // Text that is no date raises, unlike a null, which gives an invalid date.
    cds.FieldByName(u"t"_s).SetAsString(u"вчера"_s);
    EXPECT_THROW(cds.FieldByName(u"t"_s).AsDateTime(), DataSetError);
}

// What a value that does not read as the kind asked for says: the text (cut at 100 characters) and the field,
// or the field and its type where the type never reads as that kind.
TEST(ClientDataSet, ValuesThatDoNotReadSayWhatAndWhere)
{
    ClientDataSet cds;
    cds.AddFieldDef(u"t"_s, FieldType::String, 200);
    cds.AddFieldDef(u"d"_s, FieldType::Date);
    cds.AddFieldDef(u"i"_s, FieldType::Integer);
    cds.CreateDataSet();
    cds.Append();
    cds.FieldByName(u"d"_s).SetValue(QDate(2024, 1, 5));
    cds.FieldByName(u"i"_s).SetAsInteger(7);
    using Read = std::function<void(const DataField&)>;
    // The wrappers give the four reads one signature so that they fit in the table of cases; only
    // the exception matters, so the result is dropped.
    const Read asInteger = [](const DataField& f) { (void)f.AsInteger(); };
    const Read asFloat = [](const DataField& f) { (void)f.AsFloat(); };
    const Read asBoolean = [](const DataField& f) { (void)f.AsBoolean(); };
    const Read asDateTime = [](const DataField& f) { (void)f.AsDateTime(); };
    struct Case
    {
        const char16_t* field;
        QString text; // put into "t" first
        Read read;
        QString message;
    };
    // 120 sevens and an x make 121 characters. The message keeps the first 100, so it shows only
    // sevens and not the x that spoils the number.
    const QString longText = QString(120, u'7') + u'x';
    const Case cases[] = {
        {u"t", u"abc"_s, asInteger, u"\"abc\" не является целым числом (поле t)"_s},
        {u"t", u"99999999999"_s, asInteger, u"\"99999999999\" не является целым числом (поле t)"_s},
        {u"t", longText, asInteger, u"\""_s + QString(100, u'7') + u"\" не является целым числом (поле t)"_s},
        {u"t", u"1,2,3"_s, asFloat, u"\"1,2,3\" не является числом (поле t)"_s},
        {u"t", u"может быть"_s, asBoolean, u"\"может быть\" не является логическим значением (поле t)"_s},
        {u"t", u"вчера"_s, asDateTime, u"\"вчера\" не является датой (поле t)"_s},
        {u"d", {}, asInteger, u"Поле d (дата) нельзя прочитать как целое"_s},
        {u"d", {}, asFloat, u"Поле d (дата) нельзя прочитать как число"_s},
        {u"d", {}, asBoolean, u"Поле d (дата) нельзя прочитать как логическое"_s},
        {u"i", {}, asDateTime, u"Поле i (целое) нельзя прочитать как дату"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message.toStdString());
        // For the cases on "d" and "i" this only puts an empty text into "t" and plays no part in
        // the read.
        cds.FieldByName(u"t"_s).SetAsString(c.text);
        try {
            c.read(cds.FieldByName(QString::fromUtf16(c.field)));
            // Unlike FAIL, this does not leave the test, so the remaining cases still run.
            ADD_FAILURE() << "read without an error";
        } catch (const DataSetError& e) {
            EXPECT_EQ(e.message(), c.message);
        }
    }
}

TEST(ClientDataSet, BadPacketsRaiseWithTheFileName)
{
    const QString header = u"<?xml version=\"1.0\" encoding=\"UTF-8\"?>"_s;
    // A valid packet from which several cases below are made by one change each. It is itself
    // loaded at the end of the test, so those cases fail because of their change and not because
    // of the base.
    const QString good = header
        + u"<DATAPACKET Version=\"2.0\"><METADATA><FIELDS><FIELD attrname=\"a\" fieldtype=\"i4\"/></FIELDS></METADATA>"
          u"<ROWDATA><ROW a=\"1\"/></ROWDATA></DATAPACKET>"_s;
    struct Case
    {
        const char* label;
        QByteArray bytes;
    };
    // The binary case passes its length because the bytes contain zeros, at which a QByteArray
    // made from a plain literal would end. The truncated one loses 20 characters and so breaks off
    // at "</R" of the closing ROWDATA tag. In the windows-1251 case the single byte for "Ж" is
    // followed by a quote, which is not valid UTF-8. The two entity packets are well-formed XML
    // and are refused all the same; in the first, `b` would expand to 10 times 10 characters.
    const Case cases[] = {
        {"empty", QByteArray()},
        {"not xml", QByteArray("this is not a packet")},
        {"binary", QByteArray("\x96\x19\xE0\xBD\x01\x00\x00\x00", 8)},
        {"truncated", good.left(good.size() - 20).toUtf8()},
        {"windows-1251 bytes without a declaration",
            cp1251(good.mid(header.size()).replace(u"a=\"1\""_s, u"a=\"1\" b=\"Ж\""_s))},
        {"unknown encoding", QByteArray("<?xml version=\"1.0\" encoding=\"x-no-such\"?><DATAPACKET/>")},
        {"other root", QByteArray("<?xml version=\"1.0\"?><Файл/>")},
        {"no field list", QByteArray("<DATAPACKET Version=\"2.0\"><ROWDATA/></DATAPACKET>")},
        {"field without a name",
            QByteArray("<DATAPACKET><METADATA><FIELDS><FIELD fieldtype=\"i4\"/></FIELDS></METADATA></DATAPACKET>")},
        {"field name that cannot be an attribute",
            QByteArray("<DATAPACKET><METADATA><FIELDS><FIELD attrname=\"a b\" fieldtype=\"i4\"/></FIELDS></METADATA>"
                       "</DATAPACKET>")},
        {"unknown type",
            QByteArray("<DATAPACKET><METADATA><FIELDS><FIELD attrname=\"a\" "
                       "fieldtype=\"qq\"/></FIELDS></METADATA></DATAPACKET>")},
        {"value that does not fit its type", QString(good).replace(u"a=\"1\""_s, u"a=\"x1\""_s).toUtf8()},
        {"entity definitions",
            QByteArray("<?xml version=\"1.0\"?><!DOCTYPE DATAPACKET [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b "
                       "\"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">]><DATAPACKET><METADATA><FIELDS><FIELD "
                       "attrname=\"a\" fieldtype=\"string\"/></FIELDS></METADATA><ROWDATA><ROW "
                       "a=\"&b;\"/></ROWDATA></DATAPACKET>")},
        {"external entity",
            QByteArray("<?xml version=\"1.0\"?><!DOCTYPE DATAPACKET [<!ENTITY x SYSTEM "
                       "\"file:///etc/hostname\">]><DATAPACKET><METADATA><FIELDS><FIELD attrname=\"a\" "
                       "fieldtype=\"string\"/></FIELDS></METADATA><ROWDATA><ROW>&x;</ROW></ROWDATA></DATAPACKET>")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        ClientDataSet cds;
        try {
            // The name is used for the message only; the content comes from the bytes.
            cds.LoadFromBytes(c.bytes, u"/x/20210201.CF2"_s);
            FAIL() << "loaded";
        } catch (const DataSetError& e) {
            EXPECT_TRUE(e.message().contains(u"/x/20210201.CF2"_s)) << e.what();
            // the parser's own reason travels with the message
            if (std::string(c.label) == "unknown encoding") {
                EXPECT_TRUE(e.message().contains(u"x-no-such"_s)) << e.what();
            }
        }
        // A failed load leaves the set closed, with no part of the packet in it.
        EXPECT_FALSE(cds.Active());
    }

    ClientDataSet cds;
    EXPECT_THROW(cds.LoadFromFile(u"/nonexistent/packet.CF2"_s), DataSetError);
    // The name may be left out.
    cds.LoadFromBytes(good.toUtf8());
    EXPECT_EQ(cds.FieldByName(u"a"_s).AsInteger(), 1);
}

// `attrname` is the attribute that carries the value in each ROW, `fieldname` the name the field
// is looked up by. The blank in "long name" could not stand in an attribute name, so a save has to
// write both. The value lies below the 32-bit range, which checks that i8 is read in full.
TEST(ClientDataSet, FieldNamedApartFromItsAttributeKeepsBothWhenSaved)
{
    ClientDataSet cds;
    cds.LoadFromBytes(QByteArray("<DATAPACKET><METADATA><FIELDS><FIELD attrname=\"n\" fieldname=\"long name\" "
                                 "fieldtype=\"i8\"/></FIELDS></METADATA><ROWDATA><ROW n=\"-9000000000\"/></ROWDATA>"
                                 "</DATAPACKET>"));
    EXPECT_EQ(cds.FieldByName(u"Long Name"_s).AsLargeInt(), -9000000000LL);
    ClientDataSet back;
    back.LoadFromBytes(cds.SaveToBytes());
    EXPECT_EQ(back.FieldByName(u"long name"_s).AsLargeInt(), -9000000000LL);
}

TEST(ClientDataSet, TenThousandRows)
{
    QByteArray bytes
        = "<?xml version=\"1.0\" encoding=\"Windows-1251\"?>\r\n<DATAPACKET Version=\"2.0\"><METADATA><FIELDS>"
          "<FIELD attrname=\"n\" fieldtype=\"i4\"/><FIELD attrname=\"s\" fieldtype=\"string\" WIDTH=\"20\"/>"
          "</FIELDS><PARAMS/></METADATA><ROWDATA>\r\n";
    // Only the Cyrillic word needs encoding; the ASCII around it has the same bytes in
    // windows-1251.
    for (int i = 1; i <= 10000; ++i)
        bytes += "<ROW n=\"" + QByteArray::number(i) + "\" s=\"" + cp1251(u"строка "_s) + QByteArray::number(i)
            + "\"/>\r\n";
    bytes += "</ROWDATA></DATAPACKET>";
    ClientDataSet cds;
    cds.LoadFromBytes(bytes);
    ASSERT_EQ(cds.RecordCount(), 10000);
    qint64 sum = 0;
    for (cds.First(); !cds.Eof(); cds.Next())
        sum += cds.FieldByName(u"n"_s).AsInteger();
    // The sum is 50005000 only if the loop visits each row exactly once.
    EXPECT_EQ(sum, 10000LL * 10001 / 2);
    // After the loop Eof is true but the cursor still stands on the last row, so its fields can be
    // read.
    EXPECT_EQ(cds.FieldByName(u"s"_s).AsString(), u"строка 10000"_s);
}

TEST(ClientDataSet, SavedPacketReadsBackWithEveryValue)
{
    TempHome home;
    ClientDataSet cds;
    cds.AddFieldDef(u"ID_User"_s, FieldType::String, 20);
    cds.AddFieldDef(u"Count"_s, FieldType::Integer);
    cds.AddFieldDef(u"Big"_s, FieldType::LargeInt);
    cds.AddFieldDef(u"Rate"_s, FieldType::Float);
    cds.AddFieldDef(u"On"_s, FieldType::Boolean);
    cds.AddFieldDef(u"Day"_s, FieldType::Date);
    cds.AddFieldDef(u"Stamp"_s, FieldType::DateTime);
    cds.AddFieldDef(u"Note"_s, FieldType::Memo);
    cds.CreateDataSet();
    // Holds the characters that need escaping in an attribute. A line break or tab written as it
    // is would come back as a blank, because an XML parser normalises attribute values. At 41
    // characters the text is also longer than the field's declared size of 20, and it must not be
    // cut.
    const QString tricky = u"ООО \"Ёлка\" & <К> 'да'\r\n\tвторая строка € ✓"_s;
    cds.Append();
    cds.FieldByName(u"id_user"_s).SetAsString(tricky);
    cds.FieldByName(u"count"_s).SetAsInteger(-12);
    cds.FieldByName(u"big"_s).SetAsInteger(9000000000LL);
    cds.FieldByName(u"rate"_s).SetAsFloat(0.1);
    cds.FieldByName(u"on"_s).SetAsBoolean(true);
    cds.FieldByName(u"day"_s).SetAsDateTime(QDateTime(QDate(2024, 2, 29), QTime(0, 0)));
    // Seven milliseconds would come back as another value, or as none, if the writer dropped or
    // failed to pad them.
    cds.FieldByName(u"stamp"_s).SetAsDateTime(QDateTime(QDate(2024, 2, 29), QTime(23, 59, 58, 7)));
    cds.FieldByName(u"note"_s).SetAsString(u"многострочный\nтекст"_s);
    cds.Post();
    cds.Append(); // a row of nulls
    cds.Post();

    // Both formats go to the same file, so the second pass also needs SaveToFile to replace what
    // the first one wrote.
    for (const auto format : {ClientDataSet::Format::XmlUtf8, ClientDataSet::Format::Xml}) {
        const QString file = home.path(u"config/Quillvane.AWP.Users.xml"_s);
        QDir().mkpath(home.path(u"config"_s));
        cds.SaveToFile(file, format);
        ClientDataSet back;
        back.LoadFromFile(file);
        ASSERT_EQ(back.RecordCount(), 2);
        back.First();
        EXPECT_EQ(
            back.FieldByName(u"ID_User"_s).AsString(), tricky); // characters outside windows-1251 travel as references
        EXPECT_EQ(back.FieldByName(u"Count"_s).AsInteger(), -12);
        EXPECT_EQ(back.FieldByName(u"Big"_s).AsLargeInt(), 9000000000LL);
        // The comparison is exact: 0.1 has no finite binary form, so the written text needs enough
        // digits to give the same double again.
        EXPECT_EQ(back.FieldByName(u"Rate"_s).AsFloat(), 0.1);
        EXPECT_TRUE(back.FieldByName(u"On"_s).AsBoolean());
        EXPECT_EQ(back.FieldByName(u"Day"_s).AsDateTime(), QDateTime(QDate(2024, 2, 29), QTime(0, 0)));
        EXPECT_EQ(back.FieldByName(u"Stamp"_s).AsDateTime(), QDateTime(QDate(2024, 2, 29), QTime(23, 59, 58, 7)));
        EXPECT_EQ(back.FieldByName(u"Note"_s).AsString(), u"многострочный\nтекст"_s);
        // The declared size travels in the packet as WIDTH.
        EXPECT_EQ(back.FieldDefs()[0].size, 20);
        back.Next();
        // The row without values survives as a row, and its nulls do not turn into zeros or empty
        // texts.
        for (int i = 0; i < back.FieldCount(); ++i)
            EXPECT_TRUE(back.Field(i).IsNull());
    }
}

TEST(ClientDataSet, WriterBytes)
{
    ClientDataSet cds;
    cds.AddFieldDef(u"ID_User"_s, FieldType::String, 20);
    cds.AddFieldDef(u"n"_s, FieldType::Integer);
    cds.CreateDataSet();
    cds.Append();
    cds.FieldByName(u"ID_User"_s).SetAsString(u"Ж&\""_s);
    // This Append also posts the first row, whose "n" was never set.
    cds.Append();
    cds.FieldByName(u"n"_s).SetAsInteger(5);
    cds.Post();
    // Fixes the output byte by byte. A null field gets no attribute at all, so each row shows only
    // the one it was given. Lines end in CRLF except the last, and "Ж" is the single byte C6 of
    // windows-1251.
    EXPECT_EQ(cds.SaveToBytes(ClientDataSet::Format::Xml),
        QByteArray("<?xml version=\"1.0\" encoding=\"Windows-1251\" standalone=\"yes\"?>\r\n"
                   "<DATAPACKET Version=\"2.0\">\r\n"
                   "<METADATA><FIELDS>\r\n"
                   "<FIELD attrname=\"ID_User\" fieldtype=\"string\" WIDTH=\"20\"/>\r\n"
                   "<FIELD attrname=\"n\" fieldtype=\"i4\"/>\r\n"
                   "</FIELDS><PARAMS/></METADATA><ROWDATA>\r\n"
                   "<ROW ID_User=\"\xC6&amp;&quot;\" />\r\n"
                   "<ROW n=\"5\" />\r\n"
                   "</ROWDATA></DATAPACKET>"));
}

// One set of four rows goes through all the steps, so each step relies on the position, filter and
// rows the previous one left behind.
TEST(ClientDataSet, EditingNavigationAndBookmarks)
{
    ClientDataSet cds;
    cds.AddFieldDef(u"k"_s, FieldType::String, 10);
    cds.AddFieldDef(u"v"_s, FieldType::Integer);
    cds.CreateDataSet();
    // A set without rows is at its end from the start, so a loop on Eof does not run at all.
    EXPECT_TRUE(cds.Eof());
    EXPECT_TRUE(cds.IsEmpty());
    for (int i = 1; i <= 4; ++i) {
        cds.Append();
        cds.FieldByName(u"k"_s).SetAsString(u"key"_s + QString::number(i));
        cds.FieldByName(u"v"_s).SetAsInteger(i);
        cds.Post();
    }
    // values are set only in edit or insert mode
    EXPECT_THROW(cds.FieldByName(u"v"_s).SetAsInteger(9), DataSetError);
    // a value the field cannot hold raises and changes nothing
    cds.Edit();
    EXPECT_THROW(cds.FieldByName(u"v"_s).SetAsString(u"x"_s), DataSetError);
    // The refused value leaves the row in edit mode; Cancel ends that before the search below. The
    // cursor is still on the last row appended, hence the 4.
    cds.Cancel();
    EXPECT_EQ(cds.FieldByName(u"v"_s).AsInteger(), 4);

    // The field name is matched without regard to case, the value is not, as the search for "KEY2"
    // below shows.
    ASSERT_TRUE(cds.Locate(u"K"_s, u"key2"_s));
    EXPECT_EQ(cds.RecNo(), 2);
    const auto mark = cds.GetBookmark();
    cds.Edit();
    cds.FieldByName(u"v"_s).SetAsInteger(20);
    // Cancel brings back the 2 that stood there before Edit, although 20 had already been set.
    cds.Cancel();
    EXPECT_EQ(cds.FieldByName(u"v"_s).AsInteger(), 2);
    EXPECT_FALSE(cds.Locate(u"k"_s, u"KEY2"_s)); // exact, case-sensitive

    cds.SetFilter(u"k='key3'"_s);
    cds.SetFiltered(true);
    EXPECT_EQ(cds.RecordCount(), 1);
    EXPECT_EQ(cds.FieldByName(u"v"_s).AsInteger(), 3);
    EXPECT_FALSE(cds.GotoBookmark(mark)); // filtered out
    cds.SetFiltered(false);
    EXPECT_EQ(cds.RecordCount(), 4);
    // The bookmark outlives the filter: it could not be reached while its row was hidden, and
    // works again once the row is visible.
    EXPECT_TRUE(cds.GotoBookmark(mark));
    EXPECT_EQ(cds.FieldByName(u"k"_s).AsString(), u"key2"_s);

    cds.SetFilterIgnoreCase(true);
    // The value may stand without quotes, and two conditions can be joined with `and`. Ignoring
    // case lets KEY4 match "key4".
    cds.SetFilter(u"k=KEY4 and v=4"_s);
    cds.SetFiltered(true);
    EXPECT_EQ(cds.RecordCount(), 1);
    cds.SetFiltered(false);
    cds.SetFilter(u"v > 3"_s);
    // SetFilter takes the unsupported comparison without complaint while filtering is off;
    // switching it on is what raises. The filter then stays off and all four rows remain visible.
    EXPECT_THROW(cds.SetFiltered(true), DataSetError);
    EXPECT_FALSE(cds.Filtered());
    EXPECT_EQ(cds.RecordCount(), 4);

    cds.First();
    cds.Delete();
    EXPECT_EQ(cds.RecordCount(), 3);
    // After a delete the row that followed becomes the current one.
    EXPECT_EQ(cds.FieldByName(u"k"_s).AsString(), u"key2"_s);
    cds.Append();
    cds.Cancel();
    // Cancelling an Append drops the new row altogether.
    EXPECT_EQ(cds.RecordCount(), 3);
    cds.EmptyDataSet();
    EXPECT_TRUE(cds.IsEmpty());
    // Emptying removes the rows but leaves the set open with its fields, ready for the next
    // Append.
    EXPECT_TRUE(cds.Active());
}

TEST(ClientDataSet, RowsOfAnOlderLayoutComeOverByFieldName)
{
    ClientDataSet older;
    DefineFields(older,
        {{u"id", FieldType::Integer}, {u"NAME", FieldType::String, 20}, {u"code", FieldType::String, 5},
            {u"gone", FieldType::String, 5}});
    // Only the first row gets a code, so the second carries a null into the copy. Both have the id
    // 7, which the new table must not take over.
    for (const QString& name : {u"Первый"_s, u"Второй"_s}) {
        older.Append();
        older.FieldByName(u"id"_s).SetAsInteger(7);
        older.FieldByName(u"NAME"_s).SetAsString(name);
        older.FieldByName(u"gone"_s).SetAsString(u"x"_s);
        if (name == u"Первый"_s)
            older.FieldByName(u"code"_s).SetAsString(u"12"_s);
        older.Post();
    }

    ClientDataSet table;
    // NAME finds `name` despite the case, `gone` has no counterpart and is dropped, and `added`
    // has no source and stays null.
    DefineFields(table,
        {{u"id", FieldType::AutoInc}, {u"name", FieldType::String, 20}, {u"code", FieldType::String, 5},
            {u"added", FieldType::String, 5}});
    int resets = 0;
    QObject::connect(&table, &ClientDataSet::tableReset, [&resets] { ++resets; });
    // The function gets the target and the source field and returns the value to store: "12"
    // becomes "012". It is not called for a null, which it would otherwise turn into the text "0".
    table.AppendFieldsOf(older, [](const DataField& to, const DataField& from) {
        return to.FieldName() == u"code"_s ? QVariant(u"0"_s + from.AsString()) : from.Value();
    });
    // The views hear of the whole batch once, not once for each row.
    EXPECT_EQ(resets, 1);
    EXPECT_FALSE(table.ControlsDisabled());
    ASSERT_EQ(table.RecordCount(), 2);
    table.First();
    // The table numbers its rows itself; a null stays null and is not converted.
    EXPECT_EQ(table.FieldByName(u"id"_s).AsInteger(), 1);
    EXPECT_EQ(table.FieldByName(u"name"_s).AsString(), u"Первый"_s);
    EXPECT_EQ(table.FieldByName(u"code"_s).AsString(), u"012"_s);
    EXPECT_TRUE(table.FieldByName(u"added"_s).IsNull());
    table.Next();
    EXPECT_EQ(table.FieldByName(u"id"_s).AsInteger(), 2);
    EXPECT_EQ(table.FieldByName(u"name"_s).AsString(), u"Второй"_s);
    EXPECT_TRUE(table.FieldByName(u"code"_s).IsNull());

    // A value the table refuses half-way: the row being appended is given up and the views are told.
    ClientDataSet strict;
    DefineFields(strict, {{u"name", FieldType::Integer}});
    // No conversion is given, so "Первый" goes to the integer field as it is and the very first
    // row fails.
    EXPECT_THROW(strict.AppendFieldsOf(older), DataSetError);
    EXPECT_EQ(strict.DataSetState(), ClientDataSet::State::Browse);
    EXPECT_FALSE(strict.ControlsDisabled());
    EXPECT_EQ(strict.RecordCount(), 0);
}

TEST(ClientDataSet, CounterAndMoneyFieldsKeepTheirValuesThroughAPacket)
{
    ClientDataSet table;
    table.AddFieldDef(u"id"_s, FieldType::AutoInc);
    table.AddFieldDef(u"Price"_s, FieldType::Currency);
    table.CreateDataSet();
    // Set by number, by text with a comma, with more places than money keeps, and an exact half.
    const struct
    {
        // Money keeps four decimal places. 1.23455 and -0.00005 are both exact halves: the first
        // goes up to 1.2346, the second to 0, which is shown without a minus sign.
        QVariant value;
        QString stored;
    } prices[] = {{0.1, u"0.1"_s}, {u"12,3456"_s, u"12.3456"_s}, {u"1.23455"_s, u"1.2346"_s}, {100.0, u"100"_s},
        {u"-0.00005"_s, u"0"_s}};
    for (const auto& p : prices) {
        table.Append();
        table.FieldByName(u"price"_s).SetValue(p.value);
        table.Post();
        EXPECT_EQ(table.FieldByName(u"Price"_s).AsString(), p.stored) << p.value.toString().toStdString();
    }
    EXPECT_THROW(table.FieldByName(u"Price"_s).SetValue(u"12 руб"_s), DataSetError);
    // Five rows were appended and the counter gave them 1 to 5 without being set.
    EXPECT_EQ(table.FieldByName(u"id"_s).AsInteger(), 5);
    // The row is in edit mode here, so it is the counter field itself that refuses the value, not
    // the state of the set.
    table.Edit();
    EXPECT_THROW(table.FieldByName(u"id"_s).SetAsInteger(77), DataSetError);
    table.Cancel();

    // A number is never given twice: the last row deleted, the next one still gets a new number.
    table.Last();
    table.Delete();
    table.Append();
    table.Post();
    // Rows 1 to 4 remain, yet the new one gets 6 and not the 5 that was deleted.
    EXPECT_EQ(table.FieldByName(u"id"_s).AsInteger(), 6);

    const QByteArray packet = table.SaveToBytes();
    // The packet has no separate type for counters and money: they are written as i4 and r8 with a
    // subtype. Without the subtype they would load as plain numbers.
    EXPECT_TRUE(packet.contains(R"(<FIELD attrname="id" fieldtype="i4" subtype="Autoinc"/>)")) << packet.constData();
    EXPECT_TRUE(packet.contains(R"(<FIELD attrname="Price" fieldtype="r8" subtype="Money"/>)")) << packet.constData();
    ClientDataSet back;
    back.LoadFromBytes(packet);
    ASSERT_EQ(back.FieldDefs()[0].type, FieldType::AutoInc);
    ASSERT_EQ(back.FieldDefs()[1].type, FieldType::Currency);
    // Row numbers start at 1, so this is the price that was set as "12,3456"; it reads back with a
    // point.
    back.SetRecNo(2);
    EXPECT_EQ(back.FieldByName(u"Price"_s).AsString(), u"12.3456"_s);
    EXPECT_DOUBLE_EQ(back.FieldByName(u"Price"_s).AsFloat(), 12.3456);
    // Numbering goes on after the highest number read.
    back.Append();
    back.Post();
    // The highest number in the packet is 6, so the next is 7, although the set holds only five
    // rows before it.
    EXPECT_EQ(back.FieldByName(u"id"_s).AsInteger(), 7);
}
