/*
 * Reads and writes the two titles of an act as XML: the executor's (REZRUISP) and the customer's
 * (REZRUZAK), which names the executor file it belongs to. Read and Save of both titles go through
 * a pair of templates that handle the file frame and the header, then call back into the title's
 * own function for the Документ element. Parties, signers, bases and addresses are left to helpers
 * shared with other formats. Nothing is kept here between calls; the caller's record carries the
 * data. Reader and writer must spell a name alike, or a saved value is lost on the next read.
 */
#include "FnsAct.h"

using namespace Qt::StringLiterals;
using FnsXml::CharCount;
using FnsXml::Node;
using FnsXml::Out;

namespace {

// The executor title writes the basis as ОснПолнПодп; the shared signer reading knows only ОснПолн.
void ReadSigners(const Node& doc, std::vector<TREZRUISP_Signers>& signers)
{
    // Must run first: it fills the list that the loop below corrects by position.
    GetSignersArray_TOVTORG(doc, signers);
    const std::vector<Node> nodes = doc.children(u"Подписант"_s);
    // Signer i is taken to come from the i-th Подписант element. The double bound keeps the index
    // valid should the two lists differ in length.
    for (size_t i = 0; i < nodes.size() && i < signers.size(); ++i) {
        // Only a present ОснПолнПодп replaces the basis, so a signer without it keeps what the
        // shared reading found.
        if (nodes[i].hasAttr(u"ОснПолнПодп"_s))
            signers[i].ОснПолн = nodes[i].attr(u"ОснПолнПодп"_s);
    }
}

// ---- executor title --------------------------------------------------------------------------------------

void ReadWork(const Node& n, TREZRUISP_Work& w)
{
    // Prices, quantities and sums stay text as the file spells them; nothing here parses or rounds
    // them.
    w.Номер = n.attr(u"Номер"_s);
    w.НаимРабот = n.attr(u"НаимРабот"_s);
    w.НаимЕдИзм = n.attr(u"НаимЕдИзм"_s);
    w.ОКЕИ = n.attr(u"ОКЕИ"_s);
    w.Цена = n.attr(u"Цена"_s);
    w.Количество = n.attr(u"Количество"_s);
    w.СтоимБезНДС = n.attr(u"СтоимБезНДС"_s);
    w.НалСт = n.attr(u"НалСт"_s);
    w.СумНДС = n.attr(u"СумНДС"_s);
    w.СтоимУчНДС = n.attr(u"СтоимУчНДС"_s);
    // A child element rather than an attribute, hence text() here and setText() in WriteWork.
    w.Описание = n.child(u"Описание"_s).text();
    w.КоррСчДебет = n.attr(u"КоррСчДебет"_s);
    w.КоррСчКредит = n.attr(u"КоррСчКредит"_s);
    // Two parallel lists: Идентиф[i] names the value in Значен[i], so they have to change
    // together.
    GetPairs(n, u"ИнфПолеОписРабот"_s, w.ИнфПолеОписРабот.Идентиф, w.ИнфПолеОписРабот.Значен);
}

// The three totals are the block's own attributes, not sums over its works. Works of 100.00 and
// 50.00 under a stated СтБезНДСИт of 160.00 leave 160.00 in the record.
void ReadWorkBlock(const Node& block, TDescriptionWorkPerformed& d)
{
    d.НачРабот = block.attr(u"НачРабот"_s);
    d.КонРабот = block.attr(u"КонРабот"_s);
    d.СтБезНДСИт = block.attr(u"СтБезНДСИт"_s);
    d.СумНДСИт = block.attr(u"СумНДСИт"_s);
    d.СтУчНДСИт = block.attr(u"СтУчНДСИт"_s);
    GetEach(block, u"Работа"_s, d.Работа, ReadWork);
}

void ReadContent1(const Node& content, TREZRUISPContentFactEconomicLife& c)
{
    // Children are read here without a presence test, which relies on an absent Node giving empty
    // text.
    c.ЗагСодОпер = content.child(u"ЗагСодОпер"_s).text();
    GetUserInfo_TOVTORG(content.child(u"Исполнитель"_s), c.Исполнитель);
    GetUserInfo_TOVTORG(content.child(u"Заказчик"_s), c.Заказчик);
    GetBases(content, u"Основание"_s, c.Основание);
    c.ИдГосКон = content.child(u"ИдГосКон"_s).text();
    c.ВидОперации = content.child(u"ВидОперации"_s).text();
    GetEach(content, u"ОписРабот"_s, c.ОписРабот, ReadWorkBlock);
    // The executor's text information: the page has its lines, an empty block left them blank.
    GetIField(content.child(u"ИнфПолФХЖ1"_s), c.ИнфПолФХЖ1);
}

void ReadDocument_REZRUISP(const Node& doc, TREZRUISP& rec)
{
    // The suffix and the two date and time fields have to match the AddTitleAttributes call in
    // WriteDocument_REZRUISP.
    GetTitleAttributes(doc, rec, u"Исп"_s, rec.ДатаИнфИсп, rec.ВремИнфИсп);

    // A missing block is no error here: its fields keep the empty values ReadActTitle gave the
    // record.
    if (const Node sv = doc.child(u"СвДокПРУ"_s)) {
        TREZRUISPDocument& d = rec.СвДокПРУ;
        // The braces fill the struct by position, here and in the blocks below, so the values must
        // follow the order of its fields: swapped, a date would land in the number.
        if (const Node n = sv.child(u"НаимДок"_s))
            d.НаимДок = {n.attr(u"ПоФактХЖ"_s), n.attr(u"НаимДокОпр"_s)};
        if (const Node n = sv.child(u"ИдентДок"_s))
            d.ИдентДок = {n.attr(u"НомДокПРУ"_s), n.attr(u"ДатаДокПРУ"_s)};
        if (const Node n = sv.child(u"ИспрДокПРУ"_s))
            d.ИспрДокПРУ = {n.attr(u"НомИспрДокПРУ"_s), n.attr(u"ДатаИспрДокПРУ"_s)};
        if (const Node n = sv.child(u"ДенИзм"_s))
            d.ДенИзм = {n.attr(u"КодОКВ"_s), n.attr(u"НаимОКВ"_s), n.attr(u"КурсВал"_s)};
        if (const Node content = sv.child(u"СодФХЖ1"_s))
            ReadContent1(content, d.СодФХЖ1);
    }
    if (const Node n = doc.child(u"СодФХЖ2"_s)) {
        TREZRUISPContentFactEconomicLife2& c = rec.СодФХЖ2;
        c.СодОпер = n.attr(u"СодОпер"_s);
        c.ДатаПер = n.attr(u"ДатаПер"_s);
        const Node thing = n.child(u"СвПерВещи"_s);
        c.СвПерВещи = {thing.attr(u"ДатаПерВещ"_s), thing.attr(u"СвПерВещ"_s)};
        GetPairs(n, u"ИнфПолФХЖ2"_s, c.ИнфПолФХЖ2.Идентиф, c.ИнфПолФХЖ2.Значен);
    }
    // The local wrapper, not the shared reader, because this title is written with ОснПолнПодп as
    // the name of the basis.
    ReadSigners(doc, rec.Подписант);
}

// The act's parties are always written, each identification kind that applies in its own element; a
// party with none gets an empty ИдСв, which the schema check refuses.
void AddUser_REZRUISP(const Out& parent, const QString& elementName, const TREZRUISP_User& user)
{
    const Out p = parent.add(elementName);
    AddPartyAttributes(p, user);

    const TTOVTORG_IdentInfo& id = user.ИдСв;
    const Out idSv = p.add(u"ИдСв"_s);
    // The INN of a Russian organisation has 10 digits, so the length decides: 10 characters give a
    // СвЮЛ, while an empty number or the 12 digits of a person give none. The tests that follow
    // are independent, not alternatives: a party with both this INN and a foreign name gets two
    // СвОрг elements.
    if (CharCount(id.СвОрг.СвЮЛ.ИННЮЛ) == 10)
        AddOrganisation(idSv.add(u"СвОрг"_s).add(u"СвЮЛ"_s), id.СвОрг.СвЮЛ);
    if (!id.СвОрг.ИнОрг.НаимОрг.isEmpty()) {
        const Out n = idSv.add(u"СвОрг"_s).add(u"ИнОрг"_s);
        n.set(u"НаимОрг"_s, id.СвОрг.ИнОрг.НаимОрг);
        n.set(u"Страна"_s, id.СвОрг.ИнОрг.Страна);
        n.nonEmpty(u"ИныеСвед"_s, id.СвОрг.ИнОрг.ИныеСвед);
    }
    // The surname is the key: an ИННФЛ or a first name without it writes no СвФЛ.
    if (!id.СвФЛ.ФИО.Фамилия.isEmpty()) {
        const Out n = idSv.add(u"СвФЛ"_s);
        n.nonEmpty(u"ИННФЛ"_s, id.СвФЛ.ИННФЛ);
        n.nonEmpty(u"ИныеСвед"_s, id.СвФЛ.ИныеСвед);
        AddPerson(n, id.СвФЛ.ФИО);
    }
    // An entrepreneur is recognised by the ИННФЛ alone; a name without it is not written.
    if (!id.СвИП.ИННФЛ.isEmpty())
        AddEntrepreneur(idSv.add(u"СвИП"_s), id.СвИП);

    AddAddress(p, user.Адрес, NamesForeignOrganisation(id), u"АдрИно"_s);
    AddContactsAndBank(p, user.Контакт, user.БанкРекв);
}

void WriteWork(const Out& block, const TREZRUISP_Work& w)
{
    const Out n = block.add(u"Работа"_s);
    n.nonEmpty(u"Номер"_s, w.Номер);
    n.nonEmpty(u"НаимРабот"_s, w.НаимРабот);
    n.nonEmpty(u"НаимЕдИзм"_s, w.НаимЕдИзм);
    n.nonEmpty(u"ОКЕИ"_s, w.ОКЕИ);
    n.nonEmpty(u"Цена"_s, w.Цена);
    n.nonEmpty(u"Количество"_s, w.Количество);
    n.nonEmpty(u"СтоимБезНДС"_s, w.СтоимБезНДС);
    n.nonEmpty(u"НалСт"_s, w.НалСт);
    n.nonEmpty(u"СумНДС"_s, w.СумНДС);
    n.nonEmpty(u"СтоимУчНДС"_s, w.СтоимУчНДС);
    if (!w.Описание.isEmpty())
        n.add(u"Описание"_s).setText(w.Описание);
    n.nonEmpty(u"КоррСчДебет"_s, w.КоррСчДебет);
    n.nonEmpty(u"КоррСчКредит"_s, w.КоррСчКредит);
    // The identifiers decide whether there are pairs to write; values without any identifier are
    // left out.
    if (HaveCount(w.ИнфПолеОписРабот.Идентиф))
        AddTextPairs(n, u"ИнфПолеОписРабот"_s, w.ИнфПолеОписРабот.Идентиф, w.ИнфПолеОписРабот.Значен);
}

void WriteDocument_REZRUISP(const Out& root, const TREZRUISP& rec)
{
    const Out doc = root.add(u"Документ"_s);
    AddTitleAttributes(doc, rec, u"Исп"_s, rec.ДатаИнфИсп, rec.ВремИнфИсп);

    const TREZRUISPDocument& d = rec.СвДокПРУ;
    const Out sv = doc.add(u"СвДокПРУ"_s);
    // The name, number, date and currency blocks are added whatever the record holds, while the
    // correction block between them depends on its number.
    const Out name = sv.add(u"НаимДок"_s);
    name.set(u"ПоФактХЖ"_s, d.НаимДок.ПоФактХЖ);
    name.set(u"НаимДокОпр"_s, d.НаимДок.НаимДокОпр);
    const Out ident = sv.add(u"ИдентДок"_s);
    ident.set(u"НомДокПРУ"_s, d.ИдентДок.НомДокПРУ);
    ident.set(u"ДатаДокПРУ"_s, d.ИдентДок.ДатаДокПРУ);
    // A correction exists only by its number: a correction date without one is dropped.
    if (!d.ИспрДокПРУ.НомИспрДокПРУ.isEmpty()) {
        const Out fix = sv.add(u"ИспрДокПРУ"_s);
        fix.set(u"НомИспрДокПРУ"_s, d.ИспрДокПРУ.НомИспрДокПРУ);
        fix.set(u"ДатаИспрДокПРУ"_s, d.ИспрДокПРУ.ДатаИспрДокПРУ);
    }
    const Out money = sv.add(u"ДенИзм"_s);
    money.set(u"КодОКВ"_s, d.ДенИзм.КодОКВ);
    money.set(u"НаимОКВ"_s, d.ДенИзм.НаимОКВ);
    money.nonEmpty(u"КурсВал"_s, d.ДенИзм.КурсВал);

    const TREZRUISPContentFactEconomicLife& c = d.СодФХЖ1;
    const Out content = sv.add(u"СодФХЖ1"_s);
    if (!c.ЗагСодОпер.isEmpty())
        content.add(u"ЗагСодОпер"_s).setText(c.ЗагСодОпер);
    AddUser_REZRUISP(content, u"Исполнитель"_s, c.Исполнитель);
    AddUser_REZRUISP(content, u"Заказчик"_s, c.Заказчик);
    AddBases(content, u"Основание"_s, c.Основание);
    if (!c.ИдГосКон.isEmpty())
        content.add(u"ИдГосКон"_s).setText(c.ИдГосКон);
    if (!c.ВидОперации.isEmpty())
        content.add(u"ВидОперации"_s).setText(c.ВидОперации);
    // Block totals are written as the record holds them. Code that changes a work has to update
    // СтБезНДСИт, СумНДСИт and СтУчНДСИт itself before saving.
    for (const TDescriptionWorkPerformed& w : c.ОписРабот) {
        const Out block = content.add(u"ОписРабот"_s);
        block.exact(u"НачРабот"_s, w.НачРабот, 10);
        block.exact(u"КонРабот"_s, w.КонРабот, 10);
        block.nonEmpty(u"СтБезНДСИт"_s, w.СтБезНДСИт);
        block.nonEmpty(u"СумНДСИт"_s, w.СумНДСИт);
        block.nonEmpty(u"СтУчНДСИт"_s, w.СтУчНДСИт);
        for (const TREZRUISP_Work& work : w.Работа)
            WriteWork(block, work);
    }

    const TREZRUISPContentFactEconomicLife2& c2 = rec.СодФХЖ2;
    // Written even when the record has nothing for it, although the reader accepts a file without
    // it.
    const Out transfer = doc.add(u"СодФХЖ2"_s);
    transfer.set(u"СодОпер"_s, c2.СодОпер);
    transfer.nonEmpty(u"ДатаПер"_s, c2.ДатаПер);
    // Either value is enough to create the element; testing both first avoids an empty СвПерВещи.
    if (!c2.СвПерВещи.ДатаПерВещ.isEmpty() || !c2.СвПерВещи.СвПерВещ.isEmpty()) {
        const Out thing = transfer.add(u"СвПерВещи"_s);
        thing.nonEmpty(u"ДатаПерВещ"_s, c2.СвПерВещи.ДатаПерВещ);
        thing.nonEmpty(u"СвПерВещ"_s, c2.СвПерВещи.СвПерВещ);
    }
    if (HaveCount(c2.ИнфПолФХЖ2.Идентиф))
        AddTextPairs(transfer, u"ИнфПолФХЖ2"_s, c2.ИнфПолФХЖ2.Идентиф, c2.ИнфПолФХЖ2.Значен);

    // The third argument names the basis attribute ОснПолнПодп, the one ReadSigners looks for.
    AddSigners_TOVTORG(doc, rec.Подписант, u"ОснПолнПодп"_s);
}

// ---- customer title --------------------------------------------------------------------------------------

void ReadDocument_REZRUZAK(const Node& doc, TREZRUZAK& rec)
{
    GetTitleAttributes(doc, rec, u"Зак"_s, rec.ДатаИнфЗак, rec.ВремИнфЗак);
    // Identifies the executor's file by its id, date and time. The three attribute names are
    // repeated in WriteDocument_REZRUZAK and must stay the same there.
    GetIdentificationFile(
        doc.child(u"ИдДокПРУИсп"_s), rec.ИдДокПРУИсп, u"ИдФайлИнфИсп"_s, u"ДатаФайлИнфИсп"_s, u"ВремФайлИнфИсп"_s);

    if (const Node n = doc.child(u"СодФХЖ3"_s)) {
        TContentFactEconomicLife3_REZRUZAK& c = rec.СодФХЖ3;
        c.НаимДокОпрИсп = n.attr(u"НаимДокОпрИсп"_s);
        c.НомДокПРУИсп = n.attr(u"НомДокПРУИсп"_s);
        c.ДатаДокПРУИсп = n.attr(u"ДатаДокПРУИсп"_s);
        if (const Node accepted = n.child(u"РезПринял"_s)) {
            // The acceptance date may stand under either of two names, ДатаПрием first. With only
            // ДатаПол="05.03.2024" the record gets 05.03.2024, and saving writes it as ДатаПрием.
            // The test is for presence, so a ДатаПрием that is there but empty is kept and ДатаПол
            // is not consulted.
            c.РезПринял.СодОпер = accepted.attr(u"СодОпер"_s);
            c.РезПринял.ДатаПрием
                = accepted.hasAttr(u"ДатаПрием"_s) ? accepted.attr(u"ДатаПрием"_s) : accepted.attr(u"ДатаПол"_s);
        }
        // This ДатаПол is the date in СвПолВещи, a separate field from the acceptance date above.
        if (const Node got = n.child(u"СвПолВещи"_s))
            c.СвПолВещи = {got.attr(u"ДатаПол"_s), got.attr(u"СвПол"_s)};
        c.ВидОперации = n.child(u"ВидОперации"_s).text();
        GetIField(n.child(u"ИнфПолФХЖ3"_s), c.ИнфПолФХЖ3);
    }
    // The shared reader is enough: this title is written without a basis name of its own.
    GetSignersArray_TOVTORG(doc, rec.Подписант);
}

void WriteDocument_REZRUZAK(const Out& root, const TREZRUZAK& rec)
{
    const Out doc = root.add(u"Документ"_s);
    AddTitleAttributes(doc, rec, u"Зак"_s, rec.ДатаИнфЗак, rec.ВремИнфЗак);

    AddIdentificationFile(
        doc, u"ИдДокПРУИсп"_s, rec.ИдДокПРУИсп, u"ИдФайлИнфИсп"_s, u"ДатаФайлИнфИсп"_s, u"ВремФайлИнфИсп"_s);

    const TContentFactEconomicLife3_REZRUZAK& c = rec.СодФХЖ3;
    const Out content = doc.add(u"СодФХЖ3"_s);
    content.set(u"НаимДокОпрИсп"_s, c.НаимДокОпрИсп);
    content.nonEmpty(u"НомДокПРУИсп"_s, c.НомДокПРУИсп);
    content.set(u"ДатаДокПРУИсп"_s, c.ДатаДокПРУИсп);
    // The acceptance result is part of every customer title written, unlike СвПолВещи below, which
    // needs a date or a text.
    const Out accepted = content.add(u"РезПринял"_s);
    accepted.set(u"СодОпер"_s, c.РезПринял.СодОпер);
    accepted.nonEmpty(u"ДатаПрием"_s, c.РезПринял.ДатаПрием);
    if (!c.СвПолВещи.ДатаПол.isEmpty() || !c.СвПолВещи.СвПол.isEmpty()) {
        const Out got = content.add(u"СвПолВещи"_s);
        got.nonEmpty(u"ДатаПол"_s, c.СвПолВещи.ДатаПол);
        got.nonEmpty(u"СвПол"_s, c.СвПолВещи.СвПол);
    }
    if (!c.ВидОперации.isEmpty())
        content.add(u"ВидОперации"_s).setText(c.ВидОперации);
    AddIField(content, c.ИнфПолФХЖ3, u"ИнфПолФХЖ3"_s);

    AddSigners_TOVTORG(doc, rec.Подписант);
}

// Either act title, read into a record emptied first (a reused record keeps nothing of the file read
// before) or written, under its name: DP_REZRUISP_ files, " @REZRUISP" in the log.
template <typename Title>
bool ReadActTitle(
    const QString& fileName, Title& rec, QString& error, void (*readDocument)(const Node& doc, Title& rec))
{
    // Comes before the file is opened, so a failed read also costs the caller the old contents.
    rec = Title {};
    TFileHeader header;
    // The lambda holds rec by reference, so it may be used only while this call runs.
    const bool ok = ReadTitleFrame(
        fileName, u"Документ"_s, header, error, [&rec, readDocument](const Node& doc) { readDocument(doc, rec); });
    // Done after a failure too, so the record may then be partly filled; only the returned value
    // tells whether it can be used.
    TakeActHeader(header, rec);
    return ok;
}

// Title is deduced from both the record and the writer function, so pairing a record with the
// other title's writer does not compile.
template <typename Title>
bool WriteActTitle(const QString& fileName, const Title& rec, const QString& name, const QString& schemaName,
    QString& error, QStringList* log, void (*writeDocument)(const Out& root, const Title& rec))
{
    return WriteTitleFrame(fileName, ActHeaderOf(rec), u"DP_"_s + name + u'_', u" @"_s + name + u' ', schemaName, error,
        log, [&rec, writeDocument](const Out& root) { writeDocument(root, rec); });
}

} // namespace

