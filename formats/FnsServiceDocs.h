#pragma once

#include "FnsLegacyInvoice.h"

// The service documents of the exchange: the notice of receipt (DP_IZVPOL_), the operator's confirmations
// of the receipt and of the sending date (DP_PDPOL_, DP_PDOTPR_) and the notice of clarification
// (DP_UVUTOCH_). Read only, in the manner of the legacy readers: the file prefix is checked, a missing
// node is named in the error, parties are held flat. Both the older formats and the 1.03 ones are read:
// where the two name an element differently, the reader takes either.

// The file a service document speaks of: when it was received or sent, its name and its signature.
struct TServiceFileInfo
{
    QString Дата;
    QString Время; // "hh:mm:ss"; the files write points between the parts
    QString ИмяФайла;
    QString ЭП; // the Base64 signature as the service document carries it
    bool operator==(const TServiceFileInfo&) const = default;
};

struct TIZVPOLInfo
{
    QString ИдФайл;
    QString ВерсПрог;
    QString ВерсФорм;
    QString КНД;
    TInvoice_User УчастЭДО; // the participant who confirms the receipt
    TServiceFileInfo Файл;
    TInvoice_User ОтпрДок; // the sender of the received file
    TInvoice_User Подписант;
    bool operator==(const TIZVPOLInfo&) const = default;
};

struct TPDPOLInfo
{
    QString ИдФайл;
    QString ВерсПрог;
    QString ВерсФорм;
    QString КНД;
    TInvoice_User ОперЭДО; // the operator who confirms
    TServiceFileInfo Файл;
    TInvoice_User ОтпрДок; // sender and recipient of the confirmed file
    TInvoice_User ПолДок;
    TInvoice_User Подписант;
    bool operator==(const TPDPOLInfo&) const = default;
};

// The confirmation of the sending date has the same parts.
using TPDOTPRInfo = TPDPOLInfo;

struct TUVUTOCHInfo
{
    QString ТекстУведУточ;
    QString ИдФайл;
    QString ВерсПрог;
    QString ВерсФорм;
    QString КНД;
    TInvoice_User УчастЭДО; // the participant who asks for the clarification
    TServiceFileInfo Файл;
    TInvoice_User ОтпрДок; // the sender of the document to be clarified
    TInvoice_User Подписант;
    bool operator==(const TUVUTOCHInfo&) const = default;
};

// True once the Документ element was read, whether or not a signer was found.
[[nodiscard]] bool DP_IZVPOL_Read(const QString& fileName, TIZVPOLInfo& rec, QString& error);
[[nodiscard]] bool DP_PDPOL_Read(const QString& fileName, TPDPOLInfo& rec, QString& error);
[[nodiscard]] bool DP_PDOTPR_Read(const QString& fileName, TPDOTPRInfo& rec, QString& error);
[[nodiscard]] bool DP_UVUTOCH_Read(const QString& fileName, TUVUTOCHInfo& rec, QString& error);
