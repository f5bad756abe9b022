#pragma once

#include <QString>

// Reading the legacy FNS titles straight from their raw text, and putting values into their pages. The
// legacy renderers scan for markers instead of parsing, so every value they cut is still XML text: it is
// decoded once here, and escaped again for the page by the caller.
namespace LegacyText {

// Entity references and character references decoded, and CDATA sections opened, once.
QString Decode(const QString& xmlText);

// The raw value of attribute `name` inside `fragment`, in double or single quotes (RawAttribute); empty when
// missing.
QString RawAttr(const QString& fragment, const QString& name);
// Whether the attribute is there at all: a value the file leaves out is shown as nothing, not as 0.
bool HasAttr(const QString& fragment, const QString& name);
// The same value decoded.
QString Attr(const QString& fragment, const QString& name);

// The name a party block gives a person who is the party: an entrepreneur (СвФЛ/ФИОИП of the legacy forms,
// СвИП) as "ИП " and his full name, a private person (СвФЛ/ФИО) by his full name; empty for an organisation.
QString PersonPartyName(const QString& block);

// The decoded content between "<name>" and "</name>".
QString Element(const QString& text, const QString& name);

// A decimal read with "." (a "," is taken as "."): 0 when it is none.
double Number(const QString& text);
// A decimal printed without the locale, in at most 15 significant digits.
QString NumberText(double value);

// Puts `markup` at every occurrence of `key` (already framed by "#"); letter case is ignored unless
// `caseSensitive`.
void Put(QString& page, const QString& key, const QString& markup, bool caseSensitive = false);

// A document value as page text (HTML specials and "#" as references).
QString Html(const QString& value);

// Characters 1-based `from`, `count` of a text, empty where the text is short.
QString Mid(const QString& text, int from, int count);

} // namespace LegacyText
