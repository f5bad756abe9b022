#pragma once

#include "FnsUpd2020.h"
#include "PrintTemplate.h"

#include <QString>

// The print form of the 2020 УПД: the 5.01 form's keys and blocks, with the differences of this format.

// Reads the seller title `fileName` into `seller` (left filled for the caller, who releases it) and fills
// `mainTemplate` with it and with the buyer's title `buyer` (empty when there is none), the goods rows from
// `rowTemplate`. False with the reader's error when the seller title cannot be read; `page` is then left as
// it was. `flags` is handed on to the reader.
[[nodiscard]] bool UTD2020DocumentToHTML(const QString& fileName, const QString& mainTemplate,
    const QString& rowTemplate, QString& page, TNSCHFDOPPR& seller, TNSCHFDOPPOK buyer, QString& error, int flags = 0);

namespace Upd2020Print {

// The fills of the page in the order they are applied. A buyer without signers is given one empty signer,
// so the buyer signer's keys are filled or blanked like every other key.
PrintTemplate::FillList Fills(const TNSCHFDOPPR& seller, TNSCHFDOPPOK buyer, const QString& rowTemplate);

// The fills of one goods row.
PrintTemplate::FillList RowFills(const TNInvoice_Item& item);

} // namespace Upd2020Print
