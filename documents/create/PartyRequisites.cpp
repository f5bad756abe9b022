/*
 * Carries a document party between its stored form (TSCHFDOPPR_User), the texts of the requisites
 * dialog (TRegDataFields) and the name, INN and KPP shown on a page. A party is filled from a
 * details table or a search result, turned into texts by FillFormData, and written back by
 * FillDataFromForm. The party stores no kind: PartyKindOf works it out from which identity slots
 * hold something, so code that changes the kind must also empty the slots tested earlier.
 * CheckRegData, InnControlQuestion and WrittenAddressText write the texts into a scratch party
 * with FillDataFromForm and judge that, so they see what applying the dialog would produce.
 */
#include "PartyRequisites.h"

#include "ClientDataSet.h"
#include "TUsersSearch.h"
#include "TaxpayerNumber.h"

#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace {

// Only the length is tested, not the characters. Typed codes get their digits checked in
// CheckRegData before the party is built from them.
bool isEntrepreneurInn(const QString& inn)
{
    return inn.size() == 12;
}

// Any one of the three parts is enough, a patronymic alone included; parts made only of blanks
// count as no name.
bool namesSomeone(const TPersonFullName& name)
{
    return !(name.Фамилия + name.Имя + name.Отчество).trimmed().isEmpty();
}

QString fullName(const TPersonFullName& name)
{
    return (name.Фамилия + u' ' + name.Имя + u' ' + name.Отчество).trimmed();
}

// Trimming works on the ends only: with all names empty the result is "ИП", while a missing first
// name leaves two blanks between surname and patronymic.
QString entrepreneurName(const TPersonFullName& name)
{
    return (u"ИП "_s + name.Фамилия + u' ' + name.Имя + u' ' + name.Отчество).trimmed();
}

// The entrepreneur's INN: typed as an organisation's, or his own.
QString entrepreneurInn(const TSCHFDOPPR_IdentInfo& id)
{
    return id.СвЮЛУч.ИННЮЛ.isEmpty() ? id.СвИП.ИННФЛ : id.СвЮЛУч.ИННЮЛ;
}

// The TORG-12 and act window's party of the dialog's kind; what the other kinds held goes, so that the
// titles name one party, but the kind's own details the dialog does not show stay.
void setIdentity(TRegDataFields& f, TSCHFDOPPR_IdentInfo& id)
{
    // The new kind is written into the caller's form as well, so callers that must not disturb the
    // user's input pass a copy.
    if (f.Kind == TPartyKind::Organisation && isEntrepreneurInn(f.INN))
        f.Kind = TPartyKind::Entrepreneur;
    // The copy has to be taken before the identity is emptied: the cases below restore their own
    // slot from it and then overwrite just the fields the dialog shows.
    const TSCHFDOPPR_IdentInfo before = id;
    id = {};
    const TPersonFullName names {f.Surname, f.FirstName, f.Patronymic};
    switch (f.Kind) {
    case TPartyKind::Organisation:
        id.СвЮЛУч = {f.OrganizationName, f.INN, f.KPP};
        break;
    case TPartyKind::Entrepreneur:
        id.СвИП = before.СвИП;
        id.СвИП.ИННФЛ = f.INN;
        id.СвИП.ФИО = names;
        f.OrganizationName = u"ИП"_s;
        break;
    case TPartyKind::Person:
        id.СвФЛУчастФХЖ = before.СвФЛУчастФХЖ;
        id.СвФЛУчастФХЖ.ИННФЛ = f.INN;
        id.СвФЛУчастФХЖ.ФИО = names;
        break;
    case TPartyKind::Foreign:
        id.СвЮлНеУч = before.СвЮлНеУч;
        id.СвЮлНеУч.НаимОрг = f.OrganizationName;
        id.СвЮлНеУч.Страна = f.Country;
        break;
    }
}

} // namespace

// The position of a name is the numeric value of its TPartyKind, so a new kind needs an entry at
// the same place here and in the titles of CheckRegData.
QStringList PartyKindNames()
{
    return {u"Организация"_s, u"Индивидуальный предприниматель"_s, u"Физическое лицо"_s, u"Иностранная организация"_s};
}

