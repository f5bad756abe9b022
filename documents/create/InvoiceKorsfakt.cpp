/*
 * Turns an invoice file into an editable form of its goods rows before and after a change, and the
 * filled form into a correction file that is previewed or handed over. ReadFileInvoice fills the
 * form and the source record together, and both go on to CreateKorsfakt, because the signer, the
 * function and the IDs are taken from the source again. CreateKorsfakt recomputes the rows, checks
 * the form, builds the record, writes and checks the file, and then shows it or hands it over. The
 * recomputing has to come before the building, which copies the rows' amounts as they stand.
 */
#include "InvoiceKorsfakt.h"

#include "DocKinds.h"
#include "ExactDecimal.h"
#include "FnsSchema.h"
#include "GoodsAmounts.h"
#include "HandOverRecords.h"
#include "OutgoingFile.h"
#include "UNIT_XML.h"

using namespace Qt::StringLiterals;

namespace {

const QString kCostChangeText = u"Документ об изменении стоимости отгруженных товаров (выполненных работ, оказанных "
                                "услуг), переданных имущественных прав"_s;
const QString kCorrectionAndCostChangeText
    = u"Корректировочный счет-фактура и документ об изменении стоимости отгруженных товаров (выполненных работ, "
      "оказанных услуг), переданных имущественных прав"_s;

// Copies the address only. The seller's name and tax numbers come from the sender's profile and
// the buyer's from the source's identification, so ReadFileInvoice sets those itself.
void PartyFrom(const TSCHFDOPPR_User& user, TKorsfaktParty& party)
{
    const TAddress_Info& a = user.Адрес;
    party.region_id = a.КодРегион;
    party.city = a.Город;
    party.street = a.Улица;
    party.home = a.Дом;
    party.home_litera = a.Корпус;
    party.apartment = a.Кварт;
    party.postal_index = a.Индекс;
    party.settlement = a.НаселПункт;
}

TSCHFDOPPR_User UserOf(const TKorsfaktParty& party)
{
    TSCHFDOPPR_User user;
    user.ИдСв.СвЮЛУч.НаимОрг = party.organization;
    user.ИдСв.СвЮЛУч.ИННЮЛ = party.inn;
    user.ИдСв.СвЮЛУч.КПП = party.kpp;
    user.ИдСв.СвИП = party.entrepreneur;
    TAddress_Info& a = user.Адрес;
    a.Индекс = party.postal_index;
    a.КодРегион = party.region_id;
    a.Город = party.city;
    a.НаселПункт = party.settlement;
    a.Улица = party.street;
    a.Дом = party.home;
    a.Корпус = party.home_litera;
    a.Кварт = party.apartment;
    return user;
}

// The correction's schema lists the tax agent's rate before and after the change (from its second revision
// on), as the УПД's does: a УПД at that rate is corrected like any other.
constexpr bool kKorsfaktTaxAgent = true;

// The captions of the row page's edits.
const TGoodsCaptions kKorsfaktCaptions {u"Количество"_s, u"Цена"_s, u"НДС"_s};

// The same number in either text ("3" and "3,00"); texts that are no number are compared as typed.
bool SameNumber(const QString& a, const QString& b)
{
    // Both texts are brought to their shortest form, so comparing the texts compares the numbers.
    // An empty text stays empty and so differs from "0".
    const std::optional<QString> x = GoodsNumber(a, kGoodsNumberPlaces);
    const std::optional<QString> y = GoodsNumber(b, kGoodsNumberPlaces);
    return x && y ? *x == *y : a.trimmed() == b.trimmed();
}

// Splits the change into a decrease (m) or an increase (p), both without a sign: 100 before and 80
// after give m = 20 and an empty p. Equal amounts give a zero in m. A text such as "без НДС"
// counts as zero, so going from it to a tax of 20 is an increase of 20.
void Differences(TKorsfaktAmount& amount)
{
    const ExactDecimal before = ExactDecimal::ParseOrZero(amount.v1);
    const ExactDecimal after = ExactDecimal::ParseOrZero(amount.v2);
    amount.m.clear();
    amount.p.clear();
    if (before >= after)
        amount.m = (before - after).Text();
    else
        amount.p = (after - before).Text();
}

// До and После have to be set before the call, which works on them. Build_KORSCHFDOPPR then sums
// the Увел and Ум of the result into the document's totals.
XString3 Before_After(const TKorsfaktAmount& amount)
{
    XString3 value;
    value.До = amount.v1;
    value.После = amount.v2;
    CallValuesXString3(value);
    return value;
}

// The signer of the correction: the source's first, with the correction's powers. He keeps the position the
// source names him in; only where the source left it blank does the profile's position stand in.
std::optional<TSCHF_Signers> CorrectionSigner(const TSCHFDOPPR& source, const QString& profilePosition)
{
    // ReadFileInvoice answers this by keeping the profile's name on the page; Build_KORSCHFDOPPR
    // refuses to make the document.
    if (source.Подписант.empty())
        return std::nullopt;
    // A copy, so the powers and position set below do not reach the source record.
    TSCHF_Signers signer = source.Подписант.front();
    signer.ОблПолн = 3;
    // Only a signer with an organisation's INN gets the profile's position; for other signers it
    // stays as the source has it.
    if (!signer.ЮЛ.ИННЮЛ.isEmpty() && signer.ЮЛ.Должн.trimmed().isEmpty())
        signer.ЮЛ.Должн = profilePosition.trimmed();
    return signer;
}

// Maps the function of the source to that of its correction. Any other function gives an empty
// text, which Build_KORSCHFDOPPR reports as an error.
QString CorrectionFunction(const QString& sourceFunction)
{
    if (sourceFunction == u"СЧФ"_s)
        return u"КСЧФ"_s;
    if (sourceFunction == u"СЧФДОП"_s)
        return u"КСЧФДИС"_s;
    if (sourceFunction == u"ДОП"_s)
        return u"ДИС"_s;
    return {};
}

} // namespace

