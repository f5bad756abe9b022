#pragma once

#include "Unit_FNSFormats.h"

// The УПД of format 5.01: the seller's title (ON_SCHFDOPPR_, read only; the system creates УПД in the
// 2020 format) and the buyer's title (ON_SCHFDOPPOK_, read and written when the user signs a received УПД).

struct TExtensionUPD
{
    int ПрТовРаб = 0;
    QString ДопПризн;
    QString КодТов;
    QString НаимЕдИзм;
    QString КрНаимСтрПр;
    QString НадлОтп;
    QString КорСчДебет;
    QString КорСчКредит;
    bool operator==(const TExtensionUPD&) const = default;
};

// Before and after values of a correction row; only the legacy correction-invoice reader fills them.
struct TInvoice_ItemChanges
{
    XString ОКЕИ_Тов;
    XString КолТов;
    XString ЦенаТов;
    XString НалСт;
    XString3 Акциз;
    XString3 СтТовБезНДС;
    XString3 СтТовУчНал;
    XString3 СумНал;
    bool operator==(const TInvoice_ItemChanges&) const = default;
};

// One goods row СведТов.
struct TInvoice_Item
{
    QString НомСтр;
    QString НаимТов;
    QString ОКЕИ_Тов;
    QString КолТов;
    QString ЦенаТов;
    QString СтТовБезНДС;
    QString СтТовУчНал;
    QString НалСт;
    QString СумНал; // the tax amount or the text of БезНДС
    QString Акциз; // the excise amount or the text of БезАкциз
    // Customs declarations СвТД.
    TOptList КодПроисх;
    TOptList НомерТД;
    // The row's text information ИнфПолФХЖ2.
    TOptList Идентиф;
    TOptList Значен;
    TInvoice_ItemChanges Изм;
    TExtensionUPD ДопСведТов;
    bool operator==(const TInvoice_Item&) const = default;
};

struct TBasisForShipmentGoods
{
    QString НаимОсн;
    QString НомОсн;
    QString ДатаОсн;
    QString ДопСвОсн;
    bool operator==(const TBasisForShipmentGoods&) const = default;
};

// A basis as the 2020 titles give it: with the identifier of the basis document.
struct TBasisShippingType : TBasisForShipmentGoods
{
    QString ИдентОсн;
    bool operator==(const TBasisShippingType&) const = default;
};

// The seller's state-contract data ИнфПродГосЗакКазн of the 2020 УПД.
struct TSellerInformationCircumstances
{
    QString ДатаГосКонт;
    QString НомерГосКонт;
    QString ЛицСчетПрод;
    QString КодПродБюджКласс;
    QString КодЦелиПрод;
    QString КодКазначПрод;
    QString НаимКазначПрод;
    bool operator==(const TSellerInformationCircumstances&) const = default;
};

struct TSCHFDOPPR_Extension1
{
    QString ИдГосКон;
    QString НаимОКВ;
    QString КурсВал;
    bool operator==(const TSCHFDOPPR_Extension1&) const = default;
};

// ДопСвФХЖ1 of the 2020 УПД: the 5.01 block with the circumstances of the invoice, the state contract, the
// factor and the basis of the monetary claim.
struct TNSCHFDOPPR_Extension1 : TSCHFDOPPR_Extension1
{
    QString ОбстФормСЧФ;
    TSellerInformationCircumstances ИнфПродГосЗакКазн;
    TSCHFDOPPR_User СвФактор;
    TBasisShippingType ОснУстДенТреб;
    bool operator==(const TNSCHFDOPPR_Extension1&) const = default;
};

struct TSCHFDOPPR_InvoiceInfo
{
    QString НомерСчФ;
    QString ДатаСчФ;
    QString КодОКВ;
    QString НомИспрСчФ;
    QString ДатаИспрСчФ;
    TSCHFDOPPR_User СвПрод;
    TSCHFDOPPR_User ГрузОтпр;
    TSCHFDOPPR_User ГрузПолуч;
    // Payment documents СвПРД.
    TOptList НомерПРД;
    TOptList ДатаПРД;
    TSCHFDOPPR_User СвПокуп;
    TSCHFDOPPR_Extension1 ДопСвФХЖ1;
    TInformationField ИнфПолФХЖ1;
    bool operator==(const TSCHFDOPPR_InvoiceInfo&) const = default;
};