TPartyKind PartyKindOf(const TSCHFDOPPR_User& party)
{
    const TSCHFDOPPR_IdentInfo& id = party.ИдСв;
    // The organisation's INN is tested first and outranks all other slots: 12 characters there
    // give an entrepreneur, any other length an organisation, even if СвИП is filled too.
    if (!id.СвЮЛУч.ИННЮЛ.isEmpty())
        return isEntrepreneurInn(id.СвЮЛУч.ИННЮЛ) ? TPartyKind::Entrepreneur : TPartyKind::Organisation;
    // An INN of the wrong length still makes an entrepreneur here, which lets MissingPartyField
    // ask for the 12 digits instead of taking the party for an organisation.
    if (!id.СвИП.ИННФЛ.isEmpty() || namesSomeone(id.СвИП.ФИО))
        return TPartyKind::Entrepreneur;
    if (!id.СвФЛУчастФХЖ.ИННФЛ.isEmpty() || namesSomeone(id.СвФЛУчастФХЖ.ФИО))
        return TPartyKind::Person;
    if (!(id.СвЮлНеУч.НаимОрг + id.СвЮлНеУч.Страна).isEmpty())
        return TPartyKind::Foreign;
    // Also the answer for an empty party and for an organisation that has a name but no INN.
    return TPartyKind::Organisation;
}

TRegDataFields FillFormData(const TSCHFDOPPR_User& party, TPartyVariant variant)
{
    const TOrganizationSimpleInfo& org = party.ИдСв.СвЮЛУч;
    const TAddress_Info& a = party.Адрес;
    TRegDataFields f;
    // The organisation's texts go in first as the default; for the other kinds the switch below
    // replaces or clears them.
    f.OrganizationName = org.НаимОрг;
    f.INN = org.ИННЮЛ;
    f.KPP = org.КПП;
    const TSCHFDOPPR_IdentInfo& id = party.ИдСв;
    // The УПД variant tells only entrepreneurs from organisations, by the length of the INN in
    // СвИП, so the person and foreign cases below are reached in the other variant alone.
    if (variant == TPartyVariant::Torg12Act)
        f.Kind = PartyKindOf(party);
    else if (isEntrepreneurInn(id.СвИП.ИННФЛ))
        f.Kind = TPartyKind::Entrepreneur;
    const auto person = [&f](const QString& name, const QString& inn, const TPersonFullName& names) {
        f.OrganizationName = name;
        f.INN = inn;
        f.KPP.clear();
        f.Surname = names.Фамилия;
        f.FirstName = names.Имя;
        f.Patronymic = names.Отчество;
    };
    switch (f.Kind) {
    case TPartyKind::Organisation:
        break;
    case TPartyKind::Entrepreneur:
        // The УПД window shows his own INN even beside an organisation's the details put in.
        person(u"ИП"_s, variant == TPartyVariant::Utd2020 ? id.СвИП.ИННФЛ : entrepreneurInn(id), id.СвИП.ФИО);
        break;
    case TPartyKind::Person:
        person({}, id.СвФЛУчастФХЖ.ИННФЛ, id.СвФЛУчастФХЖ.ФИО);
        break;
    case TPartyKind::Foreign:
        f.OrganizationName = id.СвЮлНеУч.НаимОрг;
        f.INN.clear();
        f.KPP.clear();
        f.Country = id.СвЮлНеУч.Страна;
        break;
    }
    f.OKPO = party.ОКПО;
    f.OrganizationUnit = party.СтруктПодр;
    f.AddInfo = party.ИнфДляУчаст;
    f.BankName = party.БанкРекв.НаимБанк;
    f.BIC = party.БанкРекв.БИК;
    f.NumberInvoice = party.БанкРекв.НомерСчета;
    f.BankKorAccount = party.БанкРекв.КорСчет;
    f.phone = party.Контакт.Тлф;
    f.email = party.Контакт.ЭлПочта;
    f.postal_index = a.Индекс;
    f.region_id = TwoDigitRegionCode(a.КодРегион);
    f.area = a.Район;
    f.city = a.Город;
    f.locality = a.НаселПункт;
    f.street = a.Улица;
    f.home = a.Дом;
    f.home_litera = a.Корпус;
    f.apartment = a.Кварт;
    f.CodeGAR = a.КодГАР;
    f.INO_CodeCountry = a.КодСтр;
    f.INO_Address = a.АдрТекст;
    return f;
}

