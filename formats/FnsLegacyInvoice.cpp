/*
 * Reads invoices and correction invoices of the formats before the УПД from XML into flat records.
 * Both public readers go through legacyFrame, which loads the file, takes the header and
 * participant IDs and passes the Документ element to a callback; the callback fills the invoice
 * head, parties, text pairs, table rows and, last, the signer. The seller has to be read before
 * the shipper and the signer, since either may become a copy of it. Small helpers level out the
 * revisions, which hold the same value in an attribute or in an element. Blocks missing inside
 * Документ do not fail the read.
 */
#include "FnsLegacyInvoice.h"

using namespace Qt::StringLiterals;
using FnsXml::Node;

namespace {

// Appends a part of the composed address: parts are separated by ", ", blank parts are skipped, and a
// part that already starts with its prefix is not given it twice.
void add_str(QString& result, const QString& prefix, const QString& part)
{
    if (part.trimmed().isEmpty())
        return;
    // The comparison ignores blanks around the prefix and the part, but the part is appended
    // untrimmed. An empty or blank prefix matches any part, so the part then goes in bare. With
    // the prefix "г. ", "Тверь" becomes "г. Тверь", while "г.Тверь" stays as it is.
    const QString piece = part.trimmed().startsWith(prefix.trimmed()) ? part : prefix + part;
    if (!result.isEmpty())
        result += u", "_s;
    result += piece;
}

// Removes the marker wherever it stands and in any letter case, so that add_str can put back one
// uniform spelling: "Г.Тверь" becomes "Тверь" and then "г. Тверь". A value that is nothing but the
// marker becomes empty, and add_str then drops it.
QString without(QString text, const QString& marker)
{
    return text.remove(marker, Qt::CaseInsensitive);
}

// Without a name element the user keeps what it already holds. FullName is joined from the trimmed
// parts, and an absent name or patronymic adds no extra blank.
void GetUserFullName(const Node& fio, TInvoice_User& user)
{
    if (!fio)
        return;
    user.Фамилия = fio.attr(u"Фамилия"_s).trimmed();
    user.Имя = fio.attr(u"Имя"_s).trimmed();
    user.Отчество = fio.attr(u"Отчество"_s).trimmed();
    user.FullName = user.Фамилия;
    if (!user.Имя.isEmpty())
        user.FullName += u' ' + user.Имя;
    if (!user.Отчество.isEmpty())
        user.FullName += u' ' + user.Отчество;
}

// A Russian address wins over a foreign one and is composed by Get_FullAddress; a foreign one is
// its country code followed by its free text. With neither element present the user's address is
// left alone.
void GetAddress(const Node& adr, TInvoice_User& user)
{
    if (!adr)
        return;
    TAddress_Info& a = user.Адрес;
    if (const Node rf = adr.find(u"АдрРФ"_s)) {
        a.КодРегион = rf.attr(u"КодРегион"_s);
        a.Индекс = rf.attr(u"Индекс"_s);
        a.Город = rf.attr(u"Город"_s);
        a.НаселПункт = rf.attr(u"НаселПункт"_s);
        a.Район = rf.attr(u"Район"_s);
        a.Улица = rf.attr(u"Улица"_s);
        a.Дом = rf.attr(u"Дом"_s);
        a.Корпус = rf.attr(u"Корпус"_s);
        a.Кварт = rf.attr(u"Кварт"_s);
        // These two fields belong to the foreign form; clearing them keeps the record from holding
        // both kinds of address at once.
        a.КодСтр.clear();
        a.АдрТекст.clear();
        user.FullAddress = Get_FullAddress(a);
        return;
    }
    // The foreign address is looked for under two element names, and the second is tried only when
    // the first is absent.
    Node foreign = adr.find(u"АдрИно"_s);
    if (!foreign)
        foreign = adr.find(u"АдрИнф"_s);
    if (foreign) {
        a.КодСтр = foreign.attr(u"КодСтр"_s);
        a.АдрТекст = foreign.attr(u"АдрТекст"_s);
        user.FullAddress = u"Код страны: "_s + a.КодСтр + u", "_s + a.АдрТекст;
    }
}

void GetUserInfo(const Node& party, TInvoice_User& user)
{
    if (!party)
        return;
    // The address is taken before the identity check, so a party without ИдСв still gets one.
    GetAddress(party.find(u"Адрес"_s), user);
    const Node id = party.find(u"ИдСв"_s);
    if (!id)
        return;
    if (const Node ul = id.find(u"СвЮЛ"_s)) {
        user.ИНН = ul.attr(u"ИННЮЛ"_s);
        user.КПП = ul.attr(u"КПП"_s);
        user.НаимОрг = ul.attr(u"НаимОрг"_s);
    } else if (const Node fl = id.find(u"СвФЛ"_s)) {
        user.ИНН = fl.attr(u"ИННФЛ"_s);
        GetUserFullName(fl.find(u"ФИОИП"_s), user);
    }
}

// A shipper or consignee: its address and its name, which is an organisation's or an entrepreneur's.
void GetShipperOrConsignee(const Node& party, TInvoice_User& user)
{
    if (!party)
        return;
    GetAddress(party.find(u"Адрес"_s), user);
    if (const Node name = party.find(u"НаимГОП"_s)) {
        if (const Node org = name.find(u"НаимОрг"_s))
            user.НаимОрг = org.text();
        else
            GetUserFullName(name.find(u"ФИОИП"_s), user);
    }
}

// ОнЖе under ГрузОт says that the shipper is the seller. The whole seller is then copied, with the
// ID that legacyFrame has set, so this must run after the seller has been read.
void GetShipperInfo(const Node& svSchFakt, TInvoiceInfo& info)
{
    const Node from = svSchFakt.find(u"ГрузОт"_s);
    if (from && from.find(u"ОнЖе"_s)) {
        info.Shipper = info.Seller;
        return;
    }
    GetShipperOrConsignee(svSchFakt.find(u"ГрузОтпр"_s), info.Shipper);
}

void GetConsigneeInfo(const Node& svSchFakt, TInvoiceInfo& info)
{
    GetShipperOrConsignee(svSchFakt.find(u"ГрузПолуч"_s), info.Consignee);
}

// Needs the seller already read, because its ИНН is compared with the signer's. On a match the
// whole seller record replaces the signer, and only afterwards are the signer's own fields written
// over it.
void GetSignerInfo(const Node& podpisant, TInvoiceInfo& info)
{
    if (!podpisant)
        return;
    TInvoice_User& s = info.Signer;
    if (const Node ul = podpisant.find(u"ЮЛ"_s)) {
        const QString inn = ul.attr(u"ИННЮЛ"_s);
        s.ИНН = inn;
        if (inn == info.Seller.ИНН)
            s = info.Seller; // the seller's own employee: the organisation and address are the seller's
        // Set after the copy above; in the reverse order the seller's value would overwrite the
        // signer's own position.
        s.Должн = ul.attr(u"Должн"_s);
        GetUserFullName(ul.find(u"ФИО"_s), s);
    } else if (const Node ip = podpisant.find(u"ИП"_s)) {
        const QString inn = ip.attr(u"ИННФЛ"_s);
        s.ИНН = inn;
        if (inn == info.Seller.ИНН)
            s = info.Seller;
        // As with the position of an organisation's signer, this has to follow the copy of the
        // seller.
        s.СвГосРегИП = ip.attr(u"СвГосРегИП"_s);
        GetUserFullName(ip.find(u"ФИО"_s), s);
    }
}

// Pairs in the older single-attribute form "id=value;id=value".
void splitTextInfo(const QString& text, TInvoiceInfo& info)
{
    // Starts both lists afresh, dropping pairs read earlier. Even an empty text leaves them
    // present but empty, which differs from the unset state that legacyFrame gives them.
    info.Идентиф.emplace();
    info.Значен.emplace();
    QStringList lines = text.split(u';');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast(); // a closing separator ends the last line, it does not start a new one
    for (const QString& line : lines) {
        // Only the first "=" divides the line: "a=b=c" gives the id "a" and the value "b=c". A
        // line without "=" adds an empty string to both lists, so that equal indexes still belong
        // to one pair.
        const qsizetype eq = line.indexOf(u'=');
        info.Идентиф->append(eq < 0 ? QString() : line.left(eq));
        info.Значен->append(eq < 0 ? QString() : line.mid(eq + 1));
    }
}

void GetInfoText(const Node& parent, TInvoiceInfo& info)
{
    const Node inf = parent.find(u"ИнфПол"_s);
    if (!inf)
        return;
    // The element form is read first; if the attribute ТекстИнф is there too, the lists split from
    // it replace these.
    GetIField(inf, info.ИдФайлИнфПол, info.Идентиф, info.Значен);
    if (inf.hasAttr(u"ТекстИнф"_s))
        splitTextInfo(inf.attr(u"ТекстИнф"_s), info);
}

// An amount the older files carry as an attribute and the newer ones as an element of that name, which wins.
QString AttributeOrElement(const Node& n, const QString& name)
{
    QString value = n.attr(name);
    // Presence decides, not content: an element that is there but empty still replaces the
    // attribute's value.
    if (const Node el = n.find(name))
        value = el.text();
    return value;
}

// A tax amount СумНДС.
QString GetNDS(const Node& sumNal)
{
    return AttributeOrElement(sumNal, u"СумНДС"_s);
}

// A rate the older revisions write as an element (НалСт, НалСтДо, НалСтПосле): its value, a percentage
// followed by "%" ("18%"), a fraction or a text as it stands ("18/118", "без НДС").
QString RateOf(const Node& rate)
{
    const QString value = rate.attr(u"НалСтВел"_s);
    return rate.attr(u"НалСтТип"_s) == u"процент"_s ? value + u'%' : value;
}

// БезАкциз is looked at last, so its text replaces an amount when both are given. No excise
// element gives an empty string.
QString GetExcise(const Node& excise)
{
    if (!excise)
        return {};
    QString value = AttributeOrElement(excise, u"СумАкциз"_s);
    if (const Node el = excise.find(u"БезАкциз"_s))
        value = el.text();
    return value;
}

void GetTextInfoStr(const Node& row, TInvoice_Item& item)
{
    GetPairs(row, u"ИнфПолСтр"_s, item.Идентиф, item.Значен);
}

// Without a table the rows are untouched and RowCount stays at the 0 set by legacyFrame.
void GetTableInfo(const Node& table, TInvoiceInfo& info)
{
    if (!table)
        return;
    if (const Node total = table.find(u"ВсегоОпл"_s)) {
        info.СтТовБезНДСВсего = total.attr(u"СтТовБезНДСВсего"_s);
        info.СтТовУчНалВсего = total.attr(u"СтТовУчНалВсего"_s);
        info.СумНалВсего = GetNDS(total.find(u"СумНалВсего"_s));
    }
    for (const Node& row : table.children(u"СведТов"_s)) {
        TInvoice_Item item;
        GetInvoiceItemAttributes(row, item);
        item.СумНал = GetNDS(row.find(u"СумНал"_s));
        // Comes after GetInvoiceItemAttributes so that a rate written as an element overrides
        // whatever the row's attributes gave.
        if (const Node rate = row.find(u"НалСт"_s))
            item.НалСт = RateOf(rate);
        item.Акциз = GetExcise(row.find(u"Акциз"_s));
        GetPairs(row, u"СвТД"_s, item.КодПроисх, item.НомерТД, u"КодПроисх"_s, u"НомерТД"_s);
        GetTextInfoStr(row, item);
        info.Rows.push_back(std::move(item));
    }
    info.RowCount = int(info.Rows.size());
}

// Fills only the increase and decrease; До and После of the same value are set separately by
// GetTableKInfo. Without the element both stay as they were.
void GetPlusMinusX(const Node& diff, XString3& value)
{
    if (!diff)
        return;
    value.Увел = diff.find(u"СумУвел"_s).text();
    value.Ум = diff.find(u"СумУм"_s).text();
}

// A tax amount of a correction: the text of its СумНДС or БезНДС element, or (the older revision) its
// attribute СумНДС.
QString taxText(const Node& sumNal)
{
    if (!sumNal)
        return {};
    // The order is the precedence: an amount, then the text that stands in its place when there is
    // no tax, then the older attribute.
    if (const Node n = sumNal.find(u"СумНДС"_s))
        return n.text();
    if (const Node n = sumNal.find(u"БезНДС"_s))
        return n.text();
    return sumNal.attr(u"СумНДС"_s);
}

void GetTableKInfo(const Node& table, TInvoiceInfo& info)
{
    if (!table)
        return;
    // Rows and the two totals are siblings in the table, so one pass over its children tells them
    // apart by name; other elements are ignored.
    for (const Node& child : table.elements()) {
        const QString name = child.name();
        if (name == u"СведТов"_s) {
            TInvoice_Item item;
            TInvoice_ItemChanges& c = item.Изм;
            item.НомСтр = child.attr(u"НомСтр"_s);
            item.НаимТов = child.attr(u"НаимТов"_s);
            // Runs before the rate elements are looked at, so that НалСтДо and НалСтПосле, when
            // present, have the last word on the rates.
            GetRowChanges(child, c);
            // The older revision writes the two rates as elements.
            if (const Node rate = child.find(u"НалСтДо"_s))
                c.НалСт.До = RateOf(rate);
            if (const Node rate = child.find(u"НалСтПосле"_s))
                c.НалСт.После = RateOf(rate);
            GetCost(child.find(u"СтТовБезНДС"_s), c.СтТовБезНДС);
            GetCost(child.find(u"СтТовУчНал"_s), c.СтТовУчНал);
            c.Акциз.До = GetExcise(child.find(u"АкцизДо"_s));
            c.Акциз.После = GetExcise(child.find(u"АкцизПосле"_s));
            GetPlusMinusX(child.find(u"АкцизРазн"_s), c.Акциз);
            GetPlusMinusX(child.find(u"СумНалРазн"_s), c.СумНал);
            c.СумНал.До = taxText(child.find(u"СумНалДо"_s));
            c.СумНал.После = taxText(child.find(u"СумНалПосле"_s));
            GetTextInfoStr(child, item);
            info.Rows.push_back(std::move(item));
        } else if (name == u"ВсегоУвел"_s || name == u"ВсегоУм"_s) {
            const bool up = name == u"ВсегоУвел"_s;
            // Each totals element fills one side of the three totals: ВсегоУвел writes Увел and
            // ВсегоУм writes Ум, so neither disturbs the other.
            auto put = [up](XString3& v, const QString& text) { (up ? v.Увел : v.Ум) = text; };
            put(info.КорВсего.СтТовУчНалВсего, child.attr(u"СтТовУчНалВсего"_s));
            put(info.КорВсего.СтТовБезНДСВсего, child.attr(u"СтТовБезНДСВсего"_s));
            put(info.КорВсего.СумНал, taxText(child.find(u"СумНал"_s)));
        }
    }
    info.RowCount = int(info.Rows.size());
}

void GetOperatorEDO(const Node& svUchDokObor, TInvoiceInfo& info)
{
    GetOperatorEDO_v2(svUchDokObor, info.СвОЭДОтпр);
}

// The invoice's date, currency and number and its correction's number and date; `k` is "К" for a
// correction invoice, whose names read ДатаКСчФ, ИспрКСчФ and so on.
void GetInvoiceHead(const Node& sf, const QString& k, TInvoiceInfo& info)
{
    // With an empty `k` the names read ДатаСчФ, НомерСчФ and ИспрСчФ; both kinds of invoice land
    // in the same fields of the record.
    const QString invoice = k + u"СчФ"_s;
    info.ДатаСчФ = sf.attr(u"Дата"_s + invoice);
    info.КодОКВ = sf.attr(u"КодОКВ"_s);
    info.НомерСчФ = sf.attr(u"Номер"_s + invoice);
    if (const Node fix = sf.find(u"Испр"_s + invoice)) {
        info.НомИспрСчФ = fix.attr(u"НомИспр"_s + invoice);
        info.ДатаИспрСчФ = fix.attr(u"ДатаИспр"_s + invoice);
    }
}

void GetDocInfo(const Node& doc, TInvoiceInfo& info)
{
    info.КНД = doc.attr(u"КНД"_s);
    if (const Node sf = doc.find(u"СвСчФакт"_s)) {
        GetInvoiceHead(sf, QString(), info);
        // The seller goes first: GetShipperInfo below may copy it, and GetSignerInfo compares its
        // ИНН.
        GetUserInfo(sf.find(u"СвПрод"_s), info.Seller);
        GetUserInfo(sf.find(u"СвПокуп"_s), info.Buyer);
        GetShipperInfo(sf, info);
        GetConsigneeInfo(sf, info);
        GetInfoText(sf, info);
        GetPairs(sf, u"СвПРД"_s, info.НомерПРД, info.ДатаПРД, u"НомерПРД"_s, u"ДатаПРД"_s);
    }
    GetTableInfo(doc.find(u"ТаблСчФакт"_s), info);
    GetSignerInfo(doc.find(u"Подписант"_s), info);
}

// The corrected invoices: each a СчФ with its own corrections; the older revision names its one invoice in
// the attributes of СвКСчФ, with that invoice's correction ИспрСчФ beside the parties.
void GetInvoices(const Node& svKSchF, TKorInvoiceInfo& rec)
{
    // Serves both layouts, since СчФ and the older СвКСчФ use the same attribute names and the
    // same child ИспрСчФ.
    const auto add = [&rec](const Node& sf) {
        TInvoiceSimpleInfo inv;
        inv.ДатаСчФ = sf.attr(u"ДатаСчФ"_s);
        inv.НомерСчФ = sf.attr(u"НомерСчФ"_s);
        GetPairs(sf, u"ИспрСчФ"_s, inv.НомИспрСчФ, inv.ДатаИспрСчФ, u"НомИспрСчФ"_s, u"ДатаИспрСчФ"_s);
        rec.Invoices.push_back(std::move(inv));
    };
    for (const Node& sf : svKSchF.children(u"СчФ"_s))
        add(sf);
    // The fallback applies only when no СчФ was found and the number stands on СвКСчФ itself, so
    // an invoice is not listed twice.
    if (rec.Invoices.empty() && svKSchF.hasAttr(u"НомерСчФ"_s))
        add(svKSchF);
    rec.InvoiceCount = int(rec.Invoices.size());
}

// Follows GetDocInfo, with the corrected invoices added and no shipper, consignee or payment
// documents. The signer again comes after the seller.
void GetKDocInfo(const Node& doc, TKorInvoiceInfo& rec)
{
    TInvoiceInfo& info = rec.Info;
    info.КНД = doc.attr(u"КНД"_s);
    if (const Node sf = doc.find(u"СвКСчФ"_s)) {
        GetInvoiceHead(sf, u"К"_s, info);
        GetInvoices(sf, rec);
        GetUserInfo(sf.find(u"СвПрод"_s), info.Seller);
        GetUserInfo(sf.find(u"СвПокуп"_s), info.Buyer);
        GetInfoText(sf, info);
    }
    GetTableKInfo(doc.find(u"ТаблКСчФ"_s), info);
    GetSignerInfo(doc.find(u"Подписант"_s), info);
}

// The frame both readers share; `read` gets the Документ element.
bool legacyFrame(const QString& fileName, const QString& prefix, TInvoiceInfo& info, QString& error,
    const std::function<void(const Node& doc)>& read)
{
    // Resets the error, the optional lists and the row count only; the other fields start from
    // what the caller's record holds.
    error.clear();
    info.Идентиф.reset();
    info.Значен.reset();
    info.НомерПРД.reset();
    info.ДатаПРД.reset();
    info.RowCount = 0;

    FnsXml::Document doc;
    if (!LoadReaderHead(fileName, prefix, doc, info.ИдФайл, info.ВерсПрог, info.ВерсФорм, error))
        return false;
    const Node root = doc.root();
    const Node uch = RequiredNode(root, u"СвУчДокОбор"_s, error);
    if (!uch)
        return false;
    // The IDs come from the header, not from the party blocks, and are set before `read` so that
    // copies of the seller carry its ID. GetUserInfo does not touch them.
    info.Seller.ID = uch.attr(u"ИдОтпр"_s);
    info.Buyer.ID = uch.attr(u"ИдПок"_s);
    GetOperatorEDO(uch, info);
    const Node document = RequiredNode(root, u"Документ"_s, error);
    if (!document)
        return false;
    // The callback returns nothing, so once Документ is found the read succeeds whatever that
    // element lacks. On the earlier failures the fields already filled stay in the record.
    read(document);
    return true;
}

} // namespace