QStringList KorsfaktContentOperations()
{
    return {u"Предлагаю изменить стоимость"_s, u"Уведомляю об изменении стоимости"_s};
}

bool ReadFileInvoice(const TDocumentServices& env, const QString& file, DocKind type, TSCHFDOPPR& source,
    TKorsfaktForm& form, QString& error)
{
    error.clear();
    source = TSCHFDOPPR {};
    if (!ON_SCHFDOPPR_Read(file, source, error))
        return false;
    // These fields come from the file alone, so they are filled even when the sender's profile
    // cannot be read.
    form.ParentDocType = type;
    form.ParentDoc_GUID = GuidOfFileId(source.ИдФайл);
    form.INV_Number = source.СвСчФакт.НомерСчФ;
    form.INV_Date = QDate::fromString(source.СвСчФакт.ДатаСчФ, u"dd.MM.yyyy"_s);
    form.SID_Sender = source.ИдОтпр;
    form.SID_Recipient = source.ИдПол;

    TUserProfile profile;
    QString profileError;
    if (!env.profiles || !env.profiles->UserProfile(source.ИдОтпр, profile, profileError)) {
        LogLine(env, profileError);
        Notify(env, u"Чтение профиля"_s, profileError, 20);
        // Still true, since the file itself was read: the source is released, and the form has the
        // heading fields but gets no parties or rows from this file.
        Free_SCHFDOPPR(source);
        return true;
    }
    form.Signer_Family = profile.Family;
    form.Signer_FirstName = profile.FirstName;
    form.Signer_SecondName = profile.Patronymic;
    form.Signer_UserStatus = profile.Position;
    // The page shows the signer the file will carry, who is the source's.
    if (const std::optional<TSCHF_Signers> signer = CorrectionSigner(source, profile.Position)) {
        // The first of the three names with a surname wins. If none has one, the profile's name
        // set above stays.
        for (const TPersonFullName* fio : {&signer->ЮЛ.ФИО, &signer->ИП.ФИО, &signer->ФЛ.ФИО}) {
            if (!fio->Фамилия.trimmed().isEmpty()) {
                form.Signer_Family = fio->Фамилия;
                form.Signer_FirstName = fio->Имя;
                form.Signer_SecondName = fio->Отчество;
                break;
            }
        }
        // Outside the loop on purpose of showing what the file will hold: a signer without a
        // position in ЮЛ appears with an empty one, even if the profile has a position.
        form.Signer_UserStatus = signer->ЮЛ.Должн;
    }
    // The seller is the sender as the profile knows him; only the address is taken from the
    // source. Build_KORSCHFDOPPR later insists on the name and INN set here.
    form.vendor.organization = profile.Organization;
    form.vendor.inn = profile.INN;
    form.vendor.kpp = profile.KPP;
    PartyFrom(source.СвСчФакт.СвПрод, form.vendor);

    const TSCHFDOPPR_IdentInfo& buyer = source.СвСчФакт.СвПокуп.ИдСв;
    // The INN decides the kind of buyer, an organisation's being looked at first. With neither INN
    // the name and tax numbers are not set here, and only the address follows.
    if (!buyer.СвЮЛУч.ИННЮЛ.isEmpty()) {
        form.customer.organization = buyer.СвЮЛУч.НаимОрг;
        form.customer.inn = buyer.СвЮЛУч.ИННЮЛ;
        form.customer.kpp = buyer.СвЮЛУч.КПП;
    } else if (!buyer.СвИП.ИННФЛ.isEmpty()) {
        // An entrepreneur buyer travels as its own block: the name and INN are only shown.
        const TPersonFullName& fio = buyer.СвИП.ФИО;
        form.customer.entrepreneur = buyer.СвИП;
        // Trimming drops the blank left at the end when there is no patronymic.
        form.customer.organization = (u"ИП "_s + fio.Фамилия + u' ' + fio.Имя + u' ' + fio.Отчество).trimmed();
        form.customer.inn = buyer.СвИП.ИННФЛ;
    }
    PartyFrom(source.СвСчФакт.СвПокуп, form.customer);

    form.rows.clear();
    int position = 0;
    for (const TInvoice_Item& item : source.ТаблСчФакт.СведТов) {
        TKorsfaktRow row;
        // Counted from 1: this is the row number the user reads in error texts, not the index in
        // the vector.
        row.id = ++position;
        row.name = item.НаимТов;
        row.okei_id1 = row.okei_id2 = item.ОКЕИ_Тов;
        // Both sides start equal here and below, so a row the user leaves alone is recognised as
        // unchanged by RefreshKorsfaktRow and keeps the source's amounts.
        row.count1 = row.count2 = item.КолТов;
        row.price1 = row.price2 = item.ЦенаТов;
        row.nds1 = row.nds2 = item.НалСт;
        row.summa_without_nds.v1 = row.summa_without_nds.v2 = item.СтТовБезНДС;
        row.excise.v1 = row.excise.v2 = item.Акциз;
        row.summa_nds.v1 = row.summa_nds.v2 = item.СумНал;
        row.summa_product_with_nds.v1 = row.summa_product_with_nds.v2 = item.СтТовУчНал;
        form.rows.push_back(row);
    }
    return true;
}