// Changes the form too: the name edit may become "ИП" and, in the TORG-12 and act variant, an
// organisation with a 12-digit INN becomes an entrepreneur. All three forms of address are stored
// side by side; WrittenAddress picks among them later.
void FillDataFromForm(TRegDataFields& f, TSCHFDOPPR_User& party, TPartyVariant variant)
{
    TAddress_Info& a = party.Адрес;
    a.КодГАР = f.CodeGAR;
    a.КодСтр = f.INO_CodeCountry;
    a.АдрТекст = f.INO_Address;
    if (variant == TPartyVariant::Torg12Act) {
        setIdentity(f, party.ИдСв);
    } else if (isEntrepreneurInn(f.INN)) {
        // Emptied because PartyKindOf and ShownParty look at the organisation's INN first; one
        // left here would hide the entrepreneur. In СвИП only the INN and the names are replaced.
        party.ИдСв.СвЮЛУч = {};
        party.ИдСв.СвИП.ИННФЛ = f.INN;
        party.ИдСв.СвИП.ФИО = {f.Surname, f.FirstName, f.Patronymic};
        f.OrganizationName = u"ИП"_s;
    } else {
        party.ИдСв.СвЮЛУч = {f.OrganizationName, f.INN, f.KPP};
        // An organisation now: the entrepreneur it replaced must not come back with the next opening.
        party.ИдСв.СвИП = {};
    }
    party.ОКПО = f.OKPO;
    party.СтруктПодр = f.OrganizationUnit;
    party.ИнфДляУчаст = f.AddInfo;
    party.БанкРекв.НаимБанк = f.BankName;
    party.БанкРекв.БИК = f.BIC;
    party.БанкРекв.НомерСчета = f.NumberInvoice;
    party.БанкРекв.КорСчет = f.BankKorAccount;
    party.Контакт.Тлф = f.phone;
    party.Контакт.ЭлПочта = f.email;
    a.Индекс = f.postal_index;
    a.КодРегион = TwoDigitRegionCode(f.region_id);
    a.Район = f.area;
    a.Город = f.city;
    a.НаселПункт = f.locality;
    a.Улица = f.street;
    a.Дом = f.home;
    a.Корпус = f.home_litera;
    a.Кварт = f.apartment;
}

// Stops at the first failure. The only change it makes to the form is the padded region code,
// which stays even when a later check refuses.
bool CheckRegData(TRegDataFields& f, TRegDataRefusal& refusal, TPartyVariant variant)
{
    if (!f.email.isEmpty() && !f.email.contains(u'@')) {
        refusal = {u"Проверка Email"_s, u"Указана некорректная эл.почта"_s};
        return false;
    }
    // One of the three is enough, and the region code alone stands for the Russian address: city
    // and street are not asked for.
    if (f.region_id.isEmpty() && f.CodeGAR.isEmpty() && f.INO_CodeCountry.isEmpty()) {
        refusal = {u"Проверка адреса"_s, u"Заполните Адрес РФ\\ФИАС или иностранный адрес"_s};
        return false;
    }
    if (!f.CodeGAR.isEmpty() && f.CodeGAR.size() != 36) {
        refusal = {u"Проверка адреса в ФИАС"_s, u"Некорректное значение: "_s + f.CodeGAR};
        return false;
    }
    // Done before the scratch party is built, so "7" is already "07" both there and in the form
    // the caller keeps.
    f.region_id = TwoDigitRegionCode(f.region_id);
    if (!f.INO_CodeCountry.isEmpty() && f.INO_CodeCountry.size() != 3) {
        refusal = {u"Проверка адреса"_s, u"Заполните иностранный адрес: код страны должен быть 3х значным"_s};
        return false;
    }
    // Checked here, where the code is typed, so the user reads what a code is rather than the schema's
    // pattern when the document is created. An empty code is the writer's to leave out. The forms are the
    // ones the schemas give the codes (ИННЮЛТип, ИННФЛТип, КППТип): the first two digits are never "00".
    static const struct
    {
        // A pointer to member lets one loop read either field of the form. The table is static, so
        // the expressions are built once.
        QString TRegDataFields::*code;
        // The two alternatives at the start refuse just "00": "01" passes by the first, "10" by
        // the second. For the INN 8 or 10 more digits follow, which gives 10 or 12 in all, so 11
        // digits are refused.
        QRegularExpression form;
        QString title;
        QString what;
    } codes[] = {
        {&TRegDataFields::INN, QRegularExpression(u"^(?:[0-9][1-9]|[1-9][0-9])(?:[0-9]{8}|[0-9]{10})$"_s),
            u"Проверка ИНН"_s,
            u"ИНН: 10 цифр у организации или 12 цифр у индивидуального предпринимателя, первые две цифры не "
            u"«00»"_s},
        {&TRegDataFields::KPP, QRegularExpression(u"^(?:[0-9][1-9]|[1-9][0-9])[0-9]{2}[0-9A-Z]{2}[0-9]{3}$"_s),
            u"Проверка КПП"_s,
            u"КПП: 9 цифр (пятый и шестой знаки могут быть заглавными латинскими буквами A-Z), первые две цифры "
            u"не «00»"_s},
    };
    // The text is matched untrimmed, so a space before or after the digits is refused as well; the
    // message quotes what was typed.
    for (const auto& c : codes) {
        const QString& typed = f.*c.code;
        if (!typed.isEmpty() && !c.form.match(typed).hasMatch()) {
            refusal = {c.title, c.what + u"; указано «"_s + typed + u"»"_s};
            return false;
        }
    }
    // The party as "Применить" would make it.
    TRegDataFields typedFields = f;
    // The scratch party starts empty, so only the dialog's texts are judged, not what the real
    // party holds. The form is copied because FillDataFromForm would otherwise put "ИП" over the
    // typed name even when the check refuses.
    TSCHFDOPPR_User typed;
    FillDataFromForm(typedFields, typed, variant);
    if (const QString missing = MissingPartyField(typed); !missing.isEmpty()) {
        // Indexed by the kind. The first title is empty because MissingPartyField returns nothing
        // for an organisation, so that entry is not reached.
        static const QString titles[]
            = {{}, u"Проверка ИП"_s, u"Проверка физического лица"_s, u"Проверка иностранной организации"_s};
        refusal = {titles[int(PartyKindOf(typed))], u"Заполните "_s + missing};
        return false;
    }
    return true;
}

