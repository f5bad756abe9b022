/*
 * Collects field definitions and rows in memory, then renders them as one XML data packet in the
 * order they were added. The names in a row are not checked against the declared fields, so the
 * caller has to keep them matching.
 */
#include "DataPacketWriter.h"

#include "DataPacketXml.h"
#include "UNIT_XML.h"

#include <QDate>

using namespace Qt::StringLiterals;

void DataPacketWriter::addField(const QString& name, const QString& type, int width)
{
    m_fields.append(PacketField {name, type, width});
}

void DataPacketWriter::addRow(const PacketRow& row)
{
    m_rows.append(row);
}

QString DataPacketWriter::text() const
{
    QString out = u"<?xml version=\"1.0\" encoding=\"Windows-1251\" standalone=\"yes\"?>\r\n"
                  u"<DATAPACKET Version=\"2.0\">\r\n"
                  u"<METADATA><FIELDS>\r\n"_s;
    for (const PacketField& field : m_fields) {
        out += u"<FIELD attrname=\""_s + DataPacketXml::EscapeAttribute(field.name) + u"\" fieldtype=\""_s
            + DataPacketXml::EscapeAttribute(field.type) + u'"';
        // The width given for a field of another type is ignored.
        if (field.type == u"string"_s)
            out += u" WIDTH=\""_s + QString::number(field.width) + u'"';
        out += u"/>\r\n"_s;
    }
    out += u"</FIELDS><PARAMS/></METADATA><ROWDATA>\r\n"_s;
    for (qsizetype r = 0; r < m_rows.size(); ++r) {
        if (r > 0)
            out += u"\r\n"_s;
        out += u"<ROW "_s;
        // A coded value goes through XML_Value instead of the attribute escaping, never through
        // both.
        for (const PacketValue& v : m_rows[r]) {
            out += DataPacketXml::EscapeAttribute(v.name) + u"=\""_s
                + (v.coded ? XML_Value(v.value) : DataPacketXml::EscapeAttribute(v.value)) + u"\" "_s;
        }
        out += u"/>"_s;
    }
    out += u"</ROWDATA></DATAPACKET>"_s;
    return out;
}

QByteArray DataPacketWriter::bytes() const
{
    return DataPacketXml::EncodeText(text(), false);
}

// The time part is constant; an invalid date formats as empty text and leaves only that part.
QString DataPacketWriter::dateValue(const QDate& date)
{
    return date.toString(u"yyyyMMdd"_s) + u"T00:00:000000"_s;
}
