/*
 * Converts the 2020 УПД titles between XML files and records. For the seller's title, reading runs
 * INIT, then ReadTitleFrame hands the Документ node to ReadDocument, which passes each block to
 * its own reader; saving mirrors this, with WriteTitleFrame calling WriteDocument. The record is
 * the state the steps share: the readers append to several of its lists, so these must be emptied
 * first, and the writers fill in or recompute a few fields as they go. Values stay text
 * throughout, and the rules about lengths, defaults and alternative elements sit on the writing
 * side. The buyer's title is handed whole to ReadBuyerTitle and WriteBuyerTitle.
 */
#include "FnsUpd2020.h"

using namespace Qt::StringLiterals;
using FnsXml::CharCount;
using FnsXml::Node;
using FnsXml::Out;

namespace {

// These two texts stand in for amounts in the record's tax and excise fields. The writer compares
// them without regard to case but writes them in exactly this spelling.
const QString kNoTax = u"без НДС"_s;
const QString kNoExcise = u"без акциза"_s;

// Compares the whole text and trims nothing: "БЕЗ НДС" equals kNoTax, but the same words with a
// leading space do not.
bool sameNoCase(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// An amount in two places: ".00" added to a whole number, a trailing zero to one decimal, "0.00" for nothing.
QString TwoPlaces(const QString& amount)
{
    QString result;
    FormatX(amount, 2, result);
    return result;
}

// ---- reader ----------------------------------------------------------------------------------------------

void GetBasis(const Node& n, TBasisShippingType& b)
{
    // ОснПер and ОснУстДенТреб carry the same five attributes, so both are read here. Each field
    // is overwritten, also when its attribute is absent.
    b.НаимОсн = n.attr(u"НаимОсн"_s);
    b.НомОсн = n.attr(u"НомОсн"_s);
    b.ДатаОсн = n.attr(u"ДатаОсн"_s);
    b.ДопСвОсн = n.attr(u"ДопСвОсн"_s);
    b.ИдентОсн = n.attr(u"ИдентОсн"_s);
}

// Starts from a fresh record for each party, so nothing of one party can show up in the next one
// in a list.
TSCHFDOPPR_User ReadParty(const Node& n)
{
    TSCHFDOPPR_User user;
    GetUserInfo_SCHFDOPPR(n, user);
    return user;
}

// An absent ДопСвФХЖ1 leaves e as it was. The nested blocks are tested separately, since the
// writer leaves out those that have no data.
void GetExtension1(const Node& ext, TNSCHFDOPPR_Extension1& e)
{
    if (!ext)
        return;
    GetExtension1_SCHFDOPPR(ext, e);
    e.ОбстФормСЧФ = ext.attr(u"ОбстФормСЧФ"_s);
    if (const Node n = ext.child(u"ИнфПродГосЗакКазн"_s)) {
        TSellerInformationCircumstances& c = e.ИнфПродГосЗакКазн;
        c.ДатаГосКонт = n.attr(u"ДатаГосКонт"_s);
        c.НомерГосКонт = n.attr(u"НомерГосКонт"_s);
        c.ЛицСчетПрод = n.attr(u"ЛицСчетПрод"_s);
        c.КодПродБюджКласс = n.attr(u"КодПродБюджКласс"_s);
        c.КодЦелиПрод = n.attr(u"КодЦелиПрод"_s);
        c.КодКазначПрод = n.attr(u"КодКазначПрод"_s);
        c.НаимКазначПрод = n.attr(u"НаимКазначПрод"_s);
    }
    GetUserInfo_SCHFDOPPR(ext.child(u"СвФактор"_s), e.СвФактор);
    if (const Node n = ext.child(u"ОснУстДенТреб"_s))
        GetBasis(n, e.ОснУстДенТреб);
}

void ReadInvoiceInfo(const Node& sf, TNSCHFDOPPR_Info& i)
{
    i.НомерСчФ = sf.attr(u"НомерСчФ"_s);
    i.ДатаСчФ = sf.attr(u"ДатаСчФ"_s);
    i.КодОКВ = sf.attr(u"КодОКВ"_s);
    // Both the real values and their Деф substitutes are kept, but WriteInvoiceInfo writes back
    // only the number and the date of a correction.
    if (const Node fix = sf.child(u"ИспрСчФ"_s)) {
        i.ИспрСчФ.НомИспрСчФ = fix.attr(u"НомИспрСчФ"_s);
        i.ИспрСчФ.ДефНомИспрСчФ = fix.attr(u"ДефНомИспрСчФ"_s);
        i.ИспрСчФ.ДатаИспрСчФ = fix.attr(u"ДатаИспрСчФ"_s);
        i.ИспрСчФ.ДефДатаИспрСчФ = fix.attr(u"ДефДатаИспрСчФ"_s);
    }
    // The loop below appends, and INIT does not touch these four lists. Without the clearing, a
    // second read into the same record would double the parties.
    i.СвПрод.clear();
    i.ГрузОтпр.clear();
    i.ГрузПолуч.clear();
    i.СвПокуп.clear();
    // One pass over the children sorts the parties by element name, so each list keeps the order
    // of the document. That order matters because the first entry is the one shown and compared.
    for (const Node& n : sf.elements()) {
        const QString name = n.name();
        if (name == u"СвПрод"_s) {
            i.СвПрод.push_back(ReadParty(n));
        } else if (name == u"ГрузПолуч"_s) {
            i.ГрузПолуч.push_back(ReadParty(n));
        } else if (name == u"ГрузОт"_s) {
            // ГрузОт holds either a shipper or the mark that the seller ships himself. When
            // ГрузОтпр is absent the mark is assumed; the ОнЖе element itself is not looked up.
            if (const Node shipper = n.child(u"ГрузОтпр"_s))
                i.ГрузОтпр.push_back(ReadParty(shipper));
            else
                i.ОнЖе = u"он же"_s;
        } else if (name == u"СвПокуп"_s) {
            i.СвПокуп.push_back(ReadParty(n));
        }
    }
    // The braces fill the struct by position, so the values must stay in the order of its fields.
    // The same holds for the ДокПодтвОтгр, СведПрослеж and СвТД entries.
    for (const Node& n : sf.children(u"СвПРД"_s))
        i.СвПРД.push_back({n.attr(u"НомерПРД"_s), n.attr(u"ДатаПРД"_s), n.attr(u"СуммаПРД"_s)});
    GetExtension1(sf.child(u"ДопСвФХЖ1"_s), i.ДопСвФХЖ1);
    for (const Node& n : sf.children(u"ДокПодтвОтгр"_s))
        i.ДокПодтвОтгр.push_back({n.attr(u"НаимДокОтгр"_s), n.attr(u"НомДокОтгр"_s), n.attr(u"ДатаДокОтгр"_s)});
    GetIField(sf.child(u"ИнфПолФХЖ1"_s), i.ИнфПолФХЖ1);
}

void ReadExtensions(const Node& ext, TExtensions& e)
{
    // The range is checked before narrowing because quint8 wraps: 260 would become 4 and pass for
    // a valid kind. Text that is not a number, or lies outside 0 to 255, gives 0, which the writer
    // treats as not given.
    bool ok = false;
    const int kind = ext.attr(u"ПрТовРаб"_s).trimmed().toInt(&ok);
    e.ПрТовРаб = ok && kind >= 0 && kind <= 255 ? quint8(kind) : 0;
    e.ДопПризн = ext.attr(u"ДопПризн"_s);
    e.НаимЕдИзм = ext.attr(u"НаимЕдИзм"_s);
    e.КрНаимСтрПр = ext.attr(u"КрНаимСтрПр"_s);
    e.НадлОтп = ext.attr(u"НадлОтп"_s);
    e.ХарактерТов = ext.attr(u"ХарактерТов"_s);
    e.СортТов = ext.attr(u"СортТов"_s);
    e.АртикулТов = ext.attr(u"АртикулТов"_s);
    e.КодТов = ext.attr(u"КодТов"_s);
    e.КодКат = ext.attr(u"КодКат"_s);
    e.КодВидТов = ext.attr(u"КодВидТов"_s);
    for (const Node& n : ext.elements()) {
        if (n.name() == u"СведПрослеж"_s) {
            e.СведПрослеж.push_back({n.attr(u"НомТовПрослеж"_s), n.attr(u"ЕдИзмПрослеж"_s),
                n.attr(u"НаимЕдИзмПрослеж"_s), n.attr(u"КолВЕдПрослеж"_s), n.attr(u"ДопПрослеж"_s)});
        } else if (n.name() == u"НомСредИдентТов"_s) {
            // Each НомСредИдентТов becomes its own entry, so codes stay grouped with the transport
            // package they came with.
            TIdentificationNumber id;
            id.ИдентТрансУпак = n.attr(u"ИдентТрансУпак"_s);
            for (const Node& code : n.children(u"КИЗ"_s))
                id.КИЗ.append(code.text());
            for (const Node& pack : n.children(u"НомУпак"_s))
                id.НомУпак.append(pack.text());
            e.НомСредИдентТов.push_back(std::move(id));
        }
    }
}

// Reads one goods row as plain text. Nothing is calculated or checked here; amounts get their two
// decimals only when WriteItem writes them.
TNInvoice_Item ReadItem(const Node& row)
{
    TNInvoice_Item item;
    item.НомСтр = row.attr(u"НомСтр"_s);
    item.НаимТов = row.attr(u"НаимТов"_s);
    item.ОКЕИ_Тов = row.attr(u"ОКЕИ_Тов"_s);
    item.ДефОКЕИ_Тов = row.attr(u"ДефОКЕИ_Тов"_s);
    item.КолТов = row.attr(u"КолТов"_s);
    item.ЦенаТов = row.attr(u"ЦенаТов"_s);
    item.СтТовБезНДС = row.attr(u"СтТовБезНДС"_s);
    item.СтТовУчНал = row.attr(u"СтТовУчНал"_s);
    item.НалСт = row.attr(u"НалСт"_s);
    item.ДефСтТовУчНал = row.attr(u"ДефСтТовУчНал"_s);
    if (const Node excise = row.child(u"Акциз"_s))
        item.Акциз = GetExcise(excise, &Node::child);
    if (const Node tax = row.child(u"СумНал"_s)) {
        // The outer СумНал wraps an inner element: an amount, or one of two texts. The first one
        // found in this order wins and its text goes into the one field, so БезНДС with "без НДС"
        // leaves those words in item.СумНал, where WriteItem recognises them.
        for (const QString& name : {u"СумНал"_s, u"БезНДС"_s, u"ДефНДС"_s}) {
            if (const Node n = tax.child(name)) {
                item.СумНал = n.text();
                break;
            }
        }
    }
    for (const Node& td : row.children(u"СвТД"_s))
        item.СвТД.push_back({td.attr(u"КодПроисх"_s), td.attr(u"ДефКодПроисх"_s), td.attr(u"НомерТД"_s)});
    // Names and values go into two parallel lists, paired by index.
    GetPairs(row, u"ИнфПолФХЖ2"_s, item.Идентиф, item.Значен);
    if (const Node ext = row.child(u"ДопСведТов"_s))
        ReadExtensions(ext, item.ДопСведТов);
    return item;
}

void ReadTable(const Node& table, TNSCHFDOPPR_InvoiceTable& t)
{
    // Appends to СведТов, which INIT has emptied.
    for (const Node& row : table.children(u"СведТов"_s))
        t.СведТов.push_back(ReadItem(row));
    const Node total = table.child(u"ВсегоОпл"_s);
    // Rows already read are kept when the table has no totals; only the totals and КолНеттоВс are
    // then left alone.
    if (!total)
        return;
    GetTableTotals(total, &Node::child, t);
    if (const Node netto = total.child(u"КолНеттоВс"_s))
        t.КолНеттоВс = netto.text();
}

void ReadTransfer(const Node& svProdPer, TNSCHFDOPPR_onFact3& f)
{
    // The seller's text information of the transfer: the page shows it beside the transfer block.
    GetIField(svProdPer.child(u"ИнфПолФХЖ3"_s), f.ИнфПолФХЖ3);
    // This check comes after the text information on purpose: ИнфПолФХЖ3 is a sibling of СвПер,
    // not a child, and must be read even when СвПер is absent.
    const Node svPer = svProdPer.child(u"СвПер"_s);
    if (!svPer)
        return;
    TNInformationShippingGoods& s = f.СвПер;
    GetShippingGoods(svPer, &Node::child, s);
    s.ДатаНач = svPer.attr(u"ДатаНач"_s);
    s.ДатаОкон = svPer.attr(u"ДатаОкон"_s);
    for (const Node& n : svPer.children(u"ОснПер"_s)) {
        TBasisShippingType b;
        GetBasis(n, b);
        s.ОснПер.push_back(std::move(b));
    }
}

// Each block is optional here: an absent one is skipped and not reported as an error. The signers
// are read in every case.
void ReadDocument(const Node& doc, TNSCHFDOPPR& rec)
{
    GetSellerDocumentAttributes(doc, rec);
    if (const Node sf = doc.child(u"СвСчФакт"_s))
        ReadInvoiceInfo(sf, rec.СвСчФакт);
    if (const Node table = doc.child(u"ТаблСчФакт"_s))
        ReadTable(table, rec.ТаблСчФакт);
    if (const Node transfer = doc.child(u"СвПродПер"_s))
        ReadTransfer(transfer, rec.СвПродПер);
    GetSignersArray(doc, rec.Подписант);
}

// Prepares a record for reading. СвПРД and СведТов are appended to later, so rows and payments of
// an earlier read must go first; the party lists are cleared in ReadInvoiceInfo instead. The reset
// calls make the optional lists absent, which is not the same as empty.
void INIT(TNSCHFDOPPR& rec)
{
    rec.СвСчФакт.СвПРД.clear();
    rec.ТаблСчФакт.СведТов.clear();
    rec.СвСчФакт.ИнфПолФХЖ1.Идентиф.reset();
    rec.СвСчФакт.ИнфПолФХЖ1.Значен.reset();
    rec.СвПродПер.ИнфПолФХЖ3 = {};
    rec.СвПродПер.СвПер.ТранГруз.НомТранНакл.reset();
    rec.СвПродПер.СвПер.ТранГруз.ДатаТранНакл.reset();
}

// ---- writer ----------------------------------------------------------------------------------------------

// A party the participant writer writes at all.
bool Named(const TSCHFDOPPR_User& user)
{
    // An entrepreneur counts by ИННФЛ, the other two kinds by name, and blanks alone do not count.
    // WriteCarrier goes by surname and ИННЮЛ instead, so the two tests are not interchangeable.
    const TSCHFDOPPR_IdentInfo& id = user.ИдСв;
    return !id.СвИП.ИННФЛ.trimmed().isEmpty() || !id.СвЮЛУч.НаимОрг.trimmed().isEmpty()
        || !id.СвЮлНеУч.НаимОрг.trimmed().isEmpty();
}

void WriteShippers(const Out& sf, TNSCHFDOPPR_Info& i)
{
    // The mark is worked out from the lists alone and whatever the caller put there is dropped. To
    // get "он же", the seller has to stand first in ГрузОтпр as well.
    i.ОнЖе.clear();
    // The first shipper decides for the whole list: if he has no name, no ГрузОт is written.
    if (i.ГрузОтпр.empty() || !Named(i.ГрузОтпр.front()))
        return;
    // Only the first shipper and the first seller are compared. On a match the single mark
    // replaces the shipper list.
    if (!i.СвПрод.empty() && CompareUsers(i.ГрузОтпр.front(), i.СвПрод.front())) {
        sf.add(u"ГрузОт"_s).add(u"ОнЖе"_s).setText(u"он же"_s);
        i.ОнЖе = u"он же"_s;
        return;
    }
    // ГрузОт holds one shipper: each shipper gets its own.
    for (const TSCHFDOPPR_User& shipper : i.ГрузОтпр) {
        if (Named(shipper))
            AddUser(sf.add(u"ГрузОт"_s), u"ГрузОтпр"_s, shipper);
    }
}

void WriteExtension1(const Out& sf, const TNSCHFDOPPR_Extension1& e)
{
    const TSellerInformationCircumstances& c = e.ИнфПродГосЗакКазн;
    const TBasisShippingType& claim = e.ОснУстДенТреб;
    // A factor alone opens the block too: the schema takes ДопСвФХЖ1 with only СвФактор, and leaving the
    // factor out would lose it without a word.
    const QString keys = e.ИдГосКон + e.НаимОКВ + e.КурсВал + e.ОбстФормСЧФ + c.ДатаГосКонт + claim.НаимОсн;
    const TSCHFDOPPR_IdentInfo& factor = e.СвФактор.ИдСв;
    // An ИНН has 10 digits for an organisation and 12 for a person, so a factor with another
    // length does not open the block; a foreign one needs only a name.
    const bool factorWritten = CharCount(factor.СвЮЛУч.ИННЮЛ) == 10 || CharCount(factor.СвИП.ИННФЛ) == 12
        || !factor.СвЮлНеУч.НаимОрг.trimmed().isEmpty();
    // Joining the fields lets one test cover them all. ДатаГосКонт and НаимОсн are among them
    // because they open the two nested blocks below; the other fields of those blocks do not count
    // on their own. The test must come before the add, or an empty ДопСвФХЖ1 would be left behind.
    if (keys.trimmed().isEmpty() && !factorWritten)
        return;
    const Out n = sf.add(u"ДопСвФХЖ1"_s);
    n.nonEmpty(u"ИдГосКон"_s, e.ИдГосКон);
    n.nonEmpty(u"НаимОКВ"_s, e.НаимОКВ);
    n.nonEmpty(u"КурсВал"_s, e.КурсВал);
    n.nonEmpty(u"ОбстФормСЧФ"_s, e.ОбстФормСЧФ);
    // The contract date decides about the whole block: without it the number and the treasury
    // codes are not written either.
    if (!c.ДатаГосКонт.isEmpty()) {
        const Out g = n.add(u"ИнфПродГосЗакКазн"_s);
        g.set(u"ДатаГосКонт"_s, c.ДатаГосКонт);
        g.set(u"НомерГосКонт"_s, c.НомерГосКонт);
        g.nonEmpty(u"ЛицСчетПрод"_s, c.ЛицСчетПрод);
        g.nonEmpty(u"КодПродБюджКласс"_s, c.КодПродБюджКласс);
        g.nonEmpty(u"КодЦелиПрод"_s, c.КодЦелиПрод);
        g.nonEmpty(u"КодКазначПрод"_s, c.КодКазначПрод);
        g.nonEmpty(u"НаимКазначПрод"_s, c.НаимКазначПрод);
    }
    AddUser(n, u"СвФактор"_s, e.СвФактор);
    if (!claim.НаимОсн.isEmpty()) {
        const Out b = n.add(u"ОснУстДенТреб"_s);
        b.set(u"НаимОсн"_s, claim.НаимОсн);
        b.nonEmpty(u"НомОсн"_s, claim.НомОсн);
        b.nonEmpty(u"ДатаОсн"_s, claim.ДатаОсн);
        b.nonEmpty(u"ДопСвОсн"_s, claim.ДопСвОсн);
        b.nonEmpty(u"ИдентОсн"_s, claim.ИдентОсн);
    }
}

void WriteInvoiceInfo(const Out& doc, TNSCHFDOPPR_Info& i)
{
    if (i.НомерСчФ.isEmpty())
        i.НомерСчФ = u"б/н"_s;
    const Out sf = doc.add(u"СвСчФакт"_s);
    sf.set(u"НомерСчФ"_s, i.НомерСчФ);
    sf.set(u"ДатаСчФ"_s, i.ДатаСчФ);
    sf.set(u"КодОКВ"_s, i.КодОКВ);
    bool whole = false;
    // A correction needs a whole number above zero and a date of ten characters. Number "2" with
    // such a date is written; "0", "-" or an empty number gives no ИспрСчФ at all.
    const int fix = i.ИспрСчФ.НомИспрСчФ.toInt(&whole);
    if (whole && fix > 0 && CharCount(i.ИспрСчФ.ДатаИспрСчФ) == 10) {
        const Out n = sf.add(u"ИспрСчФ"_s);
        n.set(u"НомИспрСчФ"_s, i.ИспрСчФ.НомИспрСчФ);
        n.set(u"ДатаИспрСчФ"_s, i.ИспрСчФ.ДатаИспрСчФ);
    }
    // The calls from here on fix the order of the child elements in СвСчФакт, which an XML schema
    // can prescribe. Keep the order when adding a block.
    for (const TSCHFDOPPR_User& seller : i.СвПрод)
        AddUser(sf, u"СвПрод"_s, seller);
    WriteShippers(sf, i);
    for (const TSCHFDOPPR_User& consignee : i.ГрузПолуч)
        AddUser(sf, u"ГрузПолуч"_s, consignee);
    for (const TNumbersDatesSummsValues& prd : i.СвПРД) {
        // A payment document needs both its number and its date; with one missing the entry is
        // dropped, even if it has a sum.
        if (prd.НомерПРД.isEmpty() || prd.ДатаПРД.isEmpty())
            continue;
        const Out n = sf.add(u"СвПРД"_s);
        n.set(u"НомерПРД"_s, prd.НомерПРД);
        n.set(u"ДатаПРД"_s, prd.ДатаПРД);
        n.nonEmpty(u"СуммаПРД"_s, prd.СуммаПРД);
    }
    for (const TSCHFDOPPR_User& buyer : i.СвПокуп)
        AddUser(sf, u"СвПокуп"_s, buyer);
    WriteExtension1(sf, i.ДопСвФХЖ1);
    for (const TDetailsDocumentsShipment& d : i.ДокПодтвОтгр) {
        const Out n = sf.add(u"ДокПодтвОтгр"_s);
        n.set(u"НаимДокОтгр"_s, d.НаимДокОтгр);
        n.set(u"НомДокОтгр"_s, d.НомДокОтгр);
        n.nonEmpty(u"ДатаДокОтгр"_s, d.ДатаДокОтгр);
    }
    AddIField(sf, i.ИнфПолФХЖ1);
}

bool HasExtensions(const TExtensions& e)
{
    // The texts are joined so that one test finds any of them. A field added to TExtensions has to
    // be added here too, or a row holding only that field would lose its ДопСведТов.
    const QString texts = e.ДопПризн + e.НаимЕдИзм + e.КрНаимСтрПр + e.НадлОтп + e.ХарактерТов + e.СортТов
        + e.АртикулТов + e.КодТов + e.КодКат + e.КодВидТов;
    return (e.ПрТовРаб >= 1 && e.ПрТовРаб <= 5) || !texts.trimmed().isEmpty() || !e.СведПрослеж.empty()
        || !e.НомСредИдентТов.empty();
}

void WriteExtensions(const Out& row, const TExtensions& e)
{
    // Every part of ДопСведТов is optional, so it opens whenever it holds anything: marking codes and
    // traceability alone are not lost.
    if (!HasExtensions(e))
        return;
    const Out n = row.add(u"ДопСведТов"_s);
    // The same 1 to 5 range as in HasExtensions, and the two must stay in step. The 0 that the
    // reader stores for an absent or unusable value ends up as no attribute.
    if (e.ПрТовРаб >= 1 && e.ПрТовРаб <= 5)
        n.set(u"ПрТовРаб"_s, QString::number(e.ПрТовРаб));
    n.opt(u"ДопПризн"_s, e.ДопПризн, 1, 4);
    n.opt(u"КодТов"_s, e.КодТов, 1, 255);
    n.opt(u"НаимЕдИзм"_s, e.НаимЕдИзм, 1, 255);
    n.opt(u"КрНаимСтрПр"_s, e.КрНаимСтрПр, 1, 255);
    n.nonEmpty(u"НадлОтп"_s, e.НадлОтп);
    n.nonEmpty(u"ХарактерТов"_s, e.ХарактерТов);
    n.opt(u"СортТов"_s, e.СортТов, 1, 10);
    n.opt(u"АртикулТов"_s, e.АртикулТов, 1, 50);
    n.exact(u"КодКат"_s, e.КодКат, 27);
    n.exact(u"КодВидТов"_s, e.КодВидТов, 10);
    for (const TInformationProductSubjectTraceability& t : e.СведПрослеж) {
        const Out p = n.add(u"СведПрослеж"_s);
        p.set(u"НомТовПрослеж"_s, t.НомТовПрослеж);
        p.set(u"ЕдИзмПрослеж"_s, t.ЕдИзмПрослеж);
        p.set(u"НаимЕдИзмПрослеж"_s, t.НаимЕдИзмПрослеж);
        p.set(u"КолВЕдПрослеж"_s, t.КолВЕдПрослеж);
        p.opt(u"ДопПрослеж"_s, t.ДопПрослеж, 1, 255);
    }
    for (const TIdentificationNumber& id : e.НомСредИдентТов) {
        const Out p = n.add(u"НомСредИдентТов"_s);
        p.opt(u"ИдентТрансУпак"_s, id.ИдентТрансУпак, 1, 255);
        // These are elements, not attributes, so the length is checked by hand. An empty code or
        // one over 255 is skipped alone and the rest of the list is still written.
        for (const QString& code : id.КИЗ) {
            if (FnsXml::CharCount(code) >= 1 && FnsXml::CharCount(code) <= 255)
                p.add(u"КИЗ"_s).setText(code);
        }
        for (const QString& pack : id.НомУпак) {
            if (FnsXml::CharCount(pack) >= 1 && FnsXml::CharCount(pack) <= 255)
                p.add(u"НомУпак"_s).setText(pack);
        }
    }
}

void WriteItem(const Out& table, const TNInvoice_Item& item)
{
    const Out row = table.add(u"СведТов"_s);
    row.set(u"НомСтр"_s, item.НомСтр);
    row.set(u"НаимТов"_s, item.НаимТов);
    // A unit code is taken only with 3 or 4 characters. With any other length, also when empty,
    // the one-character substitute is tried instead.
    const int unit = CharCount(item.ОКЕИ_Тов);
    if (unit == 3 || unit == 4)
        row.set(u"ОКЕИ_Тов"_s, item.ОКЕИ_Тов);
    else
        row.exact(u"ДефОКЕИ_Тов"_s, item.ДефОКЕИ_Тов, 1);
    row.nonEmpty(u"КолТов"_s, item.КолТов);
    // TwoPlaces turns an empty text into "0.00", so without this test a price that was never given
    // would be written as zero. "12.5" goes out as "12.50". The two cost fields below are guarded
    // for the same reason.
    if (!item.ЦенаТов.isEmpty())
        row.set(u"ЦенаТов"_s, TwoPlaces(item.ЦенаТов));
    if (!item.СтТовБезНДС.isEmpty())
        row.set(u"СтТовБезНДС"_s, TwoPlaces(item.СтТовБезНДС));
    row.nonEmpty(u"НалСт"_s, item.НалСт);
    if (!item.СтТовУчНал.isEmpty())
        row.set(u"СтТовУчНал"_s, TwoPlaces(item.СтТовУчНал));

    // Unlike the price, excise is written for every row: either the fixed words or an amount. An
    // empty field therefore becomes СумАкциз "0.00".
    const Out excise = row.add(u"Акциз"_s);
    if (sameNoCase(item.Акциз, kNoExcise))
        excise.add(u"БезАкциз"_s).setText(kNoExcise);
    else
        excise.add(u"СумАкциз"_s).setText(TwoPlaces(item.Акциз));

    const Out tax = row.add(u"СумНал"_s);
    // The words in either the tax or the rate are enough, and they win over an amount. A row with
    // rate "без НДС" and an empty tax gets БезНДС rather than "0.00".
    if (sameNoCase(item.СумНал, kNoTax) || sameNoCase(item.НалСт, kNoTax))
        tax.add(u"БезНДС"_s).setText(kNoTax);
    else
        tax.add(u"СумНал"_s).setText(TwoPlaces(item.СумНал));

    for (const TCustomsDeclarationDetails& td : item.СвТД) {
        // A declaration needs a country code or its substitute; an entry with only НомерТД is
        // dropped.
        if (td.КодПроисх.isEmpty() && td.ДефКодПроисх.isEmpty())
            continue;
        const Out n = row.add(u"СвТД"_s);
        if (!td.КодПроисх.isEmpty()) {
            QString code;
            AddLeft(td.КодПроисх, 3, code);
            n.set(u"КодПроисх"_s, code);
        }
        n.nonEmpty(u"НомерТД"_s, td.НомерТД);
        // The substitute is written only when there is no real code, so the two attributes never
        // appear together.
        if (td.КодПроисх.isEmpty())
            n.set(u"ДефКодПроисх"_s, td.ДефКодПроисх);
    }
    // The schema puts ДопСведТов before the row's text information.
    WriteExtensions(row, item.ДопСведТов);
    // Entry i of one list belongs to entry i of the other. If a list is missing or the sizes
    // differ, the pairing is unknown and the row's text information is left out whole.
    if (item.Идентиф && item.Значен && item.Идентиф->size() == item.Значен->size())
        AddTextPairs(row, u"ИнфПолФХЖ2"_s, item.Идентиф, item.Значен);
}

void WriteTable(const Out& doc, const TNSCHFDOPPR_InvoiceTable& t)
{
    const Out table = doc.add(u"ТаблСчФакт"_s);
    for (const TNInvoice_Item& item : t.СведТов)
        WriteItem(table, item);
    // The totals are taken from the record and not summed from the rows. They are written even
    // when empty, and then read "0.00".
    const Out total = table.add(u"ВсегоОпл"_s);
    total.set(u"СтТовБезНДСВсего"_s, TwoPlaces(t.СтТовБезНДСВсего));
    total.set(u"СтТовУчНалВсего"_s, TwoPlaces(t.СтТовУчНалВсего));
    const Out tax = total.add(u"СумНалВсего"_s);
    // Only the total's own text decides here. Rows without tax do not turn the total into БезНДС.
    if (sameNoCase(t.СумНалВсего, kNoTax))
        tax.add(u"БезНДС"_s).setText(kNoTax);
    else
        tax.add(u"СумНал"_s).setText(TwoPlaces(t.СумНалВсего));
    if (!t.КолНеттоВс.trimmed().isEmpty())
        total.add(u"КолНеттоВс"_s).setText(t.КолНеттоВс.trimmed());
}

void WritePerson(const Out& svPer, const TInformationAboutPersonHandingOverGoods& p)
{
    // The surname alone tells whether a person is there: an employee with a position but no
    // surname is passed over in favour of the next kind. With no surname anywhere, СвЛицПер is not
    // written.
    const TEmployeeOrganization& employee = p.РабОргПрод;
    const TRepresentativeOrganizationHandingOver& rep = p.ИнЛицо.ПредОргПер;
    const TIndividualEntrustedHandingOver& individual = p.ИнЛицо.ФЛПер;
    // СвЛицПер names one person: the first that has a surname, the one the print form shows.
    if (!employee.ФИО.Фамилия.isEmpty()) {
        AddEmployee(svPer.add(u"СвЛицПер"_s).add(u"РабОргПрод"_s), employee);
    } else if (!rep.ФИО.Фамилия.isEmpty()) {
        const Out n = svPer.add(u"СвЛицПер"_s).add(u"ИнЛицо"_s).add(u"ПредОргПер"_s);
        n.set(u"Должность"_s, rep.Должность);
        n.opt(u"ИныеСвед"_s, rep.ИныеСвед, 1, 255);
        n.set(u"НаимОргПер"_s, rep.НаимОргПер);
        n.opt(u"ОснДоверОргПер"_s, rep.ОснДоверОргПер, 1, 120);
        n.opt(u"ОснПолнПредПер"_s, rep.ОснПолнПредПер, 1, 120);
        AddPerson(n, rep.ФИО);
    } else if (!individual.ФИО.Фамилия.isEmpty()) {
        const Out n = svPer.add(u"СвЛицПер"_s).add(u"ИнЛицо"_s).add(u"ФЛПер"_s);
        n.opt(u"ИныеСвед"_s, individual.ИныеСвед, 1, 255);
        n.opt(u"ОснДоверФЛ"_s, individual.ОснДоверФЛ, 1, 120);
        AddPerson(n, individual.ФИО);
    }
}

// The carrier's address: the ГАР code first, then a foreign address, then a Russian one. A region code of
// one character gets its leading zero; other lengths than two cannot be a region and are left out.
void WriteCarrierAddress(const Out& carrier, const TAddress_Info& a)
{
    const bool gar = CharCount(a.КодГАР) >= 1 && CharCount(a.КодГАР) <= 36;
    // A foreign or Russian address counts only by its country or region code. A street or city
    // without either gives no Адрес.
    if (!gar && a.КодСтр.isEmpty() && a.КодРегион.isEmpty())
        return;
    const Out adr = carrier.add(u"Адрес"_s);
    if (gar) {
        adr.add(u"КодГАР"_s).setText(a.КодГАР);
    } else if (!a.КодСтр.isEmpty()) {
        const Out n = adr.add(u"АдрИнф"_s);
        n.set(u"КодСтр"_s, a.КодСтр);
        n.set(u"АдрТекст"_s, a.АдрТекст);
    } else {
        const Out n = adr.add(u"АдрРФ"_s);
        n.exact(u"Индекс"_s, a.Индекс, 6);
        // The early return ensures that the region code is not empty here. "5" becomes "05", "77"
        // stays, and "123" leaves the attribute out while the rest of the address is still
        // written.
        const int region = CharCount(a.КодРегион);
        if (region == 1)
            n.set(u"КодРегион"_s, u'0' + a.КодРегион);
        else if (region == 2)
            n.set(u"КодРегион"_s, a.КодРегион);
        AddAddressParts(n, a);
    }
}

void WriteCarrier(const Out& tranGruz, const TSCHFDOPPR_User& c)
{
    const TSCHFDOPPR_IdentInfo& id = c.ИдСв;
    // WriteTransport makes the same three tests to decide whether ТранГруз opens, so change both
    // together. They are independent of each other: each kind that is present gets its element in
    // ИдСв.
    const bool ip = !id.СвИП.ФИО.Фамилия.isEmpty();
    const bool ul = !id.СвЮЛУч.ИННЮЛ.isEmpty();
    const bool other = !id.СвЮлНеУч.НаимОрг.isEmpty();
    if (!ip && !ul && !other)
        return;
    const Out n = tranGruz.add(u"Перевозчик"_s);
    AddPartyAttributes(n, c);
    const Out idSv = n.add(u"ИдСв"_s);
    if (ip)
        AddEntrepreneur(idSv.add(u"СвИП"_s), id.СвИП);
    if (ul)
        AddOrganisation(idSv.add(u"СвЮЛУч"_s), id.СвЮЛУч);
    if (other) {
        // The element is СвИнНеУч although the record's field is called СвЮлНеУч.
        const Out p = idSv.add(u"СвИнНеУч"_s);
        p.set(u"НаимОрг"_s, id.СвЮлНеУч.НаимОрг);
        p.opt(u"ИныеСвед"_s, id.СвЮлНеУч.ИныеСвед, 1, 255);
    }
    WriteCarrierAddress(n, c.Адрес);
    const TContacts& contact = c.Контакт;
    const auto within = [](const QString& v) { return CharCount(v) >= 1 && CharCount(v) <= 255; };
    // Tested before the add so that a carrier with neither a usable phone nor a usable e-mail gets
    // no empty Контакт.
    if (within(contact.Тлф) || within(contact.ЭлПочта)) {
        const Out p = n.add(u"Контакт"_s);
        p.opt(u"Тлф"_s, contact.Тлф, 1, 255);
        p.opt(u"ЭлПочта"_s, contact.ЭлПочта, 1, 255);
    }
    const TBankInformation& b = c.БанкРекв;
    const int account = CharCount(b.НомерСчета);
    // A number of 1 to 20 characters or any bank detail opens the block. A number of 25 characters
    // with no bank details does not.
    if ((account >= 1 && account <= 20) || !(b.НаимБанк + b.БИК + b.КорСчет).isEmpty()) {
        const Out p = n.add(u"БанкРекв"_s);
        p.opt(u"НомерСчета"_s, b.НомерСчета, 1, 20);
        const Out bank = p.add(u"СвБанк"_s);
        bank.nonEmpty(u"НаимБанк"_s, b.НаимБанк);
        bank.exact(u"БИК"_s, b.БИК, 9);
        bank.opt(u"КорСчет"_s, b.КорСчет, 1, 20);
    }
}

void WriteTransport(const Out& svPer, const TTransportAndCargo& t)
{
    const TSCHFDOPPR_IdentInfo& id = t.Перевозчик.ИдСв;
    const bool carrier = !id.СвИП.ФИО.Фамилия.isEmpty() || !id.СвЮЛУч.ИННЮЛ.isEmpty() || !id.СвЮлНеУч.НаимОрг.isEmpty();
    // Any one of description, waybills or carrier is enough. Checking all three first avoids an
    // empty ТранГруз.
    if (t.СвТранГруз.isEmpty() && !HaveCount(t.НомТранНакл) && !carrier)
        return;
    const Out n = svPer.add(u"ТранГруз"_s);
    n.opt(u"СвТранГруз"_s, t.СвТранГруз, 1, 1000);
    if (t.НомТранНакл) {
        const QStringList& numbers = *t.НомТранНакл;
        // The number list sets how many waybills are written; dates are matched by index and
        // surplus dates are ignored.
        for (qsizetype i = 0; i < numbers.size(); ++i) {
            // A number without its date gets an empty date rather than a read past the date list.
            const QString date = t.ДатаТранНакл && i < t.ДатаТранНакл->size() ? t.ДатаТранНакл->at(i) : QString();
            const Out w = n.add(u"ТранНакл"_s);
            w.set(u"НомТранНакл"_s, numbers.at(i));
            w.set(u"ДатаТранНакл"_s, date);
        }
    }
    WriteCarrier(n, t.Перевозчик);
}

void WriteTransfer(const Out& doc, TNSCHFDOPPR_onFact3& f)
{
    TNInformationShippingGoods& s = f.СвПер;
    const Out transfer = doc.add(u"СвПродПер"_s);
    const Out svPer = transfer.add(u"СвПер"_s);
    svPer.set(u"СодОпер"_s, s.СодОпер);
    svPer.opt(u"ВидОпер"_s, s.ВидОпер, 1, 255);
    svPer.exact(u"ДатаПер"_s, s.ДатаПер, 10);
    svPer.nonEmpty(u"ДатаНач"_s, s.ДатаНач);
    svPer.nonEmpty(u"ДатаОкон"_s, s.ДатаОкон);
    // The loop takes the entries by reference because the default name is stored back in the
    // record. The default applies to entries that exist: an empty list writes no ОснПер.
    for (TBasisShippingType& b : s.ОснПер) {
        if (b.НаимОсн.isEmpty())
            b.НаимОсн = u"Без документа-основания"_s;
        const Out n = svPer.add(u"ОснПер"_s);
        n.set(u"НаимОсн"_s, b.НаимОсн);
        n.opt(u"НомОсн"_s, b.НомОсн, 1, 255);
        n.exact(u"ДатаОсн"_s, b.ДатаОсн, 10);
        n.nonEmpty(u"ДопСвОсн"_s, b.ДопСвОсн);
        n.nonEmpty(u"ИдентОсн"_s, b.ИдентОсн);
    }
    WritePerson(svPer, s.СвЛицПер);
    WriteTransport(svPer, s.ТранГруз);
    // СвПерВещи is the element and СвПерВещ an attribute inside it; the names differ by one
    // letter.
    if (!s.ДатаПерВещ.isEmpty() || !s.СвПерВещ.isEmpty()) {
        const Out n = svPer.add(u"СвПерВещи"_s);
        n.nonEmpty(u"ДатаПерВещ"_s, s.ДатаПерВещ);
        n.nonEmpty(u"СвПерВещ"_s, s.СвПерВещ);
    }
    // Goes under СвПродПер, beside СвПер, which is where ReadTransfer looks for it.
    AddIField(transfer, f.ИнфПолФХЖ3, u"ИнфПолФХЖ3"_s);
}

void WriteDocument(const Out& root, TNSCHFDOPPR& rec)
{
    const Out doc = root.add(u"Документ"_s);
    AddSellerDocumentAttributes(doc, rec, u"СЧФ"_s);

    WriteInvoiceInfo(doc, rec.СвСчФакт);
    WriteTable(doc, rec.ТаблСчФакт);
    // The transfer block goes out for these two functions only, matched exactly. With any other
    // value СвПродПер is not written, even if the record has it filled.
    if (rec.Функция == u"СЧФДОП"_s || rec.Функция == u"ДОП"_s)
        WriteTransfer(doc, rec.СвПродПер);
    AddSigners(doc, rec.Подписант, true);
}

} // namespace

bool ON_NSCHFDOPPR_Read(const QString& fileName, TNSCHFDOPPR& rec, QString& error, QStringList*)
{
    // Runs before the file is looked at, so a read that fails has already dropped the record's old
    // rows and payments.
    INIT(rec);
    return ReadTitleFrame(fileName, u"Документ"_s, rec, error, [&rec](const Node& doc) { ReadDocument(doc, rec); });
}

bool ON_NSCHFDOPPR_Save(const QString& fileName, TNSCHFDOPPR& rec, QString& error, QStringList* log)
{
    // The callback changes rec while the document is built, so those changes stay in the caller's
    // record whatever the save returns.
    return WriteTitleFrame(fileName, rec, u"ON_NSCHFDOPPR"_s, u" @ON_NSCHFDOPPR_Save "_s,
        u"ON_NSCHFDOPPR_1_997_01_05_01_02.xsd"_s, error, log, [&rec](const Out& root) { WriteDocument(root, rec); });
}

// Releases the optional lists and the payments but keeps the goods rows themselves, where INIT
// drops them. Each row is visited because it has two such lists of its own.
void Free_NSCHFDOPPR(TNSCHFDOPPR& rec)
{
    rec.СвСчФакт.СвПРД.clear();
    rec.СвСчФакт.ИнфПолФХЖ1.Идентиф.reset();
    rec.СвСчФакт.ИнфПолФХЖ1.Значен.reset();
    rec.СвПродПер.СвПер.ТранГруз.НомТранНакл.reset();
    rec.СвПродПер.СвПер.ТранГруз.ДатаТранНакл.reset();
    rec.СвПродПер.ИнфПолФХЖ3.Идентиф.reset();
    rec.СвПродПер.ИнфПолФХЖ3.Значен.reset();
    for (TNInvoice_Item& item : rec.ТаблСчФакт.СведТов) {
        item.Идентиф.reset();
        item.Значен.reset();
    }
}

bool ON_NSCHFDOPPOK_Read(const QString& fileName, TNSCHFDOPPOK& rec, QString& error, QStringList*)
{
    // This resets the whole record, not just chosen lists as INIT does. State-contract data the
    // caller had stored is gone after a read, since the file does not bring it back.
    Free_NSCHFDOPPOK(rec);
    return ReadBuyerTitle(fileName, rec, error);
}

// The record is const here: unlike the seller's save, this one fills in no defaults in it.
bool ON_NSCHFDOPPOK_Save(const QString& fileName, const TNSCHFDOPPOK& rec, QString& error, QStringList* log)
{
    // The buyer's state-contract block is not written.
    return WriteBuyerTitle(
        fileName, rec, u"ON_NSCHFDOPPOK"_s, u"ON_NSCHFDOPPOK_1_997_02_05_01_01.xsd"_s, true, error, log);
}

void Free_NSCHFDOPPOK(TNSCHFDOPPOK& rec)
{
    // Assigning a fresh record also resets the inherited header fields, and a field added later is
    // covered without a change here.
    rec = TNSCHFDOPPOK {};
}
