#pragma once

#include <QDateTime>
#include <QString>

class ClientDataSet;

// The page of the invoice and TORG-12 pairs report: one HTML table, one row per pair, built in code.
// `pairs` holds the fields Items, TORG12_Number, TORG12_Date, TORG12_DT_SEND, TORG12_Sum, TORG12_GUID,
// INV_Number, INV_Date, INV_DT_SEND, INV_Sum and INV_GUID; its cursor is left at the end. Values
// from the documents are escaped, so no item text can add markup to the page. False with the save's
// error when the file cannot be written.
bool CreateHTML_InvoiceTorg12Items(ClientDataSet& pairs, const QString& reportFile, QString& error);

// Makes `pairs` an empty table with the pair fields the page reads, in the report job's widths.
void CreateInvoiceTorg12Pairs(ClientDataSet& pairs);

// The page itself, as CreateHTML_InvoiceTorg12Items saves it.
QString InvoiceTorg12ItemsPage(ClientDataSet& pairs);

// "dd.MM.yyyy"; empty for the system's 0 (no date) and anything before it.
QString GetDT(const QDateTime& value);

// The second sum, in bold red when the first is given and the two texts differ (compared exactly, so
// "1200.00" and "1200.0" differ).
QString CheckSum(const QString& first, const QString& second);
