#pragma once

#include "FnsUpd501.h"

// The TORG-12 goods waybill of format 5.01: the seller's title (DP_TOVTORGPR_, read for the print form and
// written by the creation form) and the buyer's title (DP_TOVTORGPOK_, written when the user signs a
// received waybill and read for the print form). Numbers are written as they stand in the record.

struct TNamePrimaryDocument
{
    QString ПоФактХЖ;
    QString НаимДокОпр;
    bool operator==(const TNamePrimaryDocument&) const = default;
};

struct TDateAndNumberDocument
{
    QString НомДокПТ;
    QString ДатаДокПТ;
    bool operator==(const TDateAndNumberDocument&) const = default;
};

struct TDateNumberChanges
{
    QString НомИспрДокПТ;
    QString ДатаИспрДокПТ;
    bool operator==(const TDateNumberChanges&) const = default;
};

struct TUnitMonetaryMeasurement
{
    QString КодОКВ;
    QString НаимОКВ;
    QString КурсВал;
    bool operator==(const TUnitMonetaryMeasurement&) const = default;
};

struct TBasisContentFactEconomicLife
{
    QString НаимОсн;
    QString НомОсн;
    QString ДатаОсн;
    QString ДопСвОсн;
    bool operator==(const TBasisContentFactEconomicLife&) const = default;
};

struct TTOVTORGPRContentFactEconomicLife
{
    TTOVTORGPR_User ГрузОтпр;
    TTOVTORGPR_User ГрузПолуч;
    TTOVTORGPR_User Продавец;
    TTOVTORGPR_User Покупатель;
    std::vector<TBasisContentFactEconomicLife> Основание;
    TTOVTORGPR_User Перевозчик;
    QString ИдГосКон;
    QString ВидОперации;
    TInformationField ИнфПолФХЖ1;
    bool operator==(const TTOVTORGPRContentFactEconomicLife&) const = default;
};

struct TInformationSellerExceptInformationAssortment
{
    TNamePrimaryDocument НаимДок;
    TDateAndNumberDocument ИдентДок;
    TDateNumberChanges ИспрДокПТ;
    TUnitMonetaryMeasurement ДенИзм;
    TTOVTORGPRContentFactEconomicLife СодФХЖ1;
    bool operator==(const TInformationSellerExceptInformationAssortment&) const = default;
};

// One goods row СвТов.
struct TTOVTORG_InfoItem
{
    QString НомТов;
    QString НаимТов;
    QString ХарактерТов;
    QString СортТов;
    QString АртикулТов;
    QString КодТов;
    QString НаимЕдИзм;
    QString ОКЕИ_Тов;
    QString ВидУпак;
    QString Место;
    QString КолМест;
    QString Брутто;
    QString НадлОтп;
    QString НеттоПередано;
    QString Цена;
    QString СтБезНДС;
    QString НалСт;
    QString СумНДС;
    QString СтУчНДС;
    QString КорСчДебет;
    QString КорСчКредит;
    TInformationField ИнфПолФХЖ2; // pairs only; the row has no ИдФайлИнфПол
    bool operator==(const TTOVTORG_InfoItem&) const = default;
};

struct TTotalDocument
{
    QString КолМестВс;
    QString БруттоВс;
    QString НеттоВс;
    QString СтБезНДСВс;
    QString СумНДСВс;
    QString СтУчНДСВс;
    bool operator==(const TTotalDocument&) const = default;
};

struct TContentFactEconomicLife2
{
    std::vector<TTOVTORG_InfoItem> СвТов;
    TTotalDocument Всего;
    bool operator==(const TContentFactEconomicLife2&) const = default;
};

struct TDocumentDetailsExceptInformationAboutFactTransferGoods
{
    TInformationSellerExceptInformationAssortment СвДокПТПр;
    TContentFactEconomicLife2 СодФХЖ2;
    bool operator==(const TDocumentDetailsExceptInformationAboutFactTransferGoods&) const = default;
};

// The representative who hands the goods over is the УПД's ПредОргПер.
using TRepresentativeOrganizationShipmentGoods = TRepresentativeOrganizationHandingOver;

struct TPhysicalPersonShipmentGoods
{
    QString ИныеСвед;
    QString ОснДоверФЛПер;
    TPersonFullName ФИО;
    bool operator==(const TPhysicalPersonShipmentGoods&) const = default;
};

struct TAnotherPerson_TOVTORG
{
    TRepresentativeOrganizationShipmentGoods ПредОргПер;
    TPhysicalPersonShipmentGoods ФЛ;
    bool operator==(const TAnotherPerson_TOVTORG&) const = default;
};

