/*
 * Turns a filled-in form into the XML title of a waybill or an act, hands it over and then sends
 * the attached files one at a time. TOVTORGPR_Create and REZRUISP_Create each assemble a record,
 * word their messages and pass both to SendPrimeDoc, which writes, checks and hands over.
 * CheckForm has to pass first, because the builders have no way to report bad input. The
 * TPrimeDocHanded set on success carries the identifiers the attachments need as their parent, so
 * TAttachmentSender::Start comes after a successful create.
 */
#include "PrimeDocsCreate.h"

#include "DocKinds.h"
#include "FnsSchema.h"
#include "GoodsAmounts.h"
#include "HandOverRecords.h"
#include "OutgoingFile.h"
#include "PartyRequisites.h"
#include "Placeholders.h"
#include "UNIT_XML.h"
#include "Unit_FNSFormats.h"
#include "Unit_FS.h"

#include <QFileInfo>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

// The act's schema lists no rate of a tax agent.
bool TaxAgentRate(TPrimeDocKind kind)
{
    return kind == TPrimeDocKind::Torg12;
}

// A row's numbers as the title writes them; CheckForm has refused the rows whose numbers do not fit. A
// price not typed is written as 0.
TGoodsRowAmounts RowAmounts(int position, const TPrimeDocRow& row, TPrimeDocKind kind)
{
    TGoodsRowAmounts amounts;
    QString error;
    // CheckForm makes the same call with the same rate rule, so this branch is not taken for a
    // form that has passed it. Here the error text is dropped, since a builder cannot return it.
    if (!GoodsRowAmounts(position, row.count, row.price, row.nds, TaxAgentRate(kind), amounts, error))
        amounts = {QString(), QString(), VatAmounts(ExactDecimal(), QString())};
    if (amounts.price.isEmpty())
        amounts.price = u"0"_s;
    return amounts;
}

// The party in the one identification block of its kind.
TTOVTORGPR_User PartyOf(const TSCHFDOPPR_User& user)
{
    TTOVTORGPR_User party;
    party.ОКПО = user.ОКПО;
    party.СтруктПодр = user.СтруктПодр;
    party.ИнфДляУчаст = user.ИнфДляУчаст;
    const TSCHFDOPPR_IdentInfo& id = user.ИдСв;
    TTOVTORG_IdentInfo& written = party.ИдСв;
    // The source holds a block for each kind side by side. One of them is copied and the others
    // stay empty, so a party that changed its kind does not carry leftovers of the old one into
    // the title.
    switch (PartyKindOf(user)) {
    case TPartyKind::Organisation:
        written.СвОрг.СвЮЛ = id.СвЮЛУч;
        break;
    case TPartyKind::Entrepreneur:
        written.СвИП = id.СвИП;
        // Replaces the INN just copied with the one ShownParty gives for this variant. SignerOf
        // reads the INN back from this record, so a change here also changes the signer's block.
        written.СвИП.ИННФЛ = ShownParty(user, TPartyVariant::Torg12Act).inn;
        break;
    case TPartyKind::Person:
        written.СвФЛ = {id.СвФЛУчастФХЖ.ИННФЛ, id.СвФЛУчастФХЖ.ИныеСвед, id.СвФЛУчастФХЖ.ФИО};
        break;
    case TPartyKind::Foreign:
        written.СвОрг.ИнОрг = {id.СвЮлНеУч.НаимОрг, id.СвЮлНеУч.ИныеСвед, id.СвЮлНеУч.Страна};
        break;
    }
    party.Адрес = user.Адрес;
    party.Контакт = user.Контакт;
    party.БанкРекв = user.БанкРекв;
    return party;
}

