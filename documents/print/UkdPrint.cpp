/*
 * Renders a correction document, held as a seller record and a buyer record, into an HTML page.
 * The seller title is read through the reader passed in, the goods row section is cut out of a
 * copy of the template, and one ordered list of fills built by the header, table, seller and buyer
 * steps is applied to the rest. The order of fills carries meaning: the first fill of a key wins,
 * so a preferred value is added before its fallback, and a blank removes just the keys that
 * nothing earlier has filled. The two global functions differ in the reader they pass.
 */
#include "UkdPrint.h"

#include "PrintBlocks.h"
#include "PrintTexts.h"
#include "Unit_FNSFormatsConverters.h"

using namespace Qt::StringLiterals;
using namespace PrintBlocks;
using PrintTemplate::FillList;

namespace UkdPrint {

namespace {

const QString kRowOpen = u"<TemplateHTMLTable>"_s;
const QString kRowClose = u"</TemplateHTMLTable>"_s;

// Lists built as "a," + "b," end without their last comma: it becomes a blank.
QString LastCommaToBlank(QString text)
{
    // An empty text has no comma at its end, so the index size() - 1 is not reached for it.
    if (text.endsWith(u','))
        text[text.size() - 1] = u' ';
    return text;
}

QString CorrectedInvoices(const std::vector<TKorInvoicesInfo>& invoices)
{
    // Each invoice gives one entry, followed by an entry for each of its correction numbers:
    // invoice 5 with correction 1 becomes " № 5 от …, ИСчФ № 1 от … ".
    QString text;
    for (const TKorInvoicesInfo& invoice : invoices) {
        text += u" № "_s + invoice.НомерСчФ + u" от "_s + invoice.ДатаСчФ + u',';
        if (!invoice.НомИспрСчФ)
            continue;
        // Numbers and dates are parallel lists that may differ in length. The numbers lead: one
        // without a date at its index still prints, with nothing after "от", and surplus dates are
        // ignored.
        for (qsizetype i = 0; i < invoice.НомИспрСчФ->size(); ++i) {
            const QString date
                = invoice.ДатаИспрСчФ && i < invoice.ДатаИспрСчФ->size() ? invoice.ДатаИспрСчФ->at(i) : QString();
            text += u" ИСчФ № "_s + invoice.НомИспрСчФ->at(i) + u" от "_s + date + u',';
        }
    }
    return LastCommaToBlank(text);
}

QString TextPairs(const TOptList& ids, const TOptList& values)
{
    // The guard has to come first: the loop takes its bound from `ids` alone and indexes `values`
    // with it, so both lists must be present and `values` must not be the shorter one.
    if (!HaveCountAndComplete(ids, values))
        return {};
    QString text;
    // The ids A and B with the values 1 and 2 give " A=1, B=2 ".
    for (qsizetype i = 0; i < ids->size(); ++i)
        text += u' ' + ids->at(i) + u'=' + values->at(i) + u',';
    return LastCommaToBlank(text);
}

// The bases of the correction; the two places of the form word the number and the remark differently.
QString Bases(const std::vector<TBasisAdjustment>& bases, const QString& numberPrefix, const QString& remarkPrefix)
{
    QString text;
    for (const TBasisAdjustment& b : bases) {
        text += u' ' + b.НаимОсн + u' ' + Opt(numberPrefix, b.НомОсн) + Opt(u" от "_s, b.ДатаОсн)
            + Opt(remarkPrefix, b.ДопСвОсн) + u',';
    }
    return LastCommaToBlank(text);
}

void Header(FillList& fills, const TKORSCHFDOPPR& seller)
{
    UpdPrint::FileFills(fills, seller)
        .text(u"Функция"_s, seller.Функция)
        .text(u"ДатаИнфПр"_s, seller.ДатаИнфПр)
        .text(u"ВремИнфПр"_s, seller.ВремИнфПр)
        .text(u"НаимЭконСубСост"_s, seller.НаимЭконСубСост);
    // The same text under both names prints once.
    if (!seller.ПоФактХЖ.isEmpty() && seller.ПоФактХЖ.compare(seller.НаимДокОпр, Qt::CaseInsensitive) == 0)
        fills.text(u"ПоФактХЖ"_s, seller.ПоФактХЖ).blank(u"НаимДокОпр"_s);
    // Both fills run in either case. When the branch above has run, both keys are already taken
    // and these two change nothing; otherwise each text prints under its own key.
    fills.text(u"ПоФактХЖ"_s, seller.ПоФактХЖ).text(u"НаимДокОпр"_s, seller.НаимДокОпр);

    const TKORSCHFDOPPR_InvoiceInfo& info = seller.СвКСчФ;
    // The currency shows its name and then its code: 643 prints "Российский рубль (643)" and 840
    // prints "- - - (840)". A document that has no correction shows "-" for the correction number
    // and date instead of empty cells.
    fills.text(u"ОснДоверОргСост"_s, seller.ОснДоверОргСост)
        .text(u"НомерКСчФ"_s, info.НомерКСчФ)
        .text(u"ДатаКСчФ"_s, info.ДатаКСчФ)
        .text(u"КодОКВ"_s, PrintTexts::Get_OKB(info.КодОКВ) + u" ("_s + info.КодОКВ + u')')
        .text(u"СвКСчФ.СчФ"_s, CorrectedInvoices(info.СчФ))
        .text(u"НомИспрКСчФ"_s, info.НомИспрКСчФ.isEmpty() ? u"-"_s : info.НомИспрКСчФ)
        .text(u"ДатаИспрКСчФ"_s, info.ДатаИспрКСчФ.isEmpty() ? u"-"_s : info.ДатаИспрКСчФ);
    fills.append(PartyBlockC(u"СвПрод"_s, info.СвПрод)).append(PartyBlockC(u"СвПокуп"_s, info.СвПокуп));
    const TSCHFDOPPR_Extension1& ext = info.ДопСвФХЖ1;
    fills.text(u"ДопСвФХЖ1.ИдГосКон"_s, Opt(u"ИдГос.контракта: "_s, ext.ИдГосКон))
        .text(u"ДопСвФХЖ1.НаимОКВ"_s, Opt(u"валюта: "_s, ext.НаимОКВ))
        .text(u"ДопСвФХЖ1.КурсВал"_s, Opt(u"курс валюты: "_s, ext.КурсВал))
        .text(u"ИнфПолФХЖ1.ИдФайлИнфПол"_s, info.ИнфПолФХЖ1.ИдФайлИнфПол)
        .text(u"ИнфПолФХЖ1.ТекстИнф"_s, TextPairs(info.ИнфПолФХЖ1.Идентиф, info.ИнфПолФХЖ1.Значен));
}

void Table(FillList& fills, const TKORSCHFDOPPR_InvoiceTable& table, const QString& rowTemplate)
{
    QList<FillList> rows;
    for (const TKORSCHFDOPPR_Item& item : table.СведТов)
        rows.append(RowFills(item));
    // The rows go in as markup because their values were already escaped by RowFills; `text` would
    // show the table tags on the page. Without goods items the markup is empty and the key
    // disappears.
    fills.html(u"Table"_s, PrintTemplate::RepeatRows(rowTemplate, rows));
    fills.text(u"ВсегоУвел.СтТовБезНДСВсего"_s, table.ВсегоУвел.СтТовБезНДСВсего)
        .text(u"ВсегоУвел.СтТовУчНалВсего"_s, table.ВсегоУвел.СтТовУчНалВсего)
        .text(u"ВсегоУвел.СумНал"_s, table.ВсегоУвел.СумНал)
        .text(u"ВсегоУм.СтТовБезНДСВсего"_s, table.ВсегоУм.СтТовБезНДСВсего)
        .text(u"ВсегоУм.СтТовУчНалВсего"_s, table.ВсегоУм.СтТовУчНалВсего)
        .text(u"ВсегоУм.СумНал"_s, table.ВсегоУм.СумНал);
}

void SellerPart(FillList& fills, const TKORSCHFDOPPR& seller)
{
    const TKORSCHFDOPPR_onFact3& f = seller.СодФХЖ3;
    fills.text(u"СодФХЖ3.ИныеСвИзмСтоим"_s, f.ИныеСвИзмСтоим)
        .text(u"СодФХЖ3.ПередатДокум"_s, f.ПередатДокум)
        .text(u"СодФХЖ3.СодОпер"_s, f.СодОпер)
        .text(u"СодФХЖ3.ДатаНапр"_s, f.ДатаНапр)
        .text(u"СодФХЖ3.ОснКор"_s, Bases(f.ОснКор, u" № "_s, u" доп.сведения: "_s));

    // For the Ukd wording SellerSignerRows builds just the six-cell rows and leaves the three-cell
    // ones empty.
    fills.html(u"Подписанты"_s, UpdPrint::SellerSignerRows(seller.Подписант, UpdPrint::SignerOrgText::Ukd).sixCells);
    // The Продавец keys have room for one person, so the first signer fills them; the others
    // appear in the rows above.
    if (!seller.Подписант.empty()) {
        const TSCHF_Signers& s = seller.Подписант.front();
        if (!s.ФЛ.ФИО.Фамилия.isEmpty())
            fills.text(u"Продавец.ИныеСвед"_s, s.ФЛ.ИныеСвед).text(u"Продавец.ФИО"_s, FullName(s.ФЛ.ФИО));
        // The three blocks are tested independently, not as alternatives. If several are present
        // the earlier one keeps the key, even when its ИныеСвед is empty, because an empty fill
        // also uses the key up.
        if (!s.ИП.ФИО.Фамилия.isEmpty())
            fills.text(u"Продавец.ИныеСвед"_s, s.ИП.ИныеСвед).text(u"Продавец.ФИО"_s, FullName(s.ИП.ФИО));
        if (!s.ЮЛ.ИННЮЛ.isEmpty()) {
            // Line [12] prints the composer's name and then the signer's organisation: a name the composer's
            // already holds ("ООО Ромашка, ИНН/КПП …") is not printed again.
            const QString organisation = s.ЮЛ.НаимОрг.trimmed();
            // Skipping the fill leaves the key to the blank at the end of this step, which removes
            // it from the page.
            if (organisation.isEmpty() || !seller.НаимЭконСубСост.contains(organisation, Qt::CaseInsensitive))
                fills.text(u"Продавец.НаимЭконСубСост"_s, s.ЮЛ.НаимОрг);
            fills.text(u"Продавец.ИныеСвед"_s, s.ЮЛ.ИныеСвед)
                .text(u"Продавец.Должность"_s, s.ЮЛ.Должн)
                .text(u"Продавец.ФИО"_s, FullName(s.ЮЛ.ФИО));
        }
        fills.html(u"ExtInfo"_s, UpdPrint::SignerExtInfo(s, UpdPrint::SignerOrgText::Ukd));
    }
    // This must stay after the signer fills, or the blanks would win. It also runs for a document
    // without signers, which has filled none of these keys.
    fills.blank(
        {u"Продавец.ФИО", u"Продавец.Должность", u"Продавец.ИныеСвед", u"Продавец.НаимЭконСубСост", u"ExtInfo"});

    // The same СодФХЖ3 fields go to a second place of the form under other keys. There the sending
    // date gets a caption, and the remark of a basis reads "доп.информация" instead of
    // "доп.сведения".
    fills.text(u"ИныеСвИзмСтоим"_s, f.ИныеСвИзмСтоим)
        .text(u"ПередатДокум"_s, f.ПередатДокум)
        .text(u"Продавец.СодОпер"_s, f.СодОпер)
        .text(u"Продавец.ДатаНапр"_s, Opt(u"Дата направления: "_s, f.ДатаНапр))
        .text(u"Основание изменения стоимости"_s, Bases(f.ОснКор, u"№ "_s, u" доп.информация: "_s));
}

void BuyerPart(FillList& fills, const TKORSCHFDOPPOK& buyer, const TKORSCHFDOPPR& seller)
{
    fills.text(u"Покупатель.НаимЭконСубСост"_s, buyer.НаимЭконСубСост)
        .text(u"Покупатель.ДатаИнфПок"_s, buyer.ДатаИнфПок)
        .text(u"Покупатель.ВремИнфПок"_s, buyer.ВремИнфПок)
        .text(u"Покупатель.ОснДоверОргСост"_s, buyer.ОснДоверОргСост)
        .text(u"Покупатель.СодОпер"_s, buyer.СодФХЖ4.СвСоглас.СодОпер);
    // An empty ИдФайл marks the empty record passed when there is no buyer title. Without this
    // test the seller's sending date would print as a buyer's date on an unanswered document.
    if (!buyer.ИдФайл.isEmpty()) {
        // The buyer title has no date of acceptance; its date of agreement is the nearest.
        const QString accepted = buyer.СодФХЖ4.СвСоглас.ДатаСоглас;
        // An empty date must not be filled here: it would print a caption with nothing after it
        // and take both keys from the fallback below.
        if (!accepted.isEmpty()) {
            fills.text(u"Покупатель.ДатаПринT"_s, u"Дата принятия: "_s + accepted)
                .text(u"Покупатель.ДатаПрин"_s, accepted);
        }
        // The fallback takes effect just when the agreement date is empty; otherwise the fills
        // above already hold both keys. It prints without a caption.
        const QString sent = seller.СодФХЖ3.ДатаНапр;
        fills.text(u"Покупатель.ДатаПринT"_s, sent).text(u"Покупатель.ДатаПрин"_s, sent);
    }
    // The first signer goes into the single-value keys, and those after him become lines of the
    // Подписанты block.
    UpdPrint::BuyerSignerKeys(fills, buyer.Подписант);
    fills.html(u"Покупатель.Подписанты"_s, UpdPrint::FurtherBuyerSigners(buyer.Подписант));
    // Every optional key ends filled, with or without a buyer's title, so none shows as a bare key.
    fills.blank({u"Покупатель.ДатаПринT", u"Покупатель.ДатаПрин", u"Продавец.ДатаНапр", u"Покупатель.СвПрин.ФИО",
        u"Покупатель.СвПрин.Должность", u"Покупатель.СвПрин.ИныеСвед", u"Покупатель.СвПрин.ОснПолн",
        u"Покупатель.СвПрин.НаимОргПрин", u"Покупатель.СвПрин.ОснДоверОргПрин", u"Покупатель.СвПрин.ОснПолнПредПрин",
        u"Покупатель.Подписант.ФИО", u"Покупатель.Подписант.Должн", u"Покупатель.Подписант.Должность",
        u"Покупатель.Подписант.ИНН", u"Покупатель.Подписант.ГосРег", u"Покупатель.Подписант.НаимОрг",
        u"Покупатель.Подписант.ИныеСвед", u"Покупатель.Подписант.ОблПолн", u"Покупатель.Подписант.Статус",
        u"Покупатель.Подписант.ОснПолн", u"Покупатель.Подписант.ОснПолнОрг"});
}

} // namespace

FillList RowFills(const TKORSCHFDOPPR_Item& item)
{
    FillList fills;
    fills.text(u"НомСтр"_s, item.НомСтр)
        .text(u"НаимТов"_s, item.НаимТов)
        .text(u"ОКЕИ_ТовДо"_s, item.ОКЕИ_Тов.До)
        .text(u"ОКЕИ_ТовПосле"_s, item.ОКЕИ_Тов.После)
        .text(u"КолТовДо"_s, item.КолТов.До)
        .text(u"КолТовПосле"_s, item.КолТов.После)
        .text(u"ЦенаТовДо"_s, item.ЦенаТов.До)
        .text(u"ЦенаТовПосле"_s, item.ЦенаТов.После)
        .text(u"НалСтДо"_s, item.НалСт.До)
        .text(u"НалСтПосле"_s, item.НалСт.После);
    // These two costs share the same four key endings, so one loop serves both: СтТовБезНДС gives
    // СтТовБезНДС.СтоимДоИзм, .СтоимПослеИзм, .СтоимУвел and .СтоимУм. The pointers refer to
    // fields of `item` and are used within this call.
    const std::pair<const char16_t*, const XString3*> costs[]
        = {{u"СтТовБезНДС", &item.СтТовБезНДС}, {u"СтТовУчНал", &item.СтТовУчНал}};
    for (const auto& [name, value] : costs) {
        const QString prefix = QString::fromUtf16(name);
        fills.text(prefix + u".СтоимДоИзм"_s, value->До)
            .text(prefix + u".СтоимПослеИзм"_s, value->После)
            .text(prefix + u".СтоимУвел"_s, value->Увел)
            .text(prefix + u".СтоимУм"_s, value->Ум);
    }
    // Excise and tax name their keys by another pattern, with the differences under АкцизРазн and
    // СумНалРазн, so they cannot join the loop above.
    fills.text(u"АкцизДо"_s, item.Акциз.До)
        .text(u"АкцизПосле"_s, item.Акциз.После)
        .text(u"АкцизРазн.СумУм"_s, item.Акциз.Ум)
        .text(u"АкцизРазн.СумУвел"_s, item.Акциз.Увел)
        .text(u"СумНалДо"_s, item.СумНал.До)
        .text(u"СумНалПосле"_s, item.СумНал.После)
        .text(u"СумНалРазн.СумУм"_s, item.СумНал.Ум)
        .text(u"СумНалРазн.СумУвел"_s, item.СумНал.Увел);
    QString info;
    GetInfoFields(item.Идентиф, item.Значен, info);
    fills.text(u"ИнфПолФХЖ2"_s, info)
        .text(u"ДопСведТов.КорСчДебет"_s, item.КорСчДебет)
        .text(u"ДопСведТов.КорСчКредит"_s, item.КорСчКредит);
    return fills;
}

FillList Fills(const TKORSCHFDOPPR& seller, const TKORSCHFDOPPOK& buyer, const QString& rowTemplate)
{
    FillList fills;
    Header(fills, seller);
    Table(fills, seller.ТаблКСчФ, rowTemplate);
    SellerPart(fills, seller);
    // This has to follow SellerPart: its closing blanks name Продавец.ДатаНапр, and run earlier
    // they would win over the seller's date.
    BuyerPart(fills, buyer, seller);
    return fills;
}

void ApplyTo(QString& page, const TKORSCHFDOPPR& seller, const TKORSCHFDOPPOK& buyer)
{
    // The section leaves the page before the fills are applied, so the sample row and its keys do
    // not stay there; the finished rows come back through the key "#Table#".
    const QString rowTemplate = PrintTemplate::ReplaceSection(page, kRowOpen, kRowClose, QString());
    Fills(seller, buyer, rowTemplate).applyTo(page);
}

bool ToHTML(Reader read, const QString& fileName, const QString& templateText, QString& page, TKORSCHFDOPPR& seller,
    const TKORSCHFDOPPOK& buyer, QString& error, QStringList* messages)
{
    error.clear();
    if (!read(fileName, seller, error, messages))
        return false;
    // The work is done on a copy, and `page` is assigned once the copy is complete.
    QString result = templateText;
    ApplyTo(result, seller, buyer);
    page = result;
    return true;
}

} // namespace UkdPrint

bool KORSCHFDOPPRToHTML(const QString& fileName, const QString& templateText, QString& page, TKORSCHFDOPPR& seller,
    TKORSCHFDOPPOK buyer, QString& error, QStringList* messages)
{
    return UkdPrint::ToHTML(&KORSCHFDOPPR_Read, fileName, templateText, page, seller, buyer, error, messages);
}

bool NKORSCHFDOPPRToHTML(const QString& fileName, const QString& templateText, QString& page, TNKORSCHFDOPPR& seller,
    TNKORSCHFDOPPOK buyer, QString& error, QStringList* messages)
{
    // A reader must match the `Reader` signature, which takes a TKORSCHFDOPPR, and the newer
    // records are passed as the same parameter types, so one renderer serves both generations.
    return UkdPrint::ToHTML(&NKORSCHFDOPPR_Read, fileName, templateText, page, seller, buyer, error, messages);
}
