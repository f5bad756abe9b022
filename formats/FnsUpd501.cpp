/*
 * Reads the seller's title of a 5.01 УПД into nested structs, and reads and writes the buyer's
 * title. Each entry point hands a frame function a callback, which receives an XML node and walks
 * down it, passing each block to a small reader with the struct part it fills. An absent block
 * makes its reader return early and leaves the target as it was, so what the record held before
 * the call matters. ON_SCHFDOPPR_Read therefore runs INIT first. Readers that take a locate
 * argument are shared with titles that look up child elements by another Node method.
 */
#include "FnsUpd501.h"

using namespace Qt::StringLiterals;
using FnsXml::Node;
using FnsXml::Out;

namespace {

// ---- seller title ----------------------------------------------------------------------------------------

// The customs declarations and the text information of a row, each read afresh.
void GetRowPairs(const Node& row, TInvoice_Item& item)
{
    // The resets drop whatever the item held before, so a row without СвТД or ИнфПолФХЖ2 cannot
    // keep lists from an earlier use of the same object.
    item.КодПроисх.reset();
    item.НомерТД.reset();
    GetPairs(row, u"СвТД"_s, item.КодПроисх, item.НомерТД, u"КодПроисх"_s, u"НомерТД"_s);
    item.Идентиф.reset();
    item.Значен.reset();
    GetPairs(row, u"ИнфПолФХЖ2"_s, item.Идентиф, item.Значен);
}

void GetInvoiceTable_SCHFDOPPR(const Node& table, TSCHFDOPPR_InvoiceTable& t)
{
    // Rows and totals are independent: a table without ВсегоОпл still keeps the rows read before
    // the totals are looked up.
    if (!table)
        return;
    GetEach(table, u"СведТов"_s, t.СведТов, GetInvoiceTableItem_SCHFDOPPR);
    const Node total = table.find(u"ВсегоОпл"_s);
    if (!total)
        return;
    // A tax total marked БезНДС survives only when its text is exactly "без НДС"; other wording
    // there leaves СумНалВсего empty. The net weight is read separately below because this shared
    // helper does not cover it.
    GetTableTotals(total, &Node::find, t);
    if (const Node netto = total.find(u"НеттоВс"_s))
        t.НеттоВс = netto.text();
}

} // namespace

// The element itself is not tested here; callers in this unit check it first. Only ФИО is a child
// element, so it is the only lookup that goes through the member pointer, while the rest are plain
// attributes.
void GetEmployee(const Node& n, TLocate locate, TEmployeeOrganization& e)
{
    e.Должность = n.attr(u"Должность"_s);
    e.ИныеСвед = n.attr(u"ИныеСвед"_s);
    e.ОснПолн = n.attr(u"ОснПолн"_s);
    GetPerson((n.*locate)(u"ФИО"_s), e.ФИО);
}

void GetRepresentativeHandingOver(const Node& n, TLocate locate, TRepresentativeOrganizationHandingOver& r)
{
    r.Должность = n.attr(u"Должность"_s);
    r.ИныеСвед = n.attr(u"ИныеСвед"_s);
    r.НаимОргПер = n.attr(u"НаимОргПер"_s);
    r.ОснДоверОргПер = n.attr(u"ОснДоверОргПер"_s);
    r.ОснПолнПредПер = n.attr(u"ОснПолнПредПер"_s);
    GetPerson((n.*locate)(u"ФИО"_s), r.ФИО);
}

// Writes into an element the caller has already added and does not check whether there is a person
// at all. WriteBuyerInformation decides that by the surname before it adds the element.
void AddEmployee(const Out& n, const TEmployeeOrganization& e)
{
    n.set(u"Должность"_s, e.Должность);
    n.opt(u"ИныеСвед"_s, e.ИныеСвед, 1, 255);
    n.opt(u"ОснПолн"_s, e.ОснПолн, 1, 120);
    AddPerson(n, e.ФИО);
}