QString InnControlQuestion(const TRegDataFields& f, TPartyVariant variant)
{
    TRegDataFields typedFields = f;
    TSCHFDOPPR_User typed;
    FillDataFromForm(typedFields, typed, variant);
    // For a foreign organisation the INN edit may still hold text, but setIdentity does not write
    // it to the party, so there is nothing to ask about.
    if (f.INN.isEmpty() || PartyKindOf(typed) == TPartyKind::Foreign || InnControlDigitsMatch(f.INN))
        return {};
    return u"Контрольные цифры ИНН «"_s + f.INN
        + u"» не сходятся с остальными цифрами: в номере, скорее всего, опечатка.\r\nНажмите «OK», чтобы "
          u"применить реквизиты с этим ИНН, или «Отмена», чтобы исправить его."_s;
}

QString WrittenAddressText(const TRegDataFields& f, TPartyVariant variant)
{
    TRegDataFields typedFields = f;
    TSCHFDOPPR_User typed;
    FillDataFromForm(typedFields, typed, variant);
    const TAddress_Info& a = typed.Адрес;
    const TWrittenAddress written = WrittenAddress(a, PartyKindOf(typed) == TPartyKind::Foreign);
    // Returns before the table, so filled but unusable forms are not listed one by one.
    if (written == TWrittenAddress::None || written == TWrittenAddress::Incomplete)
        return u"В документ адрес не попадёт: заполните Адрес РФ\\ФИАС или иностранный адрес"_s;
    // Each form that WrittenAddress can return, other than the two handled above, needs an entry
    // here; without one the sentence would lose its beginning.
    const struct
    {
        TWrittenAddress form;
        bool filled;
        QString name;
    } forms[] = {
        {TWrittenAddress::Russian, !a.КодРегион.isEmpty(), u"адрес РФ"_s},
        {TWrittenAddress::Foreign, !a.КодСтр.isEmpty(), u"иностранный адрес"_s},
        {TWrittenAddress::Gar, !a.КодГАР.isEmpty(), u"адрес в ФИАС"_s},
    };
    QString text;
    QStringList left;
    for (const auto& form : forms) {
        if (form.form == written)
            text = u"В документ попадёт "_s + form.name;
        else if (form.filled)
            left << form.name;
    }
    // Added after the loop because a form left out may stand before the written one. With region
    // and ФИАС code filled and the latter written, the text is "В документ попадёт адрес в ФИАС;
    // не попадёт адрес РФ".
    if (!left.isEmpty())
        text += u"; не попадёт "_s + left.join(u", "_s);
    return text;
}

