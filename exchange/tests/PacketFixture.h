/*
 * Builds XML data packets in memory for tests, so that each test states only the fields and values
 * it cares about. A field list and a list of rows go into Packet, which writes the metadata, then
 * one element per row, and returns UTF-8 bytes. DocumentFields gives the usual field list and
 * Delivered a typical row to go with it; a test may change the returned row before packing it. The
 * constants are ready texts: the head of a hand-over packet to compare with, and a small document
 * to put in a file.
 */
#pragma once

#include "DataPacketXml.h"

#include <QByteArray>
#include <QFileInfo>
#include <QList>
#include <QMap>
#include <QPair>
#include <QString>

// Packets as the workstation program leaves them: the field list of a ".CF2" / ".CF1.ok" row and rows
// given as name -> value maps (a name absent from a row is a null value).
namespace PacketFixture {

// The head of a ".CF1" hand-over packet up to its first row, byte for byte as the workstation program reads it.
inline constexpr char kHandOverHead[] = "<?xml version=\"1.0\" encoding=\"Windows-1251\" standalone=\"yes\"?>\r\n"
                                        "<DATAPACKET Version=\"2.0\">\r\n"
                                        "<METADATA><FIELDS>\r\n"
                                        "<FIELD attrname=\"file_address\" fieldtype=\"string\" WIDTH=\"260\"/>\r\n"
                                        "<FIELD attrname=\"file_address_sig\" fieldtype=\"string\" WIDTH=\"260\"/>\r\n"
                                        "<FIELD attrname=\"file_name\" fieldtype=\"string\" WIDTH=\"255\"/>\r\n"
                                        "<FIELD attrname=\"file_guid\" fieldtype=\"string\" WIDTH=\"36\"/>\r\n"
                                        "<FIELD attrname=\"file_comment\" fieldtype=\"string\" WIDTH=\"150\"/>\r\n"
                                        "<FIELD attrname=\"parent_guid\" fieldtype=\"string\" WIDTH=\"36\"/>\r\n"
                                        "<FIELD attrname=\"parent_type\" fieldtype=\"i4\"/>\r\n"
                                        "<FIELD attrname=\"file_sha1\" fieldtype=\"string\" WIDTH=\"40\"/>\r\n"
                                        "<FIELD attrname=\"file_size\" fieldtype=\"i4\"/>\r\n"
                                        "<FIELD attrname=\"id_doctype\" fieldtype=\"i4\"/>\r\n"
                                        "<FIELD attrname=\"primedoctype\" fieldtype=\"i4\"/>\r\n"
                                        "<FIELD attrname=\"use_crypt\" fieldtype=\"i4\"/>\r\n"
                                        "<FIELD attrname=\"use_sig\" fieldtype=\"i4\"/>\r\n"
                                        "<FIELD attrname=\"use_zip\" fieldtype=\"i4\"/>\r\n"
                                        "<FIELD attrname=\"request_sig\" fieldtype=\"i4\"/>\r\n"
                                        "<FIELD attrname=\"resultcode\" fieldtype=\"i4\"/>\r\n"
                                        "<FIELD attrname=\"resultmsg\" fieldtype=\"string\" WIDTH=\"1000\"/>\r\n"
                                        "<FIELD attrname=\"id_author\" fieldtype=\"string\" WIDTH=\"46\"/>\r\n"
                                        "<FIELD attrname=\"id_recipient\" fieldtype=\"string\" WIDTH=\"46\"/>\r\n"
                                        "<FIELD attrname=\"dt_send\" fieldtype=\"dateTime\"/>\r\n"
                                        "<FIELD attrname=\"doc_date\" fieldtype=\"date\"/>\r\n"
                                        "<FIELD attrname=\"doc_number\" fieldtype=\"string\" WIDTH=\"50\"/>\r\n"
                                        "<FIELD attrname=\"doc_sum\" fieldtype=\"string\" WIDTH=\"20\"/>\r\n"
                                        "</FIELDS><PARAMS/></METADATA><ROWDATA>\r\n";

// A small УПД seller title of the kind the packets bring: its number, date and total are what the list shows.
inline const QString kUpd21
    = QStringLiteral("<?xml version=\"1.0\" encoding=\"windows-1251\"?>\r\n"
                     "<Файл ИдФайл=\"ON_SCHFDOPPR_2VQ100_2VQ200_20210201_X\" ВерсФорм=\"5.01\">\r\n"
                     "<Документ КНД=\"1115131\" Функция=\"СЧФДОП\"><СвСчФакт НомерСчФ=\"15\" "
                     "ДатаСчФ=\"01.02.2021\"></СвСчФакт><ТаблСчФакт><ВсегоОпл "
                     "СтТовУчНалВсего=\"120.50\"></ВсегоОпл></ТаблСчФакт></Документ></Файл>");

using Fields = QList<QPair<QString, QString>>; // name, type word
using Row = QMap<QString, QString>;

// A shorter list than that of the hand-over head: it has no hash, size or signing flags, for
// example. The types differ too, as dt_send is a plain string here and a dateTime there.
inline Fields DocumentFields()
{
    using namespace Qt::StringLiterals;
    return {{u"file_address"_s, u"string"_s}, {u"file_address_sig"_s, u"string"_s}, {u"file_name"_s, u"string"_s},
        {u"file_guid"_s, u"string"_s}, {u"parent_guid"_s, u"string"_s}, {u"parent_type"_s, u"i4"_s},
        {u"primedoctype"_s, u"i4"_s}, {u"resultcode"_s, u"i4"_s}, {u"resultmsg"_s, u"string"_s},
        {u"id_author"_s, u"string"_s}, {u"id_recipient"_s, u"string"_s}, {u"dt_send"_s, u"string"_s},
        {u"doc_date"_s, u"date"_s}, {u"doc_number"_s, u"string"_s}, {u"doc_sum"_s, u"string"_s}};
}

// The row of a document the workstation program delivered with its signature, from 2VQ200 to 2VQ100 with no
// parent, with the program's result.
inline Row Delivered(const QString& file, const QString& sig, const QString& guid, int type, int resultCode = 0,
    const QString& message = QStringLiteral("OK"))
{
    using namespace Qt::StringLiterals;
    // The document's date, number and sum are left out, so they reach the reader as nulls, whereas
    // parent_guid is present with an empty value. The file name is the last part of the path:
    // "in/a.xml" gives "a.xml". The sending time is written without separators and reads 1
    // February 2021, 10:15:00.
    return {{u"file_address"_s, file}, {u"file_address_sig"_s, sig}, {u"file_name"_s, QFileInfo(file).fileName()},
        {u"file_guid"_s, guid}, {u"parent_guid"_s, u""_s}, {u"parent_type"_s, u"0"_s},
        {u"primedoctype"_s, QString::number(type)}, {u"resultcode"_s, QString::number(resultCode)},
        {u"resultmsg"_s, message}, {u"id_author"_s, u"2VQ200"_s}, {u"id_recipient"_s, u"2VQ100"_s},
        {u"dt_send"_s, u"20210201T101500"_s}};
}

// Rows are not checked against the field list: a key that is missing from it is still written as
// an attribute. Without rows the packet is still complete, with an empty ROWDATA.
inline QByteArray Packet(const Fields& fields, const QList<Row>& rows)
{
    using namespace Qt::StringLiterals;
    // The encoding named here has to agree with the conversion in the return statement; changing
    // one without the other would garble Cyrillic values.
    QString text = u"<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n<DATAPACKET Version=\"2.0\">"
                   "<METADATA><FIELDS>\r\n"_s;
    // Names and type words go in unescaped, so they must be plain words such as "file_guid" and
    // "i4".
    for (const auto& [name, type] : fields) {
        text += u"<FIELD attrname=\""_s + name + u"\" fieldtype=\""_s + type + u'"';
        // Only strings carry a width, the same for each of them: file_name becomes <FIELD
        // attrname="file_name" fieldtype="string" WIDTH="1000"/>, while parent_type ends right
        // after its type.
        if (type == u"string"_s)
            text += u" WIDTH=\"1000\""_s;
        text += u"/>\r\n"_s;
    }
    text += u"</FIELDS><PARAMS/></METADATA><ROWDATA>\r\n"_s;
    for (const Row& row : rows) {
        text += u"<ROW "_s;
        // QMap goes through its keys in sorted order, so the attributes follow the alphabet and
        // not the field list: dt_send comes before file_address. Only the values are escaped, as a
        // quote in a result message would otherwise end the attribute early.
        for (auto it = row.begin(); it != row.end(); ++it)
            text += it.key() + u"=\""_s + DataPacketXml::EscapeAttribute(it.value()) + u"\" "_s;
        // Closes the element opened above. A row without values comes out as <ROW />, a record in
        // which every field is null.
        text += u"/>\r\n"_s;
    }
    text += u"</ROWDATA></DATAPACKET>"_s;
    // The text is converted once, at the end, so what a test writes to disk must be these bytes
    // unchanged.
    return text.toUtf8();
}

// For the common case where the rows describe documents. A test that needs other fields, or fewer,
// calls the overload above with its own list.
inline QByteArray Packet(const QList<Row>& rows)
{
    return Packet(DocumentFields(), rows);
}

} // namespace PacketFixture