bool RefreshKorsfaktRow(TKorsfaktRow& row, TKorsfaktCheck& failure)
{
    // The text names the row and caption for the user, while the field name and page 0 locate the
    // cell. The row's index is not known here; RefreshKorsfaktRows adds it.
    const auto fail = [&](const QString& caption, const QString& reason, const QString& field) {
        failure = {GoodsCellError(row.id, caption, reason), field, 0};
        return false;
    };
    // The rate is judged before looking for changes, so a source rate outside the list stops even
    // an untouched row.
    const std::optional<QString> rate = VatRateOf(row.nds2, kKorsfaktTaxAgent);
    if (!rate) {
        return fail(kKorsfaktCaptions.rate,
            u"ставку «"_s + row.nds2.trimmed() + u"» корректировочный документ не принимает, укажите одну из ставок: "_s
                + VatRates(kKorsfaktTaxAgent).join(u", "_s),
            u"nds2"_s);
    }
    // The amounts that follow from quantity, price and rate. The excise is not among them: its new
    // value is kept as entered, and only its difference is worked out.
    TKorsfaktAmount* const computed[] = {&row.summa_without_nds, &row.summa_nds, &row.summa_product_with_nds};
    // Compared by value and not by text: "3,00" over "3" or "20" over "20%" is no change.
    if (SameNumber(row.count2, row.count1) && SameNumber(row.price2, row.price1)
        && VatRateOf(row.nds1, kKorsfaktTaxAgent) == rate) {
        // Worked again, the source's amounts could come out otherwise than the source rounded them (or than
        // another program did): a row nobody changed is written as the source has it.
        row.count2 = row.count1;
        // The source's own spelling is put back, so an equal number typed differently leaves no
        // trace in the file.
        row.price2 = row.price1;
        row.nds2 = row.nds1;
        for (TKorsfaktAmount* a : computed)
            a->v2 = a->v1;
    } else {
        // A quantity of 3 at 33.333 makes 99.999. At "20%" that is 100.00 without tax, 20.00 tax
        // and 120.00 with tax; at "20/120" it is 100.00 with tax, of which 16.67 is tax and 83.33
        // the rest.
        TGoodsRowAmounts amounts;
        QString error;
        if (!GoodsRowAmounts(
                row.id, row.count2, row.price2, *rate, kKorsfaktTaxAgent, amounts, error, kKorsfaktCaptions)) {
            // GoodsRowAmounts returns only a text, so the field is worked out here. The rate was
            // accepted above, which leaves the quantity if it does not parse, and otherwise the
            // price.
            failure = {error, GoodsNumber(row.count2, kGoodsNumberPlaces) ? u"price2"_s : u"count2"_s, 0};
            return false;
        }
        // The accepted texts go back into the row in their shortest form, so "1 000,50" becomes
        // "1000.5" in the form as well as in the file.
        row.count2 = amounts.count;
        row.price2 = amounts.price;
        row.nds2 = amounts.vat.rate;
        row.summa_without_nds.v2 = amounts.vat.withoutTax;
        // The record holds the text of an untaxed rate where a tax would stand, as the source does.
        row.summa_nds.v2 = amounts.vat.rate == u"без НДС"_s ? amounts.vat.rate : amounts.vat.tax;
        row.summa_product_with_nds.v2 = amounts.vat.withTax;
    }
    // Done for both branches, so a row changed back to its source values loses the differences of
    // an earlier run.
    for (TKorsfaktAmount* a : computed)
        Differences(*a);
    Differences(row.excise);
    return true;
}