// The exemption is tried first, so БезАкциз wins if both elements are present. The result is plain
// text either way, and the caller cannot tell an amount from an exemption except by its content.
QString GetExcise(const Node& excise, TLocate locate)
{
    if (const Node none = (excise.*locate)(u"БезАкциз"_s))
        return none.text();
    return (excise.*locate)(u"СумАкциз"_s).text();
}

// The employee and the outside person are tested separately, not as alternatives, so both parts
// are filled when the element holds both. The same goes for the two kinds of outside person under
// ИнЛицо.
void GetInformationAboutPersonHandingOverGoods(const Node& svLicPer, TInformationAboutPersonHandingOverGoods& p)
{
    if (!svLicPer)
        return;
    if (const Node n = svLicPer.find(u"РабОргПрод"_s))
        GetEmployee(n, &Node::find, p.РабОргПрод);
    if (const Node other = svLicPer.find(u"ИнЛицо"_s)) {
        if (const Node n = other.find(u"ПредОргПер"_s))
            GetRepresentativeHandingOver(n, &Node::find, p.ИнЛицо.ПредОргПер);
        if (const Node n = other.find(u"ФЛПер"_s)) {
            p.ИнЛицо.ФЛПер.ИныеСвед = n.attr(u"ИныеСвед"_s);
            p.ИнЛицо.ФЛПер.ОснДоверФЛ = n.attr(u"ОснДоверФЛ"_s);
            GetPerson(n.find(u"ФИО"_s), p.ИнЛицо.ФЛПер.ФИО);
        }
    }
}

namespace {

void GetWaybills(const Node& tranGruz, TTransportAndCargo& t)
{
    t.НомТранНакл.reset();
    t.ДатаТранНакл.reset();
    GetPairs(tranGruz, u"ТранНакл"_s, t.НомТранНакл, t.ДатаТранНакл, u"НомТранНакл"_s, u"ДатаТранНакл"_s);
}

} // namespace

// When the block is absent the function returns before GetWaybills, so the waybill lists are not
// reset here. The seller reader relies on INIT having cleared them already.
void GetTransportAndCargo(const Node& tranGruz, TTransportAndCargo& t)
{
    if (!tranGruz)
        return;
    t.СвТранГруз = tranGruz.attr(u"СвТранГруз"_s);
    GetWaybills(tranGruz, t);
    GetUserInfo_SCHFDOPPR(tranGruz.find(u"Перевозчик"_s), t.Перевозчик);
}