struct TSCHFDOPPR_InvoiceTable
{
    std::vector<TInvoice_Item> СведТов;
    QString СтТовУчНалВсего;
    QString СтТовБезНДСВсего;
    QString СумНалВсего; // the tax amount or "без НДС"
    QString НеттоВс;
    bool operator==(const TSCHFDOPPR_InvoiceTable&) const = default;
};

struct TEmployeeOrganization
{
    QString Должность;
    QString ИныеСвед;
    QString ОснПолн;
    TPersonFullName ФИО;
    bool operator==(const TEmployeeOrganization&) const = default;
};

struct TRepresentativeOrganizationHandingOver
{
    QString Должность;
    QString ИныеСвед;
    QString НаимОргПер;
    QString ОснДоверОргПер;
    QString ОснПолнПредПер;
    TPersonFullName ФИО;
    bool operator==(const TRepresentativeOrganizationHandingOver&) const = default;
};

struct TIndividualEntrustedHandingOver
{
    QString ИныеСвед;
    QString ОснДоверФЛ;
    TPersonFullName ФИО;
    bool operator==(const TIndividualEntrustedHandingOver&) const = default;
};

struct TAnotherPerson
{
    TRepresentativeOrganizationHandingOver ПредОргПер;
    TIndividualEntrustedHandingOver ФЛПер;
    bool operator==(const TAnotherPerson&) const = default;
};

struct TInformationAboutPersonHandingOverGoods
{
    TEmployeeOrganization РабОргПрод;
    TAnotherPerson ИнЛицо;
    bool operator==(const TInformationAboutPersonHandingOverGoods&) const = default;
};

struct TTransportAndCargo
{
    QString СвТранГруз;
    // Waybills ТранНакл.
    TOptList НомТранНакл;
    TOptList ДатаТранНакл;
    TSCHFDOPPR_User Перевозчик;
    bool operator==(const TTransportAndCargo&) const = default;
};

struct TInformationShippingGoods
{
    QString СодОпер;
    QString ВидОпер;
    QString ДатаПер;
    std::vector<TBasisForShipmentGoods> ОснПер;
    TInformationAboutPersonHandingOverGoods СвЛицПер;
    TTransportAndCargo ТранГруз;
    QString ДатаПерВещ;
    QString СвПерВещ;
    bool operator==(const TInformationShippingGoods&) const = default;
};

struct TSCHFDOPPR_onFact3
{
    TInformationShippingGoods СвПер;
    TInformationField ИнфПолФХЖ3;
    bool operator==(const TSCHFDOPPR_onFact3&) const = default;
};

// The seller's title.
struct TSCHFDOPPR : TFileHeader
{
    QString КНД;
    QString Функция;
    QString ПоФактХЖ;
    QString НаимДокОпр;
    QString ДатаИнфПр;
    QString ВремИнфПр;
    QString НаимЭконСубСост;
    QString ОснДоверОргСост;
    TSCHFDOPPR_InvoiceInfo СвСчФакт;
    TSCHFDOPPR_InvoiceTable ТаблСчФакт;
    TSCHFDOPPR_onFact3 СвПродПер;
    std::vector<TSCHF_Signers> Подписант;
    bool operator==(const TSCHFDOPPR&) const = default;
};

[[nodiscard]] bool ON_SCHFDOPPR_Read(
    const QString& fileName, TSCHFDOPPR& rec, QString& error, QStringList* messages = nullptr);
// Sets the list fields to nothing and empties the rows; the reader calls it first.
void INIT(TSCHFDOPPR& rec);
void Free_SCHFDOPPR(TSCHFDOPPR& rec);

// Parts of the seller-title reader that other titles reuse.
void GetExtension1_SCHFDOPPR(const FnsXml::Node& ext, TSCHFDOPPR_Extension1& extension);
void GetInvoiceTableItem_SCHFDOPPR(const FnsXml::Node& row, TInvoice_Item& item);
// The row attributes every invoice table writes alike, in the УПД and in the older invoice: number, name,
// unit, quantity, price, amounts and the rate as it stands.
void GetInvoiceItemAttributes(const FnsXml::Node& row, TInvoice_Item& item);

