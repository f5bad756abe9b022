#pragma once

#include "FnsUpd501.h"
#include "PrintTemplate.h"

#include <QString>
#include <QStringList>

// Print forms of the 5.01 titles.

// The УПД 5.01 page: reads the seller title `fileName` into `seller` (left filled for the caller, who
// releases it), fills `mainTemplate` with it and with the buyer's title `buyer` (a record with one empty
// signer when there is none), the goods rows from `rowTemplate`. False with the reader's error when the
// seller title cannot be read; `page` is then left as it was.
bool UniversalTransferDocumentToHTML(const QString& fileName, const QString& mainTemplate, const QString& rowTemplate,
    const QString& unused, QString& page, TSCHFDOPPR& seller, TSCHFDOPPOK buyer, QString& error,
    QStringList* messages = nullptr);

namespace UpdPrint {

// The fills of the УПД 5.01 page in the order they are applied; `rowTemplate` is the goods-row template.
PrintTemplate::FillList Fills(const TSCHFDOPPR& seller, const TSCHFDOPPOK& buyer, const QString& rowTemplate);

// The fills of one goods row.
PrintTemplate::FillList RowFills(const TInvoice_Item& item);

// The two signer row kinds the page shows for the seller's signers (the templates hold no signer rows):
// six cells for `Подписанты`, three cells for `Подписанты.v2`.
struct SignerRows
{
    QString sixCells;
    QString threeCells;
};
SignerRows SellerSignerRows(const std::vector<TSCHF_Signers>& signers);

// The transport text of `Перевозчик` (markup: the carrier's name and the bank caption are bold).
QString CarrierText(const TTransportAndCargo& transport);

} // namespace UpdPrint
