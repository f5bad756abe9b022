#pragma once

#include "LegacyRecords.h"

#include <QString>

// The first FNS format of the act of accepted works (executor title DP_IAKTPRM, type 30; customer title
// DP_ZAKTPRM, type 31): read from the raw text by markers, shown through the template ACT_HTML.

// Most works an act shows; their numbers may start anywhere and skip.
inline constexpr int kActMaxWorks = 1000;

// Reads the executor title into `info` (works included). "Не найден файл: " + path for a missing file,
// "Размер файла слишком мал" for one under 100 bytes.
[[nodiscard]] bool ACT_Read(const QString& path, TACT_Info& info, QString& error);

// One work from its element's raw text (its attributes and content, RawElements); false for one without a
// number.
[[nodiscard]] bool GetRecord(const QString& element, TWorkRecord& work);

// The executor's address line: text address, index, region name, district, city, settlement, street,
// building, house and flat.
QString ACT_AddressLine(const TActAddress& address);

// Fills `actTemplate` with a record read by ACT_Read; the customer's values come from the customer title
// (empty without one); `info.CustomerState` 2 marks the act as signed by the customer. The page is also
// kept in `info.Html`; the works are freed.
QString ACT_FillTemplate(const QString& actTemplate, const QString& customerName, const QString& customerPosition,
    const QString& customerInn, TACT_Info& info);

// Reading and filling together; `info` brings the customer's date and state set by the caller.
[[nodiscard]] bool ACT_CreateHTMLFromXML(const QString& path, const QString& actTemplate, const QString& customerName,
    const QString& customerPosition, const QString& customerInn, TACT_Info& info, QString& html, QString& error);
