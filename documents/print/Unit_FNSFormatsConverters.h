#pragma once

#include "FnsTorg12.h"
#include "FnsUpd501.h"
#include "PrintBlocks.h"
#include "PrintTemplate.h"
#include "PrintTexts.h"

#include <QString>
#include <QStringList>

// Print forms of the 5.01 titles.

// The УПД 5.01 page: reads the seller title `fileName` into `seller` (left filled for the caller, who
// releases it), fills `mainTemplate` with it and with the buyer's title `buyer` (a record with one empty
// signer when there is none), the goods rows from `rowTemplate`. False with the reader's error when the
// seller title cannot be read; `page` is then left as it was.
[[nodiscard]] bool UniversalTransferDocumentToHTML(const QString& fileName, const QString& mainTemplate,
    const QString& rowTemplate, const QString& unused, QString& page, TSCHFDOPPR& seller, TSCHFDOPPOK buyer,
    QString& error, QStringList* messages = nullptr);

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
// The organisation employee's details text: the УПД's (the name in bold) or the УКД's (" организация: ",
// " должность: "; the УКД shows no three-cell row).
enum class SignerOrgText { Upd, Ukd };
SignerRows SellerSignerRows(const std::vector<TSCHF_Signers>& signers, SignerOrgText orgText = SignerOrgText::Upd);
// The details text of one signer's row (markup built from escaped values).
QString SignerExtInfo(const TSCHF_Signers& signer, SignerOrgText orgText);

// The keys beginning with `Покупатель.Подписант` from the buyer's first signer, when there is one.
void BuyerSignerKeys(PrintTemplate::FillList& fills, const std::vector<TSCHF_Signers>& signers);
// The buyer's signers after the first, one line each ("Подписал также: …"), as HTML; empty with one signer.
QString FurtherBuyerSigners(const std::vector<TSCHF_Signers>& signers);

// The transport text of `Перевозчик` (markup: the carrier's name and the bank caption are bold).
QString CarrierText(const TTransportAndCargo& transport);

// ---- the pieces the 2020 form shares with this one ----

// The keys of the file's head that every title prints alike: its identifier and versions, the two
// participants, the sender's operator and КНД.
template <typename Title> PrintTemplate::FillList& FileFills(PrintTemplate::FillList& fills, const Title& title)
{
    using namespace Qt::StringLiterals;
    return fills.text(u"ИдФайл"_s, title.ИдФайл)
        .text(u"ВерсФорм"_s, title.ВерсФорм)
        .text(u"ВерсПрог"_s, title.ВерсПрог)
        .text(u"ИдОтпр"_s, title.ИдОтпр)
        .text(u"ИдПол"_s, title.ИдПол)
        .text(u"СвОЭДОтпр.НаимОрг"_s, title.СвОЭДОтпр.НаимОрг)
        .text(u"СвОЭДОтпр.ИННЮЛ"_s, title.СвОЭДОтпр.ИННЮЛ)
        .text(u"СвОЭДОтпр.ИдЭДО"_s, title.СвОЭДОтпр.ИдЭДО)
        .text(u"КНД"_s, title.КНД);
}

// The keys of a signer's row that every title prints alike: its scope and status as the page words them, and
// the bases of its authority.
template <typename Signer> PrintTemplate::FillList& AuthorityFills(PrintTemplate::FillList& fills, const Signer& s)
{
    using namespace Qt::StringLiterals;
    return fills.text(u"ОблПолн"_s, PrintTexts::Get_PowersId(s.ОблПолн))
        .text(u"Статус"_s, PrintTexts::Get_StatusID(s.Статус))
        .text(u"ОснПолн"_s, s.ОснПолн)
        .text(u"ОснПолнОрг"_s, s.ОснПолнОрг);
}

// The header keys from ИдФайл to ОснДоверОргСост; `status` is the form's own rule for `Статус`.
template <typename Seller> void HeaderFills(PrintTemplate::FillList& fills, const Seller& seller, const QString& status)
{
    using namespace Qt::StringLiterals;
    FileFills(fills, seller)
        .text(u"Функция"_s, seller.Функция)
        .text(u"Статус"_s, status)
        .text(u"ПоФактХЖ"_s, seller.ПоФактХЖ)
        .text(u"НаимДокОпр"_s, seller.НаимДокОпр)
        .text(u"ДатаИнфПр"_s, seller.ДатаИнфПр)
        .text(u"ВремИнфПр"_s, seller.ВремИнфПр)
        .text(u"Продавец.НаимЭконСубСост"_s, seller.НаимЭконСубСост)
        .text(u"ОснДоверОргСост"_s, seller.ОснДоверОргСост);
}

