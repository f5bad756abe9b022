#pragma once

#include "FnsUpd501.h"

// The universal correction document (УКД): the seller's title (ON_KORSCHFDOPPR_, read for the print form
// and the answer, written by the correction builder; ON_NKORSCHFDOPPR_ of the newer generation, read
// only) and the buyer's title (ON_KORSCHFDOPPOK_, written when the user signs a received УКД;
// ON_NKORSCHFDOPPOK_ read only). Both generations are read into records of the same layout.

// One corrected invoice СчФ with its own corrections ИспрСчФ (pair i of the two lists belongs together).
struct TKorInvoicesInfo
{
    QString НомерСчФ;
    QString ДатаСчФ;
    TOptList НомИспрСчФ;
    TOptList ДатаИспрСчФ;
    bool operator==(const TKorInvoicesInfo&) const = default;
};

struct TKORSCHFDOPPR_InvoiceInfo
{
    QString НомерКСчФ;
    QString ДатаКСчФ;
    QString КодОКВ;
    std::vector<TKorInvoicesInfo> СчФ;
    QString НомИспрКСчФ;
    QString ДатаИспрКСчФ;
    TSCHFDOPPR_User СвПрод;
    TSCHFDOPPR_User СвПокуп;
    TSCHFDOPPR_Extension1 ДопСвФХЖ1;
    TInformationField ИнфПолФХЖ1;
    bool operator==(const TKORSCHFDOPPR_InvoiceInfo&) const = default;
};

// One goods row СведТов. An excise or tax value holds an amount or the texts "без акциза" and "без НДС".
struct TKORSCHFDOPPR_Item
{
    QString НомСтр;
    QString НаимТов;
    XString ОКЕИ_Тов;
    XString КолТов;
    XString ЦенаТов;
    XString НалСт;
    XString3 СтТовБезНДС;
    XString3 Акциз;
    XString3 СумНал;
    XString3 СтТовУчНал;
    TOptList Идентиф; // ИнфПолФХЖ2
    TOptList Значен;
    QString КорСчДебет;
    QString КорСчКредит;
    bool operator==(const TKORSCHFDOPPR_Item&) const = default;
};

struct TSumDelta
{
    QString СтТовУчНалВсего;
    QString СтТовБезНДСВсего;
    QString СумНал; // the tax amount or "без НДС"
    bool operator==(const TSumDelta&) const = default;
};

struct TKORSCHFDOPPR_InvoiceTable
{
    std::vector<TKORSCHFDOPPR_Item> СведТов;
    TSumDelta ВсегоУвел;
    TSumDelta ВсегоУм;
    bool operator==(const TKORSCHFDOPPR_InvoiceTable&) const = default;
};

struct TBasisAdjustment
{
    QString НаимОсн;
    QString НомОсн;
    QString ДатаОсн;
    QString ДопСвОсн;
    bool operator==(const TBasisAdjustment&) const = default;
};

struct TKORSCHFDOPPR_onFact3
{
    QString ИныеСвИзмСтоим;
    QString ПередатДокум;
    QString СодОпер;
    QString ДатаНапр;
    std::vector<TBasisAdjustment> ОснКор;
    bool operator==(const TKORSCHFDOPPR_onFact3&) const = default;
};

// The seller's title, both generations.
struct TKORSCHFDOPPR : TFileHeader
{
    QString КНД;
    QString Функция;
    QString ПоФактХЖ;
    QString НаимДокОпр;
    QString ДатаИнфПр;
    QString ВремИнфПр;
    QString НаимЭконСубСост;
    QString ОснДоверОргСост;
    TKORSCHFDOPPR_InvoiceInfo СвКСчФ;
    TKORSCHFDOPPR_InvoiceTable ТаблКСчФ;
    TKORSCHFDOPPR_onFact3 СодФХЖ3;
    std::vector<TSCHF_Signers> Подписант;
    bool operator==(const TKORSCHFDOPPR&) const = default;
};
using TNKORSCHFDOPPR = TKORSCHFDOPPR;