namespace {

void GetOnFact3_SCHFDOPPR(const Node& svProdPer, TSCHFDOPPR_onFact3& f)
{
    if (!svProdPer)
        return;
    // The seller's text information of the transfer: the page shows it beside the transfer block.
    GetIField(svProdPer.child(u"ИнфПолФХЖ3"_s), f.ИнфПолФХЖ3);
    // This test comes after the text information is read, so ИнфПолФХЖ3 is kept even when the
    // transfer block СвПер is missing.
    const Node svPer = svProdPer.find(u"СвПер"_s);
    if (!svPer)
        return;
    GetShippingGoods(svPer, &Node::find, f.СвПер);
    // GetShippingGoods leaves the bases out, so they need this call of their own.
    GetBases(svPer, u"ОснПер"_s, f.СвПер.ОснПер);
}

// Fills the record block by block. Within the invoice block the seller must be read before the
// shipper, which may be a copy of it; the blocks after it do not depend on one another.
void ReadDocument_SCHFDOPPR(const Node& doc, TSCHFDOPPR& rec)
{
    GetSellerDocumentAttributes(doc, rec);

    if (const Node sf = doc.find(u"СвСчФакт"_s)) {
        TSCHFDOPPR_InvoiceInfo& i = rec.СвСчФакт;
        i.НомерСчФ = sf.attr(u"НомерСчФ"_s);
        i.ДатаСчФ = sf.attr(u"ДатаСчФ"_s);
        i.КодОКВ = sf.attr(u"КодОКВ"_s);
        if (const Node fix = sf.find(u"ИспрСчФ"_s)) {
            i.НомИспрСчФ = fix.attr(u"НомИспрСчФ"_s);
            i.ДатаИспрСчФ = fix.attr(u"ДатаИспрСчФ"_s);
        }
        GetUserInfo_SCHFDOPPR(sf.find(u"СвПрод"_s), i.СвПрод);
        if (const Node from = sf.find(u"ГрузОт"_s)) {
            GetUserInfo_SCHFDOPPR(from.find(u"ГрузОтпр"_s), i.ГрузОтпр);
            // ОнЖе says that the shipper is the seller, so the seller's data is assigned over
            // whatever ГрузОтпр gave. This works only because СвПрод was read above; moved
            // earlier, it would copy a seller not yet filled.
            if (from.find(u"ОнЖе"_s))
                i.ГрузОтпр = i.СвПрод;
        }
        GetUserInfo_SCHFDOPPR(sf.find(u"ГрузПолуч"_s), i.ГрузПолуч);
        // Unlike the lists of a goods row, these two are not reset here, since INIT has done it
        // before the document is read.
        GetPairs(sf, u"СвПРД"_s, i.НомерПРД, i.ДатаПРД, u"НомерПРД"_s, u"ДатаПРД"_s);
        GetUserInfo_SCHFDOPPR(sf.find(u"СвПокуп"_s), i.СвПокуп);
        GetExtension1_SCHFDOPPR(sf.find(u"ДопСвФХЖ1"_s), i.ДопСвФХЖ1);
        GetIField(sf.find(u"ИнфПолФХЖ1"_s), i.ИнфПолФХЖ1);
    }
    GetInvoiceTable_SCHFDOPPR(doc.find(u"ТаблСчФакт"_s), rec.ТаблСчФакт);
    GetOnFact3_SCHFDOPPR(doc.find(u"СвПродПер"_s), rec.СвПродПер);
    GetSignersArray(doc, rec.Подписант);
}

} // namespace

// ---- buyer title -----------------------------------------------------------------------------------------

void ReadBuyerInformation(const Node& inf, TBuyerInformation& b)
{
    // The head is read before the content is looked up, so a title without СодФХЖ4 still yields
    // its head fields.
    GetBuyerHead(inf, &Node::find, b);
    const Node content = inf.find(u"СодФХЖ4"_s);
    if (!content)
        return; // a title without its content carries no signers either
    TContentFactsEconomicLife& c = b.СодФХЖ4;
    c.НаимДокОпрПр = content.attr(u"НаимДокОпрПр"_s);
    c.Функция = content.attr(u"Функция"_s);
    c.НомСчФИнфПр = content.attr(u"НомСчФИнфПр"_s);
    c.ДатаСчФИнфПр = content.attr(u"ДатаСчФИнфПр"_s);
    c.ВидОперации = content.attr(u"ВидОперации"_s);
    GetInformationPersonReceiveGoods_SCHFDOPOK(content.find(u"СвПрин"_s), c.СвПрин);
    TInformationField& f = c.ИнфПолФХЖ4;
    GetIFieldPairs(content.find(u"ИнфПолФХЖ4"_s), f.ИдФайлИнфПол, f.Идентиф, f.Значен);
    // Signers are looked up under ИнфПок, beside СодФХЖ4 and not inside it. The writer puts them
    // in the same place.
    GetSignersArray(inf, b.Подписант);
}

