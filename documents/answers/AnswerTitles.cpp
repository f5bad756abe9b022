/*
 * Answers a seller's document with the buyer's title. The kTitles table ties each document family
 * to its tab, file prefix, version rule and schema, and the lookups, builders and signing
 * functions go by it. A builder makes the record from the seller's title, the form and a TContext
 * that must be filled beforehand; the record is then written, checked and handed over. CommonRoad
 * does this for the four 5.01 titles and SignUpd2020 has its own sequence, while the legacy forms
 * leave the work to their CreateXML functions. The ok flag of a result is set only after the last
 * step has succeeded.
 */
#include "AnswerTitles.h"

#include "AppPaths.h"
#include "DocKinds.h"
#include "FnsSchema.h"
#include "HandOverRecords.h"
#include "OutgoingFile.h"
#include "TCF1HandOver.h"
#include "UNIT_XML.h"
#include "Unit_Convert.h"
#include "Unit_FS.h"
#include "Unit_Files.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <iterator>
#include <type_traits>

using namespace Qt::StringLiterals;

namespace AnswerTitles {

namespace {

using DocKinds::Family;

const QString kDuties = u"Должностные обязанности"_s;

// One row of the title table. The family is the key, and both lookups take the first match, so a
// second row for the same family would have no effect.
struct TFamilyTitle
{
    Family family;
    TTitle title;
};

// clang-format off
const TFamilyTitle kTitles[] = {
//   family                 tab                prefix                   КНД         version              type from file  schema
    {Family::Upd501,       {Tab::Upd501,       u"ON_SCHFDOPPOK_",       u"1115126", Version::FromSeller, false, XSD_ON_SCHFDOPPOK}},
    {Family::Ukd501,       {Tab::Ukd501,       u"ON_KORSCHFDOPPOK_",    u"1115128", Version::Dated,      false, XSD_ON_KORSCHFDOPPOK}},
    {Family::Torg501,      {Tab::Torg501,      u"DP_TOVTORGPOK_",       u"1175011", Version::Dated,      false, XSD_DP_TOVTORGPOK}},
    {Family::Act501,       {Tab::Act,          u"DP_REZRUZAK_",         u"1175013", Version::Dated,      false, XSD_DP_REZRUZAK}},
    {Family::Upd,          {Tab::Upd2020,      u"ON_NSCHFDOPPOK_",      u"1115132", Version::Fixed501,   true,  nullptr}},
    {Family::UpdTraced,    {Tab::Upd2020,      u"ON_NSCHFDOPPOKPROS_",  u"1115132", Version::Fixed501,   true,  nullptr}},
    {Family::UpdMarked,    {Tab::Upd2020,      u"ON_NSCHFDOPPOKMARK_",  u"1115132", Version::Fixed501,   true,  nullptr}},
    {Family::LegacyTorg12, {Tab::LegacyTorg12, nullptr,                 nullptr,    Version::Fixed501,   false, nullptr}},
    {Family::LegacyAct,    {Tab::Act,          nullptr,                 nullptr,    Version::Fixed501,   false, nullptr}},
};
// clang-format on

QString Text(const char16_t* value)
{
    // Null is a valid table entry, for a row without a prefix, КНД or schema, and becomes an empty
    // string.
    return value ? QString::fromUtf16(value) : QString();
}

const TTitle& TitleOf(Family family)
{
    const auto row = std::find_if(
        std::begin(kTitles), std::end(kTitles), [family](const TFamilyTitle& r) { return r.family == family; });
    // The family must have a row, because the result is dereferenced next and the assertion works
    // in debug builds only. The builders pass fixed families that stand in the table; for a type
    // that comes with a document, TitleFor is the lookup that can answer null.
    Q_ASSERT(row != std::end(kTitles));
    return row->title;
}

// The seller's version counts for FromSeller and the date for Dated; the other argument is ignored
// in each case. That is why Build_NSCHFDOPPOK, whose rows are Fixed501, can pass an empty seller
// version.
QString VersionOf(const TTitle& title, const QDate& today, const QString& sellerVersion)
{
    switch (title.version) {
    case Version::FromSeller:
        return sellerVersion;
    case Version::Dated:
        return DatedVersion(today);
    case Version::Fixed501:
        break;
    }
    return u"5.01"_s;
}

// The header of an answer: from the own participant (the seller's recipient) back to the seller.
void Header(TFileHeader& h, const TTitle& title, const TContext& c, const QString& sellerVersion, const QString& ownId,
    const QString& sellerId)
{
    h.ВерсФорм = VersionOf(title, c.now.date(), sellerVersion);
    h.ВерсПрог = u"Quillvane.Exchange "_s + c.programVersion;
    // Both participants are set before the file identifier, which is composed from them.
    h.ИдОтпр = ownId;
    h.ИдПол = sellerId;
    // The addressee comes before the sender. For the prefix "DP_REZRUZAK_", seller S1, own
    // participant B1 and 5 March 2024 this gives "DP_REZRUZAK_S1_B1_20240305_" and then the GUID.
    // The GUID has to stay at the end, since SignUpd2020 cuts it off again from there.
    h.ИдФайл = Text(title.prefix) + h.ИдПол + u'_' + h.ИдОтпр + u'_' + c.now.toString(u"yyyyMMdd"_s) + u'_' + c.guid;
    h.СвОЭДОтпр
        = {QString::fromUtf16(kOperatorInn), QString::fromUtf16(kOperatorCode), QString::fromUtf16(kOperatorName)};
}

QString Date(const QDateTime& now)
{
    return now.toString(u"dd.MM.yyyy"_s);
}

QString Time(const QDateTime& now)
{
    // The parts of the time are separated by dots, not colons: 9:05:07 gives "09.05.07".
    return now.toString(u"hh.mm.ss"_s);
}

QString DateText(const QDate& date)
{
    return date.isValid() ? date.toString(u"dd.MM.yyyy"_s) : QString();
}

TPersonFullName Fio(const TUserProfile& p)
{
    return {p.Family, p.FirstName, p.Patronymic};
}

TIdentificationFile SellerFile(const QString& id, const QString& date, const QString& time, const TContext& c)
{
    // Names the seller's file by its identifier, date and time and adds the seller's signature as
    // base64 text, so that the answer refers to that very signed file.
    return {id, date, time, {c.signatureBase64}};
}

bool Entrepreneur(const TUserProfile& p)
{
    // Goes by the trimmed length alone; whether the characters are digits is not checked.
    return p.INN.trimmed().size() == 12;
}

// The signer of the УПД and УКД titles: a 12-digit INN is an entrepreneur's, which these schemas take
// only as ИП; any other INN is written as the organisation's.
void OrgOrEntrepreneur(TSCHF_Signers& s, const TUserProfile& p)
{
    // Just one of the two identity blocks is filled and the other keeps its defaults, so the
    // signer passed in has to be a fresh one.
    if (Entrepreneur(p)) {
        s.ИП.ИННФЛ = p.INN.trimmed();
        s.ИП.ФИО = Fio(p);
        return;
    }
    s.ЮЛ.ИННЮЛ = p.INN;
    s.ЮЛ.НаимОрг = p.Organization;
    s.ЮЛ.Должн = p.Position;
    s.ЮЛ.ФИО = Fio(p);
}

// The TORG-12 and act signers: ЮЛ for 10 digits, ИП for 12, no identity block for any other length.
void TorgSigner(TTOVTORG_Signers& s, const TUserProfile& p)
{
    const qsizetype length = p.INN.trimmed().size();
    // With a length of 0 or 11, say, both blocks stay empty, while the powers, status and basis
    // set by SignerOf remain.
    if (length == 10) {
        s.ЮЛ.ИННЮЛ = p.INN.trimmed();
        s.ЮЛ.НаимОрг = p.Organization;
        s.ЮЛ.Должн = p.Position;
        s.ЮЛ.ФИО = Fio(p);
    } else if (length == 12) {
        s.ИП.ИННФЛ = p.INN.trimmed();
        s.ИП.ФИО = Fio(p);
    }
}

// The one signer of an answer title: its powers, status and authority basis, the person from the profile
// as its schema takes it.
template <class Signer> Signer SignerOf(quint8 powers, quint8 status, const QString& basis, const TUserProfile& p)
{
    Signer s;
    s.ОблПолн = powers;
    s.Статус = status;
    s.ОснПолн = basis;
    // Chosen at compile time, because the two signer types are filled by different functions. A
    // further signer type would land in the TorgSigner branch and would not compile unless it fits
    // there.
    if constexpr (std::is_same_v<Signer, TSCHF_Signers>)
        OrgOrEntrepreneur(s, p);
    else
        TorgSigner(s, p);
    return s;
}

// The buyer's block of the titles that name it alike: КНД, the local date and time, the organisation.
template <class Buyer> void BuyerHead(Buyer& b, const TTitle& title, const TContext& c)
{
    // Works for a record that has these four fields under these names. The act's record calls its
    // date and time differently, so Build_REZRUZAK fills them itself.
    b.КНД = Text(title.knd);
    b.ДатаИнфПок = Date(c.now);
    b.ВремИнфПок = Time(c.now);
    b.НаимЭконСубСост = c.profile.Organization;
}

// The buyer's block of a УПД answer, 5.01 or 2020: its head, the seller's file, and the acceptance of the
// invoice `seller` names with the form's operation and date.
template <class Seller>
void AcceptInvoice(TBuyerInformation& b, const TTitle& title, const TContext& c, const Seller& seller,
    const QString& operation, const QDate& date)
{
    // A template because the 5.01 and 2020 seller records are separate types with the same field
    // names. The person who received the goods is not set here: the two builders add it
    // afterwards.
    BuyerHead(b, title, c);
    b.ИдИнфПрод = SellerFile(seller.ИдФайл, seller.ДатаИнфПр, seller.ВремИнфПр, c);
    TContentFactsEconomicLife& content = b.СодФХЖ4;
    content.НаимДокОпрПр = seller.НаимДокОпр;
    content.Функция = seller.Функция;
    content.НомСчФИнфПр = seller.СвСчФакт.НомерСчФ;
    content.ДатаСчФИнфПр = seller.СвСчФакт.ДатаСчФ;
    content.СвПрин.СодОпер = operation;
    content.СвПрин.ДатаПрин = DateText(date);
}

// Position in a list, counted from 1; an unselected list counts as its first item.
quint8 Position(int index)
{
    // Form lists count from 0, the codes in the title from 1: index 2 gives 3, index 0 gives 1,
    // and so does -1 when nothing is selected.
    return quint8(index < 0 ? 1 : index + 1);
}

} // namespace

const TTitle* TitleFor(DocKind sellerType)
{
    const DocKinds::Kind* kind = DocKinds::Find(sellerType);
    // Null covers an unknown type, a document that is not a seller's title and one that is an
    // invoice only. A family without a row in the table gives null too, so callers have a single
    // test for an unsupported document.
    if (!kind || kind->role != DocKinds::Role::SellerTitle || kind->invoiceOnly)
        return nullptr;
    for (const TFamilyTitle& row : kTitles) {
        if (row.family == kind->family)
            return &row.title;
    }
    return nullptr;
}

Tab TabFor(DocKind sellerType)
{
    const TTitle* title = TitleFor(sellerType);
    return title ? title->tab : Tab::None;
}

DocKind AnswerType(DocKind sellerType)
{
    const TTitle* title = TitleFor(sellerType);
    // None has two meanings here: the legacy forms have no prefix and are not answered by this
    // road, and the 2020 answers get their type from the written file. SignUpd2020 therefore asks
    // Get_PrimeDocType instead.
    if (!title || !title->prefix || title->typeFromFile)
        return DocKinds::None;
    // An answer title carries its seller title's code plus one.
    return DocKinds::HasBuyerTitle(sellerType) ? DocKinds::BuyerTitleOf(sellerType) : DocKinds::None;
}

QString DatedVersion(const QDate& today)
{
    // The date is compared as a number, and the limit itself still belongs to the older version:
    // 20190718 gives 5.01, 20190719 gives 5.02. An invalid date turns into an empty text, then 0,
    // and so gives 5.01.
    return today.toString(u"yyyyMMdd"_s).toLongLong() > 20190718 ? u"5.02"_s : u"5.01"_s;
}

// ---- builders ---------------------------------------------------------------------------------------

TSCHFDOPPOK Build_SCHFDOPPOK(const TSCHFDOPPR& seller, const TContext& c, const TUpdForm& form)
{
    const TTitle& title = TitleOf(Family::Upd501);
    TSCHFDOPPOK rec;
    // The direction turns round: the recipient of the seller's file becomes the sender of the
    // answer. This title also takes over the seller's format version, as its table row is
    // FromSeller.
    Header(rec, title, c, seller.ВерсФорм, seller.ИдПол, seller.ИдОтпр);
    TBuyerInformation& b = rec.ИнфПок;
    AcceptInvoice(b, title, c, seller, form.ContentsOperation, form.Date);
    b.ОснДоверОргСост = form.PowerOfAttorney.trimmed();

    // The same block that AcceptInvoice has just filled; the receiving person is added to it.
    TContentFactsEconomicLife& content = b.СодФХЖ4;
    // A hidden person block is left out of the title, even if its fields still hold text.
    if (form.PersonShown) {
        const TUserProfile& p = c.profile;
        TInformationPersonReceiveGoods& person = content.СвПрин.СвЛицПрин;
        // The kind decides which of three blocks is filled: 0 the buyer's own employee, 1 an
        // organisation's representative, 2 an individual. The name comes from the profile in each
        // of them, the remaining details from the form. Another value leaves the person empty.
        switch (form.PersonKind) {
        case 0:
            person.РабОргПок = {p.Position, form.EmployeeInfo.trimmed(), form.EmployeeBasis, Fio(p)};
            break;
        case 1:
            person.ИнЛицо.ПредОргПрин = {p.Position, form.RepresentativeInfo, p.Organization,
                form.RepresentativeBasisOrg, form.RepresentativeBasisPerson, Fio(p)};
            break;
        case 2:
            person.ИнЛицо.ФЛПрин = {form.IndividualBasis, form.IndividualInfo, Fio(p)};
            break;
        default:
            break;
        }
    }

    TSCHF_Signers signer
        = SignerOf<TSCHF_Signers>(Position(form.PowersIndex), Position(form.StatusIndex), kDuties, c.profile);
    // Status 3 is the third item of the form's list, index 2 before Position adds one. This status
    // alone gets the organisation's basis as well.
    if (signer.Статус == 3)
        signer.ОснПолнОрг = u"основания полномочий (доверия) организации"_s;
    b.Подписант = {signer};
    return rec;
}

TKORSCHFDOPPOK Build_KORSCHFDOPPOK(const TKORSCHFDOPPR& seller, const TContext& c, const TUkdForm& form)
{
    const TTitle& title = TitleOf(Family::Ukd501);
    TKORSCHFDOPPOK rec;
    // The version follows the date for this title, so the seller's version passed here is ignored
    // by VersionOf.
    Header(rec, title, c, seller.ВерсФорм, seller.ИдПол, seller.ИдОтпр);
    // The buyer's fields lie in the record itself, not in an inner block as in the УПД answer, so
    // BuyerHead gets the whole record.
    BuyerHead(rec, title, c);
    rec.ОснДоверОргСост = form.PowerOfAttorney.trimmed();
    rec.ИдИнфПрод = SellerFile(seller.ИдФайл, seller.ДатаИнфПр, seller.ВремИнфПр, c);
    TKORSCHFDOPPOKContentFactEconomicLife4& content = rec.СодФХЖ4;
    content.НаимДокОпрПр = seller.НаимДокОпр;
    content.ФункцияПр = seller.Функция;
    // The number and date are those of the correction document that is being answered, not of the
    // invoice it corrects.
    content.НомДокИнфПр = seller.СвКСчФ.НомерКСчФ;
    content.ДатаДокИнфПр = seller.СвКСчФ.ДатаКСчФ;
    content.СвСоглас = {form.ContentsOperation, DateText(form.Date)};

    // Powers 3 and status 1 are fixed for this title; of the signer's details the form supplies
    // just the basis.
    rec.Подписант = {SignerOf<TSCHF_Signers>(3, 1, form.BasisPerson, c.profile)};
    return rec;
}

TTOVTORGPOK Build_TOVTORGPOK(const TTOVTORGPR& seller, const TContext& c, const TTorgForm& form)
{
    const TTitle& title = TitleOf(Family::Torg501);
    TTOVTORGPOK rec;
    Header(rec, title, c, seller.ВерсФорм, seller.ИдПол, seller.ИдОтпр);
    BuyerHead(rec, title, c);
    rec.ОснДоверОргСост = form.BasisOrg;
    rec.ИдДокПТПр = SellerFile(seller.ИдФайл, seller.ДатаИнфПр, seller.ВремИнфПр, c);

    // This seller title keeps the document's name, number and date in a nested block, so a
    // reference shortens the three copies below.
    const TInformationSellerExceptInformationAssortment& doc = seller.СвДокПТПрКроме.СвДокПТПр;
    TContentFactEconomicLife4& content = rec.СодФХЖ4;
    content.НаимДокОпрПр = doc.НаимДок.НаимДокОпр;
    content.НомДокПТПр = doc.ИдентДок.НомДокПТ;
    content.ДатаДокПТПр = doc.ИдентДок.ДатаДокПТ;
    content.ГрузПолучил.СодОпер = form.ContentsOperation;
    content.ГрузПолучил.ДатаПолуч = DateText(form.DateAccept);
    if (form.PersonShown) {
        // The receiver is the person typed into the form, who may differ from the signer; the
        // signer below is taken from the profile.
        const TPersonFullName fio {form.Family, form.Name, form.Patronymic};
        TInformationPersonReceiveGoods_TOVTORG& person = content.ГрузПолучил.СвЛицПолГруз;
        // The own organisation's INN chooses the block for the receiver: 10 characters make him an
        // employee with a position, 12 an individual without one. With another length the entered
        // person is not written.
        const qsizetype length = c.profile.INN.trimmed().size();
        if (length == 10)
            person.РабОргПок = {form.Position, form.AddInfo, form.Basis, fio};
        else if (length == 12)
            person.ФЛ = {form.Basis, form.AddInfo, fio};
    }

    rec.Подписант
        = {SignerOf<TTOVTORG_Signers>(Position(form.PowersIndex), Position(form.StatusIndex), form.Basis, c.profile)};
    return rec;
}

TREZRUZAK Build_REZRUZAK(const TREZRUISP& seller, const TContext& c)
{
    const TTitle& title = TitleOf(Family::Act501);
    // The header is made on its own and then put into the act's record by TakeActHeader.
    // CommonRoad gets it back through ActHeaderOf, where the other three titles use PlainHeader.
    TFileHeader h;
    Header(h, title, c, seller.ВерсФорм, seller.ИдПол, seller.ИдОтпр);
    TREZRUZAK rec;
    TakeActHeader(h, rec);
    rec.КНД = Text(title.knd);
    rec.ДатаИнфЗак = Date(c.now);
    rec.ВремИнфЗак = Time(c.now);
    rec.НаимЭконСубСост = c.profile.Organization;
    rec.ИдДокПРУИсп = SellerFile(seller.ИдФайл, seller.ДатаИнфИсп, seller.ВремИнфИсп, c);
    const TREZRUISPDocument& doc = seller.СвДокПРУ;
    TContentFactEconomicLife3_REZRUZAK& content = rec.СодФХЖ3;
    content.НаимДокОпрИсп = doc.НаимДок.НаимДокОпр;
    content.НомДокПРУИсп = doc.ИдентДок.НомДокПРУ;
    content.ДатаДокПРУИсп = doc.ИдентДок.ДатаДокПРУ;
    // There is no form for the act: the result is a fixed text of acceptance without claims, dated
    // with the day of signing.
    content.РезПринял = {u"Результаты работ (оказанных услуг) приняты без претензий"_s, Date(c.now)};

    // Powers, status and basis are constants for the same reason; the profile alone varies.
    rec.Подписант = {SignerOf<TTOVTORG_Signers>(1, 1, kDuties, c.profile)};
    return rec;
}

bool Build_NSCHFDOPPOK(
    const TNSCHFDOPPR& seller, const TContext& c, const TUpd2020Form& form, TNSCHFDOPPOK& rec, QString& error)
{
    error.clear();
    // The three allowed results are index 0 to 2. This test and the next come before the record is
    // touched, so after a failure the caller's record is as it was.
    if (form.ResultIndex < 0 || form.ResultIndex > 2) {
        error = u"Укажите \"Итог приёмки\""_s;
        return false;
    }
    // Looked up by the document's type, not by a fixed family: three families share this tab and
    // differ in the prefix of the file name.
    const TTitle* found = TitleFor(c.document.FILETYPE);
    if (!found || found->tab != Tab::Upd2020) {
        error = u"Не поддерживается"_s;
        return false;
    }
    const TTitle& title = *found;
    // Starts from an empty record, so nothing from an earlier filling gets into the new title.
    rec = {};
    // The participants of the card: the own one (its recipient) answers its author.
    Header(rec, title, c, {}, c.document.ID_RECIPIENT, c.document.ID_AUTHOR);
    TBuyerInformation& b = rec.ИнфПок;
    AcceptInvoice(b, title, c, seller, form.ContentsOperation, form.DateAdoption);
    TContentFactsEconomicLife& content = b.СодФХЖ4;
    const TUserProfile& p = c.profile;
    // This form knows the employee block only, so there is no choice of person kind; the second
    // value stays empty because the form has no field for it.
    content.СвПрин.СвЛицПрин.РабОргПок = {p.Position, {}, form.EmployeeBasis, Fio(p)};

    TOperationCodeInfo& code = content.СвПрин.КодСодОпер;
    // The code counts from 1: index 0 gives "1", index 2 gives "3".
    code.КодИтога = QString::number(form.ResultIndex + 1);
    // The first result stands alone. The other two also name a document, whose kind repeats the
    // result code: index 1 writes "2" in both places.
    if (form.ResultIndex > 0) {
        code.НаимДокРасх = form.DocName.trimmed();
        code.ВидДокРасх = code.КодИтога;
        code.НомДокРасх = form.DocNumber.trimmed();
        code.ДатаДокРасх = DateText(form.DocDate);
        code.ИдФайлДокРасх = form.IdentFile.trimmed();
    }

    // Status 5 is fixed here, while the powers come from the form's list.
    b.Подписант = {SignerOf<TSCHF_Signers>(Position(form.PowersIndex), 5, kDuties, p)};
    return true;
}

// ---- banners and the remembered person ----------------------------------------------------------------

QString BannerCommon()
{
    // The text opens the body element and leaves it open, so what is put after it has to bring the
    // end.
    return u"<body><font color=\"green\"><b>Документ будет подписан, статус обновится после отправки документа через "
           u"Quillvane.АРМ</b></font><br>"_s;
}

QString BannerUkd()
{
    return u"<body><font color=\"green\"><b>Документ будет подписан, статус в списке документов обновится<br>после "
           u"отправки документа через Quillvane.АРМ</b></font><br>"_s;
}

QString BannerLegacyTorg12()
{
    return u"<body><font color=\"green\"><b>Документ будет подписан, <br/>статус обновится после отправки документа "
           u"через Quillvane.АРМ</b></font><br>"_s;
}

namespace {

// Ties a settings key to a member of the remembered person. Reading and saving go through the same
// table, so a key cannot be spelled differently in the two.
struct TPersonKey
{
    const char16_t* key;
    QString TRememberedPerson::*field;
};
const TPersonKey kPersonKeys[] = {
    {u"Family", &TRememberedPerson::Family},
    {u"Name", &TRememberedPerson::Name},
    {u"Patronymic", &TRememberedPerson::Patronymic},
    {u"Status", &TRememberedPerson::Status},
    {u"AddInfo", &TRememberedPerson::AddInfo},
};

bool OwnSection(const QString& section)
{
    // Both settings functions do nothing for another section, which keeps these keys out of the
    // other parts of the file.
    return section == QString::fromUtf16(kPersonSection);
}

} // namespace

void ReadSettings(const QString& section, const QString& iniFile, TRememberedPerson& person)
{
    if (!OwnSection(section))
        return;
    // The present value of the field goes into the call and the result replaces it, so the person
    // should be initialised before reading.
    for (const TPersonKey& k : kPersonKeys)
        person.*k.field = INI_Read(section, QString::fromUtf16(k.key), person.*k.field, iniFile);
}

void SaveSettings(const QString& section, const QString& iniFile, const TRememberedPerson& person,
    const std::function<void(const QString&)>& log)
{
    if (!OwnSection(section))
        return;
    for (const TPersonKey& k : kPersonKeys) {
        const QString key = QString::fromUtf16(k.key);
        // The write comes first in the condition and therefore happens with or without a log
        // function. A failed key is reported and the loop goes on, so one failure does not cost
        // the others.
        if (!INI_Write(section, key, person.*k.field, iniFile) && log)
            log(u"Не удалось сохранить в настройках "_s + section + u'/' + key);
    }
}

// ---- roads ------------------------------------------------------------------------------------------

namespace {

// The column of the failure table a title's messages come from.
enum class Column { Upd, Ukd, Torg, Act };

// Gives CommonRoad the tab that a document's title must have before it may be answered under this
// column.
Tab TabOf(Column column)
{
    switch (column) {
    case Column::Upd:
        return Tab::Upd501;
    case Column::Ukd:
        return Tab::Ukd501;
    case Column::Torg:
        return Tab::Torg501;
    case Column::Act:
        break;
    }
    return Tab::Act;
}

// Words the failures of CommonRoad for the log and the notices, which differ by column. It keeps a
// reference to the road and so must not outlive it.
class Reporter
{
public:
    Reporter(const TRoad& road, Column column)
        : m_road(road)
        , m_column(column)
    {
    }