bool ON_SFAKT_Read(const QString& fileName, TInvoiceInfo& rec, QString& error)
{
    // An invoice read in full is a success even without its signer: the print form shows it anyway and
    // the report needs its date and goods.
    return legacyFrame(fileName, u"ON_SFAKT_"_s, rec, error, [&rec](const Node& doc) { GetDocInfo(doc, rec); });
}

bool ON_KORSFAKT_Read(const QString& fileName, TKorInvoiceInfo& rec, QString& error)
{
    // The frame works on rec.Info, but the callback takes the whole record, because the list of
    // corrected invoices lies outside Info.
    return legacyFrame(
        fileName, u"ON_KORSFAKT_"_s, rec.Info, error, [&rec](const Node& doc) { GetKDocInfo(doc, rec); });
}

// Joins the filled parts in a fixed order. Region "77", index "101000", city "г.Москва", street
// "Тверская" and house "5" give "Код региона: 77 , 101000, г. Москва, ул. Тверская, д. 5"; the
// blank before the first comma is the one added to the region code.
QString Get_FullAddress(const TAddress_Info& a)
{
    QString result;
    if (!a.КодРегион.trimmed().isEmpty())
        add_str(result, u"Код региона: "_s, a.КодРегион + u' ');
    add_str(result, QString(), a.Индекс);
    add_str(result, u"г. "_s, without(a.Город, u"г."_s));
    add_str(result, u"р-н "_s, without(a.Район, u"р-н"_s));
    // The blank prefix counts as already present in add_str, so the settlement, like Кварт below,
    // goes in without a label.
    add_str(result, u" "_s, a.НаселПункт);
    add_str(result, u"ул. "_s, without(a.Улица, u"ул."_s));
    add_str(result, u"д. "_s, without(a.Дом, u"д."_s));
    add_str(result, u"корп. "_s, without(a.Корпус, u"корп."_s));
    add_str(result, u" "_s, a.Кварт);
    result = result.trimmed();
    // A comma left at either end by the parts themselves is turned into a blank, which the final
    // trim removes.
    if (result.startsWith(u','))
        result[0] = u' ';
    if (result.endsWith(u','))
        result[result.size() - 1] = u' ';
    return result.trimmed();
}