// The sender signs for the seller in the block the seller's kind has: an organisation's employee, the
// entrepreneur, or a person (a private person, or for a foreign organisation, which has no Russian INN).
TTOVTORG_Signers SignerOf(const TPrimeDocForm& form)
{
    TTOVTORG_Signers signer;
    // List indexes start at 0 and the written codes at 1: index 2 gives 3. With nothing chosen, -1
    // is raised to 0 and gives 1, the same as the first item. The status below follows the same
    // rule.
    signer.ОблПолн = quint8(std::max(form.powersIndex, 0) + 1);
    signer.Статус = quint8(std::max(form.statusIndex, 0) + 1);
    signer.ОснПолн = form.basisPerson;
    signer.ОснПолнОрг = form.basisOrganization;
    const TPersonFullName name {form.SenderFamily, form.SenderFirstName, form.SenderSecondName};
    const QString other = form.Signer_OtherInfo.trimmed();
    // The seller goes through PartyOf again instead of being read from the form, so the signer's
    // block repeats exactly the INN and name written in the seller's block.
    const TTOVTORGPR_User seller = PartyOf(form.seller);
    switch (PartyKindOf(form.seller)) {
    case TPartyKind::Organisation:
        signer.ЮЛ.ИННЮЛ = seller.ИдСв.СвОрг.СвЮЛ.ИННЮЛ;
        signer.ЮЛ.НаимОрг = seller.ИдСв.СвОрг.СвЮЛ.НаимОрг;
        signer.ЮЛ.Должн = form.SenderUserStatus;
        signer.ЮЛ.ИныеСвед = other;
        signer.ЮЛ.ФИО = name;
        break;
    case TPartyKind::Entrepreneur:
        signer.ИП = {seller.ИдСв.СвИП.ИННФЛ, seller.ИдСв.СвИП.СвГосРегИП, other, name};
        break;
    case TPartyKind::Person:
        signer.ФЛ = {seller.ИдСв.СвФЛ.ИННФЛ, other, name};
        break;
    case TPartyKind::Foreign:
        signer.ФЛ = {QString(), other, name};
        break;
    }
    return signer;
}

// A cell left empty, or holding blanks only, is no value: the file leaves the optional value out.
QString TypedValue(const QString& text)
{
    // The blank test works on a trimmed copy, but the text is returned as typed, so the outer
    // blanks of a real value are kept.
    return text.trimmed().isEmpty() ? QString() : text;
}

// The parts of the header both titles share.
struct CommonHeader
{
    QString ИдФайл, ВерсФорм, ВерсПрог, date, time;
};

CommonHeader Header(const TDocumentServices& env, const TPrimeDocForm& form, const QString& prefix)
{
    // The clock is read once, and the form version, the file ID, the date and the time all come
    // from that reading. Separate readings around midnight could put two different days into one
    // title.
    const QDateTime now = NowLocal(env);
    CommonHeader h;
    h.ВерсФорм = CreatedFormVersion(now.date());
    h.ВерсПрог = env.programFileName + u' ' + env.programVersion;
    // The recipient stands before the sender: prefix, recipient, sender, day as yyyyMMdd, new
    // GUID, joined by underscores. SendPrimeDoc names the file after this ID and HandOverRecord
    // takes the GUID back out of it, so the layout cannot be changed here alone.
    h.ИдФайл = prefix + form.ID_Recipient + u'_' + form.ID_Sender + u'_' + now.toString(u"yyyyMMdd"_s) + u'_'
        + env.newGuid();
    h.date = now.toString(u"dd.MM.yyyy"_s);
    h.time = now.toString(u"hh.mm.ss"_s);
    return h;
}

// SetHeader copies this one constant into both titles, whoever the sender is.
const TEDO_Operator kOperator {u"7799000012"_s, u"2VQ"_s, u"ООО Халворн"_s};

// The header fields both records name alike (the act's record keeps them in an order of its own).
template <typename Title>
CommonHeader SetHeader(
    const TDocumentServices& env, const TPrimeDocForm& form, const QString& prefix, const QString& knd, Title& rec)
{
    const CommonHeader h = Header(env, form, prefix);
    rec.ИдФайл = h.ИдФайл;
    rec.ВерсФорм = h.ВерсФорм;
    rec.ВерсПрог = h.ВерсПрог;
    rec.ИдОтпр = form.ID_Sender;
    rec.ИдПол = form.ID_Recipient;
    rec.СвОЭДОтпр = kOperator;
    rec.КНД = knd;
    // The composer's name: an entrepreneur's or a person's is his own.
    rec.НаимЭконСубСост = ShownParty(form.seller, TPartyVariant::Torg12Act).name;
    // The date and time fields have different names in the two records, so the template cannot
    // fill them. The caller does it from the returned header.
    return h;
}

