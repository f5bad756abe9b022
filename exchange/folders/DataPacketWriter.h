#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// The exchange packets the system itself writes for the workstation program (the ".CF1" hand-over and its
// kin): a field list and rows whose attributes stand in the order each packet kind gives, composed as
// text in windows-1251 so that the bytes are exactly what the workstation program has always been given.
//
// Layout: the declaration, DATAPACKET, METADATA with one FIELD per line, then ROWDATA with the rows, each
// attribute written as name="value" followed by a blank. A field without value is absent from its row.

struct PacketField
{
    QString name;
    QString type; // "string", "i4", "dateTime", "date", ...
    int width = 0; // written for "string" fields
};

struct PacketValue
{
    QString name;
    QString value;
    // Values a packet kind marks as coded go through XML_Value (an already coded value is not coded
    // twice, a backslash becomes "&#092;"); every other value is escaped plainly, so that no text can
    // break the packet and a value without markup characters is written as it is.
    bool coded = false;
};

using PacketRow = QList<PacketValue>;

class DataPacketWriter
{
public:
    void addField(const QString& name, const QString& type, int width = 0);
    void addRow(const PacketRow& row);

    QString text() const;
    // text() in windows-1251; a character outside the code page is written as a character reference.
    QByteArray bytes() const;

    // The value "yyyyMMdd" + "T00:00:000000" of a "date" field.
    static QString dateValue(const class QDate& date);

private:
    QList<PacketField> m_fields;
    QList<PacketRow> m_rows;
};
