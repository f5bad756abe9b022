#include "PartyRequisites.h"

#include "ClientDataSet.h"
#include "TUsersSearch.h"

#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace {

bool isEntrepreneurInn(const QString& inn)
{
    return inn.size() == 12;
}

// The forms the schemas give the codes (ИННЮЛТип, ИННФЛТип, КППТип): the first two digits are never "00".
bool wellFormedInn(const QString& inn)
{
    static const QRegularExpression re(u"^(?:[0-9][1-9]|[1-9][0-9])(?:[0-9]{8}|[0-9]{10})$"_s);
    return re.match(inn).hasMatch();
}

bool wellFormedKpp(const QString& kpp)
{
    static const QRegularExpression re(u"^(?:[0-9][1-9]|[1-9][0-9])[0-9]{2}[0-9A-Z]{2}[0-9]{3}$"_s);
    return re.match(kpp).hasMatch();
}

} // namespace

TRegDataFields FillFormData(const TSCHFDOPPR_User& party, TPartyVariant variant)
{
    const TOrganizationSimpleInfo& org = party.ИдСв.СвЮЛУч;
    const TAddress_Info& a = party.Адрес;
    TRegDataFields f;
    f.OrganizationName = org.НаимОрг;
    f.INN = org.ИННЮЛ;
    f.KPP = org.КПП;
    if (variant == TPartyVariant::Utd2020 && isEntrepreneurInn(party.ИдСв.СвИП.ИННФЛ)) {
        f.OrganizationName = u"ИП"_s;
        f.INN = party.ИдСв.СвИП.ИННФЛ;
        f.KPP.clear();
        const TPersonFullName& name = party.ИдСв.СвИП.ФИО;
        f.Surname = name.Фамилия;
        f.FirstName = name.Имя;
        f.Patronymic = name.Отчество;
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

void FillDataFromForm(TRegDataFields& f, TSCHFDOPPR_User& party, TPartyVariant variant)
{
    TAddress_Info& a = party.Адрес;
    a.КодГАР = f.CodeGAR;
    a.КодСтр = f.INO_CodeCountry;
    a.АдрТекст = f.INO_Address;
    TOrganizationSimpleInfo& org = party.ИдСв.СвЮЛУч;
    org.НаимОрг = f.OrganizationName;
    org.ИННЮЛ = f.INN;
    org.КПП = f.KPP;
    if (variant == TPartyVariant::Utd2020 && isEntrepreneurInn(f.INN)) {
        org = {};
        party.ИдСв.СвИП.ИННФЛ = f.INN;
        party.ИдСв.СвИП.ФИО = {f.Surname, f.FirstName, f.Patronymic};
        f.OrganizationName = u"ИП"_s;
    } else if (variant == TPartyVariant::Utd2020) {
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

bool CheckRegData(TRegDataFields& f, TRegDataRefusal& refusal, TPartyVariant variant)
{
    if (!f.email.isEmpty() && !f.email.contains(u'@')) {
        refusal = {u"Проверка Email"_s, u"Указана некорректная эл.почта"_s};
        return false;
    }
    if (f.region_id.isEmpty() && f.CodeGAR.isEmpty() && f.INO_CodeCountry.isEmpty()) {
        refusal = {u"Проверка адреса"_s, u"Заполните Адрес РФ\\ФИАС или иностранный адрес"_s};
        return false;
    }
    if (!f.CodeGAR.isEmpty() && f.CodeGAR.size() != 36) {
        refusal = {u"Проверка адреса в ФИАС"_s, u"Некорректное значение: "_s + f.CodeGAR};
        return false;
    }
    f.region_id = TwoDigitRegionCode(f.region_id);
    if (!f.INO_CodeCountry.isEmpty() && f.INO_CodeCountry.size() != 3) {
        refusal = {u"Проверка адреса"_s, u"Заполните иностранный адрес: код страны должен быть 3х значным"_s};
        return false;
    }
    // Checked here, where the code is typed, so the user reads what a code is rather than the schema's
    // pattern when the document is created. An empty code is the writer's to leave out.
    if (!f.INN.isEmpty() && !wellFormedInn(f.INN)) {
        refusal = {u"Проверка ИНН"_s,
            u"ИНН: 10 цифр у организации или 12 цифр у индивидуального предпринимателя, первые две цифры не "
            u"«00»; указано «"_s
                + f.INN + u"»"_s};
        return false;
    }
    if (!f.KPP.isEmpty() && !wellFormedKpp(f.KPP)) {
        refusal = {u"Проверка КПП"_s,
            u"КПП: 9 цифр (пятый и шестой знаки могут быть заглавными латинскими буквами A-Z), первые две цифры "
            u"не «00»; указано «"_s
                + f.KPP + u"»"_s};
        return false;
    }
    if (variant == TPartyVariant::Utd2020 && isEntrepreneurInn(f.INN)) {
        TSCHFDOPPR_User typed;
        typed.ИдСв.СвИП = {f.INN, {}, {}, {f.Surname, f.FirstName, f.Patronymic}};
        if (const QString missing = MissingEntrepreneurName(typed); !missing.isEmpty()) {
            refusal = {u"Проверка ИП"_s, u"Заполните поле \""_s + missing + u"\" индивидуального предпринимателя"_s};
            return false;
        }
    }
    return true;
}

QString MissingEntrepreneurName(const TSCHFDOPPR_User& party)
{
    const TSCHFDOPPR_IdentInfo& id = party.ИдСв;
    if (!id.СвЮЛУч.ИННЮЛ.isEmpty() || !isEntrepreneurInn(id.СвИП.ИННФЛ))
        return {};
    // The schema wants both; the patronymic is optional there, as some people have none.
    if (id.СвИП.ФИО.Фамилия.trimmed().isEmpty())
        return u"Фамилия"_s;
    if (id.СвИП.ФИО.Имя.trimmed().isEmpty())
        return u"Имя"_s;
    return {};
}

bool GetFIO(const QString& fullName, QString& surname, QString& firstName, QString& patronymic)
{
    // One pass over the double blanks: a run of three leaves one double, which gives an empty part.
    QString text = fullName;
    text.replace(u"  "_s, u" "_s);
    const QStringList parts = text.trimmed().split(u' ');
    surname = parts.value(0);
    firstName = parts.value(1);
    patronymic = parts.value(2);
    return parts.size() >= 2;
}

void SetInfoSCHFDOPPR_UserFrom2VQClients(ClientDataSet& d, TSCHFDOPPR_User& p)
{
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
    p.ИдСв.СвЮЛУч.ИННЮЛ = v(u"INN");
    p.ИдСв.СвЮЛУч.КПП = v(u"KPP");
    p.Контакт.Тлф = v(u"Phone");
    p.ОКПО = v(u"OKPO");
    p.Контакт.ЭлПочта = v(u"Email");
}

void SetInfoSCHFDOPPR_User(const TSelectedUser& u, TSCHFDOPPR_User& p, TPartyVariant variant)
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
    if (variant == TPartyVariant::Utd2020 && isEntrepreneurInn(u.INN)) {
        p.ИдСв.СвЮЛУч = {};
        p.ИдСв.СвИП.ИННФЛ = u.INN;
        TPersonFullName& name = p.ИдСв.СвИП.ФИО;
        GetFIO(u.FullName, name.Фамилия, name.Имя, name.Отчество);
    }
}

TPartyShown ShownParty(const TSCHFDOPPR_User& party, TPartyVariant variant)
{
    const TOrganizationSimpleInfo& org = party.ИдСв.СвЮЛУч;
    const TIndividualEntrepreneur& ip = party.ИдСв.СвИП;
    if (variant == TPartyVariant::Utd2020 && org.ИННЮЛ.isEmpty() && isEntrepreneurInn(ip.ИННФЛ))
        return {(u"ИП "_s + ip.ФИО.Фамилия + u' ' + ip.ФИО.Имя + u' ' + ip.ФИО.Отчество).trimmed(), ip.ИННФЛ, {}};
    return {org.НаимОрг, org.ИННЮЛ, org.КПП};
}