// ---- the buyer's title -----------------------------------------------------------------------------------

struct TRepresentativeOrganizationReceiveGoods
{
    QString Должность;
    QString ИныеСвед;
    QString НаимОргПрин;
    QString ОснДоверОргПрин;
    QString ОснПолнПредПрин;
    TPersonFullName ФИО;
    bool operator==(const TRepresentativeOrganizationReceiveGoods&) const = default;
};

struct TIndividualEntrustedReceiveGoods
{
    QString ОснДоверФЛ;
    QString ИныеСвед;
    TPersonFullName ФИО;
    bool operator==(const TIndividualEntrustedReceiveGoods&) const = default;
};

struct TAnotherPersonReceive
{
    TRepresentativeOrganizationReceiveGoods ПредОргПрин;
    TIndividualEntrustedReceiveGoods ФЛПрин;
    bool operator==(const TAnotherPersonReceive&) const = default;
};

struct TInformationPersonReceiveGoods
{
    TEmployeeOrganization РабОргПок;
    TAnotherPersonReceive ИнЛицо;
    bool operator==(const TInformationPersonReceiveGoods&) const = default;
};

// The buyer's acceptance result КодСодОпер: the result code and the discrepancy document. Only the 2020
// buyer title carries it.
struct TOperationCodeInfo
{
    QString КодИтога;
    QString НаимДокРасх;
    QString ВидДокРасх;
    QString НомДокРасх;
    QString ДатаДокРасх;
    QString ИдФайлДокРасх;
    bool operator==(const TOperationCodeInfo&) const = default;
};

struct TInformationAcceptanceGoods
{
    QString СодОпер;
    QString ДатаПрин;
    TInformationPersonReceiveGoods СвЛицПрин;
    TOperationCodeInfo КодСодОпер;
    bool operator==(const TInformationAcceptanceGoods&) const = default;
};

struct TContentFactsEconomicLife
{
    QString НаимДокОпрПр;
    QString Функция;
    QString НомСчФИнфПр;
    QString ДатаСчФИнфПр;
    QString ВидОперации;
    TInformationAcceptanceGoods СвПрин;
    TInformationField ИнфПолФХЖ4;
    bool operator==(const TContentFactsEconomicLife&) const = default;
};

struct TBuyerInformation
{
    QString КНД;
    QString ДатаИнфПок;
    QString ВремИнфПок;
    QString НаимЭконСубСост;
    QString ОснДоверОргСост;
    TIdentificationFile ИдИнфПрод;
    TContentFactsEconomicLife СодФХЖ4;
    std::vector<TSCHF_Signers> Подписант;
    bool operator==(const TBuyerInformation&) const = default;
};

struct TSCHFDOPPOK : TFileHeader
{
    TBuyerInformation ИнфПок;
    bool operator==(const TSCHFDOPPOK&) const = default;
};

[[nodiscard]] bool ON_SCHFDOPPOK_Read(
    const QString& fileName, TSCHFDOPPOK& rec, QString& error, QStringList* messages = nullptr);
[[nodiscard]] bool ON_SCHFDOPPOK_Save(
    const QString& fileName, const TSCHFDOPPOK& rec, QString& error, QStringList* log = nullptr);
void Free_SCHFDOPPOK(TSCHFDOPPOK& rec);

// The acceptance block СвПрин (with КодСодОпер when the file has one); the 2020 buyer title reads the same
// block.
void GetInformationPersonReceiveGoods_SCHFDOPOK(const FnsXml::Node& svPrin, TInformationAcceptanceGoods& info);

// The body of ИнфПок, which the 2020 buyer title shares. The writer adds КодСодОпер only when asked to and
// a result code is set: the 5.01 schema has no such element.
void ReadBuyerInformation(const FnsXml::Node& infPok, TBuyerInformation& info);
void WriteBuyerInformation(const FnsXml::Out& root, const TBuyerInformation& info, bool withOperationCode);