// The counterpart of ReadBuyerInformation: head, content and signers go under one ИнфПок element.
// A field added to one of the two functions needs its match in the other, or it is lost when a
// title is read and saved again.
void WriteBuyerInformation(const Out& root, const TBuyerInformation& b, bool withOperationCode)
{
    const Out inf = AddBuyerHead(root, b);
    const TContentFactsEconomicLife& c = b.СодФХЖ4;
    const Out content = inf.add(u"СодФХЖ4"_s);
    content.set(u"НаимДокОпрПр"_s, c.НаимДокОпрПр);
    content.set(u"Функция"_s, c.Функция);
    content.opt(u"НомСчФИнфПр"_s, c.НомСчФИнфПр, 1, 255);
    content.set(u"ДатаСчФИнфПр"_s, c.ДатаСчФИнфПр);
    content.opt(u"ВидОперации"_s, c.ВидОперации, 1, 255);

    const TInformationAcceptanceGoods& a = c.СвПрин;
    const Out prin = content.add(u"СвПрин"_s);
    prin.set(u"СодОпер"_s, a.СодОпер);
    prin.exact(u"ДатаПрин"_s, a.ДатаПрин, 10);
    const TOperationCodeInfo& code = a.КодСодОпер;
    // The result code decides for the whole block: if it is blank, the discrepancy document is not
    // written even when its fields are set. A code of " 1 " is written as "1", and one made of
    // spaces counts as blank.
    if (withOperationCode && !code.КодИтога.trimmed().isEmpty()) {
        const Out n = prin.add(u"КодСодОпер"_s);
        n.set(u"КодИтога"_s, code.КодИтога.trimmed());
        n.opt(u"НаимДокРасх"_s, code.НаимДокРасх, 1, 255);
        n.exact(u"ВидДокРасх"_s, code.ВидДокРасх, 1);
        n.opt(u"НомДокРасх"_s, code.НомДокРасх, 1, 255);
        n.exact(u"ДатаДокРасх"_s, code.ДатаДокРасх, 10);
        n.opt(u"ИдФайлДокРасх"_s, code.ИдФайлДокРасх, 1, 255);
    }

    const TEmployeeOrganization& emp = a.СвЛицПрин.РабОргПок;
    const TRepresentativeOrganizationReceiveGoods& rep = a.СвЛицПрин.ИнЛицо.ПредОргПрин;
    const TIndividualEntrustedReceiveGoods& ind = a.СвЛицПрин.ИнЛицо.ФЛПрин;
    // The surname marks a person as present; without it the post and other details of that person
    // are not written. The combined test keeps an empty СвЛицПрин out of the file, and the one
    // further down does the same for ИнЛицо. With only the individual's surname set, the result is
    // СвЛицПрин, ИнЛицо and ФЛПрин.
    if (!emp.ФИО.Фамилия.isEmpty() || !rep.ФИО.Фамилия.isEmpty() || !ind.ФИО.Фамилия.isEmpty()) {
        const Out lic = prin.add(u"СвЛицПрин"_s);
        if (!emp.ФИО.Фамилия.isEmpty())
            AddEmployee(lic.add(u"РабОргПок"_s), emp);
        if (!rep.ФИО.Фамилия.isEmpty() || !ind.ФИО.Фамилия.isEmpty()) {
            const Out other = lic.add(u"ИнЛицо"_s);
            if (!rep.ФИО.Фамилия.isEmpty()) {
                const Out n = other.add(u"ПредОргПрин"_s);
                n.set(u"Должность"_s, rep.Должность);
                n.opt(u"ИныеСвед"_s, rep.ИныеСвед, 1, 255);
                n.set(u"НаимОргПрин"_s, rep.НаимОргПрин);
                n.opt(u"ОснДоверОргПрин"_s, rep.ОснДоверОргПрин, 1, 120);
                n.opt(u"ОснПолнПредПрин"_s, rep.ОснПолнПредПрин, 1, 120);
                AddPerson(n, rep.ФИО);
            }
            if (!ind.ФИО.Фамилия.isEmpty()) {
                const Out n = other.add(u"ФЛПрин"_s);
                n.opt(u"ОснДоверФЛ"_s, ind.ОснДоверФЛ, 1, 128);
                n.opt(u"ИныеСвед"_s, ind.ИныеСвед, 1, 255);
                AddPerson(n, ind.ФИО);
            }
        }
    }

    AddIField(content, c.ИнфПолФХЖ4, u"ИнфПолФХЖ4"_s);

    AddSigners(inf, b.Подписант, false);
}

