#include "Unit_FNSFormatsConverters2020.h"

#include "PrintBlocks.h"
#include "Unit_FNSFormatsConverters.h"

using namespace Qt::StringLiterals;
using namespace PrintBlocks;
using PrintTemplate::FillList;
using PrintTemplate::HtmlEscape;

namespace Upd2020Print {

namespace {

// The keys of a party block A.
const char16_t* const kPartyKeys[]
    = {u".OKPO", u".СтруктПодр", u".ИнфДляУчаст", u".ИдСв", u".ИННКПП", u".Адрес", u".Контакт", u".БанкРекв"};

// Of each party list the page shows the first entry; an empty list shows an empty party.
FillList FirstParty(const QString& prefix, const std::vector<TSCHFDOPPR_User>& list)
{
    return PartyBlockA(prefix, list.empty() ? TSCHFDOPPR_User() : list.front());
}

// A shipper given as "он же" is the seller himself: the mark stands where his ИНН/КПП would, and nothing else.
FillList Shipper(const TNSCHFDOPPR_Info& invoice)
{
    const QString prefix = u"СвСчФакт.ГрузОтпр"_s;
    if (!invoice.ГрузОтпр.empty())
        return PartyBlockA(prefix, invoice.ГрузОтпр.front());
    FillList fills;
    fills.text(prefix + u".ИННКПП"_s, invoice.ОнЖе);
    for (const char16_t* key : kPartyKeys)
        fills.blank(prefix + QString::fromUtf16(key));
    return fills;
}

FillList Consignee(const TNSCHFDOPPR_Info& invoice)
{
    const QString prefix = u"СвСчФакт.ГрузПолуч"_s;
    if (!invoice.ГрузПолуч.empty())
        return PartyBlockA(prefix, invoice.ГрузПолуч.front());
    FillList fills;
    for (const char16_t* key : kPartyKeys)
        fills.blank(prefix + QString::fromUtf16(key));
    return fills;
}

QString PaymentDocuments(const std::vector<TNumbersDatesSummsValues>& documents)
{
    QString text;
    for (const TNumbersDatesSummsValues& d : documents)
        text += u", № "_s + d.НомерПРД + u" от "_s + d.ДатаПРД + Opt(u" сумма: "_s, d.СуммаПРД);
    return LeadingCommaToBlank(text);
}

QString ShipmentDocuments(const std::vector<TDetailsDocumentsShipment>& documents)
{
    QStringList entries;
    for (const TDetailsDocumentsShipment& d : documents)
        entries.append(d.НаимДокОтгр + u' ' + d.НомДокОтгр + Opt(u" "_s, d.ДатаДокОтгр));
    return entries.join(u", "_s);
}

QString BasisLine(const std::vector<TBasisShippingType>& bases)
{
    QString text;
    for (const TBasisShippingType& b : bases)
        text += u", "_s + UpdPrint::BasisText(b) + Opt(u" документ-основание: "_s, b.ИдентОсн);
    return LeadingCommaToBlank(text);
}

// One field of every entry of a list, joined as the customs lists are.
template <typename Entry> QString Joined(const std::vector<Entry>& entries, QString Entry::*field)
{
    QStringList values;
    for (const Entry& e : entries)
        values.append(e.*field);
    return UpdPrint::JoinedList(values);
}

QString Separated(const QString& caption, const QStringList& values)
{
    if (values.isEmpty())
        return {};
    QString text = caption;
    for (qsizetype i = 0; i < values.size(); ++i)
        text += (i > 0 ? u", "_s : QString()) + u' ' + values.at(i);
    return text;
}

QString IdentificationNumbers(const std::vector<TIdentificationNumber>& entries)
{
    QString text;
    for (const TIdentificationNumber& id : entries) {
        text += Opt(u" ИдТрансУпак: "_s, id.ИдентТрансУпак) + Separated(u" КИЗ: "_s, id.КИЗ)
            + Separated(u" НомУпак: "_s, id.НомУпак);
    }
    return text.isEmpty() ? QString() : u"<br> "_s + HtmlEscape(text);
}

} // namespace

FillList RowFills(const TNInvoice_Item& item)
{
    // Thousands of rows, each of some two dozen fills: one allocation per row.
    FillList fills;
    fills.reserve(32);
    fills.text(u"КодПроисх"_s, Joined(item.СвТД, &TCustomsDeclarationDetails::КодПроисх))
        .text(u"НомерТД"_s, Joined(item.СвТД, &TCustomsDeclarationDetails::НомерТД));
    const auto& traced = item.ДопСведТов.СведПрослеж;
    using Traceability = TInformationProductSubjectTraceability;
    fills.text(u"НомТовПрослеж"_s, Joined(traced, &Traceability::НомТовПрослеж))
        .text(u"КодВидТов"_s, item.ДопСведТов.КодВидТов)
        .text(u"ЕдИзмПрослеж"_s, Joined(traced, &Traceability::ЕдИзмПрослеж))
        .text(u"НаимЕдИзмПрослеж"_s, Joined(traced, &Traceability::НаимЕдИзмПрослеж))
        .text(u"КолВЕдПрослеж"_s, Joined(traced, &Traceability::КолВЕдПрослеж))
        .html(u"IdentificationNumbersInfo"_s, IdentificationNumbers(item.ДопСведТов.НомСредИдентТов));
    UpdPrint::CommonRowFills(fills, item);
    return fills;
}

FillList Fills(const TNSCHFDOPPR& seller, TNSCHFDOPPOK buyer, const QString& rowTemplate)
{
    FillList fills;
    const QString status = seller.Функция == u"СЧФДОП"_s ? u"1"_s : seller.Функция == u"ДОП"_s ? u"2"_s : u" "_s;
    UpdPrint::HeaderFills(fills, seller, status);
    const TNSCHFDOPPR_Info& invoice = seller.СвСчФакт;
    UpdPrint::InvoiceFills(fills, invoice.НомерСчФ, invoice.ДатаСчФ, invoice.КодОКВ, invoice.ИспрСчФ.НомИспрСчФ,
        invoice.ИспрСчФ.ДатаИспрСчФ);

    fills.append(FirstParty(u"СвСчФакт.СвПрод"_s, invoice.СвПрод)).append(Shipper(invoice)).append(Consignee(invoice));
    QString paymentCaption;
    if (!invoice.СвПРД.empty()) {
        paymentCaption
            = invoice.СвПРД.size() > 1 ? u"К платежно-расчетным документам"_s : u"К платежно-расчетному документу"_s;
    }
    fills.text(u"ПРД"_s, paymentCaption).text(u"ПРД.Список"_s, PaymentDocuments(invoice.СвПРД));
    fills.text(u"СвСчФакт.ДокПодтвОтгр"_s, ShipmentDocuments(invoice.ДокПодтвОтгр));
    fills.append(FirstParty(u"СвСчФакт.СвПокуп"_s, invoice.СвПокуп));
    fills.text(u"ДопСвФХЖ1"_s, UpdPrint::Extension1(invoice.ДопСвФХЖ1))
        .text(u"ИнфПолФХЖ1"_s, UpdPrint::InvoiceInfoField(invoice.ИнфПолФХЖ1));

    UpdPrint::GoodsTableFills(fills, seller.ТаблСчФакт, rowTemplate, seller.ТаблСчФакт.КолНеттоВс,
        [](const TNInvoice_Item& item) { return RowFills(item); });

    const TNInformationShippingGoods& shipping = seller.СвПродПер.СвПер;
    UpdPrint::TransferFills(fills,
        {shipping.СодОпер, shipping.ВидОпер, shipping.ДатаПер, BasisLine(shipping.ОснПер), &shipping.СвЛицПер,
            &shipping.ТранГруз, shipping.ДатаПерВещ, shipping.СвПерВещ, &seller.СвПродПер.ИнфПолФХЖ3});

    const UpdPrint::SignerRows signers = UpdPrint::SellerSignerRows(seller.Подписант);
    fills.html(u"Подписанты"_s, signers.sixCells).html(u"Подписанты.v2"_s, signers.threeCells);

    // The buyer signer's keys are filled from the first signer: without an answer that is an empty one, as
    // the 5.01 form has it, so no key is left standing on the page.
    if (buyer.ИнфПок.Подписант.empty())
        buyer.ИнфПок.Подписант.resize(1);
    UpdPrint::BuyerTitle(fills, buyer.ИнфПок);
    return fills;
}

} // namespace Upd2020Print

bool UTD2020DocumentToHTML(const QString& fileName, const QString& mainTemplate, const QString& rowTemplate,
    QString& page, TNSCHFDOPPR& seller, TNSCHFDOPPOK buyer, QString& error, int flags)
{
    Q_UNUSED(flags);
    error.clear();
    if (!ON_NSCHFDOPPR_Read(fileName, seller, error))
        return false;
    // The goods rows go in last, in one pass: the page's other keys are then searched for in the form
    // alone, not in thousands of rows. A row holds no key of the page (every key a row fills is filled or
    // blanked in each row, and values hold no "#").
    const PrintTemplate::FillList fills = Upd2020Print::Fills(seller, std::move(buyer), rowTemplate);
    const QString marker = u"\x1Ftable\x1F"_s;
    QString result = mainTemplate;
    PrintTemplate::FillKey(result, u"table"_s, marker);
    fills.applyTo(result);
    result.replace(marker, fills.valueOf(u"table"_s));
    page = result;
    return true;
}
