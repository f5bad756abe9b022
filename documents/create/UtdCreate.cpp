/*
 * Assembles the seller title from the window's values and carries it through a checked file to its
 * hand-over. TUtdCreate::Prepare lets FillData check the input and build the record, with
 * SetTableItems and SetOnFact3 filling their blocks, then refuses leftover placeholders, writes
 * the file and checks it. The record, the parent GUID and the outgoing file stay in the object, so
 * HandedBefore, RepeatQuestion and HandOver speak of the last Prepare and must follow it. Bad
 * goods rows are refused before the record is filled, because SetTableItems cannot report a
 * failure.
 */
#include "UtdCreate.h"

#include "GoodsAmounts.h"
#include "HandOverRecords.h"
#include "Placeholders.h"
#include "TDocument.h"
#include "UNIT_XML.h"
#include "Unit_FS.h"

#include <QFile>

using namespace Qt::StringLiterals;

namespace {

const QString kNoInfo = u"Нет информации"_s;
// SetOnFact3 uses this text both ways: a basis row with this name is written without number, date,
// details or identifier, and an empty basis table yields one entry with this name. The comparison
// is exact, so what the window offers as a name must match it letter for letter.
const QString kNoBasis = u"Без документа-основания"_s;
const QString kTransferText
    = u"Документ об отгрузке товаров (выполнении работ), передаче имущественных прав (документ об оказании услуг)"_s;

// A date that is not set gives an empty text; the callers for required dates check validity first.
QString dateText(const QDate& date)
{
    return date.isValid() ? date.toString(u"dd.MM.yyyy"_s) : QString();
}

QString text(ClientDataSet& t, const char16_t* field)
{
    return t.FieldByName(QString::fromUtf16(field)).AsString();
}

// The table counterpart of dateText: a field without a valid date is written as an empty text, not
// refused.
QString dateField(ClientDataSet& t, const char16_t* field)
{
    const QDateTime value = t.FieldByName(QString::fromUtf16(field)).AsDateTime();
    return value.isValid() ? value.toString(u"dd.MM.yyyy"_s) : QString();
}

// Trimming also takes off the carriage return that splitting at the line feed leaves behind, so
// "A\r\n\r\n B " gives "A" and "B".
QStringList nonBlankLines(const QString& text)
{
    QStringList lines;
    for (const QString& line : text.split(u'\n')) {
        if (!line.trimmed().isEmpty())
            lines << line.trimmed();
    }
    return lines;
}

// The row's amounts as the file writes them; false with the error naming the row and the cell.
bool rowAmounts(ClientDataSet& goods, int position, TGoodsRowAmounts& amounts, QString& error)
{
    return GoodsRowAmounts(
        position, text(goods, u"count"), text(goods, u"price"), text(goods, u"nds"), true, amounts, error);
}

// The excise of a row as written: "без акциза" unless it is above 0.
bool exciseOf(ClientDataSet& goods, int position, QString& excise, QString& error)
{
    QString reason;
    // An empty optional means the cell is no acceptable number; the reason then goes into a
    // message naming the row and the column. The excise text is left untouched in that case.
    const std::optional<QString> value = GoodsNumber(text(goods, u"excise"), kAmountPlaces, &reason);
    if (!value) {
        error = GoodsCellError(position, u"Акциз"_s, reason);
        return false;
    }
    excise = ExactDecimal() < ExactDecimal::ParseOrZero(*value) ? *value : u"без акциза"_s;
    return true;
}

// Every goods row's numbers and rate as the file can hold them.
bool checkGoods(ClientDataSet& goods, QString& error)
{
    // Positions count from 1 in table order, as SetTableItems numbers the rows, so the row named
    // in an error is the line the file would have carried.
    int position = 0;
    for (goods.First(); !goods.Eof(); goods.Next()) {
        // The figures worked out here are thrown away. SetTableItems computes them again through
        // the same two helpers, so a row accepted here is accepted there as long as the table is
        // not changed in between.
        TGoodsRowAmounts amounts;
        QString excise;
        if (!rowAmounts(goods, ++position, amounts, error) || !exciseOf(goods, position, excise, error))
            return false;
        // The file carries a declaration's number beside the country's code only.
        if (text(goods, u"country_id").trimmed().isEmpty()
            && !text(goods, u"number_customs_declaration").trimmed().isEmpty()) {
            error = GoodsCellError(position, u"Страна"_s, u"укажите страну происхождения товара к № декларации"_s);
            return false;
        }
    }
    // On success the cursor returns to the first row; a refusal leaves it on the row at fault.
    goods.First();
    return true;
}

// The table filtered to the goods row's details.
void filterToRow(ClientDataSet& details, qint64 idRecord)
{
    // For a goods row with id 7 the filter reads "IdRecord=7", and the walk that follows meets
    // only that row's details. The filter stays on until the call for the next goods row replaces
    // it, so each walk needs its own call just before it.
    details.SetFilter(u"IdRecord="_s + QString::number(idRecord));
    details.SetFiltered(true);
}

// Fills the state-procurement block, stopping at the first bad value. A refusal goes to messageBox
// and not into the caller's error text, and values stored before it remain in the block, so the
// block counts only when this returns true.
bool stateProcurement(TNSCHFDOPPR_Extension1& ext, const TUtdInput& in, const TDocumentServices& env,
    const std::function<void(const QString&)>& messageBox)
{
    const auto refuse = [&messageBox](const QString& message) {
        if (messageBox)
            messageBox(message);
        return false;
    };
    if (!in.GosContractDate.isValid())
        return refuse(u"Гос.закупки: Укажите дату государственного контракта"_s);
    // Today's date by the services' clock is accepted; only a later one is refused. Validity is
    // tested first so that an unset date gets its own message.
    if (in.GosContractDate > NowLocal(env).date())
        return refuse(u"Гос.закупки: Укажите корректную дату государственного контракта"_s);
    if (in.edtGosContractNumber.trimmed().isEmpty())
        return refuse(u"Гос.закупки: Укажите номер государственного контракта"_s);
    TSellerInformationCircumstances& s = ext.ИнфПродГосЗакКазн;
    s.ДатаГосКонт = dateText(in.GosContractDate);
    s.НомерГосКонт = in.edtGosContractNumber;
    // Each entry ties a typed value to its required length, its message and the field it fills.
    // The typed and target members are references, so the loop below writes straight into the
    // block, and a further code needs only a further entry.
    const struct
    {
        const QString& typed;
        int length;
        QString message;
        QString& target;
    } codes[] = {
        {in.edtSellerPersonalAccountNumber, 11,
            u"Гос.закупки: Лицевой счет ["_s + in.edtSellerPersonalAccountNumber
                + u"] продавца - должен содержать 11 символов"_s,
            s.ЛицСчетПрод},
        {in.edtBudgetClassificationCode, 20,
            u"Гос.закупки: Код по бюджетной классификации  ["_s + in.edtBudgetClassificationCode
                + u"] - должен содержать 20 символов"_s,
            s.КодПродБюджКласс},
        {in.edtTargetCode, 20,
            u"Гос.закупки: Код цели (продавец)  ["_s + in.edtTargetCode + u"] - должен содержать 20 символов"_s,
            s.КодЦелиПрод},
        {in.edtCodeTerritorialBodyFederalTreasury, 4,
            u"Гос.закупки: Код территориального органа Федерального казначейства продавца ["_s
                + in.edtCodeTerritorialBodyFederalTreasury + u"] - должен содержать 4 цифры"_s,
            s.КодКазначПрод},
    };
    for (const auto& c : codes) {
        // Length is measured without the surrounding blanks: for the four-character code " 1234 "
        // passes and is stored as "1234", while "123" is refused. A blank value is allowed and
        // stored empty, since these codes are optional.
        const QString trimmed = c.typed.trimmed();
        if (!trimmed.isEmpty() && trimmed.size() != c.length)
            return refuse(c.message);
        c.target = trimmed;
    }
    s.НаимКазначПрод = in.edtFederalTreasury;
    return true;
}

} // namespace

