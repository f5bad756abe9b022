/*
 * Builds the print pages of the universal transfer document and of TORG-12, together with signer,
 * buyer and carrier pieces that the correction document also uses. Both entry points read the
 * seller title first, turn the records into one ordered list of fills and assign `page` at the
 * end. Precedence rests on order: the first fill of a key wins, so alternative blocks are offered
 * one after another and the blanks come after them. Plain values go in through `text`, which
 * escapes them, while pieces with tags are escaped part by part and go in through `html`. TORG-12
 * also takes its repeating sections out of the template.
 */
#include "Unit_FNSFormatsConverters.h"

#include "PrintBlocks.h"
#include "PrintTexts.h"
#include "UNIT_XML.h"

#include <QFileInfo>

#include <algorithm>

using namespace Qt::StringLiterals;
using namespace PrintBlocks;
using PrintTemplate::FillList;
using PrintTemplate::HtmlEscape;

namespace UpdPrint {

namespace {

// Escaped prefix + value when the value is set: for markup texts built piece by piece.
QString OptHtml(const QString& prefix, const QString& value)
{
    // The prefix is escaped together with the value, so it may hold words but no tags. A caption
    // that needs tags is added outside this helper.
    return value.isEmpty() ? QString() : HtmlEscape(prefix + value);
}

QString PaymentDocuments(const TSCHFDOPPR_InvoiceInfo& invoice)
{
    if (!invoice.НомерПРД)
        return {};
    QString text;
    const QStringList& numbers = *invoice.НомерПРД;
    // Dates are matched to numbers by index, and a number without a date still prints. Each entry
    // starts with a comma, so the loop needs no test for the first one; the comma in front of the
    // whole text is dealt with at the end.
    for (qsizetype i = 0; i < numbers.size(); ++i) {
        const QString date = invoice.ДатаПРД && i < invoice.ДатаПРД->size() ? invoice.ДатаПРД->at(i) : QString();
        text += u", № "_s + numbers.at(i) + u" от "_s + date;
    }
    return LeadingCommaToBlank(text);
}

QString BasisLine(const std::vector<TBasisForShipmentGoods>& bases)
{
    QString text;
    for (const TBasisForShipmentGoods& b : bases)
        text += u", "_s + BasisText(b);
    return LeadingCommaToBlank(text);
}

} // namespace

// The caller must have made sure that the optional list exists, since this takes the list itself.
// An empty list adds no entry.
QString JoinedList(const QStringList& list)
{
    QString text;
    for (const QString& entry : list)
        text += u", "_s + entry;
    return LeadingCommaToBlank(text);
}

QString Extension1(const TSCHFDOPPR_Extension1& ext)
{
    return Opt(u"Ид.ГосКонтракта: "_s, ext.ИдГосКон) + Opt(u" Наименование ОКВ: "_s, ext.НаимОКВ)
        + Opt(u" Курс валюты: "_s, ext.КурсВал);
}

QString InvoiceInfoField(const TInformationField& field)
{
    QString text;
    // A file identifier is printed here just when it has exactly 36 characters; with any other
    // length it is left out and the pairs stand alone.
    if (field.ИдФайлИнфПол.size() == 36)
        text = u"ИдФайлИнфПол: "_s + field.ИдФайлИнфПол;
    text += PairList(field.Идентиф, field.Значен);
    return LeadingCommaToBlank(text);
}

QString ShipmentInfoField(const TInformationField& field)
{
    // The length of 36 matters here just when there is no list of pairs. Once the list exists, an
    // identifier of any length is printed, and it follows the pairs, whereas InvoiceInfoField puts
    // it before them.
    if (!field.Идентиф && field.ИдФайлИнфПол.size() != 36)
        return {};
    const QString text = PairList(field.Идентиф, field.Значен) + Opt(u" ИдФайлИнфПол: "_s, field.ИдФайлИнфПол);
    return LeadingCommaToBlank(text);
}

QString BasisText(const TBasisForShipmentGoods& b)
{
    // The two separating blanks are added whether or not the parts around them exist. A basis with
    // a name alone therefore ends in blanks, which HTML folds on the page.
    return b.НаимОсн + u' ' + Opt(u"№ "_s, b.НомОсн) + u' ' + Opt(u" от "_s, b.ДатаОсн)
        + Opt(u" доп.сведения: "_s, b.ДопСвОсн);
}

// The person handing the goods over: the first block that names someone gives the three keys.
void HandingOverPerson(FillList& fills, const TInformationAboutPersonHandingOverGoods& person)
{
    const QString position = u"СвЛицПер.Должность"_s;
    const QString other = u"СвЛицПер.ИныеСвед"_s;
    const QString name = u"СвЛицПер.ФИО"_s;
    const TEmployeeOrganization& employee = person.РабОргПрод;
    // A surname decides whether a block counts as present, here and in the two blocks below. The
    // employee's basis of authority is joined to the position, while a representative's goes into
    // the other details.
    if (!employee.ФИО.Фамилия.isEmpty()) {
        fills.text(position, employee.Должность + u' ' + Opt(u" Основание полномочий: "_s, employee.ОснПолн));
        fills.text(other, employee.ИныеСвед);
        fills.text(name, FullName(employee.ФИО));
    }
    const TRepresentativeOrganizationHandingOver& rep = person.ИнЛицо.ПредОргПер;
    if (!rep.ФИО.Фамилия.isEmpty()) {
        fills.text(position, rep.Должность);
        fills.text(other,
            rep.ИныеСвед + Opt(u" организация: "_s, rep.НаимОргПер) + Opt(u" доверенность: "_s, rep.ОснДоверОргПер)
                + Opt(u" основание полномочий представителя: "_s, rep.ОснПолнПредПер));
        fills.text(name, FullName(rep.ФИО));
    }
    const TIndividualEntrustedHandingOver& individual = person.ИнЛицо.ФЛПер;
    if (!individual.ФИО.Фамилия.isEmpty()) {
        // An individual has no position field. When he is the one person named, the position key
        // is left to the blank below and disappears.
        fills.text(other, individual.ИныеСвед + Opt(u" доверенность: "_s, individual.ОснДоверФЛ));
        fills.text(name, FullName(individual.ФИО));
    }
    // The blanks come last, so each of them reaches just a key that none of the three blocks has
    // filled.
    fills.blank(position).blank(other).blank(name);
}

QString ThingMadeUnderContract(const QString& date, const QString& info)
{
    // One of the two values is enough for the sentence. With neither, the long caption must not
    // appear on its own.
    if (date.isEmpty() && info.isEmpty())
        return {};
    return u"Сведения о передаче вещи, изготовленной по договору подряда: "_s + Opt(u" Дата: "_s, date)
        + Opt(u" Сведения: "_s, info);
}

namespace {

// The buyer's acceptance result (КодСодОпер of the 2020 title) as the answer window words it, with the
// document that records the discrepancies: a disputed delivery must not read as an accepted one.
QString AcceptanceResult(const TOperationCodeInfo& code)
{
    QString text;
    // The codes "1" to "3" have fixed sentences. Another code is shown as it stands after "Итог
    // приёмки: ", so an unfamiliar result stays visible, and an empty code gives no sentence.
    if (code.КодИтога == u"1"_s)
        text = u"Товары (работы, услуги, права) приняты без расхождений (претензий)"_s;
    else if (code.КодИтога == u"2"_s)
        text = u"Товары (работы, услуги, права) приняты с расхождениями (претензией)"_s;
    else if (code.КодИтога == u"3"_s)
        text = u"Товары (работы, услуги, права) не приняты"_s;
    else if (!code.КодИтога.isEmpty())
        text = u"Итог приёмки: "_s + code.КодИтога;
    // The closing bracket is added on the same condition as the opening one, a non-empty file
    // identifier, so the two come as a pair. Trimming removes the leading blank when the document
    // has no name: the number 5 alone gives "№ 5", not " № 5".
    const QString document = (code.НаимДокРасх + Opt(u" № "_s, code.НомДокРасх) + Opt(u" от "_s, code.ДатаДокРасх)
        + Opt(u" (файл "_s, code.ИдФайлДокРасх) + (code.ИдФайлДокРасх.isEmpty() ? QString() : u")"_s))
                                 .trimmed();
    // The "; " joins two parts, so it is left out when there is no result sentence before it.
    if (!document.isEmpty())
        text += (text.isEmpty() ? QString() : u"; "_s) + u"документ о расхождениях: "_s + document;
    return text;
}

} // namespace

// The buyer's signers after the first, whom the block of the first has no room for: one line each.
QString FurtherBuyerSigners(const std::vector<TSCHF_Signers>& signers)
{
    QStringList lines;
    // Starting at 1 skips the signer that BuyerSignerKeys prints. With no signers or just one the
    // loop does not run and the result is empty, which removes the key it fills.
    for (size_t i = 1; i < signers.size(); ++i) {
        const TSCHF_Signers& s = signers[i];
        QString name, position;
        // The name is taken from one block, in the order organisation, entrepreneur, individual.
        // BuyerSignerKeys prefers the blocks in the same order, so a change to one of them should
        // be made in both.
        if (!s.ЮЛ.ФИО.Фамилия.isEmpty()) {
            name = FullName(s.ЮЛ.ФИО);
            position = s.ЮЛ.Должн;
        } else if (!s.ИП.ФИО.Фамилия.isEmpty()) {
            name = FullName(s.ИП.ФИО);
        } else {
            // The last case has no test, so a signer without a surname in any block still gets a
            // line with his powers, status and basis.
            name = FullName(s.ФЛ.ФИО);
        }
        // `simplified` folds the blanks inside a name, and `trimmed` removes the blank in front of
        // it when there is no position. A status outside its table gives an empty text, for which
        // no "; " should be left behind.
        const QString line = (position + u' ' + name.simplified()).trimmed()
            + Opt(u"; "_s, PrintTexts::Get_PowersId(s.ОблПолн)) + Opt(u"; "_s, PrintTexts::Get_StatusID(s.Статус))
            + Opt(u"; основание полномочий: "_s, s.ОснПолн)
            + Opt(u"; основание полномочий организации: "_s, s.ОснПолнОрг);
        // Each line is escaped on its own before the join, because the "<br>" between lines has to
        // remain markup. For the same reason callers pass the result to `html`; `text` would
        // escape it a second time.
        lines << PrintTemplate::HtmlEscape(u"Подписал также: "_s + line);
    }
    return lines.join(u"<br>"_s);
}

void BuyerTitle(FillList& fills, const TBuyerInformation& info)
{
    const TInformationAcceptanceGoods& accept = info.СодФХЖ4.СвПрин;
    fills.text(u"Покупатель.СодОпер"_s, accept.СодОпер)
        .text(u"Покупатель.КодСодОпер"_s, AcceptanceResult(accept.КодСодОпер))
        .html(u"Покупатель.Подписанты"_s, FurtherBuyerSigners(info.Подписант))
        .text(u"Покупатель.ИнфПолФХЖ4"_s, ShipmentInfoField(info.СодФХЖ4.ИнфПолФХЖ4));
    fills.text(u"Покупатель.НаимЭконСубСост"_s, info.НаимЭконСубСост)
        .text(u"Покупатель.ДатаИнфПок"_s, info.ДатаИнфПок)
        .text(u"Покупатель.ВремИнфПок"_s, info.ВремИнфПок)
        .text(u"Покупатель.ОснДоверОргСост"_s, info.ОснДоверОргСост)
        .text(u"Покупатель.ДатаПрин"_s, accept.ДатаПрин);

    // Employee, representative and individual are offered in this order. Precedence works per key
    // and not per block: if two of them name someone, the first gives the name, but the second
    // still fills the keys that the first leaves open, such as НаимОргПрин.
    const TEmployeeOrganization& employee = accept.СвЛицПрин.РабОргПок;
    if (!employee.ФИО.Фамилия.isEmpty()) {
        fills.text(u"Покупатель.СвПрин.ФИО"_s, FullName(employee.ФИО))
            .text(u"Покупатель.СвПрин.Должность"_s, employee.Должность)
            .text(u"Покупатель.СвПрин.ИныеСвед"_s, employee.ИныеСвед)
            .text(u"Покупатель.СвПрин.ОснПолн"_s, employee.ОснПолн);
    }
    const TRepresentativeOrganizationReceiveGoods& rep = accept.СвЛицПрин.ИнЛицо.ПредОргПрин;
    if (!rep.ФИО.Фамилия.isEmpty()) {
        fills.text(u"Покупатель.СвПрин.ФИО"_s, FullName(rep.ФИО))
            .text(u"Покупатель.СвПрин.Должность"_s, rep.Должность)
            .text(u"Покупатель.СвПрин.ИныеСвед"_s, rep.ИныеСвед)
            .text(u"Покупатель.СвПрин.НаимОргПрин"_s, rep.НаимОргПрин)
            .text(u"Покупатель.СвПрин.ОснДоверОргПрин"_s, rep.ОснДоверОргПрин)
            .text(u"Покупатель.СвПрин.ОснПолнПредПрин"_s, rep.ОснПолнПредПрин);
    }
    const TIndividualEntrustedReceiveGoods& individual = accept.СвЛицПрин.ИнЛицо.ФЛПрин;
    if (!individual.ФИО.Фамилия.isEmpty()) {
        // The individual's power of attorney goes to the ОснПолн key, since the form has no key of
        // its own for it here.
        fills.text(u"Покупатель.СвПрин.ФИО"_s, FullName(individual.ФИО))
            .text(u"Покупатель.СвПрин.ОснПолн"_s, individual.ОснДоверФЛ)
            .text(u"Покупатель.СвПрин.ИныеСвед"_s, individual.ИныеСвед);
    }

    // This has to run before the blanks below, which name several of the signer keys and would
    // otherwise win.
    BuyerSignerKeys(fills, info.Подписант);

    // The powers, status and basis keys of the signer stay as filled above: with the empty signer of a
    // document without an answer the powers key shows the text of code 0.
    fills.blank({u"Покупатель.СвПрин.ФИО", u"Покупатель.СвПрин.Должность", u"Покупатель.СвПрин.ИныеСвед",
        u"Покупатель.СвПрин.ОснПолн", u"Покупатель.СвПрин.НаимОргПрин", u"Покупатель.СвПрин.ОснДоверОргПрин",
        u"Покупатель.СвПрин.ОснПолнПредПрин", u"Покупатель.Подписант.ФИО", u"Покупатель.Подписант.Должн",
        u"Покупатель.Подписант.Должность", u"Покупатель.Подписант.ИНН", u"Покупатель.Подписант.ГосРег",
        u"Покупатель.Подписант.НаимОрг", u"Покупатель.Подписант.ИныеСвед"});
}

void BuyerSignerKeys(FillList& fills, const std::vector<TSCHF_Signers>& signers)
{
    // With an empty list nothing is filled, not even blanks, so clearing unused keys is the
    // caller's task and must come after this call.
    if (!signers.empty()) {
        const TSCHF_Signers& signer = signers.front();
        fills.text(u"Покупатель.Подписант.ОблПолн"_s, PrintTexts::Get_PowersId(signer.ОблПолн))
            .text(u"Покупатель.Подписант.Статус"_s, PrintTexts::Get_StatusID(signer.Статус))
            .text(u"Покупатель.Подписант.ОснПолн"_s, signer.ОснПолн)
            .text(u"Покупатель.Подписант.ОснПолнОрг"_s, signer.ОснПолнОрг);
        // Each block has its own field names for the same keys: ИНН comes from ИННЮЛ here and from
        // ИННФЛ in the two blocks below, and ГосРег from ГосРегИПВыдДов or СвГосРегИП. The
        // organisation comes first and therefore wins when several blocks are present. It is also
        // the one block that gives a position.
        if (!signer.ЮЛ.ФИО.Фамилия.isEmpty()) {
            fills.text(u"Покупатель.Подписант.ФИО"_s, FullName(signer.ЮЛ.ФИО))
                .text(u"Покупатель.Подписант.Должность"_s, signer.ЮЛ.Должн)
                .text(u"Покупатель.Подписант.ГосРег"_s, signer.ЮЛ.ГосРегИПВыдДов)
                .text(u"Покупатель.Подписант.ИНН"_s, signer.ЮЛ.ИННЮЛ)
                .text(u"Покупатель.Подписант.НаимОрг"_s, signer.ЮЛ.НаимОрг)
                .text(u"Покупатель.Подписант.ИныеСвед"_s, signer.ЮЛ.ИныеСвед);
        }
        if (!signer.ИП.ФИО.Фамилия.isEmpty()) {
            fills.text(u"Покупатель.Подписант.ФИО"_s, FullName(signer.ИП.ФИО))
                .text(u"Покупатель.Подписант.ГосРег"_s, signer.ИП.СвГосРегИП)
                .text(u"Покупатель.Подписант.ИНН"_s, signer.ИП.ИННФЛ)
                .text(u"Покупатель.Подписант.ИныеСвед"_s, signer.ИП.ИныеСвед);
        }
        if (!signer.ФЛ.ФИО.Фамилия.isEmpty()) {
            fills.text(u"Покупатель.Подписант.ФИО"_s, FullName(signer.ФЛ.ФИО))
                .text(u"Покупатель.Подписант.ГосРег"_s, signer.ФЛ.ГосРегИПВыдДов)
                .text(u"Покупатель.Подписант.ИНН"_s, signer.ФЛ.ИННФЛ)
                .text(u"Покупатель.Подписант.ИныеСвед"_s, signer.ФЛ.ИныеСвед);
        }
    }
}

void TransferFills(FillList& fills, const TransferParts& t)
{
    fills.text(u"СодОпер"_s, t.СодОпер)
        .text(u"ВидОпер"_s, t.ВидОпер)
        .text(u"ДатаПер"_s, t.ДатаПер)
        .text(u"ОснПер"_s, t.basisLine);
    // `person`, `transport` and `info3` are dereferenced without a test, so the caller must set
    // all three and keep the records they point to alive during the call.
    HandingOverPerson(fills, *t.person);
    // CarrierText returns markup with its values already escaped, hence `html`; the two texts
    // after it are plain.
    fills.html(u"Перевозчик"_s, CarrierText(*t.transport))
        .text(u"СвПерВещи"_s, ThingMadeUnderContract(t.ДатаПерВещ, t.СвПерВещ))
        .text(u"ИнфПолФХЖ3"_s, ShipmentInfoField(*t.info3));
}

FillList RowFills(const TInvoice_Item& item)
{
    FillList fills;
    // The origin codes and declaration numbers belong together: either both lists print, or both
    // cells are cleared. The check also comes before the two lists are dereferenced.
    if (HaveCountAndComplete(item.КодПроисх, item.НомерТД)) {
        fills.text(u"КодПроисх"_s, JoinedList(*item.КодПроисх));
        fills.text(u"НомерТД"_s, JoinedList(*item.НомерТД));
    } else {
        fills.blank(u"КодПроисх"_s).blank(u"НомерТД"_s);
    }
    // If the common fills include a key given above, the value above stays, because it was added
    // first.
    CommonRowFills(fills, item);
    fills.text(u"КорСчДебет"_s, item.ДопСведТов.КорСчДебет).text(u"КорСчКредит"_s, item.ДопСведТов.КорСчКредит);
    return fills;
}

QString SignerExtInfo(const TSCHF_Signers& s, SignerOrgText orgText)
{
    // The blocks in this order, each replacing the text of the one before.
    QString extInfo;
    if (!s.ФЛ.ФИО.Фамилия.isEmpty()) {
        // Parts that fail their length test are left out, caption included. The individual's ИНН
        // appears just when it has 12 characters, while the two blocks below print theirs without
        // a length test.
        extInfo = (LengthIn(s.ФЛ.ГосРегИПВыдДов, 1, 100) ? HtmlEscape(u"ГосРегИПВыдДов: "_s + s.ФЛ.ГосРегИПВыдДов)
                                                         : QString())
            + (s.ФЛ.ИННФЛ.size() == 12 ? HtmlEscape(u" ИННФЛ:"_s + s.ФЛ.ИННФЛ) : QString())
            + (LengthIn(s.ФЛ.ИныеСвед, 1, 255) ? HtmlEscape(u" иные сведения: "_s + s.ФЛ.ИныеСвед) : QString());
    }
    if (!s.ИП.ФИО.Фамилия.isEmpty()) {
        extInfo = HtmlEscape(u"ИННФЛ: "_s + s.ИП.ИННФЛ)
            + (LengthIn(s.ИП.СвГосРегИП, 1, 100) ? HtmlEscape(u" СвГосРегИП: "_s + s.ИП.СвГосРегИП) : QString())
            + (LengthIn(s.ИП.ИныеСвед, 1, 255) ? HtmlEscape(u" иные сведения: "_s + s.ИП.ИныеСвед) : QString());
    }
    // An organisation is recognised by its ИНН and not by a surname, so its details print even
    // when the signer's name is missing.
    if (!s.ЮЛ.ИННЮЛ.isEmpty()) {
        extInfo = HtmlEscape(u"ИННЮЛ: "_s + s.ЮЛ.ИННЮЛ)
            + (LengthIn(s.ЮЛ.ГосРегИПВыдДов, 1, 100) ? HtmlEscape(u" ГосРегИПВыдДов: "_s + s.ЮЛ.ГосРегИПВыдДов)
                                                     : QString());
        // The Upd wording shows the organisation in bold without a position, which
        // SellerSignerRows places under the name. The Ukd wording spells out both with captions.
        // The bold tags stay outside HtmlEscape so that they work as markup.
        if (orgText == SignerOrgText::Upd) {
            extInfo += s.ЮЛ.НаимОрг.isEmpty() ? QString() : u" <b>"_s + HtmlEscape(s.ЮЛ.НаимОрг) + u"</b>"_s;
        } else {
            extInfo += OptHtml(u" организация: "_s, s.ЮЛ.НаимОрг) + HtmlEscape(u" должность: "_s + s.ЮЛ.Должн);
        }
        extInfo += LengthIn(s.ЮЛ.ИныеСвед, 1, 255) ? HtmlEscape(u" иные сведения: "_s + s.ЮЛ.ИныеСвед) : QString();
    }
    return extInfo;
}

SignerRows SellerSignerRows(const std::vector<TSCHF_Signers>& signers, SignerOrgText orgText)
{
    // The six cells are what the full forms print: the position of a УПД signer goes under the name, as the
    // form has no column of its own for it (the УКД's details text already names it).
    static const QString six = u"<TR><TD>&nbsp;#ФИО#&nbsp;#ДолжностьПодписанта#</TD><TD>&nbsp;#ExtInfo#&nbsp;</TD>"
                               u"<TD>&nbsp;#ОблПолн#&nbsp;</TD><TD>&nbsp;#Статус#&nbsp;</TD>"
                               u"<TD>&nbsp;#ОснПолн#&nbsp;</TD><TD>&nbsp;#ОснПолнОрг#&nbsp;</TD></TR>"_s;
    // Both row templates are built once, on the first call, and are then shared by later calls.
    static const QString three
        = u"<TR><TD>&nbsp;#ОблПолн#&nbsp;</TD><TD>&nbsp;#ExtInfo#&nbsp;</TD><TD>&nbsp;#ФИО#&nbsp; #Должность#</TD></TR>"_s;
    QList<FillList> rows;
    for (const TSCHF_Signers& s : signers) {
        FillList fills;
        AuthorityFills(fills, s);
        // The name comes from the first block present; the details text from the last one.
        if (!s.ФЛ.ФИО.Фамилия.isEmpty())
            fills.text(u"ФИО"_s, FullName(s.ФЛ.ФИО));
        // The tests are not exclusive. FillList keeps the first ФИО, so an individual's name
        // stands even if an entrepreneur or organisation block follows.
        if (!s.ИП.ФИО.Фамилия.isEmpty())
            fills.text(u"ФИО"_s, FullName(s.ИП.ФИО));
        if (!s.ЮЛ.ИННЮЛ.isEmpty()) {
            fills.text(u"ФИО"_s, FullName(s.ЮЛ.ФИО));
            fills.text(u"Должность"_s, s.ЮЛ.Должн);
            // The line break makes this value markup, so the position is escaped by hand. For the
            // Ukd wording the key is left to the blank below.
            if (orgText == SignerOrgText::Upd && !s.ЮЛ.Должн.isEmpty())
                fills.html(u"ДолжностьПодписанта"_s, u"<br>&nbsp;"_s + HtmlEscape(s.ЮЛ.Должн) + u"&nbsp;"_s);
        }
        fills.html(u"ExtInfo"_s, SignerExtInfo(s, orgText));
        // A signer of a layout this form does not know names no one: the cells stay empty, not "#ФИО#".
        fills.blank(u"ФИО"_s).blank(u"Должность"_s).blank(u"ДолжностьПодписанта"_s);
        rows.append(fills);
    }
    SignerRows result;
    // The same fills serve both templates. Должность occurs just in the three-cell row and
    // ДолжностьПодписанта just in the six-cell row; a fill whose key is absent from a template
    // changes nothing there.
    result.sixCells = PrintTemplate::RepeatRows(six, rows);
    if (orgText == SignerOrgText::Upd)
        result.threeCells = PrintTemplate::RepeatRows(three, rows);
    return result;
}

QString CarrierText(const TTransportAndCargo& transport)
{
    const TSCHFDOPPR_User& carrier = transport.Перевозчик;
    const TIndividualEntrepreneur& ip = carrier.ИдСв.СвИП;
    const TOrganizationSimpleInfo& org = carrier.ИдСв.СвЮЛУч;
    const TOrganizationINO& unregistered = carrier.ИдСв.СвЮлНеУч;
    // Each kind of carrier has its own sign of presence: a surname, an ИНН or a name. The flags
    // decide whether the carrier part is printed and which of its pieces appear.
    const bool isEntrepreneur = !ip.ФИО.Фамилия.isEmpty();
    const bool isOrganization = !org.ИННЮЛ.isEmpty();
    const bool isUnregistered = !unregistered.НаимОрг.isEmpty();
    const bool hasCarrier = isEntrepreneur || isOrganization || isUnregistered;
    // The text is dropped as a whole when there is no cargo description, no waybill list and no
    // carrier, so a stray caption cannot appear. One of the three is enough to go on.
    if (transport.СвТранГруз.isEmpty() && !transport.НомТранНакл && !hasCarrier)
        return {};

    QString text = HtmlEscape(transport.СвТранГруз);
    // Waybill numbers lead and dates follow by index; a number beyond the end of the date list
    // prints without a date.
    if (transport.НомТранНакл) {
        const QStringList& numbers = *transport.НомТранНакл;
        for (qsizetype i = 0; i < numbers.size(); ++i) {
            const QString date = transport.ДатаТранНакл && i < transport.ДатаТранНакл->size()
                ? transport.ДатаТранНакл->at(i)
                : QString();
            text += HtmlEscape(u" ТН № "_s + numbers.at(i) + u" от "_s + date);
        }
    }
    // Cargo and waybills print without a carrier. Stopping here keeps the "Перевозчик" caption off
    // the page, and with it the address, contacts and bank details below.
    if (!hasCarrier)
        return text;

    text += u" Перевозчик: "_s + OptHtml(u" ОКПО: "_s, carrier.ОКПО)
        + OptHtml(u" подразделение: "_s, carrier.СтруктПодр) + OptHtml(u" доп.информация: "_s, carrier.ИнфДляУчаст);
    // The three kinds are tested one by one, so a record with several of them prints each in turn.
    if (isEntrepreneur) {
        text += OptHtml(u" ИННФЛ: "_s, ip.ИННФЛ) + OptHtml(u" СвГосРегИП: "_s, ip.СвГосРегИП)
            + OptHtml(u" иные сведения: "_s, ip.ИныеСвед) + u" ФИО: <b>"_s + HtmlEscape(FullName(ip.ФИО)) + u"</b>"_s;
    }
    if (isOrganization) {
        text += OptHtml(u" организация: "_s, org.НаимОрг) + OptHtml(u" ИНН: "_s, org.ИННЮЛ)
            + OptHtml(u" КПП: "_s, org.КПП);
    }
    if (isUnregistered)
        text += OptHtml(u" организация: "_s, unregistered.НаимОрг) + OptHtml(u" информация: "_s, unregistered.ИныеСвед);

    const TAddress_Info& a = carrier.Адрес;
    // One usable form of address is enough to print the caption. Of the three forms one is shown:
    // КодГАР first, then the country code with the free text, then the separate parts.
    if (LengthIn(a.КодГАР, 1, 36) || !a.КодСтр.isEmpty() || !a.КодРегион.isEmpty()) {
        text += u" адрес: "_s;
        if (LengthIn(a.КодГАР, 1, 36)) {
            text += u" КодГАР: <b>"_s + HtmlEscape(a.КодГАР) + u"</b>"_s;
        } else if (!a.КодСтр.isEmpty()) {
            text += HtmlEscape(u" код страны: "_s + a.КодСтр + u" полный адрес: "_s + a.АдрТекст);
        } else {
            // This branch is reached just when the region code is set: the outer test demands one
            // of three values, and the two branches above have ruled out the others. With no
            // index, region "07", town A and house 5 the line is " код региона: 7 A,  5, ".
            QString line = a.Индекс.isEmpty() ? QString() : u' ' + a.Индекс + u',';
            line += u' ' + PrintTexts::Get_RegionName(a.КодРегион);
            for (const QString* part : {&a.Район, &a.Город, &a.НаселПункт, &a.Улица, &a.Дом})
                line += part->isEmpty() ? QString() : u' ' + *part + u", "_s;
            line += a.Корпус.isEmpty() ? QString() : u' ' + a.Корпус + u' ';
            line += a.Кварт.isEmpty() ? QString() : u' ' + a.Кварт;
            // The line is collected as plain text and escaped once here; escaping its parts
            // earlier would escape them twice.
            text += HtmlEscape(line);
        }
    }
    const TContacts& c = carrier.Контакт;
    // One contact of acceptable length opens the piece, and then both are offered; OptHtml drops
    // the one that is empty.
    if (LengthIn(c.Тлф, 1, 255) || LengthIn(c.ЭлПочта, 1, 255))
        text += OptHtml(u" тел. "_s, c.Тлф) + OptHtml(u" эл.почта: "_s, c.ЭлПочта);
    const TBankInformation& b = carrier.БанкРекв;
    // Any one of the four bank values brings up the heading. An account number counts towards it
    // when its length is from 1 to 20, the others when they are not empty.
    if (LengthIn(b.НомерСчета, 1, 20) || !b.НаимБанк.isEmpty() || !b.БИК.isEmpty() || !b.КорСчет.isEmpty()) {
        text += u" <b>БанкРекв:</b> "_s + OptHtml(u" р\\с: "_s, b.НомерСчета) + OptHtml(u" банк: "_s, b.НаимБанк)
            + OptHtml(u" БИК: "_s, b.БИК) + OptHtml(u" к\\с: "_s, b.КорСчет);
    }
    return text;
}

void InvoiceFills(FillList& fills, const QString& number, const QString& date, const QString& currency,
    const QString& fixNumber, const QString& fixDate)
{
    fills.text(u"НомерСчФ"_s, number)
        .text(u"ДатаСчФ"_s, date)
        .text(u"ОКВ"_s, PrintTexts::Get_OKB(currency))
        .text(u"КодОКВ"_s, currency);
    // The dashes must be added before the real values. For an uncorrected invoice they take both
    // keys, and the fills after them have no effect; for a corrected one this step is skipped and
    // the number and date print.
    if (fixNumber.isEmpty())
        fills.text(u"НомИспрСчФ"_s, u"---"_s).text(u"ДатаИспрСчФ"_s, u"---"_s);
    fills.text(u"НомИспрСчФ"_s, fixNumber).text(u"ДатаИспрСчФ"_s, fixDate);
}

FillList Fills(const TSCHFDOPPR& seller, const TSCHFDOPPOK& buyer, const QString& rowTemplate)
{
    FillList fills;
    // The function "ДОП" passes "2" to the header; any other value, an empty one included, passes
    // "1".
    HeaderFills(fills, seller, seller.Функция == u"ДОП"_s ? u"2"_s : u"1"_s);
    const TSCHFDOPPR_InvoiceInfo& invoice = seller.СвСчФакт;
    InvoiceFills(fills, invoice.НомерСчФ, invoice.ДатаСчФ, invoice.КодОКВ, invoice.НомИспрСчФ, invoice.ДатаИспрСчФ);

    fills.append(PartyBlockA(u"СвСчФакт.СвПрод"_s, invoice.СвПрод))
        .append(PartyBlockA(u"СвСчФакт.ГрузОтпр"_s, invoice.ГрузОтпр))
        .append(PartyBlockA(u"СвСчФакт.ГрузПолуч"_s, invoice.ГрузПолуч));
    QString paymentCaption;
    // The caption is plural from two documents on: two numbers give "документам", one gives
    // "документу". Without the list the caption stays empty and its key is removed.
    if (invoice.НомерПРД) {
        paymentCaption = invoice.НомерПРД->size() > 1 ? u"К платежно-расчетным документам"_s
                                                      : u"К платежно-расчетному документу"_s;
    }
    fills.text(u"ПРД"_s, paymentCaption).text(u"ПРД.Список"_s, PaymentDocuments(invoice));
    fills.append(PartyBlockA(u"СвСчФакт.СвПокуп"_s, invoice.СвПокуп));
    fills.text(u"ДопСвФХЖ1"_s, Extension1(invoice.ДопСвФХЖ1))
        .text(u"ИнфПолФХЖ1"_s, InvoiceInfoField(invoice.ИнфПолФХЖ1));

    GoodsTableFills(fills, seller.ТаблСчФакт, rowTemplate, seller.ТаблСчФакт.НеттоВс,
        [](const TInvoice_Item& item) { return RowFills(item); });

    const TInformationShippingGoods& shipping = seller.СвПродПер.СвПер;
    // The braces fill TransferParts by position, so this order must follow its declaration; two
    // neighbouring strings swapped by mistake would still compile. The pointers refer to parts of
    // `seller`, which lives longer than the call.
    TransferFills(fills,
        {shipping.СодОпер, shipping.ВидОпер, shipping.ДатаПер, BasisLine(shipping.ОснПер), &shipping.СвЛицПер,
            &shipping.ТранГруз, shipping.ДатаПерВещ, shipping.СвПерВещ, &seller.СвПродПер.ИнфПолФХЖ3});

    // The wording is left to the default argument. It matters for the second key, since
    // `threeCells` has content just for the Upd wording.
    const SignerRows signers = SellerSignerRows(seller.Подписант);
    fills.html(u"Подписанты"_s, signers.sixCells).html(u"Подписанты.v2"_s, signers.threeCells);

    BuyerTitle(fills, buyer.ИнфПок);
    return fills;
}

} // namespace UpdPrint