// Takes the base struct, so the 2020 extension derived from it can be passed as well; only these
// three inherited fields are then filled.
void GetExtension1_SCHFDOPPR(const Node& ext, TSCHFDOPPR_Extension1& e)
{
    if (!ext)
        return;
    e.ИдГосКон = ext.attr(u"ИдГосКон"_s);
    e.НаимОКВ = ext.attr(u"НаимОКВ"_s);
    e.КурсВал = ext.attr(u"КурсВал"_s);
}

void GetInvoiceItemAttributes(const Node& row, TInvoice_Item& item)
{
    item.НомСтр = row.attr(u"НомСтр"_s);
    item.НаимТов = row.attr(u"НаимТов"_s);
    item.ОКЕИ_Тов = row.attr(u"ОКЕИ_Тов"_s);
    item.КолТов = row.attr(u"КолТов"_s);
    item.ЦенаТов = row.attr(u"ЦенаТов"_s);
    item.СтТовБезНДС = row.attr(u"СтТовБезНДС"_s);
    item.НалСт = row.attr(u"НалСт"_s);
    item.СтТовУчНал = row.attr(u"СтТовУчНал"_s);
}

void GetInvoiceTableItem_SCHFDOPPR(const Node& row, TInvoice_Item& item)
{
    GetInvoiceItemAttributes(row, item);

    if (const Node excise = row.find(u"Акциз"_s))
        item.Акциз = GetExcise(excise, &Node::find);
    // The tax element contains an element of the same name that holds the amount, so the inner
    // lookup starts from tax and not from the row. The text of БезНДС is stored as it stands,
    // unlike in the table total.
    if (const Node tax = row.find(u"СумНал"_s)) {
        if (const Node none = tax.find(u"БезНДС"_s))
            item.СумНал = none.text();
        else
            item.СумНал = tax.child(u"СумНал"_s).text();
    }
    GetRowPairs(row, item);
    if (const Node ext = row.find(u"ДопСведТов"_s)) {
        TExtensionUPD& e = item.ДопСведТов;
        // The value 0 stands for a missing attribute as well as for text that is not a number: " 2
        // " gives 2, while an empty string or "abc" gives 0.
        bool ok = false;
        e.ПрТовРаб = ext.attr(u"ПрТовРаб"_s).trimmed().toInt(&ok);
        if (!ok)
            e.ПрТовРаб = 0;
        e.ДопПризн = ext.attr(u"ДопПризн"_s);
        e.КодТов = ext.attr(u"КодТов"_s);
        e.НаимЕдИзм = ext.attr(u"НаимЕдИзм"_s);
        e.КрНаимСтрПр = ext.attr(u"КрНаимСтрПр"_s);
        e.НадлОтп = ext.attr(u"НадлОтп"_s);
        e.КорСчДебет = ext.attr(u"КорСчДебет"_s);
        e.КорСчКредит = ext.attr(u"КорСчКредит"_s);
    }
}

// Clears list fields and rows only; plain string fields are not touched here.
void INIT(TSCHFDOPPR& rec)
{
    Free_SCHFDOPPR(rec);
    rec.ТаблСчФакт.СведТов.clear();
}

// Resets the lists inside each row but keeps the rows themselves, so their number and plain fields
// stay the same. INIT removes the rows afterwards.
void Free_SCHFDOPPR(TSCHFDOPPR& rec)
{
    rec.СвСчФакт.НомерПРД.reset();
    rec.СвСчФакт.ДатаПРД.reset();
    rec.СвСчФакт.ИнфПолФХЖ1.Идентиф.reset();
    rec.СвСчФакт.ИнфПолФХЖ1.Значен.reset();
    rec.СвПродПер.СвПер.ТранГруз.НомТранНакл.reset();
    rec.СвПродПер.СвПер.ТранГруз.ДатаТранНакл.reset();
    for (TInvoice_Item& item : rec.ТаблСчФакт.СведТов) {
        item.КодПроисх.reset();
        item.НомерТД.reset();
        item.Идентиф.reset();
        item.Значен.reset();
    }
}

