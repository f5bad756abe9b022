#pragma once

#include "ClientDataSet.h"

#include <QByteArray>
#include <QString>
#include <QVariant>

#include <vector>

// The XML form of a data packet: a DATAPACKET with the field list under METADATA/FIELDS and one ROW
// element per row under ROWDATA, each value an attribute named after its field, a null value simply
// absent. The binary form of the old platform is not read.
namespace DataPacketXml {

struct Content
{
    std::vector<FieldDef> fields;
    std::vector<std::vector<QVariant>> rows;
};

// Parses a packet, in the encoding its declaration names (UTF-8 without one). The parser loads nothing
// from outside and expands no entities; a document type declaration is refused outright. Raises
// DataSetError naming `sourceName` on anything that is not a well-formed packet.
Content Parse(const QByteArray& bytes, const QString& sourceName);

// The packet text, in UTF-8 or windows-1251 (characters outside it as character references).
QByteArray Write(const std::vector<FieldDef>& fields, const std::vector<std::vector<QVariant>>& rows, bool utf8);

// Text escaped for an XML attribute value: "&", "<", ">" and the double quote as entity references, tabs
// and line breaks as character references (so they survive the reader's normalisation); characters that
// XML 1.0 cannot carry at all are dropped.
QString EscapeAttribute(const QString& value);

// The packet text as bytes: UTF-8, or windows-1251 with every character outside it written as a character
// reference, so nothing is lost either way.
QByteArray EncodeText(const QString& text, bool utf8);

// The type word of the packet form and back.
FieldType TypeFromWord(const QString& word, const QString& subtype, bool* known);
QString WordForType(FieldType type);

// A value of the given type from its text in a packet, and back. Invalid QVariant when the text does not
// fit the type.
QVariant ValueFromText(FieldType type, const QString& text);
QString TextFromValue(FieldType type, const QVariant& value);

// Dates and times as packets write them: "yyyyMMdd", "yyyyMMddThh:mm:sszzz", "hh:mm:sszzz"; the reader
// also takes ISO texts and the "T00:00:000000" tail of the system's own hand-over packets.
QDateTime ParseDateTime(const QString& text, bool* ok);

} // namespace DataPacketXml