bool UniversalTransferDocumentToHTML(const QString& fileName, const QString& mainTemplate, const QString& rowTemplate,
    const QString& unused, QString& page, TSCHFDOPPR& seller, TSCHFDOPPOK buyer, QString& error, QStringList* messages)
{
    Q_UNUSED(unused);
    error.clear();
    if (!ON_SCHFDOPPR_Read(fileName, seller, error, messages))
        return false;
    QString result = mainTemplate;
    // The row template comes as an argument of its own here, so nothing has to be cut out of the
    // main template before the fills are applied.
    UpdPrint::Fills(seller, buyer, rowTemplate).applyTo(result);
    page = result;
    return true;
}

// ---- TORG-12 5.01 -----------------------------------------------------------------------------------------

namespace Torg12Print {

namespace {

// SectionContent compares letter case, so a template has to spell the basis, waybill and signer
// markers exactly as here for their content to be found.
const QString kBasisOpen = u"<BasisHTMLTemplate>"_s;
const QString kBasisClose = u"</BasisHTMLTemplate>"_s;
const QString kWaybillOpen = u"<WaybillHTMLTemplate>"_s;
const QString kWaybillClose = u"</WaybillHTMLTemplate>"_s;
const QString kRowOpen = u"<TemplateHTMLTable>"_s;
const QString kRowClose = u"</TemplateHTMLTable>"_s;
const QString kSignersOpen = u"<Signers>"_s;
const QString kSignersClose = u"</Signers>"_s;

// Only complete pairs: a list longer than its partner never shows its extra entries.
qsizetype PairCount(const TOptList& a, const TOptList& b)
{
    // A missing list counts as 0 pairs. Callers can therefore dereference both lists inside a loop
    // bounded by this count: 3 numbers with 2 dates give 2 passes, and one absent list gives none.
    return a && b ? std::min(a->size(), b->size()) : 0;
}

QString BasisRows(const std::vector<TBasisContentFactEconomicLife>& bases, const QString& content)
{
    QList<FillList> rows;
    for (const TBasisContentFactEconomicLife& b : bases) {
        FillList fills;
        fills.text(u"НаимОсн"_s, b.НаимОсн)
            .text(u"НомОсн"_s, b.НомОсн)
            .text(u"ДатаОсн"_s, b.ДатаОсн)
            .text(u"ДопСвОсн"_s, b.ДопСвОсн);
        rows.append(fills);
    }
    return PrintTemplate::RepeatRows(content, rows);
}

QString BasisLine(const std::vector<TBasisContentFactEconomicLife>& bases)
{
    // This is the one-line form of the bases for the key "#Basis#", with number and date ahead of
    // the name. BasisRows prints the same records as rows of their own section.
    QString text;
    for (const TBasisContentFactEconomicLife& b : bases) {
        text += u", "_s + Opt(u"№ "_s, b.НомОсн) + Opt(u" от "_s, b.ДатаОсн) + Opt(u" "_s, b.НаимОсн)
            + Opt(u" "_s, b.ДопСвОсн);
    }
    return LeadingCommaToBlank(text);
}

QString WaybillRows(const TContentFactEconomicLife3& c, const QString& content)
{
    QList<FillList> rows;
    for (qsizetype i = 0; i < PairCount(c.НомТранНакл, c.ДатаТранНакл); ++i) {
        FillList fills;
        fills.text(u"НомТранНакл"_s, c.НомТранНакл->at(i)).text(u"ДатаТранНакл"_s, c.ДатаТранНакл->at(i));
        rows.append(fills);
    }
    return PrintTemplate::RepeatRows(content, rows);
}

QString GoodsRows(const std::vector<TTOVTORG_InfoItem>& items, const QString& content)
{
    QList<FillList> rows;
    for (const TTOVTORG_InfoItem& i : items) {
        QString info;
        GetInfoField(i.ИнфПолФХЖ2, info);
        FillList fills;
        fills.text(u"НомТов"_s, i.НомТов)
            .text(u"НаимТов"_s, i.НаимТов)
            .text(u"ХарактерТов"_s, i.ХарактерТов)
            .text(u"СортТов"_s, i.СортТов)
            .text(u"АртикулТов"_s, i.АртикулТов)
            .text(u"КодТов"_s, i.КодТов)
            .text(u"НаимЕдИзм"_s, i.НаимЕдИзм)
            .text(u"ОКЕИ_Тов"_s, i.ОКЕИ_Тов)
            .text(u"ВидУпак"_s, i.ВидУпак)
            .text(u"Место"_s, i.Место)
            .text(u"КолМест"_s, i.КолМест)
            .text(u"Брутто"_s, i.Брутто)
            .text(u"НадлОтп"_s, i.НадлОтп)
            .text(u"НеттоПередано"_s, i.НеттоПередано)
            .text(u"Цена"_s, i.Цена)
            .text(u"СтБезНДС"_s, i.СтБезНДС)
            .text(u"НалСт"_s, i.НалСт)
            .text(u"СумНДС"_s, i.СумНДС)
            .text(u"СтУчНДС"_s, i.СтУчНДС)
            .text(u"КорСчДеб"_s, i.КорСчДебет)
            .text(u"КорСчКред"_s, i.КорСчКредит)
            .text(u"ИнфПолФХЖ2"_s, info);
        rows.append(fills);
    }
    // A template without the goods section gives an empty `content`, and then no rows come out,
    // however many items there are.
    return PrintTemplate::RepeatRows(content, rows);
}

// The person who released the goods: the first block that names someone gives the keys.
void ReleasedBy(FillList& fills, const TInformationAboutPersonHandingOverGoods_TOVTORG& p)
{
    const QString k = u"СодФХЖ3.СвЛицОтпГруз"_s;
    const TEmployeeOrganization& e = p.РабОргПрод;
    if (!e.ФИО.Фамилия.isEmpty()) {
        fills.text(k + u".ФИО"_s, FullName(e.ФИО))
            .text(k + u".Должность"_s, e.Должность)
            .text(k + u".ИныеСвед"_s, e.ИныеСвед)
            .text(k + u".ОснПолн"_s, e.ОснПолн);
    }
    const TRepresentativeOrganizationShipmentGoods& r = p.ИнЛицо.ПредОргПер;
    if (!r.ФИО.Фамилия.isEmpty()) {
        fills.text(k + u".ФИО"_s, FullName(r.ФИО))
            .text(k + u".Должность"_s, r.Должность)
            .text(k + u".ИныеСвед"_s, r.ИныеСвед)
            .text(k + u".ОснПолн"_s, r.ОснПолнПредПер)
            .text(k + u".ОснДоверОргПер"_s, r.ОснДоверОргПер)
            .text(k + u".НаимОргПер"_s, r.НаимОргПер);
    }
    const TPhysicalPersonShipmentGoods& f = p.ИнЛицо.ФЛ;
    // An individual fills neither the position nor the organisation keys. This function adds no
    // blanks; the list at the end of Fills clears what stays open.
    if (!f.ФИО.Фамилия.isEmpty()) {
        fills.text(k + u".ФИО"_s, FullName(f.ФИО))
            .text(k + u".ИныеСвед"_s, f.ИныеСвед)
            .text(k + u".ОснПолн"_s, f.ОснДоверФЛПер);
    }
}

void BuyerTitle(FillList& fills, const TTOVTORGPOK& b)
{
    fills.text(u"Покупатель.ИдФайл"_s, b.ИдФайл)
        .text(u"Покупатель.ВерсПрог"_s, b.ВерсПрог)
        .text(u"Покупатель.ОснДоверОргСост"_s, b.ОснДоверОргСост)
        .text(u"Покупатель.НаимЭконСубСост"_s, b.НаимЭконСубСост);
    const TInformationAcceptanceGoods_TOVTORGPOK& got = b.СодФХЖ4.ГрузПолучил;
    // The day the goods were received is the date that matters on the form.
    fills.text(u"Покупатель.ДатаИнфПок"_s, got.ДатаПолуч.isEmpty() ? b.ДатаИнфПок : got.ДатаПолуч)
        .text(u"Покупатель.ВремИнфПок"_s, b.ВремИнфПок);
    const QString k = u"Покупатель.СодФХЖ4.ГрузПолучил"_s;
    fills.text(k + u".СодОпер"_s, got.СодОпер).text(k + u".ДатаПолуч"_s, got.ДатаПолуч);
    const TInformationPersonReceiveGoods_TOVTORG& p = got.СвЛицПолГруз;
    if (!p.РабОргПок.ФИО.Фамилия.isEmpty()) {
        fills.text(k + u".ФИО"_s, FullName(p.РабОргПок.ФИО))
            .text(k + u".Должность"_s, p.РабОргПок.Должность)
            .text(k + u".ИныеСвед"_s, p.РабОргПок.ИныеСвед)
            .text(k + u".ОснПолн"_s, p.РабОргПок.ОснПолн);
    }
    // The record and the form name the representative's fields differently: ОснПолнПредПол goes to
    // ОснПолн, ОснДоверОргПол to ОснДоверОргПрин and НаимОргПол to НаимОргПрин. The blanks in
    // Fills use the names of the form.
    if (!p.ПредОргПол.ФИО.Фамилия.isEmpty()) {
        fills.text(k + u".ФИО"_s, FullName(p.ПредОргПол.ФИО))
            .text(k + u".Должность"_s, p.ПредОргПол.Должность)
            .text(k + u".ИныеСвед"_s, p.ПредОргПол.ИныеСвед)
            .text(k + u".ОснПолн"_s, p.ПредОргПол.ОснПолнПредПол)
            .text(k + u".ОснДоверОргПрин"_s, p.ПредОргПол.ОснДоверОргПол)
            .text(k + u".НаимОргПрин"_s, p.ПредОргПол.НаимОргПол);
    }
    if (!p.ФЛ.ФИО.Фамилия.isEmpty()) {
        fills.text(k + u".ФИО"_s, FullName(p.ФЛ.ФИО))
            .text(k + u".ИныеСвед"_s, p.ФЛ.ИныеСвед)
            .text(k + u".ОснПолн"_s, p.ФЛ.ОснДоверФЛ);
    }
    fills.text(u"Покупатель.ИдДокПТПр.ИдФайлИнфПр"_s, b.ИдДокПТПр.ИдФайлИнфПр)
        .text(u"Покупатель.ИдДокПТПр.ДатаФайлИнфПр"_s, b.ИдДокПТПр.ДатаФайлИнфПр)
        .text(u"Покупатель.ИдДокПТПр.ВремФайлИнфПр"_s, b.ИдДокПТПр.ВремФайлИнфПр);
    const TContentFactEconomicLife4& c = b.СодФХЖ4;
    QString info;
    GetInfoFields(c.ИнфПолФХЖ4.Идентиф, c.ИнфПолФХЖ4.Значен, info);
    fills.text(u"Покупатель.СодФХЖ4.НаимДокОпрПр"_s, c.НаимДокОпрПр)
        .text(u"Покупатель.СодФХЖ4.НомДокПТПр"_s, c.НомДокПТПр)
        .text(u"Покупатель.СодФХЖ4.ДатаДокПТПр"_s, c.ДатаДокПТПр)
        .text(u"Покупатель.СодФХЖ4.ВидОперации"_s, c.ВидОперации)
        .text(u"Покупатель.СодФХЖ4.ИнфПолФХЖ4.ИдФайлИнфПол"_s, c.ИнфПолФХЖ4.ИдФайлИнфПол)
        .text(u"Покупатель.СодФХЖ4.ИнфПолФХЖ4.ТекстИнф"_s, info);

    // Every signer in turn; the first that has a block fills each key.
    const QString s = u"Покупатель.Подписант"_s;
    for (const TTOVTORG_Signers& signer : b.Подписант) {
        const bool named
            = !signer.ФЛ.ФИО.Фамилия.isEmpty() || !signer.ИП.ФИО.Фамилия.isEmpty() || !signer.ЮЛ.ФИО.Фамилия.isEmpty();
        // A signer with no name must not fill ОснПолн: even an empty value would take the key from
        // a named signer later in the list.
        if (named)
            fills.text(s + u".ОснПолн"_s, signer.ОснПолн);
        if (!signer.ФЛ.ФИО.Фамилия.isEmpty()) {
            fills.text(s + u".ИНН"_s, signer.ФЛ.ИННФЛ)
                .text(s + u".ИныеСвед"_s, signer.ФЛ.ИныеСвед)
                .text(s + u".ФИО"_s, FullName(signer.ФЛ.ФИО));
        }
        if (!signer.ИП.ФИО.Фамилия.isEmpty()) {
            fills.text(s + u".ИНН"_s, signer.ИП.ИННФЛ)
                .text(s + u".ИныеСвед"_s, signer.ИП.ИныеСвед)
                .text(s + u".СвГосРегИП"_s, signer.ИП.СвГосРегИП)
                .text(s + u".ФИО"_s, FullName(signer.ИП.ФИО));
        }
        // The organisation's ГосРегИПВыдДов shares the СвГосРегИП key with the entrepreneur's
        // registration. An individual has no fill for that key, so it stays open for a later block
        // or signer.
        if (!signer.ЮЛ.ФИО.Фамилия.isEmpty()) {
            fills.text(s + u".НаимОрг"_s, signer.ЮЛ.НаимОрг)
                .text(s + u".Должность"_s, signer.ЮЛ.Должн)
                .text(s + u".ИНН"_s, signer.ЮЛ.ИННЮЛ)
                .text(s + u".ИныеСвед"_s, signer.ЮЛ.ИныеСвед)
                .text(s + u".СвГосРегИП"_s, signer.ЮЛ.ГосРегИПВыдДов)
                .text(s + u".ФИО"_s, FullName(signer.ЮЛ.ФИО));
        }
    }
}

} // namespace

// Copies a TORG-12 party into the common form that PartyKeys takes, so that all parties of this
// document go through the shared rendering.
PrintBlocks::PartyParts PartsOf(const TTOVTORGPR_User& user)
{
    PartyParts p;
    p.okpo = user.ОКПО;
    p.structUnit = user.СтруктПодр;
    p.infoForParticipant = user.ИнфДляУчаст;
    p.org = user.ИдСв.СвОрг.СвЮЛ;
    p.entrepreneur = user.ИдСв.СвИП;
    // The braces set the fields by position, the name first and the other information second.
    p.unregistered = {user.ИдСв.СвОрг.ИнОрг.НаимОрг, user.ИдСв.СвОрг.ИнОрг.ИныеСвед};
    // The flag is set for each TORG-12 party because this record type has a block for an
    // individual; it does not tell whether that block is filled.
    p.hasPerson = true;
    p.personInn = user.ИдСв.СвФЛ.ИННФЛ;
    p.personOther = user.ИдСв.СвФЛ.ИныеСвед;
    p.personName = user.ИдСв.СвФЛ.ФИО;
    p.address = Get_Address(user.Адрес);
    p.contacts = user.Контакт;
    p.bank = user.БанкРекв;
    return p;
}

Sections TakeSections(QString& page)
{
    Sections s;
    // These three sections are just read and stay in the page until ApplyTo replaces them with
    // finished rows. The goods section is cut at once, since its rows return through "#Table#".
    // Call this once per page: a second call would find no goods row.
    s.basis = PrintTemplate::SectionContent(page, kBasisOpen, kBasisClose);
    s.waybill = PrintTemplate::SectionContent(page, kWaybillOpen, kWaybillClose);
    s.signer = PrintTemplate::SectionContent(page, kSignersOpen, kSignersClose);
    s.goodsRow = PrintTemplate::ReplaceSection(page, kRowOpen, kRowClose, QString());
    return s;
}

QString SignerRows(const std::vector<TTOVTORG_Signers>& signers, const QString& content)
{
    QList<FillList> rows;
    for (const TTOVTORG_Signers& s : signers) {
        FillList fills;
        UpdPrint::AuthorityFills(fills, s);
        // The name from the first block present, the details text from the last one.
        QString extInfo;
        if (!s.ФЛ.ФИО.Фамилия.isEmpty()) {
            fills.text(u"Продавец.Подписант.ФИО"_s, FullName(s.ФЛ.ФИО));
            // The details are gathered as plain text and escaped once by `text` below, unlike in
            // UpdPrint::SignerExtInfo, which returns markup. Calling HtmlEscape on a part here
            // would escape it twice.
            extInfo = (s.ФЛ.ИННФЛ.size() == 12 ? u" ИННФЛ:"_s + s.ФЛ.ИННФЛ : QString())
                + (LengthIn(s.ФЛ.ИныеСвед, 1, 255) ? u" иные сведения: "_s + s.ФЛ.ИныеСвед : QString());
        }
        if (!s.ИП.ФИО.Фамилия.isEmpty()) {
            fills.text(u"Продавец.Подписант.ФИО"_s, FullName(s.ИП.ФИО));
            extInfo = u"ИННФЛ: "_s + s.ИП.ИННФЛ
                + (LengthIn(s.ИП.СвГосРегИП, 1, 100) ? u" СвГосРегИП: "_s + s.ИП.СвГосРегИП : QString())
                + (LengthIn(s.ИП.ИныеСвед, 1, 255) ? u" иные сведения: "_s + s.ИП.ИныеСвед : QString());
        }
        // The organisation comes last, so its details replace those of an earlier block, while the
        // name filled by an earlier block stays.
        if (!s.ЮЛ.ИННЮЛ.isEmpty()) {
            fills.text(u"Продавец.Подписант.ФИО"_s, FullName(s.ЮЛ.ФИО));
            extInfo = u"ИННЮЛ: "_s + s.ЮЛ.ИННЮЛ
                + (LengthIn(s.ЮЛ.ГосРегИПВыдДов, 1, 100) ? u" ГосРегИПВыдДов: "_s + s.ЮЛ.ГосРегИПВыдДов : QString())
                + Opt(u" организация: "_s, s.ЮЛ.НаимОрг) + u" должность: "_s + s.ЮЛ.Должн
                + (LengthIn(s.ЮЛ.ИныеСвед, 1, 255) ? u" иные сведения: "_s + s.ЮЛ.ИныеСвед : QString());
            fills.text(u"Продавец.Подписант.Должность"_s, s.ЮЛ.Должн);
        }
        // The blanks follow the real fills and clear the name and position cells of a signer whose
        // blocks are empty.
        fills.text(u"ExtInfo"_s, extInfo).blank(u"Продавец.Подписант.Должность"_s).blank(u"Продавец.Подписант.ФИО"_s);
        rows.append(fills);
    }
    return PrintTemplate::RepeatRows(content, rows);
}

FillList Fills(const TTOVTORGPR& seller, const TTOVTORGPOK* buyer, const Sections& sections)
{
    FillList fills;
    const TInformationSellerExceptInformationAssortment& sv = seller.СвДокПТПрКроме.СвДокПТПр;
    UpdPrint::FileFills(fills, seller)
        .text(u"ДатаИнфПр"_s, seller.ДатаИнфПр)
        .text(u"ВремИнфПр"_s, seller.ВремИнфПр)
        .text(u"Продавец.НаимЭконСубСост"_s, seller.НаимЭконСубСост)
        .text(u"ОснДоверОргСост"_s, seller.ОснДоверОргСост)
        .text(u"СвДокПТПр.ПоФактХЖ"_s, sv.НаимДок.ПоФактХЖ)
        .text(u"СвДокПТПр.НаимДокОпр"_s, sv.НаимДок.НаимДокОпр)
        .text(u"ИдентДок.НомДокПТ"_s, sv.ИдентДок.НомДокПТ)
        .text(u"ИдентДок.ДатаДокПТ"_s, sv.ИдентДок.ДатаДокПТ)
        .text(u"ИспрДокПТ.НомИспрДокПТ"_s, sv.ИспрДокПТ.НомИспрДокПТ)
        .text(u"ИспрДокПТ.ДатаИспрДокПТ"_s, sv.ИспрДокПТ.ДатаИспрДокПТ);

    const TUnitMonetaryMeasurement& money = sv.ДенИзм;
    // An empty code is tested first because Get_OKB answers it with "- - -", which would print as
    // a currency. The code 643 gives " Код валюты: 643 (Российский рубль)".
    fills
        .text(u"ДенИзм.КодОКВ"_s,
            money.КодОКВ.isEmpty()
                ? QString()
                : u" Код валюты: "_s + money.КодОКВ + u" ("_s + PrintTexts::Get_OKB(money.КодОКВ) + u")"_s)
        .text(u"ДенИзм.НаимОКВ"_s, Opt(u" Валюта: "_s, money.НаимОКВ))
        .text(u"ДенИзм.КурсВал"_s, Opt(u" Курс валюты: "_s, money.КурсВал));

    const TTOVTORGPRContentFactEconomicLife& c1 = sv.СодФХЖ1;
    // The five parties differ in their key prefix. The party "Покупатель" comes before the buyer's
    // title, which uses the same prefix, so a key that both fill keeps the value from the seller's
    // document.
    fills.append(PartyKeys(u"ГрузОтпр"_s, PartsOf(c1.ГрузОтпр), PartyVariant::B))
        .append(PartyKeys(u"ГрузПолуч"_s, PartsOf(c1.ГрузПолуч), PartyVariant::B))
        .append(PartyKeys(u"Продавец"_s, PartsOf(c1.Продавец), PartyVariant::B))
        .append(PartyKeys(u"Покупатель"_s, PartsOf(c1.Покупатель), PartyVariant::B))
        .append(PartyKeys(u"Перевозчик"_s, PartsOf(c1.Перевозчик), PartyVariant::B));
    fills.text(u"ИдГосКон"_s, c1.ИдГосКон)
        .text(u"ВидОперации"_s, c1.ВидОперации)
        .text(u"Basis"_s, BasisLine(c1.Основание));

    QString sellerInfo;
    // Each pair is followed by a blank, without commas: the ids A and B with the values 1 and 2
    // give "A=1 B=2 ".
    for (qsizetype i = 0; i < PairCount(c1.ИнфПолФХЖ1.Идентиф, c1.ИнфПолФХЖ1.Значен); ++i)
        sellerInfo += c1.ИнфПолФХЖ1.Идентиф->at(i) + u'=' + c1.ИнфПолФХЖ1.Значен->at(i) + u' ';
    fills.text(u"Продавец.ИнфПолФХЖ1.ИдФайлИнфПол"_s, c1.ИнфПолФХЖ1.ИдФайлИнфПол)
        .text(u"Продавец.ИнфПолФХЖ1.ТекстИнф"_s, sellerInfo);

    const TContentFactEconomicLife2& goods = seller.СвДокПТПрКроме.СодФХЖ2;
    fills.html(u"Table"_s, GoodsRows(goods.СвТов, sections.goodsRow));
    fills.text(u"КолМестВс"_s, goods.Всего.КолМестВс)
        .text(u"БруттоВс"_s, goods.Всего.БруттоВс)
        .text(u"НеттоВс"_s, goods.Всего.НеттоВс)
        .text(u"СтБезНДСВс"_s, goods.Всего.СтБезНДСВс)
        .text(u"СумНДСВс"_s, goods.Всего.СумНДСВс)
        .text(u"СтУчНДСВс"_s, goods.Всего.СтУчНДСВс);

    const TContentFactEconomicLife3& c3 = seller.СодФХЖ3;
    // A missing number of attachments prints as "0", while a missing operation text takes its
    // caption away with it.
    fills.text(u"СодФХЖ3.СодОпер"_s, Opt(u"Содержание операции: "_s, c3.СодОпер))
        .text(u"СодФХЖ3.ДатаОтпуск"_s, c3.ДатаОтпуск)
        .text(u"СодФХЖ3.КолПрил"_s, c3.КолПрил.isEmpty() ? u"0"_s : c3.КолПрил);
    QString c3Info;
    GetInfoField(c3.ИнфПолФХЖ3, c3Info);
    // The caption and line break are added just when there is text to show. Otherwise no fill is
    // made here, and the blank at the end removes the key.
    if (!c3Info.isEmpty()) {
        fills.html(u"СодФХЖ3.ИнфПолФХЖ3"_s,
            u"<b>Информационное поле факта хозяйственной жизни:</b> "_s + HtmlEscape(c3Info) + u"<br>"_s);
    }
    ReleasedBy(fills, c3.СвЛицОтпГруз);
    // These rows are used twice: as the fill of "#Подписанты#" and, through `valueOf` in ApplyTo,
    // in place of the signer section.
    fills.html(u"Подписанты"_s, SignerRows(seller.Подписант, sections.signer));

    // A null `buyer` means there is no answer. The buyer keys then stay open until the blanks
    // below, which for that reason must come after this call.
    if (buyer)
        BuyerTitle(fills, *buyer);

    // Keys of blocks the document does not have: without them the page would show "#…#".
    fills.blank({u"СодФХЖ3.ИнфПолФХЖ3", u"СодФХЖ3.СвЛицОтпГруз.ФИО", u"СодФХЖ3.СвЛицОтпГруз.Должность",
        u"СодФХЖ3.СвЛицОтпГруз.ИныеСвед", u"СодФХЖ3.СвЛицОтпГруз.ОснПолн", u"СодФХЖ3.СвЛицОтпГруз.ОснДоверОргПер",
        u"СодФХЖ3.СвЛицОтпГруз.НаимОргПер", u"Продавец.ДатаПер", u"Продавец.ИнфПолФХЖ1",
        u"Покупатель.ИдДокПТПр.ИдФайлИнфПр", u"Покупатель.ИдДокПТПр.ДатаФайлИнфПр",
        u"Покупатель.ИдДокПТПр.ВремФайлИнфПр", u"Покупатель.СодФХЖ4.ГрузПолучил.СодОпер",
        u"Покупатель.СодФХЖ4.ГрузПолучил.ДатаПолуч", u"Покупатель.СодФХЖ4.ГрузПолучил.ФИО",
        u"Покупатель.СодФХЖ4.ГрузПолучил.Должность", u"Покупатель.СодФХЖ4.ГрузПолучил.ИныеСвед",
        u"Покупатель.СодФХЖ4.ГрузПолучил.ОснПолн", u"Покупатель.СодФХЖ4.ГрузПолучил.ОснДоверОргПрин",
        u"Покупатель.СодФХЖ4.ГрузПолучил.НаимОргПрин", u"Покупатель.СодФХЖ4.НаимДокОпрПр",
        u"Покупатель.СодФХЖ4.НомДокПТПр", u"Покупатель.СодФХЖ4.ДатаДокПТПр", u"Покупатель.СодФХЖ4.ВидОперации",
        u"Покупатель.СодФХЖ4.ИнфПолФХЖ4.ИдФайлИнфПол", u"Покупатель.СодФХЖ4.ИнфПолФХЖ4.ТекстИнф",
        u"Покупатель.ДатаИнфПок", u"Покупатель.НаимЭконСубСост", u"Покупатель.Подписант.ИНН",
        u"Покупатель.Подписант.ИныеСвед", u"Покупатель.Подписант.ФИО", u"Покупатель.Подписант.СвГосРегИП",
        u"Покупатель.Подписант.ОснПолн", u"Покупатель.Подписант.НаимОрг", u"Покупатель.Подписант.Должность",
        u"СвЛицПер.Должность", u"СвЛицПер.ИныеСвед", u"СвЛицПер.ФИО", u"Покупатель.ДатаПер", u"Покупатель.ИнфПолФХЖ1",
        u"TextInfo",
        // Also the buyer-title keys that only an answer fills.
        u"Покупатель.ИдФайл", u"Покупатель.ВерсПрог", u"Покупатель.ВремИнфПок", u"Покупатель.ОснДоверОргСост",
        u"СодФХЖ3.СодОпер"});
    return fills;
}

void ApplyTo(QString& page, const TTOVTORGPR& seller, const TTOVTORGPOK* buyer, const Sections& sections)
{
    const TTOVTORGPRContentFactEconomicLife& c1 = seller.СвДокПТПрКроме.СвДокПТПр.СодФХЖ1;
    // ReplaceSection takes out the markers and the sample row together with the section, so no row
    // keys are left there for the fills below. A document without bases gives empty rows, and the
    // whole section disappears.
    PrintTemplate::ReplaceSection(page, kBasisOpen, kBasisClose, BasisRows(c1.Основание, sections.basis));
    PrintTemplate::ReplaceSection(page, kWaybillOpen, kWaybillClose, WaybillRows(seller.СодФХЖ3, sections.waybill));
    const FillList fills = Fills(seller, buyer, sections);
    // The signer rows are taken from the list instead of being rendered again, so a template may
    // hold a signer section or the key "#Подписанты#" and gets the same rows.
    PrintTemplate::ReplaceSection(page, kSignersOpen, kSignersClose, fills.valueOf(u"Подписанты"_s));
    // The general fills run last, over a page that already holds the finished rows. Document
    // values in those rows cannot be taken for keys, because escaping has replaced their "#".
    fills.applyTo(page);
}

} // namespace Torg12Print

