#pragma once

#include "ExactDecimal.h"

#include <QDate>
#include <QString>

#include <memory>

class ClientDataSet;

// The flat records of the first FNS formats of the TORG-12 waybill and the act of works, as their
// renderers and the answer titles exchange them. Plain values; slots the old formats kept but nothing
// fills are left out.

struct TOperatorEDI
{
    QString ИдЭДО;
    QString НаимОрг;
    QString ИННЮЛ;
};

struct TEDI_File_Info
{
    QString ВерсПрог;
    QString ВерсФорм;
    QString ИдФайл;
    // Cut from ИдФайл: upper case, operator code removed.
    QString GUID;
    QString Date; // "yyyyMMdd"
    QString SenderID;
    QString RecipientID;
};

struct TOrganisation_Info
{
    QString Name;
    QString Unit; // structural unit
    QString INN;
    QString KPP;
};

struct TBankInfo
{
    QString Name;
    QString Account;
    QString BIC;
};

// The address of a TORG-12 party.
struct TTorg12Address
{
    QString TextElement; // content of the АдрТекст element
    QString City;
    QString Settlement;
    QString Index;
    QString Region;
    QString District;
    QString Street;
    QString House;
    QString Building;
    QString Flat;
    QString Country;
    QString TextAttribute; // the АдрТекст attribute of a foreign address
};

// A responsible person of the seller.
struct TTORG12_People
{
    QString Фамилия;
    QString Имя;
    QString Отчество;
    QString Должность;
};

// A party of the waybill.
struct TTORG12_Member
{
    QString ОКПО;
    TOrganisation_Info Organisation;
    QString Phone;
    QString Fax;
    TBankInfo Bank;
    TTorg12Address Address;
};

// A signer, or a person a title names.
struct TSigner
{
    quint8 LegalEntity = 1; // 1 = legal entity
    QString INN;
    QString Фамилия;
    QString Имя;
    QString Отчество;
    QString Position;
    QString СвГосРегИП;
};

// A warrant for receiving goods.
struct TWarrant_info
{
    TSigner Holder; // to whom it was issued
    TSigner Issuer; // who issued it
    QString Organisation;
    QString Number;
    QString Date; // "dd.MM.yyyy"
    QString Info;
};

struct TSum_All
{
    qint64 Places = 0;
    // Held as their digits: the schema allows sums of 17 digits, more than a double keeps.
    ExactDecimal Gross;
    ExactDecimal Net;
    ExactDecimal SumWithoutVat;
    ExactDecimal Vat;
    ExactDecimal SumWithVat;
    QString PlacesInWords;
    QString GrossInWords;
    QString GrossInWordsFile; // БруттоПр as the file gives it
    QString NetInWords;
    QString SumWithVatInWords;
    // Whether the rows or the waybill give each total at all; one none gives is shown as nothing, not as 0.
    bool PlacesKnown = false;
    bool GrossKnown = false;
    bool NetKnown = false;
    bool SumWithoutVatKnown = false;
    bool VatKnown = false;
    bool SumWithVatKnown = false;
};

struct TTORG12
{
    TEDI_File_Info File;
    TOperatorEDI Operator;
    QString НомТН;
    QString НомТранНакл;
    QString НаимОсн;
    QString НомОсн;
    QString ДопСвОсн;
    QString ВидОперации;
    qint32 AttachedPages = 0;
    QString ДатаТН;
    QString ДатаТранНакл;
    QString ДатаОтпуск;
    QString ДатаОсн;
    QString СумОтпуск;
    QString СумОтпускПр;
    TTORG12_People ОтпускРазреш;
    TTORG12_People Бухгалтер;
    TTORG12_People ОтпускПроизв;
    TTORG12_Member Поставщик;
    TTORG12_Member ГрузОт;
    TTORG12_Member ГрузПолуч;
    TTORG12_Member Плательщик;
    // The goods rows (fields in TORG12_Table_Create), at most kTorg12MaxRows; the holder frees them.
    std::shared_ptr<ClientDataSet> Goods;
    qint32 RowsInFile = 0; // the goods rows the file holds
    TSigner SellerSigner;
    TSum_All Sum;
    QString SellerText; // set by the caller
    QString BuyerText;
    QString BuyerPath;
    TWarrant_info Warrant;
    TSigner ГрузПолучил;
    TSigner ГрузПринял;
    TSigner BuyerSigner;
    QString ДатаПолуч;
    QString BuyerInfoText; // ТекстИнф of ИнфПол, decoded
    QString SellerInfoText; // ТекстИнф, as the file holds it (escaped)
};

// One work of the act.
struct TWorkRecord
{
    QString Number;
    QString НаимРабот;
    QString НаимЕдИзм;
    QString ОКЕИ;
    QString Цена;
    QString Количество;
    QString СумБезНДС;
    QString СумНДС;
    QString СумУчНДС;
    QString ИнфПолСтр;
    QString Описание;
};

struct TActAddress
{
    QString Text;
    QString Index;
    QString Region;
    QString District;
    QString City;
    QString Settlement;
    QString Street;
    QString House;
    QString Building;
    QString Flat;
};

// A party of the act.
struct TACT_UserInfo
{
    TOrganisation_Info Organisation;
    TActAddress Address;
    TBankInfo Bank;
    QString Phone;
    QString Fax;
};

struct TACT_Info
{
    QString TextInfo; // ТекстИнф of the executor title, as the file holds it (escaped)
    QString CustomerDate; // set by the caller
    qint32 CustomerState = 0; // 2 = the customer signed; set by the caller
    QString FileText;
    QString Html;
    QString GUID; // the last 36 characters of ИдФайл
    QString ИдФайл;
    QString ИдОтпр;
    QString ИдПок;
    QString ВерсПрог;
    QString ИдЭДО;
    TOrganisation_Info Operator;
    QString КНД;
    QString ДатаДок;
    QString ВремДок;
    QString НаимПервДок;
    QString НомАкт;
    QString ДатаАкт;
    QString Заголовок; // with a blank appended
    // The works (fields in ACT_CreateHTMLFromXML); freed after rendering.
    std::shared_ptr<ClientDataSet> Works;
    // The sums over the work blocks (one block's as written); empty when no block gives the total.
    QString СумБезНДСИт;
    QString СумУчНДСИт;
    QString СумНДСИт;
    qint32 WorksShown = 0; // the works put into the dataset, at most kActMaxWorks
    qint32 WorksInFile = 0; // the works the file holds
    TACT_UserInfo Executor;
    QString ДатаИсполн;
    QString СдалДолжность;
    QString СдалФамилия;
    QString СдалИмя;
    QString СдалОтчество;
    TSigner Signer;
    QString НачРабот;
    QString КонРабот;
    quint8 WarrantPresent = 0;
    QString НомДоверен;
    QDate ДатаДоверен; // invalid when the file's text is no "dd.MM.yyyy" date
    QString ДатаДоверенText; // as the file writes it
    QString IssuerФамилия;
    QString IssuerИмя;
    QString IssuerОтчество;
    QString ДолжнКем;
    QString НаимОргКем;
    QString HolderФамилия;
    QString HolderИмя;
    QString HolderОтчество;
    QString HolderДолжн;
};
