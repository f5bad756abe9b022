#pragma once

#include "FnsTorg12.h"
#include "TDocInfoX.h"

// The act of accepted works of format 5.01: the executor's title (DP_REZRUISP_, read for the print form,
// the card and the summary, written by the creation form) and the customer's title (DP_REZRUZAK_, written
// when the user signs a received act and read for the print form). The parties and signers are those of
// the TORG-12 titles. Unlike every other title these records hold ВерсПрог before ВерсФорм; numbers are
// written as they stand.

using TREZRUISP_User = TTOVTORGPR_User;

// The frames know the header in the order of the other titles; the act records keep ВерсПрог first.
template <typename Rec> TFileHeader ActHeaderOf(const Rec& rec)
{
    TFileHeader h;
    h.ИдФайл = rec.ИдФайл;
    h.ВерсФорм = rec.ВерсФорм;
    h.ВерсПрог = rec.ВерсПрог;
    h.ИдОтпр = rec.ИдОтпр;
    h.ИдПол = rec.ИдПол;
    h.СвОЭДОтпр = rec.СвОЭДОтпр;
    return h;
}

template <typename Rec> void TakeActHeader(const TFileHeader& h, Rec& rec)
{
    rec.ИдФайл = h.ИдФайл;
    rec.ВерсПрог = h.ВерсПрог;
    rec.ВерсФорм = h.ВерсФорм;
    rec.ИдОтпр = h.ИдОтпр;
    rec.ИдПол = h.ИдПол;
    rec.СвОЭДОтпр = h.СвОЭДОтпр;
}
using TREZRUISP_Signers = TTOVTORG_Signers;

struct TDateAndNumberDocumentREZRUISP
{
    QString НомДокПРУ;
    QString ДатаДокПРУ;
    bool operator==(const TDateAndNumberDocumentREZRUISP&) const = default;
};

struct TDateNumberChangesREZRUISP
{
    QString НомИспрДокПРУ;
    QString ДатаИспрДокПРУ;
    bool operator==(const TDateNumberChangesREZRUISP&) const = default;
};

// One Работа.
struct TREZRUISP_Work
{
    QString Номер;
    QString НаимРабот;
    QString НаимЕдИзм;
    QString ОКЕИ;
    QString Цена;
    QString Количество;
    QString СтоимБезНДС;
    QString НалСт;
    QString СумНДС;
    QString СтоимУчНДС;
    QString Описание; // element text
    QString КоррСчДебет;
    QString КоррСчКредит;
    TInformationField ИнфПолеОписРабот; // pairs only
    bool operator==(const TREZRUISP_Work&) const = default;
};

// One ОписРабот: the works of one period with their totals.
struct TDescriptionWorkPerformed
{
    QString НачРабот;
    QString КонРабот;
    QString СтБезНДСИт;
    QString СумНДСИт;
    QString СтУчНДСИт;
    std::vector<TREZRUISP_Work> Работа;
    bool operator==(const TDescriptionWorkPerformed&) const = default;
};

struct TREZRUISPContentFactEconomicLife
{
    QString ЗагСодОпер;
    TREZRUISP_User Исполнитель;
    TREZRUISP_User Заказчик;
    std::vector<TBasisForShipmentGoods> Основание;
    QString ИдГосКон;
    QString ВидОперации;
    std::vector<TDescriptionWorkPerformed> ОписРабот;
    TInformationField ИнфПолФХЖ1; // read for the page; not written by this title
    bool operator==(const TREZRUISPContentFactEconomicLife&) const = default;
};

struct TREZRUISPDocument
{
    TNamePrimaryDocument НаимДок;
    TDateAndNumberDocumentREZRUISP ИдентДок;
    TDateNumberChangesREZRUISP ИспрДокПРУ;
    TUnitMonetaryMeasurement ДенИзм;
    TREZRUISPContentFactEconomicLife СодФХЖ1;
    bool operator==(const TREZRUISPDocument&) const = default;
};

