#pragma once

#include "FnsUpd501.h"

// Invoices (ON_SFAKT_) and correction invoices (ON_KORSFAKT_) of the formats before the УПД; read only.
// These readers keep rules of their own: they check the file prefix, name a missing node in the error,
// read one signer and hold each party flat, with its full name and address composed as text.

struct TInvoice_User
{
    QString ID; // participant ID from the header
    QString FullName;
    QString Фамилия;
    QString Имя;
    QString Отчество;
    QString Должн;
    QString НаимОрг;
    QString СвГосРегИП;
    QString ИНН; // of either kind
    QString КПП;
    QString FullAddress;
    TAddress_Info Адрес;
    bool operator==(const TInvoice_User&) const = default;
};

// Totals of a correction invoice: before, after, decrease (ВсегоУм) and increase (ВсегоУвел).
struct TKorInvoiceTotals
{
    XString3 СтТовУчНалВсего;
    XString3 СтТовБезНДСВсего;
    XString3 СумНал;
    bool operator==(const TKorInvoiceTotals&) const = default;
};

struct TInvoiceInfo
{
    QString ИдФайл;
    QString ВерсПрог;
    QString ВерсФорм;
    QString КНД;
    TEDO_Operator СвОЭДОтпр;
    // For a correction invoice these hold ДатаКСчФ, НомерКСчФ, ДатаИспрКСчФ and НомИспрКСчФ.
    QString ДатаСчФ;
    QString НомерСчФ;
    QString КодОКВ;
    QString CurrencyName; // filled by the print form
    QString ДатаИспрСчФ;
    QString НомИспрСчФ;
    TInvoice_User Seller;
    TInvoice_User Shipper;
    TInvoice_User Consignee;
    TInvoice_User Buyer;
    TInvoice_User Signer;
    QString ИдФайлИнфПол;
    TOptList Идентиф;
    TOptList Значен;
    TOptList НомерПРД;
    TOptList ДатаПРД;
    QString СтТовУчНалВсего;
    QString СтТовБезНДСВсего;
    QString СумНалВсего;
    std::vector<TInvoice_Item> Rows;
    int RowCount = 0;
    QString FileText; // filled by the print form
    QString Html; // filled by the print form
    TKorInvoiceTotals КорВсего; // correction invoices only
    bool operator==(const TInvoiceInfo&) const = default;
};

struct TInvoiceSimpleInfo
{
    QString ДатаСчФ;
    QString НомерСчФ;
    TOptList НомИспрСчФ;
    TOptList ДатаИспрСчФ;
    bool operator==(const TInvoiceSimpleInfo&) const = default;
};

struct TKorInvoiceInfo
{
    TInvoiceInfo Info;
    std::vector<TInvoiceSimpleInfo> Invoices;
    int InvoiceCount = 0;
    bool operator==(const TKorInvoiceInfo&) const = default;
};

[[nodiscard]] bool ON_SFAKT_Read(const QString& fileName, TInvoiceInfo& rec, QString& error);
[[nodiscard]] bool ON_KORSFAKT_Read(const QString& fileName, TKorInvoiceInfo& rec, QString& error);

// The address as one line of text, the way the legacy print forms show it.
QString Get_FullAddress(const TAddress_Info& address);
