/*
 * Turns the XML titles of the correction document into records and back. A read hands the title's
 * main element to a callback, which fills the record section by section. A save hands the root to
 * a callback, which adds the elements in file order. The seller's reader overwrites only what it
 * finds, so its record has to arrive fresh, while the buyer's reader empties the record itself.
 * Both generations share one path per title because their records are the same type.
 * CallValuesXString3 stands apart: it computes a row's differences in the record, and the writer
 * puts down whatever the record holds.
 */
#include "FnsUkd501.h"

#include "ExactDecimal.h"

using namespace Qt::StringLiterals;
using FnsXml::Node;
using FnsXml::Out;

namespace {

// ---- numbers ---------------------------------------------------------------------------------------------

// A value that counts: a number other than -1. Blanks around the text make it no number, as they always
// have here.
std::optional<ExactDecimal> Present(const QString& text)
{
    if (text != text.trimmed())
        return std::nullopt;
    const std::optional<ExactDecimal> d = ExactDecimal::Parse(text);
    if (!d || *d == ExactDecimal::FromInt(-1))
        return std::nullopt;
    return d;
}

// Rounded to kopecks, halves upward, in the shortest form: "12.5", "2", "-2.34".
QString RoundedShortest(const ExactDecimal& d)
{
    return d.Rounded(2).Text();
}

// ---- seller title: reading -------------------------------------------------------------------------------

// The text of the amount child, else that of the "без …" child; empty when neither is there.
QString AmountOrWithout(const Node& parent, const QString& amount, const QString& without)
{
    // An amount child that exists wins even when its text is empty. The "без …" child is consulted
    // only when the amount element is absent, so the result is either an amount or the wording
    // that stands in for it.
    if (const Node n = parent.child(amount))
        return n.text();
    return parent.child(without).text();
}

void ReadInvoices(const Node& sv, TKORSCHFDOPPR_InvoiceInfo& info)
{
    info.НомерКСчФ = sv.attr(u"НомерКСчФ"_s);
    info.ДатаКСчФ = sv.attr(u"ДатаКСчФ"_s);
    info.КодОКВ = sv.attr(u"КодОКВ"_s);
    // The seller's record is not emptied before reading, so without this the invoices would be
    // added behind those already held.
    info.СчФ.clear();
    for (const Node& n : sv.children(u"СчФ"_s)) {
        TKorInvoicesInfo invoice;
        invoice.НомерСчФ = n.attr(u"НомерСчФ"_s);
        invoice.ДатаСчФ = n.attr(u"ДатаСчФ"_s);
        // Each ИспрСчФ adds to two parallel lists, number and date. The invoice is a fresh local,
        // so its lists cannot carry pairs over from the previous СчФ.
        GetPairs(n, u"ИспрСчФ"_s, invoice.НомИспрСчФ, invoice.ДатаИспрСчФ, u"НомИспрСчФ"_s, u"ДатаИспрСчФ"_s);
        info.СчФ.push_back(std::move(invoice));
    }
}

// Without ИспрКСчФ both fields keep their earlier values, which is one reason the record must be
// fresh.
void ReadChanges(const Node& sv, TKORSCHFDOPPR_InvoiceInfo& info)
{
    if (const Node n = sv.child(u"ИспрКСчФ"_s)) {
        info.НомИспрКСчФ = n.attr(u"НомИспрКСчФ"_s);
        info.ДатаИспрКСчФ = n.attr(u"ДатаИспрКСчФ"_s);
    }
}

// Sets only the sides present in the element and never clears one. The caller therefore has to
// empty Увел and Ум beforehand, or a missing СумУм would leave the old decrease beside a new
// increase.
void ReadDifference(const Node& n, XString3& value)
{
    if (!n)
        return;
    if (const Node up = n.child(u"СумУвел"_s))
        value.Увел = up.text();
    if (const Node down = n.child(u"СумУм"_s))
        value.Ум = down.text();
}

void GetInvoiceTableItem(const Node& n, TKORSCHFDOPPR_Item& item)
{
    item.НомСтр = n.attr(u"НомСтр"_s);
    item.НаимТов = n.attr(u"НаимТов"_s);
    GetRowChanges(n, item);
    GetCost(n.child(u"СтТовБезНДС"_s), item.СтТовБезНДС);
    item.Акциз.До = AmountOrWithout(n.child(u"АкцизДо"_s), u"СумАкциз"_s, u"БезАкциз"_s);
    item.Акциз.После = AmountOrWithout(n.child(u"АкцизПосле"_s), u"СумАкциз"_s, u"БезАкциз"_s);
    // Cleared by hand because ReadDifference leaves absent sides alone. До and После need no
    // clearing, as they have just been assigned.
    item.Акциз.Ум.clear();
    item.Акциз.Увел.clear();
    // Must stay ahead of the СумНал lines below, since it wipes До and После as well as the two
    // differences.
    item.СумНал = {};
    ReadDifference(n.child(u"АкцизРазн"_s), item.Акциз);
    item.СумНал.До = AmountOrWithout(n.child(u"СумНалДо"_s), u"СумНДС"_s, u"БезНДС"_s);
    item.СумНал.После = AmountOrWithout(n.child(u"СумНалПосле"_s), u"СумНДС"_s, u"БезНДС"_s);
    ReadDifference(n.child(u"СумНалРазн"_s), item.СумНал);
    GetCost(n.child(u"СтТовУчНал"_s), item.СтТовУчНал);
    item.Идентиф.reset();
    item.Значен.reset();
    GetPairs(n, u"ИнфПолФХЖ2"_s, item.Идентиф, item.Значен);
    // ДопСведТов is optional, so the accounts are emptied first and stay empty when it is absent.
    item.КорСчДебет.clear();
    item.КорСчКредит.clear();
    if (const Node ext = n.child(u"ДопСведТов"_s)) {
        item.КорСчДебет = ext.attr(u"КорСчДебет"_s);
        item.КорСчКредит = ext.attr(u"КорСчКредит"_s);
    }
}

// A missing total leaves sum untouched. СумНал receives either the amount or the text of БезНДС in
// the same string, and AddSumDelta later tells them apart by that text.
void GetSumDelta(const Node& n, TSumDelta& sum)
{
    if (!n)
        return;
    sum.СтТовБезНДСВсего = n.attr(u"СтТовБезНДСВсего"_s);
    sum.СтТовУчНалВсего = n.attr(u"СтТовУчНалВсего"_s);
    sum.СумНал = AmountOrWithout(n.child(u"СумНал"_s), u"СумНДС"_s, u"БезНДС"_s);
}

// Each section is optional: a missing one is skipped without an error, and its part of the record
// stays as it was.
void ReadDocument(const Node& doc, TKORSCHFDOPPR& rec)
{
    GetSellerDocumentAttributes(doc, rec);

    if (const Node sv = doc.child(u"СвКСчФ"_s)) {
        TKORSCHFDOPPR_InvoiceInfo& info = rec.СвКСчФ;
        ReadInvoices(sv, info);
        ReadChanges(sv, info);
        GetUserInfo_SCHFDOPPR(sv.child(u"СвПрод"_s), info.СвПрод);
        GetUserInfo_SCHFDOPPR(sv.child(u"СвПокуп"_s), info.СвПокуп);
        GetExtension1_SCHFDOPPR(sv.child(u"ДопСвФХЖ1"_s), info.ДопСвФХЖ1);
        GetIField(sv.child(u"ИнфПолФХЖ1"_s), info.ИнфПолФХЖ1);
    }
    if (const Node table = doc.child(u"ТаблКСчФ"_s)) {
        TKORSCHFDOPPR_InvoiceTable& t = rec.ТаблКСчФ;
        GetSumDelta(table.child(u"ВсегоУвел"_s), t.ВсегоУвел);
        GetSumDelta(table.child(u"ВсегоУм"_s), t.ВсегоУм);
        GetEach(table, u"СведТов"_s, t.СведТов, GetInvoiceTableItem);
    }
    if (const Node n = doc.child(u"СодФХЖ3"_s)) {
        TKORSCHFDOPPR_onFact3& f = rec.СодФХЖ3;
        f.ИныеСвИзмСтоим = n.attr(u"ИныеСвИзмСтоим"_s);
        f.ПередатДокум = n.attr(u"ПередатДокум"_s);
        f.СодОпер = n.attr(u"СодОпер"_s);
        f.ДатаНапр = n.attr(u"ДатаНапр"_s);
        GetBases(n, u"ОснКор"_s, f.ОснКор);
    }
    GetSignersArray(doc, rec.Подписант);
}

// Serves both generations. Unlike ReadBuyerFile it does not empty the record, so values from an
// earlier read would show through wherever the new file has gaps.
bool ReadSeller(const QString& fileName, TKORSCHFDOPPR& rec, QString& error)
{
    return ReadTitleFrame(fileName, u"Документ"_s, rec, error, [&rec](const Node& doc) { ReadDocument(doc, rec); });
}

// ---- seller title: writing -------------------------------------------------------------------------------

void AddExtension1(const Out& parent, const TSCHFDOPPR_Extension1& ext)
{
    // The three texts are joined only to test them at once: ДопСвФХЖ1 is left out when together
    // they hold nothing but blanks. One filled field, say КурсВал alone, is enough to create it.
    if ((ext.ИдГосКон + ext.НаимОКВ + ext.КурсВал).trimmed().isEmpty())
        return;
    const Out n = parent.add(u"ДопСвФХЖ1"_s);
    n.nonEmpty(u"ИдГосКон"_s, ext.ИдГосКон);
    n.nonEmpty(u"НаимОКВ"_s, ext.НаимОКВ);
    n.nonEmpty(u"КурсВал"_s, ext.КурсВал);
}

// Elements are added in the order they are to appear in СвКСчФ, so moving a call changes the
// layout of the file.
void AddInvoiceInfo(const Out& doc, const TKORSCHFDOPPR_InvoiceInfo& info)
{
    const Out sv = doc.add(u"СвКСчФ"_s);
    sv.set(u"НомерКСчФ"_s, info.НомерКСчФ);
    sv.set(u"ДатаКСчФ"_s, info.ДатаКСчФ);
    sv.set(u"КодОКВ"_s, info.КодОКВ);
    for (const TKorInvoicesInfo& invoice : info.СчФ) {
        const Out n = sv.add(u"СчФ"_s);
        n.set(u"НомерСчФ"_s, invoice.НомерСчФ);
        n.set(u"ДатаСчФ"_s, invoice.ДатаСчФ);
        if (HaveCount(invoice.НомИспрСчФ)) {
            // The list of numbers decides how many ИспрСчФ are written. Two numbers with one date
            // give the second element an empty date, and dates beyond the last number are dropped.
            for (qsizetype i = 0; i < invoice.НомИспрСчФ->size(); ++i) {
                const Out fix = n.add(u"ИспрСчФ"_s);
                fix.set(u"НомИспрСчФ"_s, invoice.НомИспрСчФ->at(i));
                fix.set(u"ДатаИспрСчФ"_s,
                    invoice.ДатаИспрСчФ && i < invoice.ДатаИспрСчФ->size() ? invoice.ДатаИспрСчФ->at(i) : QString());
            }
        }
    }
    // The number decides: a correction date without a number is not written.
    if (!info.НомИспрКСчФ.isEmpty()) {
        const Out fix = sv.add(u"ИспрКСчФ"_s);
        fix.set(u"НомИспрКСчФ"_s, info.НомИспрКСчФ);
        fix.set(u"ДатаИспрКСчФ"_s, info.ДатаИспрКСчФ);
    }
    AddUser(sv, u"СвПрод"_s, info.СвПрод);
    AddUser(sv, u"СвПокуп"_s, info.СвПокуп);
    AddExtension1(sv, info.ДопСвФХЖ1);
    AddIField(sv, info.ИнфПолФХЖ1);
}

// An amount child, or the "без …" child with its text when the value is empty or that text.
void AddAmountOrWithout(
    const Out& parent, const QString& amount, const QString& without, const QString& withoutText, const QString& value)
{
    // With the excise wording, "12,5" gives СумАкциз 12.50 and "0" gives СумАкциз 0.00, while an
    // empty value gives БезАкциз. A zero is thus kept apart from "no excise", but an empty value
    // reads back as "без акциза".
    if (!value.isEmpty() && value != withoutText)
        parent.add(amount).setText(ToXmlMoney(value));
    else
        parent.add(without).setText(withoutText);
}

// The decrease when there is one, else the increase (".00" when that is empty too).
void AddDifference(const Out& parent, const QString& elementName, const XString3& value)
{
    const Out n = parent.add(elementName);
    if (!value.Ум.isEmpty())
        n.add(u"СумУм"_s).setText(ToXmlMoney(value.Ум));
    else
        n.add(u"СумУвел"_s).setText(ToXmlMoney(value.Увел));
}

void AddMoneyIfSet(const Out& n, const QString& name, const QString& value)
{
    // ToXmlMoney would turn an empty value into ".00", so the test is what keeps an unset
    // difference out of the file.
    if (!value.isEmpty())
        n.set(name, ToXmlMoney(value));
}

// A quantity or a price as the record holds it, a decimal comma made the point: the correction restates the
// invoice's "3" as "3", where the amount form would make it "3.00".
void AddNumberIfSet(const Out& n, const QString& name, const QString& value)
{
    if (!value.isEmpty())
        n.set(name, QString(value).replace(u',', u'.'));
}

void AddItem(const Out& table, const TKORSCHFDOPPR_Item& item)
{
    const Out n = table.add(u"СведТов"_s);
    n.set(u"НомСтр"_s, item.НомСтр);
    n.set(u"НаимТов"_s, item.НаимТов);
    n.nonEmpty(u"ОКЕИ_ТовДо"_s, item.ОКЕИ_Тов.До);
    n.nonEmpty(u"ОКЕИ_ТовПосле"_s, item.ОКЕИ_Тов.После);
    AddNumberIfSet(n, u"КолТовДо"_s, item.КолТов.До);
    AddNumberIfSet(n, u"КолТовПосле"_s, item.КолТов.После);
    AddNumberIfSet(n, u"ЦенаТовДо"_s, item.ЦенаТов.До);
    AddNumberIfSet(n, u"ЦенаТовПосле"_s, item.ЦенаТов.После);
    n.set(u"НалСтДо"_s, item.НалСт.До);
    n.set(u"НалСтПосле"_s, item.НалСт.После);

    const XString3& net = item.СтТовБезНДС;
    // The net cost is left out only when both sides are empty. With one side filled, the other is
    // written as ".00".
    if (!(net.До + net.После).isEmpty()) {
        const Out c = n.add(u"СтТовБезНДС"_s);
        c.set(u"СтоимДоИзм"_s, ToXmlMoney(net.До));
        c.set(u"СтоимПослеИзм"_s, ToXmlMoney(net.После));
        AddMoneyIfSet(c, u"СтоимУвел"_s, net.Увел);
        AddMoneyIfSet(c, u"СтоимУм"_s, net.Ум);
    }
    const QString noExcise = u"без акциза"_s;
    // АкцизДо is added in every case and holds exactly one child, the amount or the wording. The
    // other three excise and tax elements below work the same way.
    AddAmountOrWithout(n.add(u"АкцизДо"_s), u"СумАкциз"_s, u"БезАкциз"_s, noExcise, item.Акциз.До);
    AddAmountOrWithout(n.add(u"АкцизПосле"_s), u"СумАкциз"_s, u"БезАкциз"_s, noExcise, item.Акциз.После);
    AddDifference(n, u"АкцизРазн"_s, item.Акциз);
    const QString noTax = u"без НДС"_s;
    AddAmountOrWithout(n.add(u"СумНалДо"_s), u"СумНДС"_s, u"БезНДС"_s, noTax, item.СумНал.До);
    AddAmountOrWithout(n.add(u"СумНалПосле"_s), u"СумНДС"_s, u"БезНДС"_s, noTax, item.СумНал.После);
    AddDifference(n, u"СумНалРазн"_s, item.СумНал);

    const XString3& gross = item.СтТовУчНал;
    // Unlike the net cost, the cost with tax is written for every row, so two empty sides come out
    // as ".00" each.
    const Out c = n.add(u"СтТовУчНал"_s);
    c.set(u"СтоимДоИзм"_s, ToXmlMoney(gross.До));
    c.set(u"СтоимПослеИзм"_s, ToXmlMoney(gross.После));
    AddMoneyIfSet(c, u"СтоимУм"_s, gross.Ум);
    AddMoneyIfSet(c, u"СтоимУвел"_s, gross.Увел);

    AddTextPairs(n, u"ИнфПолФХЖ2"_s, item.Идентиф, item.Значен);
    if (!(item.КорСчДебет + item.КорСчКредит).isEmpty()) {
        const Out ext = n.add(u"ДопСведТов"_s);
        ext.nonEmpty(u"КорСчДебет"_s, item.КорСчДебет);
        ext.nonEmpty(u"КорСчКредит"_s, item.КорСчКредит);
    }
}

void AddSumDelta(const Out& table, const QString& elementName, const TSumDelta& sum)
{
    // The total with tax decides for the whole element: when it is empty, a net total or a tax
    // amount alone is not written.
    if (sum.СтТовУчНалВсего.isEmpty())
        return;
    const Out n = table.add(elementName);
    n.set(u"СтТовБезНДСВсего"_s, ToXmlMoney(sum.СтТовБезНДСВсего));
    n.set(u"СтТовУчНалВсего"_s, ToXmlMoney(sum.СтТовУчНалВсего));
    const Out tax = n.add(u"СумНал"_s);
    // The wording is searched for inside the text, so extra characters around it are dropped. An
    // empty tax counts as an amount here and gives ".00", whereas in a goods row it gives "без
    // НДС".
    if (sum.СумНал.contains(u"без НДС"_s))
        tax.add(u"БезНДС"_s).setText(u"без НДС"_s);
    else
        tax.add(u"СумНДС"_s).setText(ToXmlMoney(sum.СумНал));
}

void AddOnFact3(const Out& doc, const TKORSCHFDOPPR_onFact3& f)
{
    const Out n = doc.add(u"СодФХЖ3"_s);
    n.nonEmpty(u"ИныеСвИзмСтоим"_s, f.ИныеСвИзмСтоим);
    n.set(u"ПередатДокум"_s, f.ПередатДокум);
    n.set(u"СодОпер"_s, f.СодОпер);
    n.nonEmpty(u"ДатаНапр"_s, f.ДатаНапр);
    AddBases(n, u"ОснКор"_s, f.ОснКор, u"отсутствует"_s);
}

void WriteDocument(const Out& root, const TKORSCHFDOPPR& rec)
{
    const Out doc = root.add(u"Документ"_s);
    AddSellerDocumentAttributes(doc, rec, u"КСЧФ"_s);

    AddInvoiceInfo(doc, rec.СвКСчФ);
    const Out table = doc.add(u"ТаблКСчФ"_s);
    for (const TKORSCHFDOPPR_Item& item : rec.ТаблКСчФ.СведТов)
        AddItem(table, item);
    // The totals come from the record as they stand and are not summed from the rows, so whoever
    // changes a row must update them too.
    AddSumDelta(table, u"ВсегоУвел"_s, rec.ТаблКСчФ.ВсегоУвел);
    AddSumDelta(table, u"ВсегоУм"_s, rec.ТаблКСчФ.ВсегоУм);
    AddOnFact3(doc, rec.СодФХЖ3);
    // The УКД's own name of the issuer attribute; the УПД's ГосРегИПВыдДов is refused by its schema.
    AddSignersAs(doc, rec.Подписант, u"ГосРегИППодп"_s);
}

// ---- buyer title -----------------------------------------------------------------------------------------

void ReadBuyer(const Node& inf, TKORSCHFDOPPOK& rec)
{
    // The head is read first, so it is in the record even when СодФХЖ4 is missing and the function
    // returns early.
    GetBuyerHead(inf, &Node::child, rec);
    const Node content = inf.child(u"СодФХЖ4"_s);
    if (!content)
        return;
    TKORSCHFDOPPOKContentFactEconomicLife4& c = rec.СодФХЖ4;
    c.НаимДокОпрПр = content.attr(u"НаимДокОпрПр"_s);
    c.ФункцияПр = content.attr(u"ФункцияПр"_s);
    c.НомДокИнфПр = content.attr(u"НомДокИнфПр"_s);
    c.ДатаДокИнфПр = content.attr(u"ДатаДокИнфПр"_s);
    // The braces fill TKORSCHFDOPPOKStatementChange in the order its fields are declared. Both are
    // strings, so reordering the fields there would swap the values without a compile error.
    if (const Node n = content.child(u"СвСоглас"_s))
        c.СвСоглас = {n.attr(u"СодОпер"_s), n.attr(u"ДатаСоглас"_s)};
    GetIFieldPairs(content.child(u"ИнфПолФХЖ4"_s), c.ИдФайлИнфПол, c.Идентиф, c.Значен);
    GetSignersArray(inf, rec.Подписант);
}

bool ReadBuyerFile(const QString& fileName, TKORSCHFDOPPOK& rec, QString& error)
{
    // Emptied before the file is opened, so a failed read cannot leave the content of an earlier
    // title in the record.
    Free_KORSCHFDOPPOK(rec);
    return ReadTitleFrame(fileName, u"ИнфПок"_s, rec, error, [&rec](const Node& inf) { ReadBuyer(inf, rec); });
}

void WriteBuyer(const Out& root, const TKORSCHFDOPPOK& rec)
{
    // The returned element is the parent for both the content and the signers.
    const Out inf = AddBuyerHead(root, rec);
    const TKORSCHFDOPPOKContentFactEconomicLife4& c = rec.СодФХЖ4;
    const Out content = inf.add(u"СодФХЖ4"_s);
    content.set(u"НаимДокОпрПр"_s, c.НаимДокОпрПр);
    content.set(u"ФункцияПр"_s, c.ФункцияПр);
    content.nonEmpty(u"НомДокИнфПр"_s, c.НомДокИнфПр);
    content.set(u"ДатаДокИнфПр"_s, c.ДатаДокИнфПр);
    const Out agreed = content.add(u"СвСоглас"_s);
    agreed.set(u"СодОпер"_s, c.СвСоглас.СодОпер);
    agreed.nonEmpty(u"ДатаСоглас"_s, c.СвСоглас.ДатаСоглас);
    AddIFieldPairs(content, u"ИнфПолФХЖ4"_s, c.ИдФайлИнфПол, c.Идентиф, c.Значен);
    AddSignersAs(inf, rec.Подписант, QString());
}

} // namespace