// Defines the columns of the window's tables. The rest of the code reaches them by name through
// FieldByName, so renaming one here means renaming it in each place that reads it.
TUtdTables::TUtdTables()
{
    // IdRecord numbers the goods rows by itself and is what the two details tables refer to.
    // Count, price, excise and nds are text columns, so the amounts are worked out from the digits
    // as typed and not from a binary fraction.
    DefineFields(dsUTD,
        {{u"IdRecord", FieldType::AutoInc, 0}, {u"name", FieldType::String, 500}, {u"okei_id", FieldType::String, 4},
            {u"okei_name", FieldType::String, 50}, {u"count", FieldType::String, 50}, {u"price", FieldType::String, 50},
            {u"number_customs_declaration", FieldType::String, 50}, {u"country_id", FieldType::String, 3},
            {u"country_name", FieldType::String, 50}, {u"excise", FieldType::String, 50},
            {u"f0", FieldType::Integer, 0}, {u"f1", FieldType::Integer, 0}, {u"nds", FieldType::String, 35},
            {u"TypeRecord", FieldType::Integer, 0}, {u"ExtInf", FieldType::String, 4}, {u"DT1", FieldType::Date, 0},
            {u"DT2", FieldType::Date, 0}, {u"Description", FieldType::String, 10000},
            {u"OffsettingEntryDebit", FieldType::String, 9}, {u"OffsettingEntryCredit", FieldType::String, 9},
            {u"fExtensions", FieldType::Integer, 0}, {u"Article", FieldType::String, 50},
            {u"ProductDetails", FieldType::String, 1000}, {u"Sort", FieldType::String, 10},
            {u"CatalogCode", FieldType::String, 27}, {u"CodeProduct", FieldType::String, 255},
            {u"ProductCodeType", FieldType::String, 10}});
    DefineFields(dsCDS_PaymentDocs,
        {{u"Number", FieldType::Integer, 0}, {u"DT", FieldType::Date, 0}, {u"Summa", FieldType::Currency, 0}});
    DefineFields(dsBasisForShipmentGoods,
        {{u"DocDate", FieldType::Date, 0}, {u"DocNumber", FieldType::String, 255}, {u"Name", FieldType::String, 255},
            {u"Info", FieldType::String, 1000}, {u"id_img", FieldType::Integer, 0},
            {u"IdDoc", FieldType::String, 255}});
    DefineFields(dsDocConfirmUpload,
        {{u"DocName", FieldType::String, 255}, {u"DocNumber", FieldType::String, 255}, {u"DocDate", FieldType::Date, 0},
            {u"id_img", FieldType::Integer, 0}});
    DefineFields(dsInfPolFX1, {{u"Id", FieldType::String, 50}, {u"Value", FieldType::String, 2000}});
    // IdRecord is a plain integer here and in the identification table: it holds the id of the
    // owning goods row, so several details rows may share one value.
    DefineFields(dsExtensionTraceabilitys,
        {{u"IdRecord", FieldType::Integer, 0}, {u"RegistrationNumber", FieldType::String, 29},
            {u"QuantitativeAccountingUnit", FieldType::String, 4},
            {u"QuantitativeAccountingUnitName", FieldType::String, 255}, {u"QuantityGoods", FieldType::Float, 0},
            {u"AdditionalIndicator", FieldType::String, 255}});
    DefineFields(dsExtensionIdentificationNumbers,
        {{u"IdRecord", FieldType::Integer, 0}, {u"Id", FieldType::String, 255}, {u"CheckMarks", FieldType::Memo, 0},
            {u"IdPacks", FieldType::Memo, 0}});
}

