#pragma once

#include "DataPacketXml.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QPair>
#include <QString>

// Packets as the workstation program leaves them: the field list of a ".CF2" / ".CF1.ok" row and rows
// given as name -> value maps (a name absent from a row is a null value).
namespace PacketFixture {

using Fields = QList<QPair<QString, QString>>; // name, type word
using Row = QMap<QString, QString>;

inline Fields DocumentFields()
{
    using namespace Qt::StringLiterals;
    return {{u"file_address"_s, u"string"_s}, {u"file_address_sig"_s, u"string"_s}, {u"file_name"_s, u"string"_s},
        {u"file_guid"_s, u"string"_s}, {u"parent_guid"_s, u"string"_s}, {u"parent_type"_s, u"i4"_s},
        {u"primedoctype"_s, u"i4"_s}, {u"resultcode"_s, u"i4"_s}, {u"resultmsg"_s, u"string"_s},
        {u"id_author"_s, u"string"_s}, {u"id_recipient"_s, u"string"_s}, {u"dt_send"_s, u"string"_s},
        {u"doc_date"_s, u"date"_s}, {u"doc_number"_s, u"string"_s}, {u"doc_sum"_s, u"string"_s}};
}

inline QByteArray Packet(const Fields& fields, const QList<Row>& rows)
{
    using namespace Qt::StringLiterals;
    QString text = u"<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n<DATAPACKET Version=\"2.0\">"
                   "<METADATA><FIELDS>\r\n"_s;
    for (const auto& [name, type] : fields) {
        text += u"<FIELD attrname=\""_s + name + u"\" fieldtype=\""_s + type + u'"';
        if (type == u"string"_s)
            text += u" WIDTH=\"1000\""_s;
        text += u"/>\r\n"_s;
    }
    text += u"</FIELDS><PARAMS/></METADATA><ROWDATA>\r\n"_s;
    for (const Row& row : rows) {
        text += u"<ROW "_s;
        for (auto it = row.begin(); it != row.end(); ++it)
            text += it.key() + u"=\""_s + DataPacketXml::EscapeAttribute(it.value()) + u"\" "_s;
        text += u"/>\r\n"_s;
    }
    text += u"</ROWDATA></DATAPACKET>"_s;
    return text.toUtf8();
}

inline QByteArray Packet(const QList<Row>& rows)
{
    return Packet(DocumentFields(), rows);
}

} // namespace PacketFixture