QString MissingEntrepreneurName(const TSCHFDOPPR_User& party)
{
    const TSCHFDOPPR_IdentInfo& id = party.ИдСв;
    // An organisation's INN of any length ends the check, in line with ShownParty, which shows the
    // УПД party as an entrepreneur only when that INN is empty.
    if (!id.СвЮЛУч.ИННЮЛ.isEmpty() || !isEntrepreneurInn(id.СвИП.ИННФЛ))
        return {};
    // The schema wants both; the patronymic is optional there, as some people have none.
    if (id.СвИП.ФИО.Фамилия.trimmed().isEmpty())
        return u"Фамилия"_s;
    if (id.СвИП.ФИО.Имя.trimmed().isEmpty())
        return u"Имя"_s;
    return {};
}

QString MissingPartyField(const TSCHFDOPPR_User& party)
{
    const TSCHFDOPPR_IdentInfo& id = party.ИдСв;
    const auto field
        = [](const QString& caption, const QString& whose) { return u"поле \""_s + caption + u"\" "_s + whose; };
    const auto names = [&field](const TPersonFullName& name, const QString& whose) {
        // The schema wants both; the patronymic is optional there, as some people have none.
        if (name.Фамилия.trimmed().isEmpty())
            return field(u"Фамилия"_s, whose);
        if (name.Имя.trimmed().isEmpty())
            return field(u"Имя"_s, whose);
        // The type is spelled out because a lambda with a deduced return type cannot return empty
        // braces.
        return QString();
    };
    switch (PartyKindOf(party)) {
    case TPartyKind::Organisation:
        return {};
    case TPartyKind::Entrepreneur:
        // An INN from the organisation's slot is 12 characters long by the time this case is
        // reached, so the refusal concerns an entrepreneur known by СвИП whose INN is empty or of
        // another length.
        if (!isEntrepreneurInn(entrepreneurInn(id)))
            return field(u"ИНН"_s, u"индивидуального предпринимателя (12 цифр)"_s);
        return names(id.СвИП.ФИО, u"индивидуального предпринимателя"_s);
    case TPartyKind::Person:
        // His INN may be left out, but one typed is written only whole.
        if (!id.СвФЛУчастФХЖ.ИННФЛ.isEmpty() && !isEntrepreneurInn(id.СвФЛУчастФХЖ.ИННФЛ))
            return field(u"ИНН"_s, u"физического лица (12 цифр)"_s);
        return names(id.СвФЛУчастФХЖ.ФИО, u"физического лица"_s);
    case TPartyKind::Foreign:
        if (id.СвЮлНеУч.НаимОрг.trimmed().isEmpty())
            return field(u"Наименование организации"_s, u"иностранной организации"_s);
        if (id.СвЮлНеУч.Страна.trimmed().isEmpty())
            return field(u"Страна"_s, u"иностранной организации"_s);
        return {};
    }
    return {};
}

bool GetFIO(const QString& fullName, QString& surname, QString& firstName, QString& patronymic)
{
    // One pass over the double blanks: a run of three leaves one double, which gives an empty part.
    QString text = fullName;
    text.replace(u"  "_s, u" "_s);
    // Trimming keeps leading blanks from producing an empty surname. An empty text still splits
    // into one empty part, so the count is 1 and the result false; the outputs are set either way,
    // and "Иванов" gives a surname together with false.
    const QStringList parts = text.trimmed().split(u' ');
    surname = parts.value(0);
    firstName = parts.value(1);
    patronymic = parts.value(2);
    return parts.size() >= 2;
}