struct TInformationAboutPersonHandingOverGoods_TOVTORG
{
    TEmployeeOrganization РабОргПрод;
    TAnotherPerson_TOVTORG ИнЛицо;
    bool operator==(const TInformationAboutPersonHandingOverGoods_TOVTORG&) const = default;
};

struct TContentFactEconomicLife3
{
    QString СодОпер;
    QString ДатаОтпуск;
    QString КолПрил;
    TInformationAboutPersonHandingOverGoods_TOVTORG СвЛицОтпГруз;
    // Transport waybills ТранНакл, pair i of the two lists belongs together.
    TOptList НомТранНакл;
    TOptList ДатаТранНакл;
    TInformationField ИнфПолФХЖ3; // pairs only
    bool operator==(const TContentFactEconomicLife3&) const = default;
};

// The seller's title.
struct TTOVTORGPR : TFileHeader
{
    QString КНД;
    QString ДатаИнфПр;
    QString ВремИнфПр;
    QString НаимЭконСубСост;
    QString ОснДоверОргСост;
    TDocumentDetailsExceptInformationAboutFactTransferGoods СвДокПТПрКроме;
    TContentFactEconomicLife3 СодФХЖ3;
    std::vector<TTOVTORG_Signers> Подписант;
    bool operator==(const TTOVTORGPR&) const = default;
};

// Reads into the record as it stands (callers pass a fresh one); the file-name prefix is not checked.
[[nodiscard]] bool TOVTORG_Read(
    const QString& fileName, TTOVTORGPR& rec, QString& error, QStringList* messages = nullptr);
[[nodiscard]] bool TOVTORGPR_Save(
    const QString& fileName, const TTOVTORGPR& rec, QString& error, QStringList* log = nullptr);
void TOVTORGPR_Free(TTOVTORGPR& rec);

// ---- the buyer's title -----------------------------------------------------------------------------------

struct TRepresentativeOrganizationReceiveGoods_TOVTORG
{
    QString Должность;
    QString ИныеСвед;
    QString НаимОргПол;
    QString ОснДоверОргПол;
    QString ОснПолнПредПол;
    TPersonFullName ФИО;
    bool operator==(const TRepresentativeOrganizationReceiveGoods_TOVTORG&) const = default;
};

struct TIndividualReceiveGoods_TOVTORG
{
    QString ОснДоверФЛ;
    QString ИныеСвед;
    TPersonFullName ФИО;
    bool operator==(const TIndividualReceiveGoods_TOVTORG&) const = default;
};

// The receiving persons; each one with a surname gets its own СвЛицПолГруз.
struct TInformationPersonReceiveGoods_TOVTORG
{
    TEmployeeOrganization РабОргПок;
    TRepresentativeOrganizationReceiveGoods_TOVTORG ПредОргПол;
    TIndividualReceiveGoods_TOVTORG ФЛ;
    bool operator==(const TInformationPersonReceiveGoods_TOVTORG&) const = default;
};

struct TInformationAcceptanceGoods_TOVTORGPOK
{
    QString СодОпер;
    QString ДатаПолуч;
    TInformationPersonReceiveGoods_TOVTORG СвЛицПолГруз;
    bool operator==(const TInformationAcceptanceGoods_TOVTORGPOK&) const = default;
};

struct TContentFactEconomicLife4
{
    QString НаимДокОпрПр;
    QString НомДокПТПр;
    QString ДатаДокПТПр;
    TInformationAcceptanceGoods_TOVTORGPOK ГрузПолучил;
    QString ВидОперации;
    TInformationField ИнфПолФХЖ4;
    bool operator==(const TContentFactEconomicLife4&) const = default;
};

struct TTOVTORGPOK : TFileHeader
{
    QString КНД;
    QString ДатаИнфПок;
    QString ВремИнфПок;
    QString НаимЭконСубСост;
    QString ОснДоверОргСост;
    TIdentificationFile ИдДокПТПр;
    TContentFactEconomicLife4 СодФХЖ4;
    std::vector<TTOVTORG_Signers> Подписант;
    bool operator==(const TTOVTORGPOK&) const = default;
};

// Empties the record first.
[[nodiscard]] bool TOVTORGPOK_Read(
    const QString& fileName, TTOVTORGPOK& rec, QString& error, QStringList* messages = nullptr);
// An empty ВерсФорм becomes "5.01", in the record too.
[[nodiscard]] bool TOVTORGPOK_Save(
    const QString& fileName, TTOVTORGPOK& rec, QString& error, QStringList* log = nullptr);
void TOVTORGPOK_Free(TTOVTORGPOK& rec);
