/*
 * Converts the two titles of a goods transfer, the seller's and the buyer's, between records and
 * XML. The public functions hand a lambda to ReadTitleFrame or WriteTitleFrame, and the lambda
 * fills the record from the Документ element or builds that element from the record. Reader and
 * writer of a title mirror each other, so an element or attribute added to one belongs in the
 * other too. When writing, a non-empty surname is the sign that a person handing over or receiving
 * the goods is present at all. The buyer's title points back to the seller's file through
 * ИдДокПТПр.
 */
#include "FnsTorg12.h"

using namespace Qt::StringLiterals;
using FnsXml::CharCount;
using FnsXml::Node;
using FnsXml::Out;

namespace {

// ---- seller title ----------------------------------------------------------------------------------------

void ReadContent1(const Node& content, TTOVTORGPRContentFactEconomicLife& c)
{
    // Expects an existing `content`, which the caller has tested. The parties are passed on
    // untested, whereas the two plain text elements below are assigned only when present.
    GetUserInfo_TOVTORG(content.child(u"ГрузОтпр"_s), c.ГрузОтпр);
    GetUserInfo_TOVTORG(content.child(u"ГрузПолуч"_s), c.ГрузПолуч);
    GetUserInfo_TOVTORG(content.child(u"Продавец"_s), c.Продавец);
    GetUserInfo_TOVTORG(content.child(u"Покупатель"_s), c.Покупатель);
    GetBases(content, u"Основание"_s, c.Основание);
    GetUserInfo_TOVTORG(content.child(u"Перевозчик"_s), c.Перевозчик);
    if (const Node n = content.child(u"ИдГосКон"_s))
        c.ИдГосКон = n.text();
    if (const Node n = content.child(u"ВидОперации"_s))
        c.ВидОперации = n.text();
    TInformationField& f = c.ИнфПолФХЖ1;
    GetIFieldPairs(content.child(u"ИнфПолФХЖ1"_s), f.ИдФайлИнфПол, f.Идентиф, f.Значен);
}

// Quantities, prices and sums are taken over as written, with no parsing or rounding, so WriteItem
// can give them back unchanged.
void ReadItem(const Node& n, TTOVTORG_InfoItem& i)
{
    i.НомТов = n.attr(u"НомТов"_s);
    i.НаимТов = n.attr(u"НаимТов"_s);
    i.ХарактерТов = n.attr(u"ХарактерТов"_s);
    i.СортТов = n.attr(u"СортТов"_s);
    i.АртикулТов = n.attr(u"АртикулТов"_s);
    i.КодТов = n.attr(u"КодТов"_s);
    i.НаимЕдИзм = n.attr(u"НаимЕдИзм"_s);
    i.ОКЕИ_Тов = n.attr(u"ОКЕИ_Тов"_s);
    i.ВидУпак = n.attr(u"ВидУпак"_s);
    i.Место = n.attr(u"Место"_s);
    i.КолМест = n.attr(u"КолМест"_s);
    i.Брутто = n.attr(u"Брутто"_s);
    i.НадлОтп = n.attr(u"НадлОтп"_s);
    i.НеттоПередано = n.attr(u"НеттоПередано"_s);
    i.Цена = n.attr(u"Цена"_s);
    i.СтБезНДС = n.attr(u"СтБезНДС"_s);
    i.НалСт = n.attr(u"НалСт"_s);
    i.СумНДС = n.attr(u"СумНДС"_s);
    i.СтУчНДС = n.attr(u"СтУчНДС"_s);
    i.КорСчДебет = n.attr(u"КорСчДебет"_s);
    i.КорСчКредит = n.attr(u"КорСчКредит"_s);
    // Identifiers and values land in two parallel lists: entry i of Идентиф belongs to entry i of
    // Значен.
    GetPairs(n, u"ИнфПолФХЖ2"_s, i.ИнфПолФХЖ2.Идентиф, i.ИнфПолФХЖ2.Значен);
}

void ReadContent3(const Node& n, TContentFactEconomicLife3& c)
{
    c.СодОпер = n.attr(u"СодОпер"_s);
    c.ДатаОтпуск = n.attr(u"ДатаОтпуск"_s);
    c.КолПрил = n.attr(u"КолПрил"_s);
    if (const Node lic = n.child(u"СвЛицОтпГруз"_s)) {
        // The member pointer tells the helper to look nested elements up with Node::child.
        if (const Node e = lic.child(u"РабОргПрод"_s))
            GetEmployee(e, &Node::child, c.СвЛицОтпГруз.РабОргПрод);
        // The writer gives the representative and the private person an ИнЛицо each.
        for (const Node& other : lic.children(u"ИнЛицо"_s)) {
            // Both kinds are tried in each ИнЛицо, so their order does not matter, nor whether
            // they share one. The record has a single place for each kind; with repeated elements
            // the last one stays.
            if (const Node e = other.child(u"ПредОргПер"_s))
                GetRepresentativeHandingOver(e, &Node::child, c.СвЛицОтпГруз.ИнЛицо.ПредОргПер);
            if (const Node e = other.child(u"ФЛ"_s)) {
                TPhysicalPersonShipmentGoods& f = c.СвЛицОтпГруз.ИнЛицо.ФЛ;
                f.ОснДоверФЛПер = e.attr(u"ОснДоверФЛПер"_s);
                f.ИныеСвед = e.attr(u"ИныеСвед"_s);
                GetPerson(e.child(u"ФИО"_s), f.ФИО);
            }
        }
    }
    // The two attribute names are given explicitly because a waybill is a number with a date, not
    // the identifier and value pair of the next call.
    GetPairs(n, u"ТранНакл"_s, c.НомТранНакл, c.ДатаТранНакл, u"НомТранНакл"_s, u"ДатаТранНакл"_s);
    GetPairs(n, u"ИнфПолФХЖ3"_s, c.ИнфПолФХЖ3.Идентиф, c.ИнфПолФХЖ3.Значен);
}

void ReadDocument_TOVTORGPR(const Node& doc, TTOVTORGPR& rec)
{
    // The suffix u"Пр" goes with the seller's date and time fields; the buyer's reader passes
    // u"Пок" with its own.
    GetTitleAttributes(doc, rec, u"Пр"_s, rec.ДатаИнфПр, rec.ВремИнфПр);

    if (const Node except = doc.child(u"СвДокПТПрКроме"_s)) {
        TInformationSellerExceptInformationAssortment& s = rec.СвДокПТПрКроме.СвДокПТПр;
        const Node sv = except.child(u"СвДокПТПр"_s);
        // The braces here and below assign by position. The attributes must stay in the order in
        // which the struct declares its members; swapping two of them would still compile and put
        // the values in the wrong fields.
        if (const Node n = sv.child(u"НаимДок"_s))
            s.НаимДок = {n.attr(u"ПоФактХЖ"_s), n.attr(u"НаимДокОпр"_s)};
        if (const Node n = sv.child(u"ИдентДок"_s))
            s.ИдентДок = {n.attr(u"НомДокПТ"_s), n.attr(u"ДатаДокПТ"_s)};
        if (const Node n = sv.child(u"ИспрДокПТ"_s))
            s.ИспрДокПТ = {n.attr(u"НомИспрДокПТ"_s), n.attr(u"ДатаИспрДокПТ"_s)};
        if (const Node n = sv.child(u"ДенИзм"_s))
            s.ДенИзм = {n.attr(u"КодОКВ"_s), n.attr(u"НаимОКВ"_s), n.attr(u"КурсВал"_s)};
        // Done before the test for СодФХЖ1, so a file without that element ends with no bases
        // rather than those the record held before.
        s.СодФХЖ1.Основание.clear();
        if (const Node content = sv.child(u"СодФХЖ1"_s))
            ReadContent1(content, s.СодФХЖ1);
        // СодФХЖ2 is a sibling of СвДокПТПр, so it is looked up in `except`, not in `sv`.
        if (const Node goods = except.child(u"СодФХЖ2"_s)) {
            TContentFactEconomicLife2& g = rec.СвДокПТПрКроме.СодФХЖ2;
            GetEach(goods, u"СвТов"_s, g.СвТов, ReadItem);
            if (const Node t = goods.child(u"Всего"_s)) {
                // Six totals by position again: places, gross, net, then the sum without tax, the
                // tax and the sum with tax.
                g.Всего = {t.attr(u"КолМестВс"_s), t.attr(u"БруттоВс"_s), t.attr(u"НеттоВс"_s), t.attr(u"СтБезНДСВс"_s),
                    t.attr(u"СумНДСВс"_s), t.attr(u"СтУчНДСВс"_s)};
            }
        }
    }
    if (const Node n = doc.child(u"СодФХЖ3"_s))
        ReadContent3(n, rec.СодФХЖ3);
    GetSignersArray_TOVTORG(doc, rec.Подписант);
}

// Joins one telling field of each kind of participant; a single filled one is enough. A Russian
// organization counts by its ИННЮЛ and a foreign one by its name, so a ЮЛ with a name but no ИННЮЛ
// gives false.
bool NamesSomeone(const TTOVTORGPR_User& u)
{
    return !(u.ИдСв.СвФЛ.ФИО.Фамилия + u.ИдСв.СвИП.ФИО.Фамилия + u.ИдСв.СвОрг.СвЮЛ.ИННЮЛ + u.ИдСв.СвОрг.ИнОрг.НаимОрг)
                .isEmpty();
}

void WriteContent1(const Out& sv, const TTOVTORGPRContentFactEconomicLife& c)
{
    // The order of the calls is the order of the elements in the file. XML schema sequences depend
    // on it, so a new element has to go to its place in the schema, not simply to the end.
    const Out content = sv.add(u"СодФХЖ1"_s);
    AddUser_TOVTORG(content, u"ГрузОтпр"_s, c.ГрузОтпр);
    AddUser_TOVTORG(content, u"ГрузПолуч"_s, c.ГрузПолуч);
    AddUser_TOVTORG(content, u"Продавец"_s, c.Продавец);
    AddUser_TOVTORG(content, u"Покупатель"_s, c.Покупатель);
    AddBases(content, u"Основание"_s, c.Основание);
    // The carrier is the one optional party: the four before it are handed to AddUser_TOVTORG even
    // when nothing in them is filled.
    if (NamesSomeone(c.Перевозчик))
        AddUser_TOVTORG(content, u"Перевозчик"_s, c.Перевозчик);
    if (!c.ИдГосКон.isEmpty())
        content.add(u"ИдГосКон"_s).setText(c.ИдГосКон);
    if (!c.ВидОперации.isEmpty())
        content.add(u"ВидОперации"_s).setText(c.ВидОперации);
    const TInformationField& f = c.ИнфПолФХЖ1;
    // Either part is enough: a file identifier without pairs, or pairs without an identifier,
    // still produces the element.
    if (!f.ИдФайлИнфПол.isEmpty() || HaveCount(f.Идентиф)) {
        const Out n = content.add(u"ИнфПолФХЖ1"_s);
        n.exact(u"ИдФайлИнфПол"_s, f.ИдФайлИнфПол, 36);
        AddTextPairs(n, u"ТекстИнф"_s, f.Идентиф, f.Значен);
    }
}

// `set` marks the attributes that are handed over whatever they hold, `nonEmpty` those that may be
// left out. Exchanging them changes what a line with blank fields looks like to the schema.
void WriteItem(const Out& goods, const TTOVTORG_InfoItem& i)
{
    const Out n = goods.add(u"СвТов"_s);
    n.set(u"НомТов"_s, i.НомТов);
    n.nonEmpty(u"НаимТов"_s, i.НаимТов);
    n.nonEmpty(u"ХарактерТов"_s, i.ХарактерТов);
    n.nonEmpty(u"СортТов"_s, i.СортТов);
    n.nonEmpty(u"АртикулТов"_s, i.АртикулТов);
    n.nonEmpty(u"КодТов"_s, i.КодТов);
    n.set(u"НаимЕдИзм"_s, i.НаимЕдИзм);
    n.set(u"ОКЕИ_Тов"_s, i.ОКЕИ_Тов);
    n.nonEmpty(u"ВидУпак"_s, i.ВидУпак);
    n.nonEmpty(u"Место"_s, i.Место);
    n.nonEmpty(u"КолМест"_s, i.КолМест);
    n.nonEmpty(u"Брутто"_s, i.Брутто);
    n.nonEmpty(u"НадлОтп"_s, i.НадлОтп);
    n.set(u"НеттоПередано"_s, i.НеттоПередано);
    n.nonEmpty(u"Цена"_s, i.Цена);
    n.nonEmpty(u"СтБезНДС"_s, i.СтБезНДС);
    n.nonEmpty(u"НалСт"_s, i.НалСт);
    n.nonEmpty(u"СумНДС"_s, i.СумНДС);
    n.set(u"СтУчНДС"_s, i.СтУчНДС);
    n.nonEmpty(u"КорСчДебет"_s, i.КорСчДебет);
    n.nonEmpty(u"КорСчКредит"_s, i.КорСчКредит);
    // Both lists must have entries, since a pair needs its identifier and its value.
    if (HaveCount(i.ИнфПолФХЖ2.Идентиф) && HaveCount(i.ИнфПолФХЖ2.Значен))
        AddTextPairs(n, u"ИнфПолФХЖ2"_s, i.ИнфПолФХЖ2.Идентиф, i.ИнфПолФХЖ2.Значен);
}

void WriteContent3(const Out& doc, const TContentFactEconomicLife3& c)
{
    const Out n = doc.add(u"СодФХЖ3"_s);
    n.set(u"СодОпер"_s, c.СодОпер);
    n.nonEmpty(u"ДатаОтпуск"_s, c.ДатаОтпуск);
    n.nonEmpty(u"КолПрил"_s, c.КолПрил);

    const TEmployeeOrganization& emp = c.СвЛицОтпГруз.РабОргПрод;
    const TRepresentativeOrganizationShipmentGoods& rep = c.СвЛицОтпГруз.ИнЛицо.ПредОргПер;
    const TPhysicalPersonShipmentGoods& ind = c.СвЛицОтпГруз.ИнЛицо.ФЛ;
    // The container is opened only when at least one of the three has a surname, so no empty
    // СвЛицОтпГруз is written. Details of a person without a surname, such as the position alone,
    // are not written.
    if (!emp.ФИО.Фамилия.isEmpty() || !rep.ФИО.Фамилия.isEmpty() || !ind.ФИО.Фамилия.isEmpty()) {
        const Out lic = n.add(u"СвЛицОтпГруз"_s);
        if (!emp.ФИО.Фамилия.isEmpty()) {
            const Out e = lic.add(u"РабОргПрод"_s);
            e.set(u"Должность"_s, emp.Должность);
            e.opt(u"ИныеСвед"_s, emp.ИныеСвед, 1, 255);
            e.opt(u"ОснПолн"_s, emp.ОснПолн, 1, 255);
            AddPerson(e, emp.ФИО);
        }
        if (!rep.ФИО.Фамилия.isEmpty()) {
            // The representative and the private person each open an ИнЛицо of their own. With
            // both surnames filled and no employee, one СвЛицОтпГруз holds two ИнЛицо, which the
            // loop in ReadContent3 puts back into one record.
            const Out e = lic.add(u"ИнЛицо"_s).add(u"ПредОргПер"_s);
            e.set(u"Должность"_s, rep.Должность);
            e.set(u"НаимОргПер"_s, rep.НаимОргПер);
            e.opt(u"ИныеСвед"_s, rep.ИныеСвед, 1, 255);
            e.opt(u"ОснДоверОргПер"_s, rep.ОснДоверОргПер, 1, 120);
            e.opt(u"ОснПолнПредПер"_s, rep.ОснПолнПредПер, 1, 120);
            AddPerson(e, rep.ФИО);
        }
        if (!ind.ФИО.Фамилия.isEmpty()) {
            const Out e = lic.add(u"ИнЛицо"_s).add(u"ФЛ"_s);
            e.opt(u"ОснДоверФЛПер"_s, ind.ОснДоверФЛПер, 1, 120);
            e.opt(u"ИныеСвед"_s, ind.ИныеСвед, 1, 255);
            AddPerson(e, ind.ФИО);
        }
    }
    // Uses the same attribute names as the GetPairs call in ReadContent3; a change on one side
    // alone would lose the waybills on reading back.
    AddTextPairs(n, u"ТранНакл"_s, c.НомТранНакл, c.ДатаТранНакл, u"НомТранНакл"_s, u"ДатаТранНакл"_s);
    AddTextPairs(n, u"ИнфПолФХЖ3"_s, c.ИнфПолФХЖ3.Идентиф, c.ИнфПолФХЖ3.Значен);
}

void WriteDocument_TOVTORGPR(const Out& root, const TTOVTORGPR& rec)
{
    const Out doc = root.add(u"Документ"_s);
    AddTitleAttributes(doc, rec, u"Пр"_s, rec.ДатаИнфПр, rec.ВремИнфПр);

    // Holds both the document's details and its goods; СодФХЖ3 and the signers follow as its
    // siblings under Документ.
    const Out except = doc.add(u"СвДокПТПрКроме"_s);
    const TInformationSellerExceptInformationAssortment& s = rec.СвДокПТПрКроме.СвДокПТПр;
    const Out sv = except.add(u"СвДокПТПр"_s);
    const Out name = sv.add(u"НаимДок"_s);
    name.set(u"ПоФактХЖ"_s, s.НаимДок.ПоФактХЖ);
    name.set(u"НаимДокОпр"_s, s.НаимДок.НаимДокОпр);
    const Out ident = sv.add(u"ИдентДок"_s);
    ident.nonEmpty(u"НомДокПТ"_s, s.ИдентДок.НомДокПТ);
    ident.set(u"ДатаДокПТ"_s, s.ИдентДок.ДатаДокПТ);
    // The correction's number decides: a correction date without a number is not written.
    if (!s.ИспрДокПТ.НомИспрДокПТ.isEmpty()) {
        const Out fix = sv.add(u"ИспрДокПТ"_s);
        fix.set(u"НомИспрДокПТ"_s, s.ИспрДокПТ.НомИспрДокПТ);
        fix.set(u"ДатаИспрДокПТ"_s, s.ИспрДокПТ.ДатаИспрДокПТ);
    }
    const Out money = sv.add(u"ДенИзм"_s);
    money.set(u"КодОКВ"_s, s.ДенИзм.КодОКВ);
    money.nonEmpty(u"НаимОКВ"_s, s.ДенИзм.НаимОКВ);
    money.nonEmpty(u"КурсВал"_s, s.ДенИзм.КурсВал);
    WriteContent1(sv, s.СодФХЖ1);

    const TContentFactEconomicLife2& g = rec.СвДокПТПрКроме.СодФХЖ2;
    const Out goods = except.add(u"СодФХЖ2"_s);
    // Lines keep the order of the list, and НомТов is written as stored, not counted anew. An
    // empty list leaves СодФХЖ2 without any СвТов.
    for (const TTOVTORG_InfoItem& item : g.СвТов)
        WriteItem(goods, item);
    const TTotalDocument& t = g.Всего;
    // The joined text is empty only when all six totals are. A single СтУчНДСВс of "120.00" is
    // enough for Всего to be written, and so is a "0", because the texts are tested and not their
    // amounts.
    if (!(t.КолМестВс + t.БруттоВс + t.НеттоВс + t.СтБезНДСВс + t.СумНДСВс + t.СтУчНДСВс).isEmpty()) {
        const Out total = goods.add(u"Всего"_s);
        total.nonEmpty(u"КолМестВс"_s, t.КолМестВс);
        total.nonEmpty(u"БруттоВс"_s, t.БруттоВс);
        total.nonEmpty(u"НеттоВс"_s, t.НеттоВс);
        total.nonEmpty(u"СтБезНДСВс"_s, t.СтБезНДСВс);
        total.nonEmpty(u"СумНДСВс"_s, t.СумНДСВс);
        total.nonEmpty(u"СтУчНДСВс"_s, t.СтУчНДСВс);
    }

    WriteContent3(doc, rec.СодФХЖ3);
    AddSigners_TOVTORG(doc, rec.Подписант);
}

// ---- buyer title -----------------------------------------------------------------------------------------

void ReadDocument_TOVTORGPOK(const Node& doc, TTOVTORGPOK& rec)
{
    GetTitleAttributes(doc, rec, u"Пок"_s, rec.ДатаИнфПок, rec.ВремИнфПок);
    // These attribute names end in Пр although this is the buyer's title, because they identify
    // the seller's file being answered.
    GetIdentificationFile(
        doc.child(u"ИдДокПТПр"_s), rec.ИдДокПТПр, u"ИдФайлИнфПр"_s, u"ДатаФайлИнфПр"_s, u"ВремФайлИнфПр"_s);

    if (const Node content = doc.child(u"СодФХЖ4"_s)) {
        TContentFactEconomicLife4& c = rec.СодФХЖ4;
        c.НаимДокОпрПр = content.attr(u"НаимДокОпрПр"_s);
        c.НомДокПТПр = content.attr(u"НомДокПТПр"_s);
        c.ДатаДокПТПр = content.attr(u"ДатаДокПТПр"_s);
        c.ВидОперации = content.child(u"ВидОперации"_s).text();
        // Emptied before GetIFieldPairs fills it, so the pairs of this file do not mix with
        // earlier ones.
        c.ИнфПолФХЖ4 = {};
        TInformationField& f = c.ИнфПолФХЖ4;
        GetIFieldPairs(content.child(u"ИнфПолФХЖ4"_s), f.ИдФайлИнфПол, f.Идентиф, f.Значен);
        if (const Node got = content.child(u"ГрузПолучил"_s)) {
            TInformationAcceptanceGoods_TOVTORGPOK& a = c.ГрузПолучил;
            a.СодОпер = got.attr(u"СодОпер"_s);
            a.ДатаПолуч = got.attr(u"ДатаПолуч"_s);
            // The writer gives each receiving person a СвЛицПолГруз of its own.
            for (const Node& lic : got.children(u"СвЛицПолГруз"_s)) {
                if (const Node e = lic.child(u"РабОргПок"_s))
                    GetEmployee(e, &Node::child, a.СвЛицПолГруз.РабОргПок);
                // May be a missing node when this СвЛицПолГруз names an employee; the two lookups
                // on it then find nothing.
                const Node other = lic.child(u"ИнЛицо"_s);
                if (const Node e = other.child(u"ПредОргПол"_s)) {
                    // Read attribute by attribute because the names end in Пол, where the seller's
                    // representative has Пер. The record also has no ИнЛицо level here: ПредОргПол
                    // and ФЛ lie directly in СвЛицПолГруз.
                    TRepresentativeOrganizationReceiveGoods_TOVTORG& r = a.СвЛицПолГруз.ПредОргПол;
                    r.Должность = e.attr(u"Должность"_s);
                    r.ИныеСвед = e.attr(u"ИныеСвед"_s);
                    r.НаимОргПол = e.attr(u"НаимОргПол"_s);
                    r.ОснДоверОргПол = e.attr(u"ОснДоверОргПол"_s);
                    r.ОснПолнПредПол = e.attr(u"ОснПолнПредПол"_s);
                    GetPerson(e.child(u"ФИО"_s), r.ФИО);
                }
                if (const Node e = other.child(u"ФЛ"_s)) {
                    TIndividualReceiveGoods_TOVTORG& f = a.СвЛицПолГруз.ФЛ;
                    f.ОснДоверФЛ = e.attr(u"ОснДоверФЛ"_s);
                    f.ИныеСвед = e.attr(u"ИныеСвед"_s);
                    GetPerson(e.child(u"ФИО"_s), f.ФИО);
                }
            }
        }
    }
    GetSignersArray_TOVTORG(doc, rec.Подписант);
}

void WriteDocument_TOVTORGPOK(const Out& root, const TTOVTORGPOK& rec)
{
    const Out doc = root.add(u"Документ"_s);
    AddTitleAttributes(doc, rec, u"Пок"_s, rec.ДатаИнфПок, rec.ВремИнфПок);

    const Out id = doc.add(u"ИдДокПТПр"_s);
    id.set(u"ИдФайлИнфПр"_s, rec.ИдДокПТПр.ИдФайлИнфПр);
    id.nonEmpty(u"ДатаФайлИнфПр"_s, rec.ИдДокПТПр.ДатаФайлИнфПр);
    id.nonEmpty(u"ВремФайлИнфПр"_s, rec.ИдДокПТПр.ВремФайлИнфПр);
    // One ЭП element for each signature, in the order of the list; with no signatures none is
    // added.
    for (const QString& sig : rec.ИдДокПТПр.ЭП)
        id.add(u"ЭП"_s).setText(sig);

    const TContentFactEconomicLife4& c = rec.СодФХЖ4;
    const Out content = doc.add(u"СодФХЖ4"_s);
    content.set(u"НаимДокОпрПр"_s, c.НаимДокОпрПр);
    content.nonEmpty(u"НомДокПТПр"_s, c.НомДокПТПр);
    content.set(u"ДатаДокПТПр"_s, c.ДатаДокПТПр);

    const TInformationAcceptanceGoods_TOVTORGPOK& a = c.ГрузПолучил;
    // Added whether or not a receiver is known; only the persons inside it depend on a surname.
    const Out got = content.add(u"ГрузПолучил"_s);
    got.set(u"СодОпер"_s, a.СодОпер);
    got.nonEmpty(u"ДатаПолуч"_s, a.ДатаПолуч);
    const TInformationPersonReceiveGoods_TOVTORG& p = a.СвЛицПолГруз;
    // Unlike in the seller's title, where one container holds all, each person here opens a
    // СвЛицПолГруз. With all three surnames filled, ГрузПолучил gets three of them, which the
    // reader's loop gathers into one record.
    if (!p.РабОргПок.ФИО.Фамилия.isEmpty()) {
        const Out e = got.add(u"СвЛицПолГруз"_s).add(u"РабОргПок"_s);
        e.set(u"Должность"_s, p.РабОргПок.Должность);
        e.nonEmpty(u"ИныеСвед"_s, p.РабОргПок.ИныеСвед);
        e.nonEmpty(u"ОснПолн"_s, p.РабОргПок.ОснПолн);
        AddPerson(e, p.РабОргПок.ФИО);
    }
    if (!p.ПредОргПол.ФИО.Фамилия.isEmpty()) {
        const Out e = got.add(u"СвЛицПолГруз"_s).add(u"ИнЛицо"_s).add(u"ПредОргПол"_s);
        e.set(u"Должность"_s, p.ПредОргПол.Должность);
        e.nonEmpty(u"НаимОргПол"_s, p.ПредОргПол.НаимОргПол);
        e.nonEmpty(u"ИныеСвед"_s, p.ПредОргПол.ИныеСвед);
        e.nonEmpty(u"ОснДоверОргПол"_s, p.ПредОргПол.ОснДоверОргПол);
        e.nonEmpty(u"ОснПолнПредПол"_s, p.ПредОргПол.ОснПолнПредПол);
        AddPerson(e, p.ПредОргПол.ФИО);
    }
    if (!p.ФЛ.ФИО.Фамилия.isEmpty()) {
        const Out e = got.add(u"СвЛицПолГруз"_s).add(u"ИнЛицо"_s).add(u"ФЛ"_s);
        // For the private person ИныеСвед goes through `set`, while for the employee and the
        // representative it is optional.
        e.set(u"ИныеСвед"_s, p.ФЛ.ИныеСвед);
        e.nonEmpty(u"ОснДоверФЛ"_s, p.ФЛ.ОснДоверФЛ);
        AddPerson(e, p.ФЛ.ФИО);
    }

    // A text of 1 to 255 characters is written. An empty one or one of 256 is left out without a
    // message, so the caller has to check the length if the user should learn of it.
    if (const int length = CharCount(c.ВидОперации); length >= 1 && length <= 255)
        content.add(u"ВидОперации"_s).setText(c.ВидОперации);
    const TInformationField& f = c.ИнфПолФХЖ4;
    AddIFieldPairs(content, u"ИнфПолФХЖ4"_s, f.ИдФайлИнфПол, f.Идентиф, f.Значен);

    AddSigners_TOVTORG(doc, rec.Подписант);
}

} // namespace