// Values other than 1 and 2 give the plain invoice, whose two description texts stay empty. The
// function text chosen here also decides later whether the transfer block is filled and whether
// its operation text is searched for placeholders.
TUtdKind UtdKind(int docTypeName)
{
    switch (docTypeName) {
    case 1:
        return {u"СЧФДОП"_s, kTransferText,
            u"Счет-фактура и документ об отгрузке товаров (выполнении работ), передаче имущественных прав (документ об оказании услуг)"_s};
    case 2:
        return {u"ДОП"_s, kTransferText, kTransferText};
    default:
        return {u"СЧФ"_s, {}, {}};
    }
}

// An unknown type falls back to the plain prefix. Each prefix ends with an underscore because
// FillData appends the recipient's id directly.
QString UtdPrefix(int utdType)
{
    switch (utdType) {
    case 1:
        return u"ON_NSCHFDOPPRPROS_"_s;
    case 2:
        return u"ON_NSCHFDOPPRMARK_"_s;
    default:
        return u"ON_NSCHFDOPPR_"_s;
    }
}

// The trimmed text is given back even when it is refused, so the caller must go by the result and
// not by whether guid is filled. An empty text passes, since a document need not have a parent.
bool ParentGuidOf(const QString& typed, QString& guid)
{
    guid = typed.trimmed();
    return guid.isEmpty() || IsValidGuid(guid);
}