// Read into the record as it stands (callers pass a fresh one); neither checks the file-name prefix.
[[nodiscard]] bool KORSCHFDOPPR_Read(
    const QString& fileName, TKORSCHFDOPPR& rec, QString& error, QStringList* messages = nullptr);
[[nodiscard]] bool NKORSCHFDOPPR_Read(
    const QString& fileName, TNKORSCHFDOPPR& rec, QString& error, QStringList* messages = nullptr);
// Amounts are written in the amount form of ToXmlMoney; quantities and prices as the record holds them, with
// "." before the decimals.
[[nodiscard]] bool KORSCHFDOPPR_Save(
    const QString& fileName, const TKORSCHFDOPPR& rec, QString& error, QStringList* log = nullptr);
void Free_KORSCHFDOPPR(TKORSCHFDOPPR& rec);
void Free_NKORSCHFDOPPR(TNKORSCHFDOPPR& rec);

// The amount form of the writer: "," becomes "."; one "0" is added when the point is second to last, ".00"
// when there is no point. 12,5 gives 12.50, 7 gives 7.00, 1.234 stays, an empty text gives ".00".
void ToXmlMoney(const QString& text, QString& result);
QString ToXmlMoney(const QString& text);

// The two differences of a row value from its before and after texts: the increase when the value grew,
// else the decrease, the other one empty; rounded to kopecks, halves upward, and written in the shortest
// form with "." (12.5, not 12.50). A text that is not a number, and -1, count as absent: with only the
// before value it is the decrease, with only the after value the increase; with neither the increase is
// "0" and the decrease empty.
void CallValuesXString3(XString3& value);

// ---- the buyer's title -----------------------------------------------------------------------------------

struct TKORSCHFDOPPOKStatementChange
{
    QString СодОпер;
    QString ДатаСоглас;
    bool operator==(const TKORSCHFDOPPOKStatementChange&) const = default;
};

struct TKORSCHFDOPPOKContentFactEconomicLife4
{
    QString НаимДокОпрПр;
    QString ФункцияПр;
    QString НомДокИнфПр;
    QString ДатаДокИнфПр;
    TKORSCHFDOPPOKStatementChange СвСоглас;
    QString ИдФайлИнфПол; // ИнфПолФХЖ4
    TOptList Идентиф;
    TOptList Значен;
    bool operator==(const TKORSCHFDOPPOKContentFactEconomicLife4&) const = default;
};

struct TKORSCHFDOPPOK : TFileHeader
{
    QString КНД;
    QString ДатаИнфПок;
    QString ВремИнфПок;
    QString НаимЭконСубСост;
    QString ОснДоверОргСост;
    TIdentificationFile ИдИнфПрод;
    TKORSCHFDOPPOKContentFactEconomicLife4 СодФХЖ4;
    std::vector<TSCHF_Signers> Подписант;
    bool operator==(const TKORSCHFDOPPOK&) const = default;
};
using TNKORSCHFDOPPOK = TKORSCHFDOPPOK;

// Both empty the record first and leave the two ИнфПолФХЖ4 lists existing, possibly empty, whatever the
// file holds. A file without ИнфПок reads as false with an empty error text.
[[nodiscard]] bool KORSCHFDOPPOK_Read(
    const QString& fileName, TKORSCHFDOPPOK& rec, QString& error, QStringList* messages = nullptr);
[[nodiscard]] bool NKORSCHFDOPPOK_Read(
    const QString& fileName, TNKORSCHFDOPPOK& rec, QString& error, QStringList* messages = nullptr);
[[nodiscard]] bool KORSCHFDOPPOK_Save(
    const QString& fileName, const TKORSCHFDOPPOK& rec, QString& error, QStringList* log = nullptr);
void Free_KORSCHFDOPPOK(TKORSCHFDOPPOK& rec);
void Free_NKORSCHFDOPPOK(TNKORSCHFDOPPOK& rec);