// The unnamed last parameter accepts a log like the other functions do, but nothing is written to
// it.
bool TOVTORG_Read(const QString& fileName, TTOVTORGPR& rec, QString& error, QStringList*)
{
    return ReadTitleFrame(
        fileName, u"Документ"_s, rec, error, [&rec](const Node& doc) { ReadDocument_TOVTORGPR(doc, rec); });
}

bool TOVTORGPR_Save(const QString& fileName, const TTOVTORGPR& rec, QString& error, QStringList* log)
{
    // The prefix and the schema name belong together. The schema name equals XSD_DP_TOVTORGPR in
    // FnsSchema.h, so a new format version has to change both places.
    return WriteTitleFrame(fileName, rec, u"DP_TOVTORGPR_"_s, u" @TOVTORGPR_Save "_s,
        u"DP_TOVTORGPR_1_992_01_05_01_04.xsd"_s, error, log,
        [&rec](const Out& root) { WriteDocument_TOVTORGPR(root, rec); });
}

// Empties only the lists and pair fields. Plain fields such as the file identifier and the totals
// stay, so this does not make a blank record, as TOVTORGPOK_Free does. The pairs of the goods
// lines go together with the lines.
void TOVTORGPR_Free(TTOVTORGPR& rec)
{
    TTOVTORGPRContentFactEconomicLife& c1 = rec.СвДокПТПрКроме.СвДокПТПр.СодФХЖ1;
    c1.Основание.clear();
    c1.ИнфПолФХЖ1.Идентиф.reset();
    c1.ИнфПолФХЖ1.Значен.reset();
    rec.СвДокПТПрКроме.СодФХЖ2.СвТов.clear();
    rec.СодФХЖ3.НомТранНакл.reset();
    rec.СодФХЖ3.ДатаТранНакл.reset();
    rec.СодФХЖ3.ИнфПолФХЖ3.Идентиф.reset();
    rec.СодФХЖ3.ИнфПолФХЖ3.Значен.reset();
}