// The checks run in a fixed order and the first failure ends the call, so the user is told of one
// problem at a time. Until the goods check has passed, rec keeps its former content; after that it
// is reset and filled step by step. The input is changeable only because the information-field id
// is trimmed in place.
bool FillData(TNSCHFDOPPR& rec, QString& error, TUtdInput& in, TUtdTables& tables, const TParties& parties,
    const TDocumentServices& env, const std::function<void(const QString&)>& messageBox)
{
    error = kNoInfo;
    if (in.edtDoc_number.trimmed().isEmpty()) {
        error = u"Не указан номер документа"_s;
        return false;
    }
    if (!in.Doc_date.isValid()) {
        error = u"Не указана дата документа"_s;
        return false;
    }
    if (in.ID_Sender.isEmpty()) {
        error = u"Не указан Отправитель документа"_s;
        return false;
    }
    if (in.ID_Recipient.isEmpty()) {
        error = u"Не указан Получатель документа"_s;
        return false;
    }
    // An entrepreneur left without his names (a one-word name from the search, the dialog closed) would
    // reach the schema check as an XML element; say which party and field. The seller too: the names of the
    // sender are the signer's, and the one who signs may be an employee, not the entrepreneur.
    for (const auto& [role, party] :
        {std::pair {u"Продавец"_s, &parties.Seller}, std::pair {u"Грузоотправитель"_s, &parties.Shipper},
            std::pair {u"Грузополучатель"_s, &parties.Consignee}, std::pair {u"Покупатель"_s, &parties.Buyer}}) {
        // A shipper who is the seller is written as "он же".
        if (party == &parties.Shipper && CompareUsers(parties.Shipper, parties.Seller))
            continue;
        if (const QString missing = MissingEntrepreneurName(*party); !missing.isEmpty()) {
            error = role + u": не заполнено поле \""_s + missing + u"\" индивидуального предпринимателя"_s;
            return false;
        }
    }
    // The correction's number and date matter only while the flag is set; otherwise they are
    // neither checked here nor written below, whatever the fields still hold.
    if (in.chk_Doc_changes) {
        if (in.edtDoc_number_correct.trimmed().isEmpty()) {
            error = u"Не указан номер исправления"_s;
            return false;
        }
        if (!in.Doc_date_correct.isValid()) {
            error = u"Не указана дата исправления документа"_s;
            return false;
        }
    }
    if (!in.edtIdFileInfo.isEmpty() && in.edtIdFileInfo.size() != 36) {
        error
            = u"Укажите корректный ИД файла информационного поля\r\nНекорректный идентификатор: "_s + in.edtIdFileInfo;
        return false;
    }
    // This must come before the record is filled: SetTableItems puts substitute figures in place
    // of numbers it cannot read and reports nothing.
    if (!checkGoods(tables.dsUTD, error))
        return false;

    // The clock is read once, so the date in the file name and the date and time inside the
    // document agree even when midnight passes during the call.
    const QDateTime now = NowLocal(env);
    rec = TNSCHFDOPPR();
    // The name runs prefix, recipient, sender, day, GUID. HandOver cuts the last 36 characters off
    // it to get the GUID back, so the GUID has to remain the final part.
    rec.ИдФайл = UtdPrefix(in.UTDType) + in.ID_Recipient + u'_' + in.ID_Sender + u'_' + now.toString(u"yyyyMMdd"_s)
        + u'_' + NewGuid(env).toUpper();
    rec.ВерсФорм = u"5.01"_s;
    rec.ВерсПрог = u"Quillvane.Exchange "_s + env.programVersion;
    rec.ИдОтпр = in.ID_Sender;
    rec.ИдПол = in.ID_Recipient;
    rec.СвОЭДОтпр = {u"7799000012"_s, u"2VQ"_s, u"ООО Халворн"_s};
    rec.КНД = u"1115131"_s;
    const TUtdKind kind = UtdKind(in.DocTypeName);
    rec.Функция = kind.Функция;
    rec.ПоФактХЖ = kind.ПоФактХЖ;
    rec.НаимДокОпр = kind.НаимДокОпр;
    rec.ДатаИнфПр = now.toString(u"dd.MM.yyyy"_s);
    rec.ВремИнфПр = now.toString(u"hh.mm.ss"_s);
    rec.НаимЭконСубСост = parties.Seller.ИдСв.СвЮЛУч.НаимОрг;
    if (const TIndividualEntrepreneur& ip = parties.Seller.ИдСв.СвИП;
        rec.НаимЭконСубСост.isEmpty() && ip.ИННФЛ.size() == 12) {
        // The schema wants the composer's name: an entrepreneur's is his own.
        const TPersonFullName& n = ip.ФИО;
        // When there is no patronymic the join ends in a blank, which the trimming removes.
        rec.НаимЭконСубСост = QStringList {u"ИП"_s, n.Фамилия, n.Имя, n.Отчество}.join(u' ').trimmed();
    }

    TNSCHFDOPPR_Info& info = rec.СвСчФакт;
    info.НомерСчФ = in.edtDoc_number;
    info.ДатаСчФ = dateText(in.Doc_date);
    // The rouble's code and its name, set in НаимОКВ further down, are both fixed, so a change of
    // currency must touch the two together.
    info.КодОКВ = u"643"_s;
    if (in.chk_Doc_changes) {
        info.ИспрСчФ.НомИспрСчФ = in.edtDoc_number_correct;
        info.ИспрСчФ.ДатаИспрСчФ = dateText(in.Doc_date_correct);
    }
    info.СвПрод = {parties.Seller};
    info.ГрузОтпр = {parties.Shipper};
    info.ГрузПолуч = {parties.Consignee};
    info.СвПокуп = {parties.Buyer};

    ClientDataSet& pay = tables.dsCDS_PaymentDocs;
    for (pay.First(); !pay.Eof(); pay.Next())
        info.СвПРД.push_back({text(pay, u"Number"), dateField(pay, u"DT"), text(pay, u"Summa").trimmed()});

    TNSCHFDOPPR_Extension1& ext = info.ДопСвФХЖ1;
    ext.ИдГосКон = in.edtIdGosContract;
    ext.НаимОКВ = u"Российский рубль"_s;
    // The circumstances list is shown for the invoice alone.
    if (in.DocTypeName == 0)
        ext.ОбстФормСЧФ = QString::number(in.cmbxFormationCircumstances + 1);
    // A refusal at this point leaves rec reset and half filled, so callers may use the record only
    // after a true result.
    if (in.chkGosContract && !stateProcurement(ext, in, env, messageBox))
        return false;

    ClientDataSet& shipment = tables.dsDocConfirmUpload;
    for (shipment.First(); !shipment.Eof(); shipment.Next())
        info.ДокПодтвОтгр.push_back(
            {text(shipment, u"DocName"), text(shipment, u"DocNumber"), dateField(shipment, u"DocDate")});

    in.edtIdFileInfo = in.edtIdFileInfo.trimmed();
    if (in.edtIdFileInfo.size() == 36)
        info.ИнфПолФХЖ1.ИдФайлИнфПол = in.edtIdFileInfo;
    ClientDataSet& fields = tables.dsInfPolFX1;
    for (fields.First(); !fields.Eof(); fields.Next()) {
        const QString id = text(fields, u"Id").trimmed();
        const QString value = text(fields, u"Value").trimmed();
        // The ids and the values go into two separate lists that belong together by position.
        // Skipping a half-filled row whole keeps them in step; adding only its id would shift each
        // later value to the wrong id.
        if (id.isEmpty() || value.isEmpty())
            continue;
        AddToList(info.ИнфПолФХЖ1.Идентиф, id);
        AddToList(info.ИнфПолФХЖ1.Значен, value);
    }

    SetTableItems(rec.ТаблСчФакт, tables);
    // A plain invoice carries no transfer block. TypedValues makes the same test before it reads
    // the operation text, so the two conditions must change together.
    if (rec.Функция != u"СЧФ"_s)
        SetOnFact3(rec.СвПродПер, in, tables.dsBasisForShipmentGoods);

    TNSCHF_Signers signer;
    signer.ОблПолн = quint8(in.cmbx_PowersId);
    // The list counts from 0 and the file's status from 1, so the first entry is written as 1. The
    // powers value above is taken as it is, without such a shift.
    signer.Статус = quint8(in.cmbx_Signer_IdStatus + 1);
    signer.ОснПолн = in.cmbx_Signer_BasisPerson;
    signer.ОснПолнОрг = in.cmbx_Signer_BasisOrganization;
    const TPersonFullName name {in.SenderUserFamily, in.SenderUserFName, in.SenderUserSName};
    const TSCHFDOPPR_IdentInfo& seller = parties.Seller.ИдСв;
    // An entrepreneur is recognised by an empty organisation INN together with a personal one of
    // 12 characters. If either condition fails the organisation block is filled, so a signer never
    // gets both blocks.
    if (seller.СвЮЛУч.ИННЮЛ.isEmpty() && seller.СвИП.ИННФЛ.size() == 12) {
        // An entrepreneur signs as one: the organisation block would carry an empty INN and name.
        signer.ИП.ИННФЛ = seller.СвИП.ИННФЛ;
        signer.ИП.СвГосРегИП = seller.СвИП.СвГосРегИП;
        signer.ИП.ФИО = name;
    } else {
        signer.ЮЛ.ИННЮЛ = seller.СвЮЛУч.ИННЮЛ;
        signer.ЮЛ.НаимОрг = seller.СвЮЛУч.НаимОрг;
        signer.ЮЛ.Должн = in.SenderUserStatus;
        signer.ЮЛ.ФИО = name;
    }
    rec.Подписант = {signer};
    error.clear();
    return true;
}

