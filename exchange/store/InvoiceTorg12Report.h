#pragma once

#include <QDateTime>
#include <QString>

class ClientDataSet;

// The page of the invoice and TORG-12 pairs report: one HTML table, one row per pair, built in code.
// `pairs` holds the fields Items, TORG12_Number, TORG12_Date, TORG12_DT_SEND, TORG12_Sum, TORG12_GUID,
// INV_Number, INV_Date, INV_DT_SEND, INV_Sum and INV_GUID; its cursor is left at the end. Values
// from the documents are escaped, so no item text can add markup to the page. False with the save's
// error when the file cannot be written.
[[nodiscard]] bool CreateHTML_InvoiceTorg12Items(ClientDataSet& pairs, const QString& reportFile, QString& error);

// Makes `pairs` an empty table with the pair fields the page reads, in the report job's widths.
void CreateInvoiceTorg12Pairs(ClientDataSet& pairs);

// The page itself, as CreateHTML_InvoiceTorg12Items saves it.
QString InvoiceTorg12ItemsPage(ClientDataSet& pairs);

// "dd.MM.yyyy"; empty for the system's 0 (no date) and anything before it.
QString GetDT(const QDateTime& value);

// The second sum, in bold red when the first is given and the two differ as amounts ("1200.00" and
// "1200.0" are one amount; texts that are not decimals are compared as they stand).
QString CheckSum(const QString& first, const QString& second);

// Whether two sum texts name the same amount: decimals with "." or "," are compared exactly, whatever
// their leading and trailing zeros; anything else only when the texts are equal.
bool SameAmount(const QString& first, const QString& second);