// Stops at the first bad row: those before it are already recomputed, those after it are
// untouched. The stored index counts from 0, so an error in the third row carries row 2 while its
// text names row 3.
bool RefreshKorsfaktRows(std::vector<TKorsfaktRow>& rows, TKorsfaktCheck& failure)
{
    for (size_t i = 0; i < rows.size(); ++i) {
        if (!RefreshKorsfaktRow(rows[i], failure)) {
            failure.row = int(i);
            return false;
        }
    }
    return true;
}

// Changes nothing in the form and reports the first failure only. The page tells where the field
// is; -1 means that none is named.
bool CheckKorsfaktForm(const TKorsfaktForm& form, TKorsfaktCheck& failure)
{
    const auto fail = [&failure](const QString& text, const QString& field, int page = -1) {
        failure = {text, field, page};
        return false;
    };
    // The GUID names the parent in the hand-over packet: only its one form is taken.
    if (!IsValidGuid(form.ParentDoc_GUID.trimmed()))
        return fail(u"Укажите GUID исходного документа"_s, u"edtParentDoc_GUID"_s, 2);
    // Both IDs become part of the file name.
    for (const QString& id : {form.SID_Sender, form.SID_Recipient}) {
        if (!IsValidParticipantId(id))
            return fail(u"Недопустимый идентификатор участника в исходном документе: "_s + id, u"SID_Recipient"_s, 2);
    }
    if (form.KORSFAKT_Number.trimmed().isEmpty())
        return fail(u"Укажите номер корректировочного счета-фактуры"_s, u"KORSFAKT_Number"_s);
    if (!form.KORSFAKT_DT.isValid())
        return fail(u"Укажите дату корректировочного счета-фактуры"_s, u"KORSFAKT_DT"_s);
    // A revision number of 0 means no revision, and its date is then neither checked nor written.
    // Build_KORSCHFDOPPR tests the numbers the same way, so the two have to stay in step.
    if (form.INV_NumberChange > 0 && !form.INV_DateChange.isValid())
        return fail(u"Укажите дату испраления счета-фактуры № "_s + QString::number(form.INV_NumberChange),
            u"INV_DateChange"_s);
    if (form.KORSFAKT_ChangeNumber > 0 && !form.KORSFAKT_ChangeDT.isValid())
        return fail(u"Укажите дату исправления кор.счета-фактуры"_s, u"KORSFAKT_ChangeDT"_s);
    // The record's ОснКор is filled from these rows alone.
    if (form.basis.empty())
        return fail(u"Укажите в таблице документ-основание корректировки"_s, u"BasisAdjustments"_s, 1);
    return true;
}