// Rebuilds the table from nothing, so a repeated call does not double the rows. It moves the
// cursors of the goods table and of both details tables and leaves the latter filtered.
void SetTableItems(TNSCHFDOPPR_InvoiceTable& table, TUtdTables& tables)
{
    table = TNSCHFDOPPR_InvoiceTable();
    ClientDataSet& goods = tables.dsUTD;
    TAmountTotals totals;
    int position = 0;
    for (goods.First(); !goods.Eof(); goods.Next()) {
        TNInvoice_Item item;
        item.НомСтр = QString::number(++position);
        item.НаимТов = text(goods, u"name");
        item.ОКЕИ_Тов = text(goods, u"okei_id");
        // FillData has refused the rows whose numbers the file cannot hold.
        TGoodsRowAmounts amounts;
        QString error;
        // A row that still cannot be read is written with the figures of a zero amount and an
        // empty rate instead of being dropped, which keeps the line numbers and the row count. The
        // error text is not passed on from here.
        if (!rowAmounts(goods, position, amounts, error))
            amounts.vat = VatAmounts(ExactDecimal(), QString());
        if (!exciseOf(goods, position, item.Акциз, error))
            item.Акциз = u"без акциза"_s;
        item.КолТов = amounts.count;
        // A price left blank is written as "0", whereas the count goes out just as rowAmounts
        // returned it.
        item.ЦенаТов = amounts.price.isEmpty() ? u"0"_s : amounts.price;
        item.СтТовБезНДС = amounts.vat.withoutTax;
        item.НалСт = amounts.vat.rate;
        item.СтТовУчНал = amounts.vat.withTax;
        item.СумНал = amounts.vat.tax;
        const QString country = text(goods, u"country_id").trimmed();
        const QString declaration = text(goods, u"number_customs_declaration").trimmed();
        // Column 10 takes the country's code without a declaration number too; a number without a country
        // has no code to stand beside.
        if (!country.isEmpty())
            item.СвТД.push_back({country, {}, declaration});
        TExtensions& ext = item.ДопСведТов;
        // A negative value is raised to 0 before the narrowing, because -1 cast to an unsigned
        // byte would turn into 255.
        ext.ПрТовРаб = quint8(std::max(0, goods.FieldByName(u"TypeRecord"_s).AsInteger()));
        ext.ДопПризн = text(goods, u"ExtInf").trimmed();
        ext.КодТов = text(goods, u"CodeProduct").trimmed();
        ext.НаимЕдИзм = text(goods, u"okei_name").trimmed();
        ext.КрНаимСтрПр = text(goods, u"country_name").trimmed();
        ext.ХарактерТов = text(goods, u"ProductDetails").trimmed();
        ext.СортТов = text(goods, u"Sort").trimmed();
        ext.АртикулТов = text(goods, u"Article").trimmed();
        ext.КодКат = text(goods, u"CatalogCode").trimmed();
        ext.КодВидТов = text(goods, u"ProductCodeType").trimmed();

        const qint64 id = goods.FieldByName(u"IdRecord"_s).AsLargeInt();
        ClientDataSet& trace = tables.dsExtensionTraceabilitys;
        filterToRow(trace, id);
        for (trace.First(); !trace.Eof(); trace.Next())
            ext.СведПрослеж.push_back({text(trace, u"RegistrationNumber"), text(trace, u"QuantitativeAccountingUnit"),
                text(trace, u"QuantitativeAccountingUnitName"), text(trace, u"QuantityGoods"),
                text(trace, u"AdditionalIndicator")});
        ClientDataSet& ident = tables.dsExtensionIdentificationNumbers;
        filterToRow(ident, id);
        for (ident.First(); !ident.Eof(); ident.Next()) {
            TIdentificationNumber n;
            n.ИдентТрансУпак = text(ident, u"Id").trimmed();
            // Marks take precedence over packs: the pack numbers are read only when the row has no
            // mark at all. A row with two marks and one pack number is written with the two marks
            // alone.
            n.КИЗ = nonBlankLines(text(ident, u"CheckMarks"));
            if (n.КИЗ.isEmpty())
                n.НомУпак = nonBlankLines(text(ident, u"IdPacks"));
            ext.НомСредИдентТов.push_back(n);
        }

        // The totals are built from the same figures that were written into the row, not from a
        // second calculation on the typed cells.
        totals.Add(amounts.vat);
        table.СведТов.push_back(std::move(item));
    }
    table.СтТовУчНалВсего = totals.withTax.Text();
    table.СтТовБезНДСВсего = totals.withoutTax.Text();
    table.СумНалВсего = totals.tax.Text();
    // Puts the goods cursor back on the first row, as checkGoods does after its own walk.
    goods.First();
}

