#pragma once

#include "FnsUkd501.h"
#include "PrintTemplate.h"

#include <QString>
#include <QStringList>

// The print form of the universal correction document (УКД), both generations: one renderer, given the
// reader of its generation.

// The 5.01 УКД page: reads the seller title `fileName` into `seller` (left filled for the caller, who
// releases it), fills `templateText` with it and with the buyer's title `buyer` (an empty record when there
// is none); the goods rows come from the template's "<TemplateHTMLTable>" section. False with the
// reader's error, and `page` left as it was, when the seller title cannot be read.
[[nodiscard]] bool KORSCHFDOPPRToHTML(const QString& fileName, const QString& templateText, QString& page,
    TKORSCHFDOPPR& seller, TKORSCHFDOPPOK buyer, QString& error, QStringList* messages = nullptr);
// The same for the newer generation (ON_NKORSCHFDOPPR_).
[[nodiscard]] bool NKORSCHFDOPPRToHTML(const QString& fileName, const QString& templateText, QString& page,
    TNKORSCHFDOPPR& seller, TNKORSCHFDOPPOK buyer, QString& error, QStringList* messages = nullptr);

namespace UkdPrint {

using Reader = bool (*)(const QString& fileName, TKORSCHFDOPPR& rec, QString& error, QStringList* messages);

[[nodiscard]] bool ToHTML(Reader read, const QString& fileName, const QString& templateText, QString& page,
    TKORSCHFDOPPR& seller, const TKORSCHFDOPPOK& buyer, QString& error, QStringList* messages);

// The fills of the page in the order they are applied; `rowTemplate` is the content of the row section.
PrintTemplate::FillList Fills(const TKORSCHFDOPPR& seller, const TKORSCHFDOPPOK& buyer, const QString& rowTemplate);

// The fills of one goods row: before, after, increase and decrease of each value.
PrintTemplate::FillList RowFills(const TKORSCHFDOPPR_Item& item);

// Cuts the row section out of the page and fills the rest.
void ApplyTo(QString& page, const TKORSCHFDOPPR& seller, const TKORSCHFDOPPOK& buyer);

} // namespace UkdPrint