bool Build_KORSCHFDOPPR(const TDocumentServices& env, const TKorsfaktForm& form, const TSCHFDOPPR& source,
    TKORSCHFDOPPR& rec, QString& fileName, QString& error)
{
    // Starts from an empty record, because the rows, invoices and signers below are appended.
    rec = TKORSCHFDOPPR {};
    // A sender the profile does not know leaves the seller unfilled: say what. The signer is the source's, so
    // the profile's names of the signer are not needed.
    QStringList missing;
    for (const auto& [value, what] : {std::pair {form.vendor.organization, u"наименование продавца"_s},
             std::pair {form.vendor.inn, u"ИНН продавца"_s}}) {
        if (value.trimmed().isEmpty())
            missing << what;
    }
    if (!missing.isEmpty()) {
        error = u"Нет сведений об отправителе "_s + form.SID_Sender + u" в профиле пользователей ЭДО: не заполнены "_s
            + missing.join(u", "_s) + u". Обновите справочник пользователей в Quillvane.АРМ и создайте УКД заново"_s;
        return false;
    }
    // The signer is the source's own: a source without one leaves nobody to sign the correction.
    const std::optional<TSCHF_Signers> signer = CorrectionSigner(source, form.Signer_UserStatus);
    if (!signer) {
        error = u"В исходном документе нет сведений о подписанте: корректировочный документ не может быть "
                "сформирован"_s;
        return false;
    }
    rec.Функция = CorrectionFunction(source.Функция);
    if (rec.Функция.isEmpty()) {
        error = u"Корректировочный документ не формируется для документа с функцией \""_s + source.Функция + u'"';
        return false;
    }
    // The clock is read once, so the format version, the date, the time and the sending date agree
    // even around midnight.
    const QDateTime now = NowLocal(env);
    // The IDs come from the source, whereas CheckKorsfaktForm looked at the form's copies. The
    // check holds only while both come from the same reading.
    rec.ИдОтпр = source.ИдОтпр;
    rec.ИдПол = source.ИдПол;
    // The recipient stands before the sender, then the correction's own date and a new GUID. The
    // ID is also the file's name, and CreateKorsfakt takes the GUID back out of it for the
    // hand-over.
    rec.ИдФайл = u"ON_KORSCHFDOPPR_"_s + rec.ИдПол + u'_' + rec.ИдОтпр + u'_' + form.KORSFAKT_DT.toString(u"yyyyMMdd"_s)
        + u'_' + env.newGuid();
    fileName = env.tempDir + rec.ИдФайл + u".xml"_s;
    // Chosen by today's date, not by the date typed for the correction.
    rec.ВерсФорм = CreatedFormVersion(now.date());
    rec.ВерсПрог = u"Quillvane.Exchange "_s + env.programVersion;
    rec.КНД = u"1115127"_s;
    rec.СвОЭДОтпр = {u"7799000012"_s, u"2VQ"_s, u"ООО Халворн"_s};

    // КСЧФ gets neither text. ДИС gets the cost change text in both fields; КСЧФДИС gets it in
    // ПоФактХЖ and the combined title in НаимДокОпр. ДИС copies ПоФактХЖ, so that one has to be
    // set first.
    if (rec.Функция != u"КСЧФ"_s)
        rec.ПоФактХЖ = kCostChangeText;
    if (rec.Функция == u"КСЧФДИС"_s)
        rec.НаимДокОпр = kCorrectionAndCostChangeText;
    else if (rec.Функция == u"ДИС"_s)
        rec.НаимДокОпр = rec.ПоФактХЖ;
    rec.ДатаИнфПр = now.toString(u"dd.MM.yyyy"_s);
    rec.ВремИнфПр = now.toString(u"hh.mm.ss"_s);
    rec.НаимЭконСубСост = source.НаимЭконСубСост;
    rec.ОснДоверОргСост = source.ОснДоверОргСост;

    TKORSCHFDOPPR_InvoiceInfo& info = rec.СвКСчФ;
    info.НомерКСчФ = form.KORSFAKT_Number;
    info.ДатаКСчФ = DateText(form.KORSFAKT_DT);
    info.КодОКВ = source.СвСчФакт.КодОКВ;
    TKorInvoicesInfo corrected;
    corrected.НомерСчФ = form.INV_Number;
    corrected.ДатаСчФ = DateText(form.INV_Date);
    if (form.INV_NumberChange > 0) {
        corrected.НомИспрСчФ = QStringList {QString::number(form.INV_NumberChange)};
        corrected.ДатаИспрСчФ = QStringList {DateText(form.INV_DateChange)};
    }
    info.СчФ.push_back(corrected);
    if (form.KORSFAKT_ChangeNumber > 0) {
        info.НомИспрКСчФ = QString::number(form.KORSFAKT_ChangeNumber);
        info.ДатаИспрКСчФ = DateText(form.KORSFAKT_ChangeDT);
    }
    info.СвПрод = UserOf(form.vendor);
    info.СвПокуп = UserOf(form.customer);

    // Increases and decreases are summed apart and never offset: rows of +20 and -5 give 20 and 5,
    // not 15. Index 0 is the amount with tax, 1 without tax and 2 the tax.
    ExactDecimal up[3], down[3];
    int position = 0;
    for (const TKorsfaktRow& row : form.rows) {
        TKORSCHFDOPPR_Item item;
        // Numbered afresh in the order of the rows; row.id is not used here.
        item.НомСтр = QString::number(++position);
        item.НаимТов = row.name;
        item.ОКЕИ_Тов = {row.okei_id1, row.okei_id2};
        item.КолТов = {row.count1, row.count2};
        item.ЦенаТов = {row.price1, row.price2};
        item.НалСт = {row.nds1, row.nds2};
        item.СтТовБезНДС = Before_After(row.summa_without_nds);
        item.Акциз = Before_After(row.excise);
        item.СумНал = Before_After(row.summa_nds);
        item.СтТовУчНал = Before_After(row.summa_product_with_nds);
        // This order fixes the meaning of the indexes in up and down, and the totals after the
        // loop are written in the same one.
        const XString3* totals[3] = {&item.СтТовУчНал, &item.СтТовБезНДС, &item.СумНал};
        for (int i = 0; i < 3; ++i) {
            up[i] += ExactDecimal::ParseOrZero(totals[i]->Увел);
            down[i] += ExactDecimal::ParseOrZero(totals[i]->Ум);
        }
        rec.ТаблКСчФ.СведТов.push_back(item);
    }
    rec.ТаблКСчФ.ВсегоУвел = {up[0].Text(), up[1].Text(), up[2].Text()};
    rec.ТаблКСчФ.ВсегоУм = {down[0].Text(), down[1].Text(), down[2].Text()};

    TKORSCHFDOPPR_onFact3& fact = rec.СодФХЖ3;
    fact.ИныеСвИзмСтоим = form.FollowingStatementChangeStatus;
    // Required, but it may be empty: a blank nobody typed would be shown as if it were a requisite.
    fact.ПередатДокум = form.RequisitesShippingDocuments;
    fact.СодОпер = form.ContentOperation;
    // The day the file is made, which may differ from the correction's own date.
    fact.ДатаНапр = DateText(now.date());
    for (const TKorsfaktBasis& b : form.basis)
        fact.ОснКор.push_back({b.DocName, b.Number, DateText(b.Date), b.Info});

    rec.Подписант.push_back(*signer);
    return true;
}