// The hand-over of the waybill and the act: the attachments follow the document, each asking for the
// reply signature.
TCF1Document HandOverRecord(
    const TPrimeDocForm& form, const QString& fileId, const QString& author, const QString& recipient, DocKind type)
{
    // The packet gets the GUID contained in the file ID, not a new one, so the written file and
    // its packet can be matched. The parent GUID is trimmed here just as CheckForm trimmed it
    // before testing it.
    return HandOverRecords::OwnFile(
        fileId, GuidOfFileId(fileId), type, {author, recipient, form.ParentTypeDoc, form.ParentGUIDDoc.trimmed(), 1});
}

// Writes the record into the per-run folder (which goes at exit), checks it against `xsd` and hands it over
// under the type `typeOf` gives for the checked file; `handed` then tells the attachments their parent.
template <class Rec>
bool SendPrimeDoc(const TDocumentServices& env, const TCreationDialogs& dialogs, const TPrimeDocForm& form, Rec& rec,
    TOutgoingTexts texts, const char16_t* xsd, bool (*save)(const QString&, const Rec&, QString&, QStringList*),
    void (*release)(Rec&), const std::function<DocKind(const QString&)>& typeOf, TPrimeDocHanded& handed)
{
    // The hand-over messages are common to both titles and replace whatever the caller put there.
    // Callers word the writing and checking steps.
    texts.handOverFailed
        = {{TToldTo::Log, u"Ошибка при отправке документа: {error}"_s}, {TToldTo::Warning, u"{error}"_s}};
    texts.handedOver = {{TToldTo::Notify, {}, u"Документ отправлен в Quillvane.АРМ"_s, 5}};
    TOutgoing outgoing;
    outgoing.file = env.tempDir + rec.ИдФайл + u".xml"_s;
    // The lambda refers to rec and does not copy it, so rec must stay alive and filled until
    // WriteAndCheck has run.
    outgoing.write
        = [&rec, save](const QString& file, QString& e, QStringList* steps) { return save(file, rec, e, steps); };
    outgoing.xsd = XsdFile(QString::fromUtf16(xsd));
    TOutgoingFile out(env, std::move(texts), dialogs.warningBox);
    const bool checked = out.WriteAndCheck(outgoing);
    // The type is asked for after a successful check because typeOf may read the file, as the
    // waybill's does. After a failed check the packet is still built, with the type None, but the
    // return below keeps it from being handed over.
    const TCF1Document d
        = HandOverRecord(form, rec.ИдФайл, rec.ИдОтпр, rec.ИдПол, checked ? typeOf(outgoing.file) : DocKinds::None);
    // Release comes after the packet, which reads its IDs from rec, and before the return, so that
    // the record is freed on the failing road too.
    release(rec);
    if (!checked || !out.HandOver(d))
        return false;
    // Reached after a successful hand-over only. On failure `handed` keeps what the caller had in
    // it.
    handed = {out.File(), d.FileGUID, d.PrimeDocType, d.IdAuthor, d.IdRecipient};
    return true;
}

} // namespace

QStringList TorgContentOperations()
{
    return {u"Перечисленные в документе ценности переданы"_s, u"Содержание операции - ваш вариант"_s};
}

QStringList PrimeDocPowers()
{
    return {u"лицо, совершившее сделку, операцию"_s,
        u"лицо, совершившее сделку, операцию и ответственное за ее оформление"_s,
        u"лицо, ответственное за оформление свершившегося события "_s};
}