// The person blocks the other titles share: the employee who hands over or receives (РабОргПрод,
// РабОргПок) and the representative of another organisation who hands over (ПредОргПер); `locate` finds
// the ФИО as the title's reader finds the rest.
void GetEmployee(const FnsXml::Node& element, TLocate locate, TEmployeeOrganization& employee);
void GetRepresentativeHandingOver(
    const FnsXml::Node& element, TLocate locate, TRepresentativeOrganizationHandingOver& representative);
// The employee as the УПД writes it: ИныеСвед at 1-255 characters, ОснПолн at 1-120.
void AddEmployee(const FnsXml::Out& element, const TEmployeeOrganization& employee);

// The transfer blocks the 2020 seller title shares with this one.
void GetInformationAboutPersonHandingOverGoods(
    const FnsXml::Node& svLicPer, TInformationAboutPersonHandingOverGoods& person);
void GetTransportAndCargo(const FnsXml::Node& tranGruz, TTransportAndCargo& transport);

// What the seller titles of both generations read alike, `locate` finding the elements as the title's reader
// finds the rest. The excise of a row: the text of БезАкциз, else the amount.
QString GetExcise(const FnsXml::Node& excise, TLocate locate);

// The totals of the table ВсегоОпл but the net weight; a tax total БезНДС is kept only as "без НДС".
template <typename Table> void GetTableTotals(const FnsXml::Node& total, TLocate locate, Table& t)
{
    t.СтТовБезНДСВсего = total.attr(QStringLiteral("СтТовБезНДСВсего"));
    t.СтТовУчНалВсего = total.attr(QStringLiteral("СтТовУчНалВсего"));
    if (const FnsXml::Node tax = (total.*locate)(QStringLiteral("СумНалВсего"))) {
        const QString noTax = QStringLiteral("без НДС");
        if (const FnsXml::Node none = (tax.*locate)(QStringLiteral("БезНДС")))
            t.СумНалВсего = none.text() == noTax ? noTax : QString();
        else
            t.СумНалВсего = (tax.*locate)(QStringLiteral("СумНал")).text();
    }
}

// The transfer СвПер but its bases: its attributes, the person who hands over, the transport and the thing.
template <typename Shipping> void GetShippingGoods(const FnsXml::Node& svPer, TLocate locate, Shipping& s)
{
    s.СодОпер = svPer.attr(QStringLiteral("СодОпер"));
    s.ВидОпер = svPer.attr(QStringLiteral("ВидОпер"));
    s.ДатаПер = svPer.attr(QStringLiteral("ДатаПер"));
    GetInformationAboutPersonHandingOverGoods((svPer.*locate)(QStringLiteral("СвЛицПер")), s.СвЛицПер);
    GetTransportAndCargo((svPer.*locate)(QStringLiteral("ТранГруз")), s.ТранГруз);
    if (const FnsXml::Node n = (svPer.*locate)(QStringLiteral("СвПерВещи"))) {
        s.ДатаПерВещ = n.attr(QStringLiteral("ДатаПерВещ"));
        s.СвПерВещ = n.attr(QStringLiteral("СвПерВещ"));
    }
}

// The buyer's title of either generation, its ИнфПок read, or written under `prefix` (the log names the
// writer after it: " @ON_SCHFDOPPOK_Save") with the acceptance result where `withOperationCode`.
template <typename Title> bool ReadBuyerTitle(const QString& fileName, Title& rec, QString& error)
{
    return ReadTitleFrame(fileName, QStringLiteral("ИнфПок"), rec, error,
        [&rec](const FnsXml::Node& inf) { ReadBuyerInformation(inf, rec.ИнфПок); });
}

template <typename Title>
bool WriteBuyerTitle(const QString& fileName, const Title& rec, const QString& prefix, const QString& schemaName,
    bool withOperationCode, QString& error, QStringList* log)
{
    QString writer = prefix;
    if (writer.endsWith(u'_'))
        writer.chop(1);
    return WriteTitleFrame(fileName, rec, prefix, QStringLiteral(" @") + writer + QStringLiteral("_Save "), schemaName,
        error, log, [&rec, withOperationCode](const FnsXml::Out& root) {
            WriteBuyerInformation(root, rec.ИнфПок, withOperationCode);
        });
}
