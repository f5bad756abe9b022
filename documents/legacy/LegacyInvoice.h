#pragma once

#include "FnsLegacyInvoice.h"

#include <QString>

// Print forms of the invoices (ON_SFAKT_, types 1 and 3) and correction invoices (ON_KORSFAKT_, types 2 and 4)
// of the formats before the УПД, through the templates Invoice_HTML / Invoice_HTML_Table and
// InvoiceKORSFAKT_HTML / InvoiceKORSFAKT_HTML_Table. The page is left in the record's Html.

// The currency's name for КодОКВ.
QString LegacyCurrencyName(const QString& code);

// "Не найден файл: " + path for a missing file. A file that reads but has no signer is shown all the same;
// a file that cannot be read as an invoice at all fails with the reader's error. With `rowsFile` the rows
// are also saved there as an XML data packet in UTF-8.
[[nodiscard]] bool InvoiceToHTML(const QString& path, const QString& mainTemplate, const QString& rowTemplate,
    const QString& rowsFile, TInvoiceInfo& rec, QString& error);

// Fails with the reader's error.
[[nodiscard]] bool ON_KORSFAKT_XmlToHTML(const QString& path, const QString& mainTemplate, const QString& rowTemplate,
    const QString& rowsFile, TKorInvoiceInfo& rec, QString& error);

// One line of the names table: the row number and the first seven words of the name, one cell each.
QString parse_names(int rowNumber, const QString& name);