    void log(const QString& line) const { LogLine(m_road.services, line); }
    void logList(const QStringList& lines) const
    {
        for (const QString& line : lines)
            log(line);
    }
    void notify(const QString& caption, const QString& text, int seconds) const
    {
        Notify(m_road.services, caption, text, seconds);
    }
    void message(const QString& text) const { MessageWindow(m_road.services, text); }

    void readFailed(const QString& path, const QString& error, const QStringList& list) const
    {
        // УПД and УКД put path and error into one log line and name the document in the caption;
        // TORG-12 and the act log them separately under a shared caption. CommonRoad also uses
        // this for an unsupported type, then with an empty list.
        if (m_column == Column::Upd || m_column == Column::Ukd) {
            log(u'[' + path + u"] "_s + error);
            logList(list);
            notify(m_column == Column::Upd ? u"Чтение УПД. Ошибка"_s : u"Чтение УКД. Ошибка"_s, error, 20);
            return;
        }
        log(u"Чтение "_s + path);
        log(error);
        logList(list);
        notify(u"Ошибка при чтении документа"_s, error, 15);
    }

    void profileFailed(const QString& error) const
    {
        log(error);
        notify(u"Чтение профиля"_s, error, 20);
    }

    // The УПД answer has no row of its own for an unreadable signature: it says it as the TORG-12 and act
    // answers do, rather than stopping without a word.
    void signatureFailed(const QString& path, const QString& error) const
    {
        // The УКД answer has its own wording and a longer notice, 30 seconds against 15. The path
        // is logged with ".sig" added, as that is the file that was read.
        if (m_column == Column::Ukd) {
            log(u"BinFileToBase64Text("_s + path + u".sig) Ошибка: "_s + error);
            notify(u"УКД. Конвертирование файла эл.подписи"_s, u"Ошибка: "_s + error, 30);
            return;
        }
        log(error);
        notify(u"Ошибка чтения файла подписи"_s, error, 15);
    }

private:
    const TRoad& m_road;
    Column m_column;
};

// The 5.01 titles' own words for the outgoing road, by the column of the failure table.
TOutgoingTexts OutgoingTexts(Column column, const QString& ident)
{
    // The names in braces are placeholders that stay in the text for the outgoing road to fill;
    // the identifier, known already, is joined in directly. The order of the entries is the order
    // in which the lines are listed.
    TOutgoingTexts t;
    const TToldLine content {TToldTo::Log, u"Содержимое файла: {content}"_s};
    const TToldLine format {TToldTo::Message, u"Проверка формата: \r\n{error}"_s};
    switch (column) {
    case Column::Upd:
        t.writeFailed = {{TToldTo::Log, u"{error}"_s}, {TToldTo::LogSteps, {}},
            {TToldTo::Notify, u"{error}"_s, u"Создание ответного файла"_s, 20}};
        t.checkFailed = {{TToldTo::Log, u"УПД. Проверка XML по схеме. Ошибка: {error}"_s}, content, format};
        break;
    case Column::Ukd:
        t.writeFailed
            = {{TToldTo::Log, u"KORSCHFDOPPOK_Save("_s + ident + u") Ошибка: {error}"_s}, {TToldTo::LogSteps, {}},
                {TToldTo::Notify, u"Ошибка: {error}"_s, u"УКД. Конвертирование файла эл.подписи"_s, 30}};
        t.checkFailed = {
            {TToldTo::Log, u"УКД. Проверка XML по схеме. Ошибка: {error}"_s}, {TToldTo::LogSteps, {}}, content, format};
        break;
    case Column::Torg:
    case Column::Act:
        // TORG-12 and the act share these texts; just the name of the save function in the first
        // log line differs.
        t.writeFailed = {{TToldTo::Log,
                             (column == Column::Torg ? u"TOVTORGPOK_Save - ошибка: "_s : u"REZRUZAK_Save - ошибка: "_s)
                                 + u"{error}"_s},
            {TToldTo::Notify, u"{error}"_s, u"Сохранение документа"_s, 15}};
        t.checkFailed = {{TToldTo::Log, u"Ошибка при проверке титула покупателя [{file}]: {error}"_s}, content, format};
        break;
    }
    // Set after the switch because a failed hand-over is told alike for the four columns.
    t.handOverFailed = {{TToldTo::Notify, u"{error}"_s, u"Отправка запроса"_s, 20}};
    return t;
}

QDateTime Now(const TRoad& road)
{
    return NowLocal(road.services);
}

QString NewGuid(const TRoad& road)
{
    // A generator given with the services takes precedence over Get_Guid. The text becomes part of
    // ИдФайл, from which SignUpd2020 takes back the last 36 characters, so it has to be 36 long,
    // without braces.
    return (road.services.newGuid ? road.services.newGuid() : Get_Guid()).toUpper();
}

TCF1Document AnswerDocument(const QString& file, const QString& ident, const QString& guid, DocKind type,
    const TFileHeader& h, const TDocument& d)
{
    // Besides the answer's own identity the record carries the type and GUID of the seller's
    // document, which tie the answer to what it answers.
    TCF1Document doc = HandOverRecords::OwnFile(ident, guid, type, {h.ИдОтпр, h.ИдПол, d.FILETYPE, d.FILEGUID});
    doc.FileAddress = file;
    return doc;
}

// The common road of the four 5.01 titles: read the seller's file, build, write, check, hand over.
template <class Seller, class Answer>
TSigned CommonRoad(const TRoad& road, Column column, const TDocument& document,
    const std::function<bool(const QString&, Seller&, QString&, QStringList*)>& read,
    const std::function<Answer(const Seller&, const TContext&)>& build,
    const std::function<bool(const QString&, Answer&, QString&, QStringList*)>& save,
    const std::function<TFileHeader(const Answer&)>& header, const std::function<void()>& afterCheck = {})
{
    const Reporter report(road, column);
    TSigned result;
    Seller seller;
    QString error;
    QStringList list;
    // Each road answers the kinds of its own column only.
    const TTitle* title = TitleFor(document.FILETYPE);
    // The tab alone would not be enough: the legacy act shares Tab::Act with the 5.01 act, but its
    // row has no prefix and is turned away by that test.
    if (!title || !title->prefix || title->tab != TabOf(column)) {
        report.readFailed(document.FilePath, u"Не поддерживается"_s, {});
        return result;
    }
    // The identifiers are checked only after a successful read, since they come from the file.
    // They have to pass before Header makes them part of a file name.
    if (!read(document.FilePath, seller, error, &list) || !CheckParticipantIds({seller.ИдОтпр, seller.ИдПол}, error)) {
        report.readFailed(document.FilePath, error, list);
        return result;
    }
    TContext context;
    context.document = document;
    // GUID and time are taken once per answer, so the file name, the dates inside and the
    // hand-over record agree with one another.
    context.guid = NewGuid(road);
    context.now = Now(road);
    context.programVersion = road.services.programVersion;
    // The profile is looked up for the recipient named in the seller's file, the participant in
    // whose name the answer is signed.
    if (!AnswerProfile(road.services, seller.ИдПол, context.profile, error)) {
        report.profileFailed(error);
        return result;
    }
    // The seller's signature is expected beside the document under the same name plus ".sig".
    // Without it there is no answer, because the title has to contain it.
    if (!BinFileToBase64Text(document.FilePath + u".sig"_s, context.signatureBase64, error)) {
        report.signatureFailed(document.FilePath, error);
        return result;
    }
    Answer answer = build(seller, context);
    const TFileHeader h = header(answer);
    TOutgoing outgoing;
    // No separator is added, so tempDir has to end with one.
    outgoing.file = road.services.tempDir + h.ИдФайл + u".xml"_s;
    // The lambda refers to local variables; that holds because WriteAndCheck is called further
    // down in this same function.
    outgoing.write = [&](const QString& file, QString& e, QStringList* steps) { return save(file, answer, e, steps); };
    outgoing.xsd = XsdFile(Text(title->xsd));
    TOutgoingFile out(road.services, OutgoingTexts(column, h.ИдФайл));
    const bool checked = out.WriteAndCheck(outgoing);
    // The path is reported even when the check failed, as a written file may then still be lying
    // in the temporary folder.
    if (out.Written())
        result.file = outgoing.file;
    if (!checked)
        return result;
    // Runs once the file has passed the check but before the hand-over, so its effect remains even
    // if the hand-over fails.
    if (afterCheck)
        afterCheck();
    // Set before the hand-over, which needs it; a result that failed there therefore still carries
    // the type.
    result.answerType = AnswerType(document.FILETYPE);
    if (!out.HandOver(AnswerDocument(outgoing.file, h.ИдФайл, context.guid, result.answerType, h, document)))
        return result;
    result.ok = true;
    result.banner = column == Column::Ukd ? BannerUkd() : BannerCommon();
    return result;
}

// Copies the header part out of a record that converts to TFileHeader, and leaves the rest behind.
template <class T> TFileHeader PlainHeader(const T& rec)
{
    return rec;
}

} // namespace

TRoad RoadOf(const TDocumentServices& services)
{
    // The services and the settings file are filled here; the other members keep their defaults.
    TRoad road;
    road.services = services;
    road.iniFile = AppPaths::IniFile();
    return road;
}

TSigned SignUpd501(const TRoad& road, const TDocument& document, const TUpdForm& form)
{
    // The template arguments are written out because the compiler cannot deduce them from a lambda
    // or a plain function passed as std::function. The lambda adds the form to the builder's two
    // arguments.
    return CommonRoad<TSCHFDOPPR, TSCHFDOPPOK>(
        road, Column::Upd, document, ON_SCHFDOPPR_Read,
        [&form](const TSCHFDOPPR& s, const TContext& c) { return Build_SCHFDOPPOK(s, c, form); }, ON_SCHFDOPPOK_Save,
        PlainHeader<TSCHFDOPPOK>);
}

TSigned SignUkd501(const TRoad& road, const TDocument& document, const TUkdForm& form)
{
    return CommonRoad<TKORSCHFDOPPR, TKORSCHFDOPPOK>(
        road, Column::Ukd, document, KORSCHFDOPPR_Read,
        [&form](const TKORSCHFDOPPR& s, const TContext& c) { return Build_KORSCHFDOPPOK(s, c, form); },
        KORSCHFDOPPOK_Save, PlainHeader<TKORSCHFDOPPOK>);
}

TSigned SignTorg501(const TRoad& road, const TDocument& document, const TTorgForm& form)
{
    // Passed to CommonRoad as the step after the check, so a person is remembered only with a
    // title that fits its schema.
    const auto remember = [&road, &form] {
        // With the person hidden, the values saved earlier are kept and not overwritten.
        if (!form.PersonShown)
            return;
        const TRememberedPerson person {form.Family, form.Name, form.Patronymic, form.Position, form.AddInfo};
        SaveSettings(QString::fromUtf16(kPersonSection), road.iniFile, person,
            [&road](const QString& line) { LogLine(road.services, line); });
    };
    return CommonRoad<TTOVTORGPR, TTOVTORGPOK>(
        road, Column::Torg, document, TOVTORG_Read,
        [&form](const TTOVTORGPR& s, const TContext& c) { return Build_TOVTORGPOK(s, c, form); }, TOVTORGPOK_Save,
        PlainHeader<TTOVTORGPOK>, remember);
}

TSigned SignAct501(const TRoad& road, const TDocument& document)
{
    // The act's builder needs no form and can be passed on directly, without a lambda around it.
    return CommonRoad<TREZRUISP, TREZRUZAK>(
        road, Column::Act, document, REZRUISP_Read, Build_REZRUZAK, REZRUZAK_Save, ActHeaderOf<TREZRUZAK>);
}

TSigned SignUpd2020(const TRoad& road, const TDocument& document, const TUpd2020Form& form)
{
    TSigned result;
    const auto log = [&road](const QString& line) { LogLine(road.services, line); };
    const auto message = [&road](const QString& text) { MessageWindow(road.services, text); };
    // Fill_NSCHFDOPPOK: every failure of the filling is told as the document not being made.
    TNSCHFDOPPOK rec;
    TContext context;
    QString error;
    // The steps share one error text and stop at the first failure, so the message below has one
    // place to take its reason from. Record and context are declared outside because they are
    // filled in here.
    const auto fill = [&]() -> bool {
        // Asked before the file is read, so that a missing choice is told at once. The builder
        // tests again and also refuses an index above 2.
        if (form.ResultIndex < 0) {
            error = u"Укажите \"Итог приёмки\""_s;
            return false;
        }
        TNSCHFDOPPR seller;
        if (!ON_NSCHFDOPPR_Read(document.FilePath, seller, error))
            return false;
        // The participants come from the document's card, as in the builder, and not from the
        // seller's file as in CommonRoad.
        if (!CheckParticipantIds({document.ID_RECIPIENT, document.ID_AUTHOR}, error))
            return false;
        context.document = document;
        context.guid = NewGuid(road);
        context.now = Now(road);
        context.programVersion = road.services.programVersion;
        if (!AnswerProfile(road.services, document.ID_RECIPIENT, context.profile, error)) {
            // A profile failure goes to the log as well as into the message box; the other
            // failures of the filling are shown in the box alone.
            log(error);
            return false;
        }
        if (!BinFileToBase64Text(document.FilePath + u".sig"_s, context.signatureBase64, error))
            return false;
        return Build_NSCHFDOPPOK(seller, context, form, rec, error);
    };
    if (!fill()) {
        message(u"Документ не сформирован\r\n"_s + error);
        return result;
    }
    // No schema is set for this file: the table rows of this tab have none.
    TOutgoing outgoing;
    outgoing.file = OwnNamedTempFile(road.tmpFile, rec.ИдФайл);
    outgoing.write
        = [&rec](const QString& file, QString& e, QStringList*) { return ON_NSCHFDOPPOK_Save(file, rec, e); };
    TOutgoingTexts texts;
    texts.writeFailed = {{TToldTo::Message, u"{error}"_s}};
    texts.checkFailed = {{TToldTo::Log, u"УПД. Проверка XML по схеме. Ошибка: {error}"_s},
        {TToldTo::Log, u"Содержимое файла: {content}"_s}, {TToldTo::Message, u"Проверка формата: \r\n{error}"_s}};
    texts.handOverFailed = {{TToldTo::Message, u"Документ не отправлен:\r\n{error}"_s}};
    TOutgoingFile out(road.services, texts);
    const bool checked = out.WriteAndCheck(outgoing);
    if (out.Written())
        result.file = outgoing.file;
    if (!checked)
        return result;
    const QString file = outgoing.file;
    // The three families of this tab have typeFromFile set, so the type is read from the finished
    // file. This has to happen before the file is removed below.
    result.answerType = Get_PrimeDocType(file, DocKinds::None);
    // The GUID of the hand-over is the end of ИдФайл, as for every document made here.
    if (!out.HandOver(AnswerDocument(file, rec.ИдФайл, rec.ИдФайл.right(36), result.answerType, rec, document)))
        return result;
    // The hand-over keeps its own copy; the user's temporary folder keeps nothing of the answer.
    QFile::remove(file);
    result.ok = true;
    result.banner = BannerCommon();
    return result;
}

TWarrant_info LegacyWarrant(const TLegacyTorgForm& form)
{
    TWarrant_info warrant;
    // Without the tick the warrant stays empty, whatever is still in its fields.
    if (!form.WarrantChecked)
        return warrant;
    warrant.Holder = form.Accepted;
    warrant.Issuer = form.WarrantIssuer;
    warrant.Organisation = form.WarrantOrganization;
    warrant.Number = form.WarrantNumber;
    // A date text containing "1899" counts as not entered: "30.12.1899" becomes empty,
    // "05.03.2024" is kept.
    warrant.Date = form.WarrantDate.contains(u"1899"_s) ? QString() : form.WarrantDate;
    warrant.Info = form.WarrantInfo;
    return warrant;
}

TSigned SignLegacyTorg12(const TRoad& road, const TDocument& document, const TLegacyTorgForm& form)
{
    TSigned result;
    QString error;
    QString written;
    // The form gives a day only, so the consignee's time is midnight.
    const bool ok = CreateXML_TORG12_Accept(road.services, document, LegacyWarrant(form), form.Consignee,
        QDateTime(form.ConsigneeDate, QTime(0, 0)), form.Accepted, error, &written);
    // Taken over before the outcome is tested, so a file that was written and then rejected is
    // still reported.
    result.file = written;
    if (!ok) {
        LogLine(road.services, u"ТОРГ12. Титул покупателя. Ошибка: "_s + error);
        // The reason goes back to the caller as a warning text; the log has its own one-line
        // wording.
        result.warning = u"ТОРГ12. Титул покупателя\r\nПри проверке документа выявлена ошибка: \r\n"_s + error;
        return result;
    }
    result.ok = true;
    result.banner = BannerLegacyTorg12();
    return result;
}

TSigned SignLegacyAct(const TRoad& road, const TDocument& document)
{
    TSigned result;
    QString error;
    QString written;
    const bool ok = CreateXML_ACT_Accept(road.services, document, error, &written);
    result.file = written;
    if (!ok) {
        // The error text is passed on as it came and, unlike the TORG-12 one, is not logged here.
        result.warning = error;
        return result;
    }
    result.ok = true;
    result.banner = BannerCommon();
    return result;
}

} // namespace AnswerTitles