struct TInformationTransferThingProducedUnderContract
{
    QString ДатаПерВещ;
    QString СвПерВещ;
    bool operator==(const TInformationTransferThingProducedUnderContract&) const = default;
};

struct TREZRUISPContentFactEconomicLife2
{
    QString СодОпер;
    QString ДатаПер;
    TInformationTransferThingProducedUnderContract СвПерВещи;
    TInformationField ИнфПолФХЖ2; // pairs only
    bool operator==(const TREZRUISPContentFactEconomicLife2&) const = default;
};

// The executor's title.
struct TREZRUISP
{
    QString ИдФайл;
    QString ВерсПрог;
    QString ВерсФорм;
    QString ИдОтпр;
    QString ИдПол;
    TEDO_Operator СвОЭДОтпр;
    QString КНД;
    QString ДатаИнфИсп;
    QString ВремИнфИсп;
    QString НаимЭконСубСост;
    QString ОснДоверОргСост;
    TREZRUISPDocument СвДокПРУ;
    TREZRUISPContentFactEconomicLife2 СодФХЖ2;
    std::vector<TREZRUISP_Signers> Подписант;
    bool operator==(const TREZRUISP&) const = default;
};

// Empties the record first. A signer's authority basis is read from ОснПолнПодп, the name this title
// writes it under, or from ОснПолн when the file has only that.
[[nodiscard]] bool REZRUISP_Read(
    const QString& fileName, TREZRUISP& rec, QString& error, QStringList* messages = nullptr);
[[nodiscard]] bool REZRUISP_Save(
    const QString& fileName, const TREZRUISP& rec, QString& error, QStringList* log = nullptr);
void REZRUISP_Free(TREZRUISP& rec);

// The act's number and the totals of its work blocks, read with REZRUISP_Read; what the document summary
// and the card of an act take. Keeps no state: safe on any thread.
[[nodiscard]] bool REZRUISP_ReadWorks(const QString& fileName, TActWorks& works);

// ---- the customer's title --------------------------------------------------------------------------------

struct TWorkResults
{
    QString СодОпер;
    QString ДатаПрием;
    bool operator==(const TWorkResults&) const = default;
};

struct TInformationReceiptThing
{
    QString ДатаПол;
    QString СвПол;
    bool operator==(const TInformationReceiptThing&) const = default;
};

struct TContentFactEconomicLife3_REZRUZAK
{
    QString НаимДокОпрИсп;
    QString НомДокПРУИсп;
    QString ДатаДокПРУИсп;
    TWorkResults РезПринял;
    TInformationReceiptThing СвПолВещи;
    QString ВидОперации;
    TInformationField ИнфПолФХЖ3;
    bool operator==(const TContentFactEconomicLife3_REZRUZAK&) const = default;
};

struct TREZRUZAK
{
    QString ИдФайл;
    QString ВерсПрог;
    QString ВерсФорм;
    QString ИдОтпр;
    QString ИдПол;
    TEDO_Operator СвОЭДОтпр;
    QString КНД;
    QString ДатаИнфЗак;
    QString ВремИнфЗак;
    QString НаимЭконСубСост;
    QString ОснДоверОргСост;
    TIdentificationFile ИдДокПРУИсп; // the executor's file: ИдФайлИнфИсп, ДатаФайлИнфИсп, ВремФайлИнфИсп
    TContentFactEconomicLife3_REZRUZAK СодФХЖ3;
    std::vector<TREZRUISP_Signers> Подписант;
    bool operator==(const TREZRUZAK&) const = default;
};

// Empties the record first. The acceptance date is read from ДатаПрием, the name it is written under, or
// from ДатаПол when the file has only that.
[[nodiscard]] bool REZRUZAK_Read(
    const QString& fileName, TREZRUZAK& rec, QString& error, QStringList* messages = nullptr);
[[nodiscard]] bool REZRUZAK_Save(
    const QString& fileName, const TREZRUZAK& rec, QString& error, QStringList* log = nullptr);
void REZRUZAK_Free(TREZRUZAK& rec);