// Works from the header fields through the participants, parties, parent and prompts to the
// amounts, so a complaint about a row's numbers appears once everything before it is right. On
// success the error is empty and `field` is left as it was.
bool CheckForm(const TPrimeDocForm& form, QString& error, QString* field)
{
    // Some calls below pass `error` itself as the text. The assignment is then to itself, which
    // QString allows, so the message survives.
    const auto fail = [&](const QString& text, const QString& name) {
        error = text;
        if (field)
            *field = name;
        return false;
    };
    error.clear();
    if (form.Doc_number.trimmed().isEmpty())
        return fail(u"Укажите № документа"_s, u"Doc_number"_s);
    if (!form.Doc_date.isValid())
        return fail(u"Укажите дату документа"_s, u"Doc_date"_s);
    if (form.chk_Doc_changes) {
        bool ok = false;
        // toInt clears `ok` for an empty text or one like "12a". "0" and "1000" convert but fall
        // outside 1 to 999, while " 5 " passes because it is trimmed first.
        const int number = form.Doc_number_correct.trimmed().toInt(&ok);
        if (!ok || number < 1 || number > 999)
            return fail(u"Укажите правильный номер исправленного документа"_s, u"Doc_number_correct"_s);
    }
    if (form.ID_Sender.isEmpty())
        return fail(u"Не указан Отправитель"_s, u"ID_Sender"_s);
    if (form.ID_Recipient.isEmpty())
        return fail(u"Не указан Покупатель"_s, u"ID_Recipient"_s);
    if (form.rows.empty())
        return fail(u"Не заполнена табличная часть документа"_s, u"DBGridEh_Invoice"_s);
    // Both IDs become part of the file name.
    for (const QString& id : {form.ID_Sender, form.ID_Recipient}) {
        if (!IsValidParticipantId(id))
            return fail(u"Недопустимый идентификатор участника: "_s + id, u"ID_Recipient"_s);
    }
    // A party its title cannot name whole would reach the schema check as an XML element: say which and what.
    using TRole = std::pair<QString, const TSCHFDOPPR_User*>;
    // The act has no shipper or consignee, and Create_REZRUISP does not write them, so they must
    // not block it. The list holds pointers into the form, which is enough while this function
    // runs. Its order decides which incomplete party is named first.
    const std::vector<TRole> parties = form.kind == TPrimeDocKind::Act
        ? std::vector<TRole> {{u"Исполнитель"_s, &form.seller}, {u"Заказчик"_s, &form.buyer}}
        : std::vector<TRole> {{u"Продавец"_s, &form.seller}, {u"Грузоотправитель"_s, &form.shipper},
            {u"Грузополучатель"_s, &form.consignee}, {u"Покупатель"_s, &form.buyer}};
    for (const auto& [role, party] : parties) {
        if (const QString missing = MissingPartyField(*party); !missing.isEmpty())
            return fail(role + u": не заполнено "_s + missing, u"PagesUsers"_s);
    }
    // The parent travels in the hand-over packet: none, or a GUID in its one form.
    const QString parent = form.ParentGUIDDoc.trimmed();
    if (!parent.isEmpty() && !IsValidGuid(parent))
        return fail(u"Укажите корректный GUID, на который ссылается создаваемый документ"_s, u"ParentGUIDDoc"_s);
    // A prompt left in a row or a list would reach the document as if typed.
    std::vector<TTypedValue> typed;
    // Incremented before use, so the rows are numbered from 1 in the messages.
    int position = 0;
    for (const TPrimeDocRow& row : form.rows) {
        const QString where = u"Товары, строка "_s + QString::number(++position) + u": "_s;
        typed.push_back({where + u"Описание позиции"_s, row.name});
        typed.push_back({where + u"Описание работ"_s, row.Description});
    }
    // The form's operation text goes into the waybill alone. The act takes its text from the basis
    // dialog, and Create_BasisForShipmentGoods2TREZRUISP checks it for prompts there.
    if (form.kind == TPrimeDocKind::Torg12)
        typed.push_back({u"Содержание операции"_s, form.ContentOperation});
    typed.push_back({u"Основание полномочий"_s, form.basisPerson});
    typed.push_back({u"Основание полномочий организации"_s, form.basisOrganization});
    if (!CheckNoPlaceholders(typed, error))
        return fail(error, u"DBGridEh_Invoice"_s);
    // After three rows the counter stands at 3. Without this reset the first row would be reported
    // as row 4.
    position = 0;
    for (const TPrimeDocRow& row : form.rows) {
        TGoodsRowAmounts amounts;
        // The amounts are thrown away, as this pass wants the verdict only. RowAmounts repeats the
        // call while the title is assembled, so the arguments of the two calls must stay alike, or
        // a row accepted here could fail there unseen.
        if (!GoodsRowAmounts(++position, row.count, row.price, row.nds, TaxAgentRate(form.kind), amounts, error))
            return fail(error, u"DBGridEh_Invoice"_s);
    }
    return true;
}

namespace {

// A waybill's or an act's amount in kopecks: "2200.00" beside the 366.67 of its tax, not "2200".
QString AmountInKopecks(const QString& amount)
{
    QString text;
    FormatX(amount, kAmountPlaces, text);
    return text;
}

} // namespace