void SetInfoSCHFDOPPR_UserFrom2VQClients(ClientDataSet& d, TSCHFDOPPR_User& p)
{
    // A closed or empty table gives an empty text for every field, so the assignments below then
    // clear the party's earlier values instead of keeping them.
    const auto v = [&d](const char16_t* name) {
        return d.Active() && !d.IsEmpty() ? FieldText(d, QString::fromUtf16(name)) : QString();
    };
    p.БанкРекв.НомерСчета = v(u"Account_Current");
    p.БанкРекв.НаимБанк = v(u"Bank_Info");
    p.БанкРекв.БИК = v(u"BIC");
    p.БанкРекв.КорСчет = v(u"Account_Correspondent");
    p.Адрес.Город = v(u"City");
    p.Адрес.НаселПункт = v(u"Locality");
    p.Адрес.Индекс = v(u"Index");
    p.Адрес.КодРегион = v(u"Region_ID");
    p.Адрес.Район = v(u"Area");
    p.Адрес.Улица = v(u"Street");
    p.Адрес.Дом = v(u"Home");
    p.Адрес.Корпус = v(u"Home_Litera");
    p.Адрес.Кварт = v(u"Apartment");
    p.ИдСв.СвЮЛУч.НаимОрг = v(u"Organization");
    // Stored in the organisation's slot whatever its length; PartyKindOf and entrepreneurInn
    // recognise a 12-digit INN there as an entrepreneur's.
    p.ИдСв.СвЮЛУч.ИННЮЛ = v(u"INN");
    p.ИдСв.СвЮЛУч.КПП = v(u"KPP");
    p.Контакт.Тлф = v(u"Phone");
    p.ОКПО = v(u"OKPO");
    p.Контакт.ЭлПочта = v(u"Email");
}

void SetInfoSCHFDOPPR_User(const TSelectedUser& u, TSCHFDOPPR_User& p)
{
    p.Контакт.Тлф = u.Phone;
    p.ОКПО = u.OKPO;
    p.Контакт.ЭлПочта = u.Email;
    p.БанкРекв.НомерСчета = u.Account;
    p.БанкРекв.НаимБанк = u.Bank;
    p.БанкРекв.БИК = u.BIC;
    p.БанкРекв.КорСчет = u.CorrespondentAccount;
    p.Адрес.Город = u.City;
    p.Адрес.НаселПункт = u.Locality;
    p.Адрес.Индекс = u.Index;
    p.Адрес.КодРегион = u.RegionCode;
    p.Адрес.Район = u.Area;
    p.Адрес.Улица = u.Street;
    p.Адрес.Дом = u.House;
    p.Адрес.Корпус = u.Building;
    p.Адрес.Кварт = u.Apartment;
    p.ИдСв = {};
    p.ИдСв.СвЮЛУч = {u.Organization, u.INN, u.KPP};
    if (isEntrepreneurInn(u.INN)) {
        // Emptied again because an INN left in this slot would take precedence over СвИП wherever
        // the party is read.
        p.ИдСв.СвЮЛУч = {};
        p.ИдСв.СвИП.ИННФЛ = u.INN;
        TPersonFullName& name = p.ИдСв.СвИП.ФИО;
        // The result is not needed: a name of one word fills the surname only, and
        // MissingEntrepreneurName or MissingPartyField then reports the first name.
        GetFIO(u.FullName, name.Фамилия, name.Имя, name.Отчество);
    }
}

TPartyShown ShownParty(const TSCHFDOPPR_User& party, TPartyVariant variant)
{
    const TSCHFDOPPR_IdentInfo& id = party.ИдСв;
    const TOrganizationSimpleInfo& org = id.СвЮЛУч;
    const TIndividualEntrepreneur& ip = id.СвИП;
    // Does not go through PartyKindOf: a 12-digit INN in the organisation's slot is shown here
    // with the organisation's name and KPP, while the other variant shows "ИП" and the names from
    // СвИП.
    if (variant == TPartyVariant::Utd2020) {
        if (org.ИННЮЛ.isEmpty() && isEntrepreneurInn(ip.ИННФЛ))
            return {entrepreneurName(ip.ФИО), ip.ИННФЛ, {}};
        return {org.НаимОрг, org.ИННЮЛ, org.КПП};
    }
    switch (PartyKindOf(party)) {
    case TPartyKind::Organisation:
        break;
    case TPartyKind::Entrepreneur:
        return {entrepreneurName(ip.ФИО), entrepreneurInn(id), {}};
    case TPartyKind::Person:
        return {fullName(id.СвФЛУчастФХЖ.ФИО), id.СвФЛУчастФХЖ.ИННФЛ, {}};
    case TPartyKind::Foreign:
        // INN and KPP stay empty, as this slot is read only for a name and a country.
        return {id.СвЮлНеУч.НаимОрг, {}, {}};
    }
    return {org.НаимОрг, org.ИННЮЛ, org.КПП};
}