void ToXmlMoney(const QString& text, QString& result)
{
    // text is not used after this copy, so a caller may pass the same string as source and result.
    result = text;
    result.replace(u',', u'.');
    // "12,5" is "12.5" by now, with the point second to last, and becomes "12.50". The size test
    // also keeps the index from going negative on short texts; a two-character ".5" stays as it
    // is.
    if (result.size() > 2 && result.at(result.size() - 2) == u'.')
        result += u'0';
    if (!result.contains(u'.'))
        result += u".00"_s;
}

QString ToXmlMoney(const QString& text)
{
    QString result;
    ToXmlMoney(text, result);
    return result;
}

void CallValuesXString3(XString3& value)
{
    // This "0" survives only when neither side counts. Each branch below either overwrites it or
    // clears it in favour of a decrease.
    value.Увел = u"0"_s;
    value.Ум.clear();
    const std::optional<ExactDecimal> before = Present(value.До);
    const std::optional<ExactDecimal> after = Present(value.После);
    if (before && after) {
        const ExactDecimal growth = *after - *before;
        // From "10" to "12.5" the growth is 2.5 and goes to Увел. Equal values fail this strict
        // test, so no change is recorded as a zero decrease with an empty increase.
        if (ExactDecimal() < growth) {
            value.Увел = RoundedShortest(growth);
        } else {
            // The sign is turned before rounding, so the decrease is positive and its halves round
            // up in size: a drop of 0.005 becomes 0.01. Rounding the negative number first would
            // give zero.
            value.Ум = RoundedShortest(ExactDecimal() - growth);
            value.Увел.clear();
        }
    } else if (before) {
        value.Ум = RoundedShortest(*before);
        value.Увел.clear();
    } else if (after) {
        // A before value of "-1" with an after value of "5" lands here and gives "5", not "6",
        // because -1 counts as absent.
        value.Увел = RoundedShortest(*after);
    }
}