void Create_TOVTORGPR(const TDocumentServices& env, const TPrimeDocForm& form, TTOVTORGPR& rec)
{
    // The goods, basis and signer lists below are appended to, so a record that was used before
    // has to be emptied first or its old entries would stay in the title.
    rec = TTOVTORGPR {};
    const CommonHeader h = SetHeader(env, form, u"DP_TOVTORGPR_"_s, u"1175010"_s, rec);
    rec.ДатаИнфПр = h.date;
    rec.ВремИнфПр = h.time;
    rec.ОснДоверОргСост = form.basisOrganization;

    TInformationSellerExceptInformationAssortment& doc = rec.СвДокПТПрКроме.СвДокПТПр;
    doc.НаимДок = {u"Документ о передаче товара при торговых операциях"_s, u"Товарная накладная"_s};
    doc.ИдентДок = {form.Doc_number, DateText(form.Doc_date)};
    if (form.chk_Doc_changes)
        doc.ИспрДокПТ = {form.Doc_number_correct.trimmed(), DateText(form.Doc_date_correct)};
    doc.ДенИзм = {u"643"_s, u"Российский рубль"_s, QString()};
    doc.СодФХЖ1.ГрузОтпр = PartyOf(form.shipper);
    doc.СодФХЖ1.ГрузПолуч = PartyOf(form.consignee);
    doc.СодФХЖ1.Продавец = PartyOf(form.seller);
    doc.СодФХЖ1.Покупатель = PartyOf(form.buyer);
    // Nothing from the form goes into the waybill's basis: it gets a single entry named "-" with
    // its other fields empty.
    doc.СодФХЖ1.Основание.push_back({u"-"_s, {}, {}, {}});

    TContentFactEconomicLife2& goods = rec.СвДокПТПрКроме.СодФХЖ2;
    TAmountTotals totals;
    int position = 0;
    for (const TPrimeDocRow& row : form.rows) {
        TTOVTORG_InfoItem item;
        item.НомТов = QString::number(++position);
        item.НаимТов = row.name;
        item.КодТов = row.CodeProduct;
        item.АртикулТов = row.Article;
        item.НаимЕдИзм = row.okei_name.trimmed();
        item.ОКЕИ_Тов = row.okei_id;
        item.Место = u"0"_s;
        const TGoodsRowAmounts amounts = RowAmounts(position, row, form.kind);
        // A quantity not typed becomes 0, as RowAmounts does with the price. The act writes its
        // quantity as it comes, empty included.
        item.НеттоПередано = amounts.count.isEmpty() ? u"0"_s : amounts.count;
        item.Цена = amounts.price;
        item.СтБезНДС = AmountInKopecks(amounts.vat.withoutTax);
        item.НалСт = amounts.vat.rate;
        item.СтУчНДС = AmountInKopecks(amounts.vat.withTax);
        item.СумНДС = AmountInKopecks(amounts.vat.tax);
        // The totals are fed the amounts from RowAmounts, not the kopeck texts written into the
        // row. Formatting is applied to the sums once, after the loop.
        totals.Add(amounts.vat);
        goods.СвТов.push_back(item);
    }
    goods.Всего.СтБезНДСВс = AmountInKopecks(totals.withoutTax.Text());
    goods.Всего.СумНДСВс = AmountInKopecks(totals.tax.Text());
    goods.Всего.СтУчНДСВс = AmountInKopecks(totals.withTax.Text());

    rec.СодФХЖ3.СодОпер = form.ContentOperation;
    // A release on the day of the document is left out. The date is written when it differs from
    // the document's.
    if (form.CargoReleaseDate != form.Doc_date)
        rec.СодФХЖ3.ДатаОтпуск = DateText(form.CargoReleaseDate);
    rec.Подписант.push_back(SignerOf(form));
}