// Bases are appended to whatever the block already holds, so it must come in fresh, as it does
// from FillData's reset record; a second call on the same block would list each basis twice.
void SetOnFact3(TNSCHFDOPPR_onFact3& block, const TUtdInput& in, ClientDataSet& bases)
{
    TNInformationShippingGoods& s = block.СвПер;
    s.СодОпер = in.cmbxContentOperation;
    s.ДатаПер = dateText(in.DateShip);
    // The service period is written whole or not at all: with only one valid date, both the start
    // and the finish stay empty.
    if (in.chkServiceDT && in.ServiceDTStart.isValid() && in.ServiceDTFinish.isValid()) {
        s.ДатаНач = dateText(in.ServiceDTStart);
        s.ДатаОкон = dateText(in.ServiceDTFinish);
    }
    for (bases.First(); !bases.Eof(); bases.Next()) {
        TBasisShippingType b;
        b.НаимОсн = text(bases, u"Name");
        if (b.НаимОсн != kNoBasis) {
            b.НомОсн = text(bases, u"DocNumber");
            b.ДатаОсн = dateField(bases, u"DocDate");
            b.ДопСвОсн = text(bases, u"Info");
            b.ИдентОсн = text(bases, u"IdDoc");
        }
        s.ОснПер.push_back(b);
    }
    // The block ends up with at least one basis, so a document without any says so explicitly.
    if (s.ОснПер.empty()) {
        TBasisShippingType none;
        none.НаимОсн = kNoBasis;
        s.ОснПер.push_back(none);
    }
}