// The form is changed: recomputed amounts and tidied numbers are written back to its rows even
// when a later step fails. The outcome tells how far the work got.
TKorsfaktResult CreateKorsfakt(const TDocumentServices& env, const TCreationDialogs& dialogs, TKorsfaktForm& form,
    const TSCHFDOPPR& source, bool send)
{
    TKorsfaktResult result;
    // The rows go first, and a failure there skips the form's check, so result.check holds one
    // problem: the first found.
    if (!RefreshKorsfaktRows(form.rows, result.check) || !CheckKorsfaktForm(form, result.check)) {
        Notify(env, u"Проверка корректности формы"_s, result.check.text, 5);
        return result;
    }
    // Set in advance, so the early returns from here on report a failure. A form that did not pass
    // keeps the initial outcome and its details in result.check.
    result.outcome = TKorsfaktOutcome::Failed;
    TKORSCHFDOPPR rec;
    QString error;
    if (!Build_KORSCHFDOPPR(env, form, source, rec, result.file, error)) {
        LogLine(env, error);
        dialogs.errorBox(error);
        return result;
    }
    const auto fileError = [&](const QString& head, const QString& text) {
        return head + result.file + u"\r\n"_s + u"Описание ошибки:"_s + u"\r\n"_s + text;
    };
    // {file} and {error} are marks left for the sending code to fill in when it shows the text.
    const QString saveError = u"Выявлена ошибка при сохранении:\r\n{file}\r\nОписание ошибки:\r\n{error}"_s;
    TOutgoingTexts texts;
    texts.writeFailed = {{TToldTo::Log, saveError}, {TToldTo::ErrorBox, saveError}};
    texts.checkFailed
        = {{TToldTo::Log, u"Ошибка при проверке: {error}"_s}, {TToldTo::Message, u"Проверка формата: \r\n{error}"_s}};
    texts.plainCheckError = true;
    texts.handOverFailed = {{TToldTo::Log, u"Ошибка при отправке: {error}"_s}, {TToldTo::Warning, u"{error}"_s}};
    // The number is the user's: it goes into the caption, which is shown as it is.
    texts.handedOver
        = {{TToldTo::Notify, {}, u"Документ № "_s + form.KORSFAKT_Number + u" отправлен в Quillvane.АРМ"_s, 5}};
    TOutgoing outgoing;
    outgoing.file = result.file;
    // Holds the record by reference, so rec has to live until the writing is done.
    outgoing.write = [&rec](const QString& file, QString& e, QStringList* steps) {
        return KORSCHFDOPPR_Save(file, rec, e, steps);
    };
    outgoing.xsd = XsdFile(QString::fromUtf16(XSD_ON_KORSCHFDOPPR));
    TOutgoingFile out(env, texts, dialogs.warningBox, dialogs.errorBox);
    // Checked before the preview: the preview offers sending only a file that passed, and then with its parent.
    // A refusal is told after the preview, which shows the file it is about.
    const bool passed = out.WriteAndCheck(outgoing, false);
    // Only a file that could not be written ends the work here. One that was written but failed
    // its check goes on, to be shown and explained.
    if (!out.Written())
        return result;
    if (!send) {
        TDocument document;
        document.FILETYPE = DocKinds::None;
        document.LocalDraft = u"1"_s;
        // A file that passed carries its parent's GUID, in capitals, and type into the preview;
        // one that failed is opened for viewing only.
        if (passed) {
            document.PARENTFILEGUID = form.ParentDoc_GUID.trimmed().toUpper();
            document.PARENTFILETYPE = form.ParentDocType;
        } else {
            document.ViewOnly = u"1"_s;
        }
        QString info;
        // A missing preview callback is treated like a preview that failed, with no further
        // explanation in the text.
        if (!dialogs.preview || !dialogs.preview(result.file, document, info)) {
            LogLine(env, fileError(u"Выявлена ошибка при чтении файла:\r\n"_s, info));
            dialogs.errorBox(fileError(u"Выявлена ошибка при чтении файла:\r\n"_s, info));
            return result;
        }
    }
    // When sending, this follows the check directly, as there was no preview. The outcome stays
    // Failed, and the file remains for the user to open.
    if (!passed) {
        out.TellCheckFailure();
        if (dialogs.openAssociated)
            dialogs.openAssociated(result.file);
        return result;
    }
    if (!send) {
        result.outcome = TKorsfaktOutcome::Previewed;
        return result;
    }
    // The correction asks for no reply signature, unlike the other documents made here.
    result.handed
        = HandOverRecords::OwnFile(rec.ИдФайл, GuidOfFileId(rec.ИдФайл), Get_PrimeDocType(result.file, DocKinds::None),
            {rec.ИдОтпр, rec.ИдПол, form.ParentDocType, form.ParentDoc_GUID.trimmed().toUpper(), 0});
    // A reference into the result, so what HandOver changes in the record reaches the caller.
    // After a refused hand-over the record is still there, but the outcome is Failed.
    TCF1Document& d = result.handed;
    if (!out.HandOver(d))
        return result;
    // Set only once the hand-over has succeeded.
    d.FileAddress = result.file;
    result.outcome = TKorsfaktOutcome::Handed;
    return result;
}
