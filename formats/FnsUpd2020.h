#pragma once

#include "FnsUpd501.h"

// The 2020 УПД: the seller's title (ON_NSCHFDOPPR_ and its traceability and marking variants ..PROS_ and
// ..MARK_, one body for all three), read and written, since the system creates УПД in this format; and the
// buyer's title (ON_NSCHFDOPPOK_ and its variants), the 5.01 buyer title's body with a few differences.
//
// The transfer block, the persons and the carrier are the 5.01 sub-records: the print forms share them.

using TNSCHF_Signers = TSCHF_Signers;

struct TNSCHFDOPPR_Changes
{
    QString НомИспрСчФ;
    QString ДефНомИспрСчФ;
    QString ДатаИспрСчФ;
    QString ДефДатаИспрСчФ;
    bool operator==(const TNSCHFDOPPR_Changes&) const = default;
};

// A payment document СвПРД.
struct TNumbersDatesSummsValues
{
    QString НомерПРД;
    QString ДатаПРД;
    QString СуммаПРД;
    bool operator==(const TNumbersDatesSummsValues&) const = default;
};

// A shipment document ДокПодтвОтгр.
struct TDetailsDocumentsShipment
{
    QString НаимДокОтгр;
    QString НомДокОтгр;
    QString ДатаДокОтгр;
    bool operator==(const TDetailsDocumentsShipment&) const = default;
};

// СвСчФакт. Of each party list the print form shows the first entry.
struct TNSCHFDOPPR_Info
{
    QString НомерСчФ;
    QString ДатаСчФ;
    QString КодОКВ;
    TNSCHFDOPPR_Changes ИспрСчФ;
    std::vector<TSCHFDOPPR_User> СвПрод;
    QString ОнЖе; // "он же" when the shipper is the seller himself
    std::vector<TSCHFDOPPR_User> ГрузОтпр;
    std::vector<TSCHFDOPPR_User> ГрузПолуч;
    std::vector<TNumbersDatesSummsValues> СвПРД;
    std::vector<TSCHFDOPPR_User> СвПокуп;
    TNSCHFDOPPR_Extension1 ДопСвФХЖ1;
    std::vector<TDetailsDocumentsShipment> ДокПодтвОтгр;
    TInformationField ИнфПолФХЖ1;
    bool operator==(const TNSCHFDOPPR_Info&) const = default;
};

// A customs declaration СвТД.
struct TCustomsDeclarationDetails
{
    QString КодПроисх;
    QString ДефКодПроисх;
    QString НомерТД;
    bool operator==(const TCustomsDeclarationDetails&) const = default;
};

// A traceability entry СведПрослеж.
struct TInformationProductSubjectTraceability
{
    QString НомТовПрослеж;
    QString ЕдИзмПрослеж;
    QString НаимЕдИзмПрослеж;
    QString КолВЕдПрослеж;
    QString ДопПрослеж;
    bool operator==(const TInformationProductSubjectTraceability&) const = default;
};

// The identification means НомСредИдентТов: marking codes or package numbers.
struct TIdentificationNumber
{
    QString ИдентТрансУпак;
    QStringList КИЗ;
    QStringList НомУпак;
    bool operator==(const TIdentificationNumber&) const = default;
};

// ДопСведТов of a 2020 goods row.
struct TExtensions
{
    quint8 ПрТовРаб = 0;
    QString ДопПризн;
    QString НаимЕдИзм;
    QString КрНаимСтрПр;
    QString НадлОтп;
    QString ХарактерТов;
    QString СортТов;
    QString АртикулТов;
    QString КодТов;
    QString КодКат;
    QString КодВидТов;
    std::vector<TInformationProductSubjectTraceability> СведПрослеж;
    std::vector<TIdentificationNumber> НомСредИдентТов;
    bool operator==(const TExtensions&) const = default;
};

// One goods row СведТов.
struct TNInvoice_Item
{
    QString НомСтр;
    QString НаимТов;
    QString ОКЕИ_Тов;
    QString ДефОКЕИ_Тов;
    QString КолТов;
    QString ЦенаТов;
    QString СтТовБезНДС;
    QString СтТовУчНал;
    QString НалСт;
    QString ДефСтТовУчНал;
    QString СумНал; // the tax amount, or the text of БезНДС or ДефНДС
    QString Акциз; // the text of БезАкциз, else the excise amount
    std::vector<TCustomsDeclarationDetails> СвТД;
    TExtensions ДопСведТов;
    // The row's text information ИнфПолФХЖ2; the lists exist once the row has one.
    TOptList Идентиф;
    TOptList Значен;
    bool operator==(const TNInvoice_Item&) const = default;
};