// The log parameter is ignored: reading adds no lines to it.
bool REZRUISP_Read(const QString& fileName, TREZRUISP& rec, QString& error, QStringList*)
{
    return ReadActTitle(fileName, rec, error, ReadDocument_REZRUISP);
}

bool REZRUISP_Save(const QString& fileName, const TREZRUISP& rec, QString& error, QStringList* log)
{
    // The name and the schema belong to this one title; a change of format has to keep them in
    // step with what WriteDocument_REZRUISP writes.
    return WriteActTitle(
        fileName, rec, u"REZRUISP"_s, u"DP_REZRUISP_1_990_01_05_02_01.xsd"_s, error, log, WriteDocument_REZRUISP);
}

void REZRUISP_Free(TREZRUISP& rec)
{
    // The whole record: a reused record keeps nothing of the file read before.
    rec = TREZRUISP {};
}

// Takes from an executor title just the act number and the total and tax of each work block. On
// failure it returns false, leaves works as it was and drops the error text.
bool REZRUISP_ReadWorks(const QString& fileName, TActWorks& works)
{
    TREZRUISP rec;
    QString error;
    if (!REZRUISP_Read(fileName, rec, error))
        return false;
    // Emptied only once the read has succeeded, so results of an earlier call do not mix with the
    // new ones.
    works = {};
    works.Number = rec.СвДокПРУ.ИдентДок.НомДокПРУ;
    // Both lists grow together, one entry per block, so the same index means the same block.
    // Blocks of 120.00 with tax 20.00 and 240.00 with tax 40.00 give Totals 120.00, 240.00 and
    // Taxes 20.00, 40.00. A block with no stated sum still takes its place.
    for (const TDescriptionWorkPerformed& block : rec.СвДокПРУ.СодФХЖ1.ОписРабот) {
        works.Totals.append(block.СтУчНДСИт);
        works.Taxes.append(block.СумНДСИт);
    }
    return true;
}

bool REZRUZAK_Read(const QString& fileName, TREZRUZAK& rec, QString& error, QStringList*)
{
    return ReadActTitle(fileName, rec, error, ReadDocument_REZRUZAK);
}

bool REZRUZAK_Save(const QString& fileName, const TREZRUZAK& rec, QString& error, QStringList* log)
{
    return WriteActTitle(
        fileName, rec, u"REZRUZAK"_s, u"DP_REZRUZAK_1_990_02_05_01_02.xsd"_s, error, log, WriteDocument_REZRUZAK);
}

void REZRUZAK_Free(TREZRUZAK& rec)
{
    // The record stays usable afterwards, and a second call changes nothing. REZRUZAK_Read empties
    // it as well, so no call is needed before reading again.
    rec = TREZRUZAK {};
}