void Create_REZRUISP(const TDocumentServices& env, const TPrimeDocForm& form, TREZRUISP& rec)
{
    rec = TREZRUISP {};
    const CommonHeader h = SetHeader(env, form, u"DP_REZRUISP_"_s, u"1175012"_s, rec);
    rec.ДатаИнфИсп = h.date;
    rec.ВремИнфИсп = h.time;

    TREZRUISPDocument& doc = rec.СвДокПРУ;
    doc.НаимДок = {u"Документ о передаче результатов работ (Документ об оказании услуг)"_s,
        u"Акт о передаче результатов работ (Акт об оказании услуг)"_s};
    doc.ИдентДок = {form.Doc_number, DateText(form.Doc_date)};
    if (form.chk_Doc_changes)
        doc.ИспрДокПРУ = {form.Doc_number_correct.trimmed(), DateText(form.Doc_date_correct)};
    doc.ДенИзм = {u"643"_s, u"Российский рубль"_s, QString()};
    doc.СодФХЖ1.ЗагСодОпер = u"Мы, нижеподписавшиеся, представитель ИСПОЛНИТЕЛЯ, с одной стороны и представитель "
                             "ЗАКАЗЧИКА с другой стороны, составили настоящий акт в том, что ИСПОЛНИТЕЛЬ выполнил, а "
                             "ЗАКАЗЧИК принял следующие работы"_s;
    doc.СодФХЖ1.Исполнитель = PartyOf(form.seller);
    doc.СодФХЖ1.Заказчик = PartyOf(form.buyer);
    SetTableItems_REZRUISP(form.rows, doc.СодФХЖ1.ОписРабот);
    // These two are start values. The basis dialog's answer replaces both before the act is
    // written, so a caller that skips the dialog sends this text and today's date.
    rec.СодФХЖ2.СодОпер = u"Результаты работ переданы (услуги оказаны)"_s;
    rec.СодФХЖ2.ДатаПер = h.date;
    rec.Подписант.push_back(SignerOf(form));
}

TActBasis DefaultActBasis(const QDate& today)
{
    TActBasis basis;
    // The "-" row keeps the list from being empty, so a dialog confirmed without changes passes
    // the check for at least one basis.
    basis.rows.push_back({u"-"_s, QString(), QDate(), QString()});
    basis.ContentOperation = u"Результаты работ переданы (услуги оказаны)"_s;
    basis.DT = today;
    return basis;
}

bool Create_BasisForShipmentGoods2TREZRUISP(
    const TActBasisDialog& dialog, const QDate& today, TREZRUISP& rec, QString& error)
{
    // Set before the dialog is shown, so a cancel and a missing dialog both return with this text.
    // The later checks replace it with their own.
    error = u"Пользователь отказался заполнять сведения"_s;
    TActBasis basis = DefaultActBasis(today);
    // The name and the heading are read from the record, so Create_REZRUISP has to fill it before
    // this call.
    if (!dialog || !dialog(rec.СвДокПРУ.НаимДок.НаимДокОпр, rec.СвДокПРУ.СодФХЖ1.ЗагСодОпер, basis))
        return false;
    if (basis.rows.empty()) {
        error = u"Не указан документ-основание (дата\\номер\\название)"_s;
        return false;
    }
    if (!CheckNoPlaceholders({{u"Содержание операции"_s, basis.ContentOperation}}, error))
        return false;
    // The record is changed from here on, after the last check that can refuse, so a refusal
    // leaves it as it was built.
    TREZRUISPContentFactEconomicLife& fact = rec.СвДокПРУ.СодФХЖ1;
    // Drops the earlier basis entries, so that a repeated call replaces them and does not add to
    // them.
    fact.Основание.clear();
    for (const TActBasisRow& row : basis.rows)
        fact.Основание.push_back({row.Name, row.DocNumber, DateText(row.DocDate), TypedValue(row.Info)});
    fact.ИдГосКон = basis.IdGosContract;
    fact.ВидОперации = basis.TypeOperation;
    rec.СодФХЖ2.СодОпер = basis.ContentOperation;
    rec.СодФХЖ2.ДатаПер = DateText(basis.DT);
    error.clear();
    return true;
}