namespace {

// What the user typed that the placeholders may still hold.
std::vector<TTypedValue> TypedValues(const TNSCHFDOPPR& rec)
{
    // Pairs each text with a label of its place in the window, so that the placeholder check can
    // say where a leftover stands; for goods the label includes the line number. A new free-text
    // field of the record has to be added here, or its placeholders go unnoticed.
    std::vector<TTypedValue> typed;
    for (const TNInvoice_Item& item : rec.ТаблСчФакт.СведТов) {
        const QString row = u"Товары, строка "_s + item.НомСтр + u": "_s;
        typed.push_back({row + u"Описание позиции"_s, item.НаимТов});
        for (const TCustomsDeclarationDetails& d : item.СвТД)
            typed.push_back({row + u"№ декларации"_s, d.НомерТД});
        for (const TIdentificationNumber& n : item.ДопСведТов.НомСредИдентТов)
            typed.push_back({row + u"Идентификаторы транспортной упаковки"_s, n.ИдентТрансУпак});
    }
    for (const TDetailsDocumentsShipment& d : rec.СвСчФакт.ДокПодтвОтгр) {
        typed.push_back({u"Отгрузка: Наименование документа об отгрузке"_s, d.НаимДокОтгр});
        typed.push_back({u"Отгрузка: Номер документа об отгрузке"_s, d.НомДокОтгр});
    }
    // The list is optional and is absent until a first id has been added, so it is tested before
    // it is walked.
    if (const TOptList& ids = rec.СвСчФакт.ИнфПолФХЖ1.Идентиф)
        for (const QString& id : *ids)
            typed.push_back({u"Дополнительно: Идентификатор"_s, id});
    if (const TOptList& values = rec.СвСчФакт.ИнфПолФХЖ1.Значен)
        for (const QString& value : *values)
            typed.push_back({u"Дополнительно: Значение"_s, value});
    if (rec.Функция != u"СЧФ"_s)
        typed.push_back({u"Отгрузка: Содержание операции"_s, rec.СвПродПер.СвПер.СодОпер});
    for (const TNSCHF_Signers& s : rec.Подписант) {
        typed.push_back({u"Отправитель: Основание полномочий"_s, s.ОснПолн});
        typed.push_back({u"Отправитель: Основание полномочий организации"_s, s.ОснПолнОрг});
    }
    return typed;
}

// Number and date together identify an invoice here: the same number under another date makes a
// different key and raises no repeat question.
QString InvoiceKey(const TNSCHFDOPPR& rec)
{
    return rec.СвСчФакт.НомерСчФ + u'|' + rec.СвСчФакт.ДатаСчФ;
}

} // namespace

TUtdCreate::TUtdCreate(const TDocumentServices& services)
    : m_services(services)
{
}

// Returns a reference, so the case without an outgoing file needs a string that outlives the call;
// hence the static one. A reference to the real name lasts only until the next Prepare, which
// discards the outgoing file.
const QString& TUtdCreate::File() const
{
    static const QString none;
    return m_out ? m_out->File() : none;
}