// The messages argument is accepted for a uniform signature but left unnamed: nothing is ever
// added to it.
bool KORSCHFDOPPR_Read(const QString& fileName, TKORSCHFDOPPR& rec, QString& error, QStringList*)
{
    return ReadSeller(fileName, rec, error);
}

bool NKORSCHFDOPPR_Read(const QString& fileName, TNKORSCHFDOPPR& rec, QString& error, QStringList*)
{
    return ReadSeller(fileName, rec, error);
}

bool KORSCHFDOPPR_Save(const QString& fileName, const TKORSCHFDOPPR& rec, QString& error, QStringList* log)
{
    return WriteTitleFrame(fileName, rec, u"ON_KORSCHFDOPPR_"_s, u" @KORSCHFDOPPR_Save "_s,
        u"ON_KORSCHFDOPPR_1_996_01_05_01_03.xsd"_s, error, log, [&rec](const Out& root) { WriteDocument(root, rec); });
}

void Free_KORSCHFDOPPR(TKORSCHFDOPPR& rec)
{
    // Assigning a default record also resets the inherited header fields and covers fields added
    // later.
    rec = TKORSCHFDOPPR {};
}

void Free_NKORSCHFDOPPR(TNKORSCHFDOPPR& rec)
{
    Free_KORSCHFDOPPR(rec);
}

