#pragma once

#include "FnsTorg12.h"
#include "FnsUpd501.h"
#include "PrintBlocks.h"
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

// The TORG-12 5.01 page: reads the seller title `fileName` into `seller` (left filled for the caller, who
// releases it) and, when `answerFile` is a buyer title (its ИдФайл begins with "DP_TOVTORGPOK_"), the
// buyer's part from it. False with the reader's error, and no page, only when the seller title cannot be
// read; an answer that cannot be read leaves the buyer's part empty and its error in `error`.
bool TOVTORGToHTML(const QString& fileName, const QString& templateText, QString& page, TTOVTORGPR& seller,
    const QString& answerFile, QString& error, QStringList* messages = nullptr);

namespace Torg12Print {

// The template's repeated fragments.
struct Sections
{
    QString basis; // <BasisHTMLTemplate>
    QString waybill; // <WaybillHTMLTemplate>
    QString goodsRow; // <TemplateHTMLTable>
    QString signer; // <Signers>
};

// Cuts the sections out of `page`: the goods-row block goes at once, the others stay until their rows
// replace them (ApplyTo).
Sections TakeSections(QString& page);

// The fills of the page; `buyer` is null when there is no readable buyer title.
PrintTemplate::FillList Fills(const TTOVTORGPR& seller, const TTOVTORGPOK* buyer, const Sections& sections);

// The seller signers' rows from the <Signers> content.
QString SignerRows(const std::vector<TTOVTORG_Signers>& signers, const QString& content);

// Puts the basis, waybill and signer rows in place of their sections, then applies the fills.
void ApplyTo(QString& page, const TTOVTORGPR& seller, const TTOVTORGPOK* buyer, const Sections& sections);

PrintBlocks::PartyParts PartsOf(const TTOVTORGPR_User& user);

} // namespace Torg12Print
