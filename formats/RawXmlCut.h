#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>

// Values cut out of a document's raw text without parsing it (the list card, the summary of a refused
// document). An element is found by its exact name whether its start tag carries attributes or not:
// "<СвПрод>" and "<СвПрод ОКПО=\"1\">" are the same seller, and "<СвПродПер>" is another element.

// Where the first start tag of element `name` at or after `from` begins (its "<"); -1 when there is none.
// The name must be followed by a blank, a tab, a line break, ">" or "/".
qsizetype RawElementStart(const QString& text, const QString& name, qsizetype from = 0);

// The first start tag of `name` without its "<name" and its ">": its attributes. Empty when there is none.
QString RawStartTag(const QString& text, const QString& name);

// The first element `name` from just after its name up to `endMarker` (by default its end tag): its
// attributes, then its content. Empty when the element or the end marker is missing.
QString RawElement(const QString& text, const QString& name, const QString& endMarker = QString());

// The content of the first element `name`: the text between its start tag and its end tag ("12.00" of
// "<СумНал>12.00</СумНал>"). Empty when the element is missing, empty or written as "<name/>".
QString RawElementContent(const QString& text, const QString& name);

// Every element `name` in the order the text writes them, at most `limit`, each from just after its name: up to
// the "/>" that closes a start tag written as "<name .../>" (its attributes), else up to its end tag (its
// attributes, then its content). Rows are listed so, whatever their own numbers say.
QStringList RawElements(const QString& text, const QString& name, int limit);

// A document's bytes as they are on the disk, cut the same way without being turned into text: each marker is
// put into the document's encoding and looked for among the bytes, and only what is cut out is decoded. The
// encoding is windows-1251, or UTF-8 where the document says so; the cut is the same as of the decoded text.
class RawXmlBytes
{
public:
    RawXmlBytes() = default;
    RawXmlBytes(QByteArray bytes, bool utf8);

    const QByteArray& bytes() const { return m_bytes; }
    bool isEmpty() const { return m_bytes.isEmpty(); }
    // A marker as the document writes it, and a piece of the document as text.
    QByteArray encode(const QString& marker) const;
    QString decode(QByteArrayView piece) const;

private:
    QByteArray m_bytes;
    bool m_utf8 = false;
};

QString RawStartTag(const RawXmlBytes& text, const QString& name);
QString RawElement(const RawXmlBytes& text, const QString& name, const QString& endMarker = QString());
// The text between the first `startMarker` and the next `endMarker` after it; empty when either is missing.
QString RawBetween(const RawXmlBytes& text, const QString& startMarker, const QString& endMarker);

// The raw value of attribute `name` inside `fragment`: the first place where the name stands (not as the
// tail of a longer name), then "=" with blanks allowed around it, then a value in double or single quotes,
// as XML allows both. Empty when there is none.
QString RawAttribute(const QString& fragment, const QString& name);
// Whether `fragment` holds attribute `name` at all, be its value empty or not.
bool HasRawAttribute(const QString& fragment, const QString& name);
// The name a party block gives a person: an entrepreneur as "ИП " and his full name (ФИОИП, or ФИО under СвИП),
// a private person by his full name (ФИО under СвФЛ). Each attribute is decoded by `decode`, as the reader
// of the block decodes its other values. Empty when the block names no person.
QString RawPersonPartyName(const QString& block, QString (*decode)(const QString&));
