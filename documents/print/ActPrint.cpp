/*
 * Fills the HTML template of an act of performed works from the executor's title and the
 * customer's answer to it. The repeated parts are expanded from the inside out: work lines within
 * a period, periods within the table, signers within each party's block. The page-wide keys are
 * collected in a single list and applied at the end, after the sections have been cut out or
 * expanded. The entry function reads only the executor's file; the customer's title comes in
 * already read, and an empty one means there is no answer yet.
 */
#include "ActPrint.h"

#include "ExactDecimal.h"
#include "PrintBlocks.h"
#include "PrintTexts.h"
#include "Unit_FNSFormatsConverters.h"

using namespace Qt::StringLiterals;
using namespace PrintBlocks;
using PrintTemplate::FillList;
using PrintTemplate::HtmlEscape;

namespace ActPrint {

namespace {

const QString kGroupOpen = u"<TemplateHTMLTable>"_s;
const QString kGroupClose = u"</TemplateHTMLTable>"_s;
const QString kWorksOpen = u"<Works>"_s;
const QString kWorksClose = u"</Works>"_s;

// An amount as the page prints it, with its kopecks ("93.30" for the file's "93.3"); a text that is no
// number as the schema writes one (a decimal comma) stays as it is, as it counts nothing in the totals.
QString Amount(const QString& text)
{
    const std::optional<ExactDecimal> value = ExactDecimal::Parse(text);
    if (!value || text.contains(u','))
        return text;
    QString printed;
    FormatX(value->Text(), 2, printed);
    return printed;
}

// "<b>caption</b>" pieces are the form's own markup; the value inside stays text.
QString BoldValue(const QString& caption, const QString& value)
{
    // An empty value drops the caption too. The result is inserted as markup, so both parts are
    // escaped here and the caller must not escape them again.
    return value.isEmpty() ? QString() : HtmlEscape(caption) + u"<b>"_s + HtmlEscape(value) + u"</b>"_s;
}

// Each basis begins with a comma and a blank, so the loop needs no special case for the first one;
// the comma left at the front is dealt with at the end. The line is plain text and is escaped when
// it is filled in.
QString BasisLine(const std::vector<TBasisForShipmentGoods>& bases)
{
    QString text;
    for (const TBasisForShipmentGoods& b : bases) {
        text += u", "_s + b.НаимОсн + u' ' + Opt(u"№ "_s, b.НомОсн) + u' ' + Opt(u" от "_s, b.ДатаОсн)
            + Opt(u" доп.сведения: "_s, b.ДопСвОсн);
    }
    return LeadingCommaToBlank(text);
}

// Builds one fill list per work and repeats the line template for each of them. Price, quantity
// and tax rate are printed as the file writes them; only the three sums get their kopecks through
// Amount.
QString WorkLines(const std::vector<TREZRUISP_Work>& works, const QString& content)
{
    QList<FillList> rows;
    for (const TREZRUISP_Work& w : works) {
        QString info;
        GetInfoField(w.ИнфПолеОписРабот, info);
        FillList fills;
        fills.text(u"Номер"_s, w.Номер)
            .text(u"НаимРабот"_s, w.НаимРабот)
            .text(u"НаимЕдИзм"_s, w.НаимЕдИзм)
            .text(u"ОКЕИ"_s, w.ОКЕИ)
            .text(u"Цена"_s, w.Цена)
            .text(u"Количество"_s, w.Количество)
            .text(u"СтоимБезНДС"_s, Amount(w.СтоимБезНДС))
            .text(u"НалСт"_s, w.НалСт)
            .text(u"СумНДС"_s, Amount(w.СумНДС))
            .text(u"СтоимУчНДС"_s, Amount(w.СтоимУчНДС))
            .text(u"Описание"_s, w.Описание)
            .text(u"КоррСчДебет"_s, w.КоррСчДебет)
            .text(u"КоррСчКредит"_s, w.КоррСчКредит)
            .text(u"ИнфПолеОписРабот"_s, info);
        rows.append(fills);
    }
    return PrintTemplate::RepeatRows(content, rows);
}

// One copy of the group template per period, each with its own work lines at `Работа`.
QString Groups(const std::vector<TDescriptionWorkPerformed>& groups, const QString& groupTemplate)
{
    // A copy, because the next step takes the work section out of it. What is removed becomes the
    // template of a single work line, and the remainder is the period's frame, which gets the
    // finished lines at Работа.
    QString group = groupTemplate;
    const QString workLine = PrintTemplate::ReplaceSection(group, kWorksOpen, kWorksClose, QString());
    QList<FillList> rows;
    for (const TDescriptionWorkPerformed& g : groups) {
        FillList fills;
        // Inserted as markup because the lines are already filled and escaped. The period's dates
        // are offered twice, bare and with a bold caption, so that a template can use either form.
        fills.html(u"Работа"_s, WorkLines(g.Работа, workLine))
            .text(u"НачРабот"_s, g.НачРабот)
            .text(u"КонРабот"_s, g.КонРабот)
            .html(u"НачРаботСтр"_s, BoldValue(u"Начало периода выполнения работ (оказания услуг): "_s, g.НачРабот))
            .html(u"КонРаботСтр"_s, BoldValue(u"Окончание периода выполнения работ (оказания услуг): "_s, g.КонРабот))
            .text(u"СтБезНДСИт"_s, Amount(g.СтБезНДСИт))
            .text(u"СумНДСИт"_s, Amount(g.СумНДСИт))
            .text(u"СтУчНДСИт"_s, Amount(g.СтУчНДСИт));
        rows.append(fills);
    }
    return PrintTemplate::RepeatRows(group, rows);
}

void SignerSection(QString& page, const QString& party, const std::vector<TREZRUISP_Signers>& signers)
{
    const QString open = u'<' + party + u".Подписант>"_s;
    const QString close = u"</"_s + party + u".Подписант>"_s;
    // The row template is read from the section while it is still in the page. The finished rows
    // then go to two places, the party's Подписанты key and the section itself, so a template may
    // use either; the key alone is not enough, as the row's layout comes from the section.
    const QString rows = SignerRows(signers, PrintTemplate::SectionContent(page, open, close));
    PrintTemplate::FillKey(page, party + u".Подписанты"_s, rows);
    PrintTemplate::ReplaceSection(page, open, close, rows);
}

} // namespace

// Adds up the totals stated for each period, not the single works. The texts are summed as
// decimals, and the order of the three results has to match the order of the fields in Totals.
Totals TotalsOf(const std::vector<TDescriptionWorkPerformed>& groups)
{
    QStringList without, tax, with;
    for (const TDescriptionWorkPerformed& g : groups) {
        without.append(g.СтБезНДСИт);
        tax.append(g.СумНДСИт);
        with.append(g.СтУчНДСИт);
    }
    return {DecimalSum(without), DecimalSum(tax), DecimalSum(with)};
}

QString SignerRows(const std::vector<TREZRUISP_Signers>& signers, const QString& content)
{
    QList<FillList> rows;
    for (const TREZRUISP_Signers& s : signers) {
        FillList fills;
        UpdPrint::AuthorityFills(fills, s);
        // The name from the first person block present; the details from the last one.
        QString extInfo;
        // The three blocks are tested in turn and do not exclude each other. For a signer with
        // both ФЛ and ЮЛ filled, the name comes from ФЛ, while the details and the position come
        // from ЮЛ, because extInfo is overwritten and the first name stays.
        if (!s.ФЛ.ФИО.Фамилия.isEmpty()) {
            fills.text(u"Подписант.ФИО"_s, FullName(s.ФЛ.ФИО));
            // A person's INN is shown only at its full length of 12 characters, and other details
            // only when they have 1 to 255; anything else is left out together with its caption.
            extInfo = (s.ФЛ.ИННФЛ.size() == 12 ? u" <b>ИНН ФЛ:</b> "_s + HtmlEscape(s.ФЛ.ИННФЛ) : QString())
                + (LengthIn(s.ФЛ.ИныеСвед, 1, 255) ? u" <b>иные сведения:</b> "_s + HtmlEscape(s.ФЛ.ИныеСвед)
                                                   : QString());
        }
        if (!s.ИП.ФИО.Фамилия.isEmpty()) {
            fills.text(u"Подписант.ФИО"_s, FullName(s.ИП.ФИО));
            extInfo = u"<b>ИНН ИП:</b> "_s + HtmlEscape(s.ИП.ИННФЛ)
                + (LengthIn(s.ИП.СвГосРегИП, 1, 100)
                        ? u" <b>сведения о гос.регистрации:</b>: "_s + HtmlEscape(s.ИП.СвГосРегИП)
                        : QString())
                + (LengthIn(s.ИП.ИныеСвед, 1, 255) ? u" <b>иные сведения:</b> "_s + HtmlEscape(s.ИП.ИныеСвед)
                                                   : QString());
        }
        // This block is recognised by its INN, not by a surname as the two before it, and it is
        // the only one that supplies a position.
        if (!s.ЮЛ.ИННЮЛ.isEmpty()) {
            fills.text(u"Подписант.ФИО"_s, FullName(s.ЮЛ.ФИО)).text(u"Подписант.Должность"_s, s.ЮЛ.Должн);
            extInfo = u"<b>ИНН ЮЛ:</b> "_s + HtmlEscape(s.ЮЛ.ИННЮЛ)
                + (LengthIn(s.ЮЛ.ГосРегИПВыдДов, 1, 100)
                        ? u" <b>Реквизиты свидетельства о гос.регистрации ИП:</b> "_s + HtmlEscape(s.ЮЛ.ГосРегИПВыдДов)
                        : QString())
                + (s.ЮЛ.НаимОрг.isEmpty() ? QString() : u" <b>организация:</b> "_s + HtmlEscape(s.ЮЛ.НаимОрг))
                + (LengthIn(s.ЮЛ.ИныеСвед, 1, 255) ? u" <b>иные сведения:</b> "_s + HtmlEscape(s.ЮЛ.ИныеСвед)
                                                   : QString());
        }
        // The blanks come last, as a fallback for a signer without a name or position, whose keys
        // would otherwise remain visible in the row.
        fills.html(u"ExtInfo"_s, extInfo).blank(u"Подписант.ФИО"_s).blank(u"Подписант.Должность"_s);
        rows.append(fills);
    }
    return PrintTemplate::RepeatRows(content, rows);
}

// What the customer's title says of the acceptance: the operation, its date, the received thing and the
// customer's text information, in one line.
QString Accepted(const TContentFactEconomicLife3_REZRUZAK& c)
{
    QStringList parts;
    if (!c.РезПринял.СодОпер.isEmpty())
        parts << c.РезПринял.СодОпер;
    if (!c.РезПринял.ДатаПрием.isEmpty())
        parts << u"дата приёмки: "_s + c.РезПринял.ДатаПрием;
    // The second piece brings its own leading blank, so without a date the text would start with
    // one; trimming removes it and also makes the emptiness test reliable.
    const QString got = (Opt(u"дата получения "_s, c.СвПолВещи.ДатаПол) + Opt(u" "_s, c.СвПолВещи.СвПол)).trimmed();
    if (!got.isEmpty())
        parts << u"получение вещи: "_s + got;
    QString info3;
    GetInfoField(c.ИнфПолФХЖ3, info3);
    if (!info3.trimmed().isEmpty())
        parts << u"доп.сведения: "_s + info3.trimmed();
    return parts.join(u"; "_s);
}

void ApplyTo(QString& page, const TREZRUISP& executor, const TREZRUZAK& customer)
{
    // Taken out before anything else is filled, because its keys belong to single periods and must
    // be filled once per period by Groups. The finished table returns at the Table key.
    const QString groupTemplate = PrintTemplate::ReplaceSection(page, kGroupOpen, kGroupClose, QString());

    // Both signature blocks first: their rows use key names ("ОснПолн", "Статус") that the page may
    // carry elsewhere too.
    SignerSection(page, u"Исполнитель"_s, executor.Подписант);
    // Without a customer title the customer's block still shows one signer row, empty but for its powers.
    SignerSection(
        page, u"Заказчик"_s, customer.ИдФайл.isEmpty() ? std::vector<TREZRUISP_Signers>(1) : customer.Подписант);

    const TREZRUISPDocument& d = executor.СвДокПРУ;
    const TREZRUISPContentFactEconomicLife& c1 = d.СодФХЖ1;
    const TREZRUISPContentFactEconomicLife2& c2 = executor.СодФХЖ2;
    // Worked out from the same periods that Groups prints, so the Итого keys agree with the table
    // above them.
    const Totals totals = TotalsOf(c1.ОписРабот);
    QString info1, info2;
    GetInfoFields(c1.ИнфПолФХЖ1.Идентиф, c1.ИнфПолФХЖ1.Значен, info1);
    GetInfoField(c2.ИнфПолФХЖ2, info2);

    FillList fills;
    fills.html(u"Table"_s, Groups(c1.ОписРабот, groupTemplate));
    // The currency and contract values each have two keys: the plain one holds the bare value, the
    // one ending in ".Стр" also carries a caption and is for templates that should show nothing
    // when the value is missing.
    UpdPrint::FileFills(fills, executor)
        .text(u"ДатаИнфИсп"_s, executor.ДатаИнфИсп)
        .text(u"ВремИнфИсп"_s, executor.ВремИнфИсп)
        .text(u"Исполнитель.НаимЭконСубСост"_s, executor.НаимЭконСубСост)
        .text(u"Исполнитель.ОснДоверОргСост"_s, executor.ОснДоверОргСост)
        .text(u"ПоФактХЖ"_s, d.НаимДок.ПоФактХЖ)
        .text(u"НаимДокОпр"_s, d.НаимДок.НаимДокОпр)
        .text(u"НомДокПРУ"_s, d.ИдентДок.НомДокПРУ)
        .text(u"ДатаДокПРУ"_s, d.ИдентДок.ДатаДокПРУ)
        .text(u"НомИспрДокПРУ"_s, d.ИспрДокПРУ.НомИспрДокПРУ)
        .text(u"ДатаИспрДокПРУ"_s, d.ИспрДокПРУ.ДатаИспрДокПРУ)
        .text(u"КодОКВ.Стр"_s, Opt(u"Код валюты: "_s, d.ДенИзм.КодОКВ))
        .text(u"НаимОКВ.Стр"_s, Opt(u"Валюта: "_s, d.ДенИзм.НаимОКВ))
        .text(u"КурсВал.Стр"_s, Opt(u"Курс валюты: "_s, d.ДенИзм.КурсВал))
        .text(u"КодОКВ"_s, d.ДенИзм.КодОКВ)
        .text(u"НаимОКВ"_s, d.ДенИзм.НаимОКВ)
        .text(u"КурсВал"_s, d.ДенИзм.КурсВал)
        .text(u"ЗагСодОпер"_s, c1.ЗагСодОпер)
        .append(PartyKeys(u"Исполнитель"_s, Torg12Print::PartsOf(c1.Исполнитель), PartyVariant::B))
        .append(PartyKeys(u"Заказчик"_s, Torg12Print::PartsOf(c1.Заказчик), PartyVariant::B))
        .text(u"ОснПер"_s, BasisLine(c1.Основание))
        .text(u"ИдГосКон.Стр"_s, Opt(u"Идентификатор государственного контракта: "_s, c1.ИдГосКон))
        .text(u"ВидОперации.Стр"_s, Opt(u"Дополнительная информация: "_s, c1.ВидОперации))
        .text(u"ИдГосКон"_s, c1.ИдГосКон)
        .text(u"ВидОперации"_s, c1.ВидОперации)
        .text(u"Итого.СтБезНДСИт"_s, Amount(totals.withoutTax))
        .text(u"Итого.СумНДСИт"_s, Amount(totals.tax))
        .text(u"Итого.СтУчНДСВс"_s, Amount(totals.withTax))
        .text(u"Исполнитель.ИнфПолФХЖ1.ИдФайлИнфПол"_s,
            Opt(u"Идентификатор файла с доп.сведениями: "_s, c1.ИнфПолФХЖ1.ИдФайлИнфПол))
        .text(u"Исполнитель.ИнфПолФХЖ1.ТекстИнф"_s, Opt(u"Информационное поле факта хозяйственной жизни: "_s, info1))
        .text(u"СодОпер"_s, c2.СодОпер)
        .text(u"ДатаПер"_s, c2.ДатаПер)
        .text(u"ДатаПерВещ"_s, Opt(u"Дата передачи вещи: "_s, c2.СвПерВещи.ДатаПерВещ))
        .text(u"СвПерВещ"_s, Opt(u"Сведения о передаче: "_s, c2.СвПерВещи.СвПерВещ))
        .text(u"ИнфПолФХЖ2.ТекстИнф"_s, info2)
        .text(u"Исполнитель.Дата"_s, executor.ДатаИнфИсп)
        .text(u"Заказчик.Дата"_s, customer.ДатаИнфЗак)
        .text(u"Заказчик.НаимЭконСубСост"_s, customer.НаимЭконСубСост)
        .text(u"Заказчик.ОснДоверОргСост"_s, customer.ОснДоверОргСост)
        .text(u"Заказчик.Принял"_s, Accepted(customer.СодФХЖ3))
        // Keys whose block the document may lack: without them the page would show "#…#".
        .blank({u"TextInfo", u"КодОКВ.Стр", u"НаимОКВ.Стр", u"КурсВал.Стр", u"ИдГосКон.Стр", u"ВидОперации.Стр",
            u"ДатаПерВещ", u"СвПерВещ", u"Исполнитель.ИнфПолФХЖ1.ИдФайлИнфПол", u"Исполнитель.ИнфПолФХЖ1.ТекстИнф"});
    // Applied once, after the signer rows are in place. Keys left in those rows would be filled
    // from this list too, which is why SignerRows has to settle its own first.
    fills.applyTo(page);
}

} // namespace ActPrint

bool REZRUISPToHTML(const QString& fileName, const QString& templateText, QString& page, TREZRUISP& executor,
    TREZRUZAK customer, QString& error, QStringList* messages)
{
    error.clear();
    // On a failed read the function leaves before the template is touched, so page keeps its
    // earlier content and error holds the reader's message.
    if (!REZRUISP_Read(fileName, executor, error, messages))
        return false;
    // The work is done on a copy, since ApplyTo cuts sections out of the text it is given and the
    // template must stay whole for the next document.
    QString result = templateText;
    ActPrint::ApplyTo(result, executor, customer);
    page = result;
    return true;
}
