#pragma once

#include <QString>

// The code-to-text tables that every print form shares. Each returns a text and never fails: a code
// outside its table gives the table's fallback (mostly an empty text).
namespace PrintTexts {

// "Российский рубль" for the currency code 643, "- - -" for anything else (empty and non-numeric too).
QString Get_OKB(const QString& currencyCode);

// Signer status (Статус), 1-4.
QString Get_StatusID(int status);

// Signer powers (ОблПолн), 0-6.
QString Get_PowersId(int powers);

// Kind of goods or work (ПрТовРаб), 1-5.
QString GetExtensionTypeX(int kind);

// "код региона: " and the number. The print forms show the code, not the region's name: the name
// lookup of the data module is a different routine.
QString Get_RegionName(int region);
// The same for the region code as the document holds it ("07" prints 7, a text that is not a number 0).
QString Get_RegionName(const QString& regionCode);

// The integer a code text stands for, 0 when it is none (the rule of every code field above).
int CodeNumber(const QString& text);

} // namespace PrintTexts
