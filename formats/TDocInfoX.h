#pragma once

#include "DocKind.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>

// Kind, number, date and totals of a document cut straight out of its raw text by fixed markers: cheap
// enough to describe a refused document to the user without reading the whole tree. The text is decoded as
// identification decodes it (declaration or byte order mark, windows-1251 when none), and the values lose
// their XML escapes.

struct TDocInfoX
{
    QDateTime DocDate; // invalid = not found
    QString DocNumber;
    QString DocSum; // total including tax, as found
    QString DocNDS; // tax total, as found
    QString BasisName;
    QString BasisNumber;
    QDateTime BasisDate; // invalid = not found
};

void DocInfo_Clear(TDocInfoX& info);

// What the act executor title's full reader gives: its number and the two totals of every work block.
struct TActWorks
{
    QString Number;
    QStringList Totals; // СтУчНДСИт of each ОписРабот
    QStringList Taxes; // СумНДСИт of each ОписРабот
};
// Reads an act executor title (type 33); false when the file cannot be read as one.
using TActWorksReader = std::function<bool(const QString& file, TActWorks& works)>;

// Fills `info` by the type code; true when the number is not empty and the date is set. Types without a
// recipe give false and a cleared record. `error` is cleared and never set: a missing file or marker only
// leaves fields empty. Without `actReader` an act of works 5.01 gets no totals.
[[nodiscard]] bool GetDocNumSumInfo(
    DocKind typeCode, const QString& fileName, TDocInfoX& info, QString& error, const TActWorksReader& actReader = {});

// The per-kind recipes GetDocNumSumInfo dispatches to.
[[nodiscard]] bool GetInvoiceInfo(DocKind typeCode, const QString& fileName, TDocInfoX& info, QString& error);
[[nodiscard]] bool GetONSCHFDOPPRInfo(DocKind typeCode, const QString& fileName, TDocInfoX& info, QString& error);
[[nodiscard]] bool GetKORSCHFDOPPRInfo(DocKind typeCode, const QString& fileName, TDocInfoX& info, QString& error);
[[nodiscard]] bool GetACTInfo(DocKind typeCode, const QString& fileName, TDocInfoX& info, QString& error);
[[nodiscard]] bool GetREZRUISP(
    DocKind typeCode, const QString& fileName, TDocInfoX& info, QString& error, const TActWorksReader& actReader = {});
[[nodiscard]] bool GetTORG12Info(DocKind typeCode, const QString& fileName, TDocInfoX& info, QString& error);
[[nodiscard]] bool GetTOVTORGPRInfo(DocKind typeCode, const QString& fileName, TDocInfoX& info, QString& error);

// The exact sum of decimal texts with "." as separator, in the shortest form ("100.5" + "200" = "300.5",
// "0.1" + "0.2" = "0.3"); a text that is no such number counts as 0, and so does one beyond what an
// ExactDecimal holds (20 whole digits, 18 decimals) or of more than 36 digits.
QString DecimalSum(const QStringList& values);