// НомерСчФ, ДатаСчФ, the currency and the correction ("---" for both when there is none).
void InvoiceFills(PrintTemplate::FillList& fills, const QString& number, const QString& date, const QString& currency,
    const QString& fixNumber, const QString& fixDate);

// The goods-row keys both forms fill alike; the customs and their own extra keys are the forms' own.
template <typename Item> void CommonRowFills(PrintTemplate::FillList& fills, const Item& item)
{
    using namespace Qt::StringLiterals;
    fills.text(u"НомСтр"_s, item.НомСтр)
        .text(u"НаимТов"_s, item.НаимТов)
        .text(u"ОКЕИ_Тов"_s, item.ОКЕИ_Тов)
        .text(u"КолТов"_s, item.КолТов)
        .text(u"ЦенаТов"_s, item.ЦенаТов)
        .text(u"СтТовБезНДС"_s, item.СтТовБезНДС)
        .text(u"НалСт"_s, item.НалСт)
        .text(u"СтТовУчНал"_s, item.СтТовУчНал)
        .text(u"Акциз"_s, item.Акциз)
        .text(u"СумНал"_s, item.СумНал);
    const QString pairs = PrintBlocks::PairList(item.Идентиф, item.Значен);
    fills.html(u"ИнфПолФХЖ2"_s, pairs.isEmpty() ? QString() : u"<br>ИнфПолФХЖ2: "_s + PrintTemplate::HtmlEscape(pairs));
    const auto& ext = item.ДопСведТов;
    fills.text(u"ПрТовРаб"_s, PrintTexts::GetExtensionTypeX(ext.ПрТовРаб))
        .text(u"ДопПризн"_s, ext.ДопПризн)
        .text(u"КодТов"_s, ext.КодТов)
        .text(u"НаимЕдИзм"_s, ext.НаимЕдИзм)
        .text(u"КрНаимСтрПр"_s, ext.КрНаимСтрПр)
        .text(u"НадлОтп"_s, ext.НадлОтп);
}

// The goods rows of a УПД page, each filled by `row`, and the table's totals; `netto` is its net weight total.
template <typename Table, typename Row>
void GoodsTableFills(
    PrintTemplate::FillList& fills, const Table& table, const QString& rowTemplate, const QString& netto, Row row)
{
    using namespace Qt::StringLiterals;
    QList<PrintTemplate::FillList> rows;
    rows.reserve(qsizetype(table.СведТов.size()));
    for (const auto& item : table.СведТов)
        rows.append(row(item));
    fills.html(u"table"_s, PrintTemplate::RepeatRows(rowTemplate, rows));
    fills.text(u"СтТовБезНДСВсего"_s, table.СтТовБезНДСВсего)
        .text(u"СтТовУчНалВсего"_s, table.СтТовУчНалВсего)
        .text(u"СумНалВсего"_s, table.СумНалВсего)
        .text(u"НеттоВс"_s, netto);
}

// Each entry as ", " + entry, the first comma turned into a blank.
QString JoinedList(const QStringList& list);
QString Extension1(const TSCHFDOPPR_Extension1& ext);
QString InvoiceInfoField(const TInformationField& field);
// One transfer basis: name, number, date and the additional information.
QString BasisText(const TBasisForShipmentGoods& basis);

// What the transfer block's keys are made of.
struct TransferParts
{
    QString СодОпер;
    QString ВидОпер;
    QString ДатаПер;
    QString basisLine; // the `ОснПер` text
    const TInformationAboutPersonHandingOverGoods* person;
    const TTransportAndCargo* transport;
    QString ДатаПерВещ;
    QString СвПерВещ;
    const TInformationField* info3; // ИнфПолФХЖ3
};
void TransferFills(PrintTemplate::FillList& fills, const TransferParts& transfer);

// The buyer's keys (those beginning with "Покупатель"), including their final blanking.
void BuyerTitle(PrintTemplate::FillList& fills, const TBuyerInformation& buyer);

} // namespace UpdPrint

// The TORG-12 5.01 page: reads the seller title `fileName` into `seller` (left filled for the caller, who
// releases it) and, when `answerFile` is a buyer title (its ИдФайл begins with "DP_TOVTORGPOK_"), the
// buyer's part from it. False with the reader's error, and no page, only when the seller title cannot be
// read; an answer that cannot be read leaves the buyer's part empty and its error in `error`.
[[nodiscard]] bool TOVTORGToHTML(const QString& fileName, const QString& templateText, QString& page,
    TTOVTORGPR& seller, const QString& answerFile, QString& error, QStringList* messages = nullptr);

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
