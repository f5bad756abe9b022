#pragma once

#include "DocKind.h"

#include <QString>

// What kind of FNS document a file is, told from its file identifier (ИдФайл) and, for the УПД and УКД
// families, its function (Функция); the participant IDs, date and GUID of an FNS file name; and the entity
// coding of values put into XML built as text.
//
// Identification scans the first lines and the raw text of the file rather than parsing it: it must give
// an answer for any file that arrives, well-formed or not, and it never raises. The files are read in the
// encoding their XML declaration names: windows-1251 (what FNS files are written in) unless it says UTF-8.

// The value of attribute `attributeName` from at most `lineCount` lines: in each line tabs become blanks
// and a blank is appended; the value runs from the first blank + name + "=\"" to the next double quote on
// the line. The first line that yields a non-empty value ends the search. `fromUtf8` reads the lines as
// UTF-8 whatever the declaration says. A missing or unreadable file gives an empty value.
void Get_XMLTagValue(
    const QString& fileName, const QString& attributeName, int lineCount, QString& value, bool fromUtf8 = false);

// The ИдФайл value from the first 10 lines.
void Get_IdentFileName(const QString& fileName, QString& identifier);

// The document type code (FILETYPE) of the file; `defaultCode` when no prefix matches. In the 5.01 УПД
// and УКД families and the newer УКД families a function value outside the table gives 0 whatever the
// default.
DocKind Get_PrimeDocType(const QString& fileName, DocKind defaultCode);

// Splits an FNS file name (or, when `name` is an existing file, its ИдФайл) into the participant IDs, the
// date as "yyyyMMdd" and the GUID. False, all outputs empty, for a name shorter than 54 characters once
// ".xml" is removed; false, outputs filled, when the GUID is not 36 characters with its dashes in place.
[[nodiscard]] bool Get_USERS_FromFileName(
    const QString& name, QString& senderId, QString& recipientId, QString& dateText, QString& guid);

// As Get_USERS_FromFileName, with the IDs upper-cased, stripped of the operator code "2VQ" and trimmed.
[[nodiscard]] bool Get_IDs_FromFileName(
    const QString& name, QString& senderId, QString& recipientId, QString& dateText, QString& guid);

// The whole file as text in the encoding it declares, as identification reads it: UTF-8 when its byte
// order mark or its XML declaration says so, windows-1251 otherwise. Empty when it cannot be read.
QString XmlFileText(const QString& fileName);

// The rule itself: true when a file that begins with `head` (its first bytes, where the mark or the
// declaration stands) is read as UTF-8.
bool XmlDeclaresUtf8(const QByteArray& head);

// Decodes the entity references a value may carry ("&#092;", "&amp;", "&quot;", "&apos;", "&lt;", "&gt;").
void XML2Value(const QString& text, QString& result);
// Codes a value for an attribute of XML built as text: decodes it first, so a coded value is not coded
// twice, then codes "&", the double quote, the apostrophe, "<", ">" and the backslash (always "&#092;").
void XML_Value(const QString& text, QString& result);

inline QString XML2Value(const QString& text)
{
    QString result;
    XML2Value(text, result);
    return result;
}

inline QString XML_Value(const QString& text)
{
    QString result;
    XML_Value(text, result);
    return result;
}