bool KORSCHFDOPPOK_Read(const QString& fileName, TKORSCHFDOPPOK& rec, QString& error, QStringList*)
{
    // The result is kept until the lists are in place, so they exist after a failed read as well.
    const bool ok = ReadBuyerFile(fileName, rec, error);
    // The lists exist after every call, so a caller may read them without asking.
    if (!rec.СодФХЖ4.Идентиф)
        rec.СодФХЖ4.Идентиф.emplace();
    if (!rec.СодФХЖ4.Значен)
        rec.СодФХЖ4.Значен.emplace();
    return ok;
}

bool NKORSCHFDOPPOK_Read(const QString& fileName, TNKORSCHFDOPPOK& rec, QString& error, QStringList* messages)
{
    // Goes through the public reader, not ReadBuyerFile, so the promise about the two lists holds
    // for this generation too.
    return KORSCHFDOPPOK_Read(fileName, rec, error, messages);
}

bool KORSCHFDOPPOK_Save(const QString& fileName, const TKORSCHFDOPPOK& rec, QString& error, QStringList* log)
{
    return WriteTitleFrame(fileName, rec, u"ON_KORSCHFDOPPOK_"_s, u" @KORSCHFDOPPOK_Save "_s,
        u"ON_KORSCHFDOPPOK_1_996_02_05_01_03.xsd"_s, error, log, [&rec](const Out& root) { WriteBuyer(root, rec); });
}

void Free_KORSCHFDOPPOK(TKORSCHFDOPPOK& rec)
{
    // This also makes the two ИнфПолФХЖ4 lists nonexistent again, so code using a freed record has
    // to test them before reading.
    rec = TKORSCHFDOPPOK {};
}

void Free_NKORSCHFDOPPOK(TNKORSCHFDOPPOK& rec)
{
    Free_KORSCHFDOPPOK(rec);
}
