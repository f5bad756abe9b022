#pragma once

#include "LegacyRecords.h"
#include "TDocument.h"

#include <QString>

// The first FNS format of the TORG-12 waybill (seller title DP_OTORG12, type 50; buyer title DP_PTORG12):
// read from the raw text by markers, shown through the templates TORG12_HTML and TORG12_Table_HTML.

// Most goods rows a waybill shows.
inline constexpr int kTorg12MaxRows = 1000;

// Empties the record; the five signers become legal entities; a goods table is emptied, not dropped.
void TORG12_Clear(TTORG12& rec);
void TORG12_Member_Clear(TTORG12_Member& member);
void TORG12_People_Clear(TTORG12_People& people);
// Empties an existing goods table, otherwise makes a new one.
void TORG12_Table_Create(TTORG12& rec);

// Reads the seller title `sellerPath` and, when there is one, the buyer title `buyerPath` (whose failure
// is ignored). The caller puts the seller file's text into `rec.SellerText` first.
[[nodiscard]] bool TORG12_Load(const QString& sellerPath, const QString& buyerPath, TTORG12& rec, QString& error);

// The buyer title alone: "Не указана информация \"Титул Заказачика\"" without a path, "Не найден файл
// \"Титул Заказачика\"" for a missing file.
[[nodiscard]] bool TORG12_Title_Recipient_Read(const QString& buyerPath, TTORG12& rec, QString& error);

// The row template of a main template: the text between "<!--table" and "table!-->".
QString TORG12_RowTemplateOf(const QString& mainTemplate);

// Fills the main template. An empty row template is cut from the main template for this page; the data
// module cuts it once when it loads the templates, so later documents reuse it.
[[nodiscard]] bool TORG12_ConvertToHTML(const TDocument& document, const TTORG12& rec, const QString& mainTemplate,
    const QString& rowTemplate, QString& html, QString& error);

// The line of a party: name, address pieces, INN, KPP, contacts and bank, each piece only when set.
QString TORG12_PartyLine(const TTORG12_Member& member);