bool TUtdCreate::Prepare(TUtdInput& input, TUtdTables& tables, const TParties& parties,
    const std::function<void(const QString&)>& messageBox)
{
    // The former run's file object and record go first, so that a Prepare stopped early leaves
    // nothing for HandOver to send. The set of invoices already handed over is deliberately not
    // cleared.
    m_out.reset();
    m_rec = {};
    if (!ParentGuidOf(input.edtParentGUIDDoc, m_parentGuid)) {
        Notify(m_services, QString(), u"Укажите корректный GUID, на который ссылается создаваемый документ"_s, 10);
        return false;
    }
    QString error;
    // Placeholders are searched only once FillData has succeeded, since the search reads the
    // finished record. Both steps report through the same error text, shown once below.
    if (!FillData(m_rec, error, input, tables, parties, m_services, messageBox)
        || !CheckNoPlaceholders(TypedValues(m_rec), error)) {
        MessageWindow(m_services, error);
        return false;
    }
    TOutgoingTexts texts;
    texts.writeFailed = {{TToldTo::Message, u"{error}"_s}};
    // A created file that its schema refuses would be refused by the operator after signing.
    texts.checkFailed = {{TToldTo::Log, u"Проверка по схеме: {file}\r\n{error}"_s},
        {TToldTo::Message, u"Документ не прошел проверку по схеме:\r\n{error}"_s}};
    texts.handOverFailed
        = {{TToldTo::Log, u"Ошибка при отправке документа: {error}"_s}, {TToldTo::Message, u"{error}"_s}};
    texts.handedOver = {{TToldTo::Notify, {}, u"Документ отправлен в Quillvane.АРМ"_s, 5}};
    TOutgoing outgoing;
    outgoing.file = OwnNamedTempFile(tmpFile, m_rec.ИдФайл);
    // The writer reads m_rec through this object when it is called, not a copy taken now. The
    // record must therefore stay unchanged until the write is done, and the object must stay where
    // it is, which its deleted copy operations help to ensure.
    outgoing.write
        = [this](const QString& file, QString& e, QStringList*) { return ON_NSCHFDOPPR_Save(file, m_rec, e); };
    m_out.emplace(m_services, texts);
    // After a failure the file is removed but m_out stays set, which is why HandOver asks for
    // Passed() as well as for the object's presence.
    if (!m_out->WriteAndCheck(outgoing)) {
        QFile::remove(outgoing.file);
        return false;
    }
    return true;
}

bool TUtdCreate::HandedBefore() const
{
    // Looks up the invoice of the current record, so the answer means something only after a
    // successful Prepare.
    return m_handedOver.contains(InvoiceKey(m_rec));
}

QString TUtdCreate::RepeatQuestion() const
{
    return u"Документ № "_s + m_rec.СвСчФакт.НомерСчФ + u" от "_s + m_rec.СвСчФакт.ДатаСчФ
        + u" уже передан в Quillvane.АРМ из этого окна.\r\nПередать его ещё раз как новый документ?"_s;
}

// Sends the file left by the last successful Prepare, under the parent GUID that Prepare stored
// and the parent type given here.
bool TUtdCreate::HandOver(DocKind parentType)
{
    if (!m_out || !m_out->Passed())
        return false;
    Notify(m_services, u"Создание документа"_s, u"Успешно выполнено"_s, 10);
    // The document type is read from the file itself, so this has to happen before the file is
    // removed below.
    const TCF1Document doc = HandOverRecords::OwnFile(m_rec.ИдФайл, m_rec.ИдФайл.right(36),
        Get_PrimeDocType(m_out->File(), DocKinds::None), {m_rec.ИдОтпр, m_rec.ИдПол, parentType, m_parentGuid, 1});
    const bool ok = m_out->HandOver(doc);
    // The file goes whether or not the hand-over succeeded, so another attempt must begin with
    // Prepare, which writes a new file under a new GUID.
    QFile::remove(m_out->File());
    // Only a successful hand-over is remembered; after a failed one the same invoice can be sent
    // again without the repeat question.
    if (ok)
        m_handedOver.insert(InvoiceKey(m_rec));
    return ok;
}

// Removes only the file; the record and the outgoing object remain until the next Prepare. Without
// a prepared file the call does nothing.
void TUtdCreate::Discard()
{
    if (m_out)
        QFile::remove(m_out->File());
}

// Works from the saved file alone and does not consult the current record. The card is cleared and
// marked as a draft before the file is recognised, so after a false result it is incomplete and
// not fit to show.
bool TUtdCreate::DraftCard(const QString& saved, TDocument& document) const
{
    DocumentClear(document);
    document.LocalDraft = u"1"_s;
    QString ident;
    Get_IdentFileName(saved, ident);
    if (ident.isEmpty()) {
        MessageWindow(m_services, u"Формат документа не распознан\r\n"_s + saved);
        return false;
    }
    // Recognition takes two steps with a message each: the format must yield an identifier, and
    // the type must be one other than None. The card gets its type and the view-only mark only
    // when both have succeeded.
    const DocKind type = Get_PrimeDocType(saved, DocKinds::None);
    if (type == DocKinds::None) {
        MessageWindow(m_services, u"Тип документа не распознан\r\n"_s + saved);
        return false;
    }
    document.FILETYPE = type;
    document.ViewOnly = u"1"_s;
    return true;
}