bool TOVTORGToHTML(const QString& fileName, const QString& templateText, QString& page, TTOVTORGPR& seller,
    const QString& answerFile, QString& error, QStringList* messages)
{
    error.clear();
    if (!TOVTORG_Read(fileName, seller, error, messages))
        return false;
    QString result = templateText;
    // The goods section is cut from `result`, so `templateText` stays whole. The sections must be
    // taken before ApplyTo, which removes the other three from the page.
    const Torg12Print::Sections sections = Torg12Print::TakeSections(result);

    // Only a buyer title is read as the buyer's part: the store also hands over a clarification notice
    // as the answer, and its own Документ would otherwise show as goods received.
    TTOVTORGPOK buyer;
    bool haveBuyer = false;
    // The answer is optional: an empty path or one that is not a file is passed over without an
    // error, and the page is printed from the seller title alone.
    if (!answerFile.isEmpty() && QFileInfo(answerFile).isFile()) {
        QString identifier;
        Get_IdentFileName(answerFile, identifier);
        if (identifier.startsWith(u"DP_TOVTORGPOK_"_s)) {
            // A buyer title that cannot be read does not stop the page. The function still returns
            // true, the buyer keys are blanked and `error` holds the reason, so a caller should
            // look at `error` after success as well.
            QString readError;
            haveBuyer = TOVTORGPOK_Read(answerFile, buyer, readError, messages);
            if (!haveBuyer)
                error = readError;
        }
    }
    // The null pointer keeps whatever a failed read has left in `buyer` off the page.
    Torg12Print::ApplyTo(result, seller, haveBuyer ? &buyer : nullptr, sections);
    page = result;
    return true;
}