void SetTableItems_REZRUISP(const std::vector<TPrimeDocRow>& rows, std::vector<TDescriptionWorkPerformed>& works)
{
    works.clear();
    TAmountTotals totals;
    const TPrimeDocRow* previous = nullptr;
    int position = 0;
    for (const TPrimeDocRow& row : rows) {
        // A row is compared with the one directly before it, so the order of the rows shapes the
        // blocks: periods A, A, B, A give three blocks, not two. Both dates count, and two missing
        // dates are equal, so neighbouring rows without a period share a block.
        if (!previous || row.DT1 != previous->DT1 || row.DT2 != previous->DT2) {
            works.emplace_back();
            // The sums belong to one block, so they start from nothing together with it.
            totals = {};
        }
        previous = &row;
        // Taken anew for each row, because adding a block may move the others in memory and leave
        // an older reference dangling.
        TDescriptionWorkPerformed& block = works.back();
        TREZRUISP_Work work;
        // The work's number restarts in each block, while `position` runs through the whole table.
        // Rows with periods A, A, B get the numbers 1, 2, 1 and the positions 1, 2, 3.
        work.Номер = QString::number(block.Работа.size() + 1);
        work.НаимРабот = row.name;
        work.ОКЕИ = row.okei_id;
        work.НаимЕдИзм = row.okei_name.trimmed();
        const TGoodsRowAmounts amounts = RowAmounts(++position, row, TPrimeDocKind::Act);
        work.Цена = amounts.price;
        work.Количество = amounts.count;
        work.СтоимБезНДС = AmountInKopecks(amounts.vat.withoutTax);
        work.НалСт = amounts.vat.rate;
        work.СтоимУчНДС = AmountInKopecks(amounts.vat.withTax);
        work.СумНДС = AmountInKopecks(amounts.vat.tax);
        work.Описание = TypedValue(row.Description);
        work.КоррСчДебет = row.OffsettingEntryDebit;
        work.КоррСчКредит = row.OffsettingEntryCredit;
        block.Работа.push_back(work);
        block.КонРабот = DateText(row.DT2);
        // The start is written when both dates are valid. A start without an end leaves this field
        // empty.
        block.НачРабот = row.DT1.isValid() && row.DT2.isValid() ? DateText(row.DT1) : QString();
        totals.Add(amounts.vat);
        // The block's sums are written again after each row, so the last row leaves the final
        // figures and no closing step is needed when the period changes.
        block.СтБезНДСИт = AmountInKopecks(totals.withoutTax.Text());
        block.СумНДСИт = AmountInKopecks(totals.tax.Text());
        block.СтУчНДСИт = AmountInKopecks(totals.withTax.Text());
    }
}

bool TOVTORGPR_Create(
    const TDocumentServices& env, const TCreationDialogs& dialogs, const TPrimeDocForm& form, TPrimeDocHanded& handed)
{
    TTOVTORGPR rec;
    Create_TOVTORGPR(env, form, rec);
    TOutgoingTexts texts;
    texts.writeFailed = {{TToldTo::Log, u"TOVTORGPR.Create {steps}"_s},
        {TToldTo::Notify, u"{error}"_s, u"Создание тов.накладной"_s, 30}};
    texts.checkFailed = {{TToldTo::Log, u"TOVTORGPR.Create Файл продавца [{file}] - Ошибка в XML: {error}"_s},
        {TToldTo::Message, u"Проверка тов.накладной - выявлена ошибка:\r\n{error}"_s},
        {TToldTo::Log, u"Содержимое файла: {content}"_s}};
    texts.contentAsText = true;
    texts.checked = {{TToldTo::Log, u"TOVTORGPR.Create Файл продавца [{file}] - Успешно проверен по схеме: {xsd}"_s},
        {TToldTo::Notify, u"Успешно проверен документ"_s, u"Проверка тов.накладной"_s, 5}};
    // The waybill's type is read from the written file by Get_PrimeDocType. The act's road ignores
    // the file and gives a fixed type.
    return SendPrimeDoc<TTOVTORGPR>(
        env, dialogs, form, rec, texts, XSD_DP_TOVTORGPR, TOVTORGPR_Save, TOVTORGPR_Free,
        [](const QString& file) { return Get_PrimeDocType(file, DocKinds::None); }, handed);
}