struct TNSCHFDOPPR_InvoiceTable
{
    std::vector<TNInvoice_Item> СведТов;
    QString СтТовУчНалВсего;
    QString СтТовБезНДСВсего;
    QString Резерв; // kept for the creation form; neither read nor written
    QString СумНалВсего; // the tax amount or "без НДС"
    QString КолНеттоВс;
    bool operator==(const TNSCHFDOPPR_InvoiceTable&) const = default;
};

// СвПер.
struct TNInformationShippingGoods
{
    QString СодОпер;
    QString ВидОпер;
    QString ДатаПер;
    QString ДатаНач;
    QString ДатаОкон;
    std::vector<TBasisShippingType> ОснПер;
    TInformationAboutPersonHandingOverGoods СвЛицПер;
    TTransportAndCargo ТранГруз;
    // СвПерВещи: a thing made under a contract.
    QString ДатаПерВещ;
    QString СвПерВещ;
    bool operator==(const TNInformationShippingGoods&) const = default;
};

struct TNSCHFDOPPR_onFact3
{
    TNInformationShippingGoods СвПер;
    TInformationField ИнфПолФХЖ3;
    bool operator==(const TNSCHFDOPPR_onFact3&) const = default;
};

// The seller's title.
struct TNSCHFDOPPR : TFileHeader
{
    QString КНД;
    QString Функция;
    QString ПоФактХЖ;
    QString НаимДокОпр;
    QString ДатаИнфПр;
    QString ВремИнфПр;
    QString НаимЭконСубСост;
    QString ОснДоверОргСост;
    QString Резерв; // cleared by the creation form; neither read nor written
    TNSCHFDOPPR_Info СвСчФакт;
    TNSCHFDOPPR_InvoiceTable ТаблСчФакт;
    TNSCHFDOPPR_onFact3 СвПродПер;
    std::vector<TNSCHF_Signers> Подписант;
    bool operator==(const TNSCHFDOPPR&) const = default;
};

// One reader for the plain, PROS and MARK files: the file-name prefix is not checked. `messages` is not used.
[[nodiscard]] bool ON_NSCHFDOPPR_Read(
    const QString& fileName, TNSCHFDOPPR& rec, QString& error, QStringList* messages = nullptr);

// Writes the seller's title. Changes the record as it goes: an empty invoice number becomes "б/н", the
// shipper mark is recomputed, and a transfer basis without a name becomes "Без документа-основания".
[[nodiscard]] bool ON_NSCHFDOPPR_Save(
    const QString& fileName, TNSCHFDOPPR& rec, QString& error, QStringList* log = nullptr);
void Free_NSCHFDOPPR(TNSCHFDOPPR& rec);

// ---- the buyer's title -----------------------------------------------------------------------------------

struct TInformationMonetaryObligation
{
    QString НомСтр;
    QString КодОбъектФАИП;
    QString ВидСредств;
    QString КодПокБюджКласс;
    QString КодЦелиПокуп;
    QString СумАванс;
    bool operator==(const TInformationMonetaryObligation&) const = default;
};

// The buyer's state-contract data ИнфПокГосЗакКазн: held for the record's callers, neither read nor written.
struct TBuyerInformationProcurementCircumstances
{
    QString ИдКодЗак;
    QString ЛицСчетПок;
    QString НаимФинОргПок;
    QString НомРеестрЗапПок;
    QString УчНомБюдОбязПок;
    QString КодКазначПок;
    QString НаимКазначПок;
    QString ОКТМОПок;
    QString ОКТМОМесПост;
    QString ДатаОплПред;
    QString УчНомДенОбяз;
    QString ОчерПлат;
    QString ВидПлат;
    std::vector<TInformationMonetaryObligation> ИнфСведДенОбяз;
    bool operator==(const TBuyerInformationProcurementCircumstances&) const = default;
};

// ИнфПок: the 5.01 buyer's block with the state-contract data.
struct TNBuyerInformation : TBuyerInformation
{
    TBuyerInformationProcurementCircumstances ИнфПокГосЗакКазн;
    bool operator==(const TNBuyerInformation&) const = default;
};

struct TNSCHFDOPPOK : TFileHeader
{
    TNBuyerInformation ИнфПок;
    bool operator==(const TNSCHFDOPPOK&) const = default;
};

// Releases the record first, so a record can be read into more than once.
[[nodiscard]] bool ON_NSCHFDOPPOK_Read(
    const QString& fileName, TNSCHFDOPPOK& rec, QString& error, QStringList* messages = nullptr);
[[nodiscard]] bool ON_NSCHFDOPPOK_Save(
    const QString& fileName, const TNSCHFDOPPOK& rec, QString& error, QStringList* log = nullptr);
void Free_NSCHFDOPPOK(TNSCHFDOPPOK& rec);