bool ON_SCHFDOPPR_Read(const QString& fileName, TSCHFDOPPR& rec, QString& error, QStringList*)
{
    // Runs before the file is handed over, so even a failed read has already dropped the earlier
    // rows and lists.
    INIT(rec);
    return ReadTitleFrame(
        fileName, u"Документ"_s, rec, error, [&rec](const Node& doc) { ReadDocument_SCHFDOPPR(doc, rec); });
}

void GetInformationPersonReceiveGoods_SCHFDOPOK(const Node& svPrin, TInformationAcceptanceGoods& info)
{
    if (!svPrin)
        return;
    info.СодОпер = svPrin.attr(u"СодОпер"_s);
    info.ДатаПрин = svPrin.attr(u"ДатаПрин"_s);
    // The code is read whenever the element is present, whatever the format. ON_SCHFDOPPOK_Save
    // passes false for it, so a code read here is not written back to a 5.01 file.
    if (const Node n = svPrin.child(u"КодСодОпер"_s)) {
        TOperationCodeInfo& code = info.КодСодОпер;
        code.КодИтога = n.attr(u"КодИтога"_s);
        code.НаимДокРасх = n.attr(u"НаимДокРасх"_s);
        code.ВидДокРасх = n.attr(u"ВидДокРасх"_s);
        code.НомДокРасх = n.attr(u"НомДокРасх"_s);
        code.ДатаДокРасх = n.attr(u"ДатаДокРасх"_s);
        code.ИдФайлДокРасх = n.attr(u"ИдФайлДокРасх"_s);
    }
    // The persons must stay last: without СвЛицПрин the function ends here, and code placed after
    // them would be skipped.
    const Node lic = svPrin.find(u"СвЛицПрин"_s);
    if (!lic)
        return;
    if (const Node n = lic.find(u"РабОргПок"_s))
        GetEmployee(n, &Node::find, info.СвЛицПрин.РабОргПок);
    if (const Node other = lic.find(u"ИнЛицо"_s)) {
        if (const Node n = other.find(u"ПредОргПрин"_s)) {
            TRepresentativeOrganizationReceiveGoods& r = info.СвЛицПрин.ИнЛицо.ПредОргПрин;
            r.Должность = n.attr(u"Должность"_s);
            r.ИныеСвед = n.attr(u"ИныеСвед"_s);
            r.НаимОргПрин = n.attr(u"НаимОргПрин"_s);
            r.ОснДоверОргПрин = n.attr(u"ОснДоверОргПрин"_s);
            r.ОснПолнПредПрин = n.attr(u"ОснПолнПредПрин"_s);
            GetPerson(n.find(u"ФИО"_s), r.ФИО);
        }
        if (const Node n = other.find(u"ФЛПрин"_s)) {
            TIndividualEntrustedReceiveGoods& f = info.СвЛицПрин.ИнЛицо.ФЛПрин;
            f.ОснДоверФЛ = n.attr(u"ОснДоверФЛ"_s);
            f.ИныеСвед = n.attr(u"ИныеСвед"_s);
            GetPerson(n.find(u"ФИО"_s), f.ФИО);
        }
    }
}

bool ON_SCHFDOPPOK_Read(const QString& fileName, TSCHFDOPPOK& rec, QString& error, QStringList*)
{
    return ReadBuyerTitle(fileName, rec, error);
}

// The shared writer gets this format's file prefix and schema. The false argument keeps КодСодОпер
// out, as the 5.01 schema does not know it.
bool ON_SCHFDOPPOK_Save(const QString& fileName, const TSCHFDOPPOK& rec, QString& error, QStringList* log)
{
    return WriteBuyerTitle(
        fileName, rec, u"ON_SCHFDOPPOK_"_s, u"ON_SCHFDOPPOK_1_995_02_05_01_05.xsd"_s, false, error, log);
}

void Free_SCHFDOPPOK(TSCHFDOPPOK& rec)
{
    // Replaces the whole record with a default one, strings and signers included, whereas
    // Free_SCHFDOPPR resets only chosen lists.
    rec = TSCHFDOPPOK {};
}