bool REZRUISP_Create(const TDocumentServices& env, const TCreationDialogs& dialogs, const TPrimeDocForm& form,
    const TActBasisDialog& dialog, TPrimeDocHanded& handed)
{
    TREZRUISP rec;
    Create_REZRUISP(env, form, rec);
    QString error;
    // The dialog comes before any writing, so a cancelled act leaves no file behind and ends with
    // this message.
    if (!Create_BasisForShipmentGoods2TREZRUISP(dialog, NowLocal(env).date(), rec, error)) {
        MessageWindow(env, u"Создание АКТ-а\r\n"_s + error);
        return false;
    }
    TOutgoingTexts texts;
    texts.writeFailed = {{TToldTo::Log, u"Ошибка при сохранении файла: {error}\r\n{steps}"_s},
        {TToldTo::Message, u"Создание АКТ-а\r\nОшибка при сохранении файла: \r\n{error}"_s}};
    texts.checkFailed = {{TToldTo::Log, u"АКТ. Файл исполнителя: {file}"_s},
        {TToldTo::Log, u"АКТ. Файл исполнителя. Ошибка: {error}"_s},
        {TToldTo::Message, u"Проверка формата документа:\r\n{error}"_s}};
    return SendPrimeDoc<TREZRUISP>(
        env, dialogs, form, rec, texts, XSD_DP_REZRUISP, REZRUISP_Save, REZRUISP_Free,
        [](const QString&) { return DocKinds::SellerTitleOf(DocKinds::Family::Act501); }, handed);
}

// ---- attachments ----------------------------------------------------------------------------------

TAttachmentSender::TAttachmentSender(
    const TDocumentServices& services, const TCreationDialogs& dialogs, QObject* parent)
    : QObject(parent)
    , m_services(services)
    , m_dialogs(dialogs)
    , m_timer(new QTimer(this))
{
    // Fires once and is started again by Next after each file. The pause thus counts from the end
    // of a hand-over, and no tick can start another file while a warning or question is still
    // open.
    m_timer->setSingleShot(true);
    m_timer->setInterval(kPauseMs);
    connect(m_timer, &QTimer::timeout, this, &TAttachmentSender::Next);
}

void TAttachmentSender::Start(const TPrimeDocHanded& document, const QStringList& files)
{
    // A call during a run is ignored: its files are not queued and it gets no `finished` of its
    // own.
    if (m_running)
        return;
    // What was sent is remembered for one document, known by its GUID. The same GUID lets a
    // repeated run skip those files, while a new document needs them all again.
    if (document.guid != m_document.guid)
        m_sent.clear();
    m_document = document;
    m_queue.clear();
    for (const QString& file : files) {
        if (!m_sent.contains(file))
            m_queue << file;
    }
    m_running = true;
    // The end goes through the event loop, so `finished` arrives after Start has returned, as it
    // does in a run with files. Until then Running() is true.
    if (m_queue.isEmpty()) {
        // Nothing follows the document: its own hand-over was the last.
        QTimer::singleShot(0, this, [this] { End(true); });
        return;
    }
    m_timer->start();
}

void TAttachmentSender::Next()
{
    // takeFirst needs a file in the queue. Start and the end of this method both arm the timer
    // only after finding the queue not empty.
    const QString file = m_queue.takeFirst();
    // Each attempt gets a GUID of its own. The link to the document lies in its type and GUID,
    // passed as the parent.
    const TCF1Document d = HandOverRecords::AsIs(file, NewGuid(m_services), DocKinds::InformalFile,
        {m_document.author, m_document.recipient, m_document.type, m_document.guid, 1});
    TOutgoingTexts texts;
    texts.handOverFailed = {{TToldTo::Warning, u"При отправке файла: \r\n{file}\r\nпроизошла ошибка: \r\n{error}"_s}};
    TOutgoingFile road(m_services, texts, m_dialogs.warningBox);
    // An attachment is a file that already exists, in whatever format the user chose, so there is
    // no title schema to hold it against.
    const bool ok = road.SendWritten(d, TSchemaCheck::None);
    if (ok) {
        m_sent.insert(file);
    } else {
        // The question is asked when files remain. If the second of three fails and the user goes
        // on, the third is sent and the second stays out of m_sent, so a later Start picks it up.
        // A failure of the last file goes straight to End.
        if (!m_queue.isEmpty() && m_dialogs.confirm(u"Прервать отправку документов?"_s)) {
            End(false);
            return;
        }
    }
    if (m_queue.isEmpty()) {
        End(ok);
        return;
    }
    m_timer->start();
}

void TAttachmentSender::End(bool lastSucceeded)
{
    // The state is reset before the signal, so a slot may call Start at once without being turned
    // away as still running. m_sent is kept for that next run.
    m_running = false;
    m_queue.clear();
    emit finished(lastSucceeded);
}