bool TOVTORGPOK_Read(const QString& fileName, TTOVTORGPOK& rec, QString& error, QStringList*)
{
    // Comes before the file is opened, so a failed read does not leave the previous title's
    // contents in the record.
    TOVTORGPOK_Free(rec);
    return ReadTitleFrame(
        fileName, u"Документ"_s, rec, error, [&rec](const Node& doc) { ReadDocument_TOVTORGPOK(doc, rec); });
}

bool TOVTORGPOK_Save(const QString& fileName, TTOVTORGPOK& rec, QString& error, QStringList* log)
{
    // Fills a missing format version before the frame gets the record, and only for an identifier
    // with this title's prefix; a version already set is kept. The change stays in the caller's
    // record, which is why `rec` is not const here as it is in TOVTORGPR_Save.
    if (rec.ИдФайл.startsWith(u"DP_TOVTORGPOK_"_s) && rec.ВерсФорм.isEmpty())
        rec.ВерсФорм = u"5.01"_s;
    return WriteTitleFrame(fileName, rec, u"DP_TOVTORGPOK_"_s, u" @TOVTORGPOK_Save "_s,
        u"DP_TOVTORGPOK_1_992_02_05_01_04.xsd"_s, error, log,
        [&rec](const Out& root) { WriteDocument_TOVTORGPOK(root, rec); });
}

void TOVTORGPOK_Free(TTOVTORGPOK& rec)
{
    // The whole record: a reused record keeps nothing of the file read before.
    rec = TTOVTORGPOK {};
}
