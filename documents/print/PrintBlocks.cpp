/*
 * Turns party records into lists of template keys with their values, and builds the text pieces
 * those values consist of. A УПД participant goes through PartsOf into the neutral PartyParts,
 * from which PartyKeys picks the identification and adds the address and ContactKeys; PartyBlockC
 * reads the participant directly and writes its own set of keys. The order of fills matters: the
 * first fill of a name replaces its key in the page, so the blanks added later act only as
 * defaults.
 */
#include "PrintBlocks.h"

#include "PrintTexts.h"

using namespace Qt::StringLiterals;

namespace PrintBlocks {

QString Opt(const QString& prefix, const QString& value)
{
    // Drops the label together with a missing value: Opt(" / ", КПП) adds nothing after the INN
    // when there is no КПП.
    return value.isEmpty() ? QString() : prefix + value;
}

bool LengthIn(const QString& value, qsizetype min, qsizetype max)
{
    // Both bounds are included; size() counts UTF-16 units, so a character outside the basic plane
    // counts as two.
    return value.size() >= min && value.size() <= max;
}

QString FullName(const TPersonFullName& name)
{
    // The blanks are added unconditionally, so a missing Отчество leaves one at the end.
    return name.Фамилия + u' ' + name.Имя + u' ' + name.Отчество;
}

QString LeadingCommaToBlank(QString text)
{
    // Replaces one character and keeps the length: ", a=1, b=2" becomes "a=1, b=2" after two
    // blanks.
    if (text.startsWith(u','))
        text[0] = u' ';
    return text;
}

QString PairList(const TOptList& ids, const TOptList& values)
{
    // The loop dereferences both lists and indexes values by the count of ids, so it depends on
    // this check.
    if (!HaveCountAndComplete(ids, values))
        return {};
    QString text;
    for (qsizetype i = 0; i < ids->size(); ++i)
        text += u", "_s + ids->at(i) + u'=' + values->at(i);
    return text;
}

QString Get_Address(const TAddress_Info& a)
{
    // A region code decides for the Russian form even when a country or ГАР code is also set. An
    // index that is not six characters long is left out, and the line then starts with a blank.
    if (!a.КодРегион.isEmpty()) {
        QString line = a.Индекс.size() == 6 ? a.Индекс + u", "_s : QString();
        line += u' ' + PrintTexts::Get_RegionName(a.КодРегион);
        // Opt brings the comma along with each part, so an empty Район or Корпус leaves no doubled
        // comma.
        for (const QString* part : {&a.Район, &a.Город, &a.НаселПункт, &a.Улица, &a.Дом, &a.Корпус, &a.Кварт})
            line += Opt(u", "_s, *part);
        return line;
    }
    // The exact length serves as the test for a usable code; any other length falls through to the
    // ГАР code and then to an empty line.
    if (a.КодСтр.size() == 3)
        return u"Код страны: "_s + a.КодСтр + u", "_s + a.АдрТекст;
    if (a.КодГАР.size() == 36)
        return u"КодГАР: "_s + a.КодГАР;
    return {};
}

PrintTemplate::FillList PartyKeys(const QString& prefix, const PartyParts& p, PartyVariant variant)
{
    PrintTemplate::FillList fills;
    // Variant A puts the labels into the values, so label and value vanish together; variant B
    // passes the bare ОКПО and adds no ".СтруктПодр" fill.
    if (variant == PartyVariant::A) {
        fills.text(prefix + u".OKPO"_s, Opt(u" ОКПО: "_s, p.okpo));
        fills.text(prefix + u".СтруктПодр"_s, Opt(u" подразделение: "_s, p.structUnit));
    } else {
        fills.text(prefix + u".ОКПО"_s, p.okpo);
    }
    fills.text(prefix + u".ИнфДляУчаст"_s, Opt(u" доп.информация: "_s, p.infoForParticipant));

    const QString ident = prefix + u".ИдСв"_s;
    const QString innKpp = prefix + u".ИННКПП"_s;
    // Identifications with an INN of full length come before those with only a name: an
    // entrepreneur with a 12-character INN wins over an organisation that has a name but no INN.
    if (p.org.ИННЮЛ.size() == 10) {
        fills.text(ident, p.org.НаимОрг);
        fills.text(innKpp, p.org.ИННЮЛ + Opt(u" / "_s, p.org.КПП));
    } else if (p.entrepreneur.ИННФЛ.size() == 12) {
        fills.text(innKpp, p.entrepreneur.ИННФЛ);
        fills.text(ident,
            FullName(p.entrepreneur.ФИО) + Opt(u" Реквизиты свидетельства: "_s, p.entrepreneur.СвГосРегИП)
                + Opt(u" Иные сведения: "_s, p.entrepreneur.ИныеСвед));
    } else if (!p.unregistered.НаимОрг.isEmpty()) {
        fills.text(ident, p.unregistered.НаимОрг + Opt(u" Иные сведения: "_s, p.unregistered.ИныеСвед));
    } else if (!p.org.НаимОрг.isEmpty()) {
        // A registered organisation or an entrepreneur may be given without an INN (ДефИННЮЛ, ДефИННФЛ "-"):
        // the party is still named.
        fills.text(ident, p.org.НаимОрг);
        fills.text(innKpp, p.org.КПП);
    } else if (!p.entrepreneur.ФИО.Фамилия.isEmpty()) {
        fills.text(innKpp, p.entrepreneur.ИННФЛ);
        fills.text(ident,
            FullName(p.entrepreneur.ФИО) + Opt(u" Реквизиты свидетельства: "_s, p.entrepreneur.СвГосРегИП)
                + Opt(u" Иные сведения: "_s, p.entrepreneur.ИныеСвед));
    } else if (p.hasPerson && !p.personName.Фамилия.isEmpty()) {
        fills.text(innKpp, p.personInn);
        fills.text(ident, FullName(p.personName) + Opt(u" Иные сведения: "_s, p.personOther));
    }
    // Defaults for cases that filled only one key or none; after a real fill they find no key left
    // to replace.
    fills.blank(ident);
    fills.blank(innKpp);

    fills.text(prefix + u".Адрес"_s, p.address);
    fills.append(ContactKeys(prefix, p.contacts, p.bank));
    return fills;
}

PrintTemplate::FillList ContactKeys(const QString& prefix, const TContacts& contacts, const TBankInformation& bank)
{
    PrintTemplate::FillList fills;
    fills.text(prefix + u".Контакт"_s, Opt(u"Тел. "_s, contacts.Тлф) + Opt(u" эл.почта: "_s, contacts.ЭлПочта));
    fills.text(prefix + u".БанкРекв"_s,
        Opt(u"Р/с: "_s, bank.НомерСчета) + Opt(u", банк: "_s, bank.НаимБанк) + Opt(u", БИК: "_s, bank.БИК)
            + Opt(u", к/с: "_s, bank.КорСчет));
    return fills;
}

PrintTemplate::FillList PartyBlockC(const QString& prefix, const TSCHFDOPPR_User& user)
{
    PrintTemplate::FillList fills;
    fills.text(prefix + u".ОКПО"_s, user.ОКПО)
        .text(prefix + u".СтруктПодр"_s, user.СтруктПодр)
        .text(prefix + u".ИнфДляУчаст"_s, user.ИнфДляУчаст);
    const TSCHFDOPPR_IdentInfo& id = user.ИдСв;
    // The cases run in the same order as in PartyKeys, but the values carry no labels, and
    // registration and other details go to keys of their own.
    if (id.СвЮЛУч.ИННЮЛ.size() == 10) {
        // The separator stands even without a КПП, as on the paper form.
        fills.text(prefix + u".Наим"_s, id.СвЮЛУч.НаимОрг)
            .text(prefix + u".ИННКПП"_s, id.СвЮЛУч.ИННЮЛ + u" / "_s + id.СвЮЛУч.КПП)
            .text(prefix + u".ИНН"_s, id.СвЮЛУч.ИННЮЛ)
            .text(prefix + u".КПП"_s, id.СвЮЛУч.КПП);
    } else if (id.СвИП.ИННФЛ.size() == 12) {
        fills.text(prefix + u".Наим"_s, FullName(id.СвИП.ФИО))
            .text(prefix + u".ИННКПП"_s, id.СвИП.ИННФЛ)
            .text(prefix + u".ИНН"_s, id.СвИП.ИННФЛ)
            .text(prefix + u".СвГосРегИП"_s, id.СвИП.СвГосРегИП)
            .text(prefix + u".ИныеСвед"_s, id.СвИП.ИныеСвед);
    } else if (!id.СвЮлНеУч.НаимОрг.isEmpty()) {
        fills.text(prefix + u".Наим"_s, id.СвЮлНеУч.НаимОрг).text(prefix + u".ИныеСвед"_s, id.СвЮлНеУч.ИныеСвед);
    } else if (!id.СвЮЛУч.НаимОрг.isEmpty()) {
        // Named without an INN (ДефИННЮЛ "-").
        fills.text(prefix + u".Наим"_s, id.СвЮЛУч.НаимОрг).text(prefix + u".КПП"_s, id.СвЮЛУч.КПП);
    } else if (!id.СвИП.ФИО.Фамилия.isEmpty()) {
        fills.text(prefix + u".Наим"_s, FullName(id.СвИП.ФИО))
            .text(prefix + u".ИННКПП"_s, id.СвИП.ИННФЛ)
            .text(prefix + u".ИНН"_s, id.СвИП.ИННФЛ)
            .text(prefix + u".СвГосРегИП"_s, id.СвИП.СвГосРегИП)
            .text(prefix + u".ИныеСвед"_s, id.СвИП.ИныеСвед);
    } else if (!id.СвФЛУчастФХЖ.ФИО.Фамилия.isEmpty()) {
        fills.text(prefix + u".Наим"_s, FullName(id.СвФЛУчастФХЖ.ФИО))
            .text(prefix + u".ИННКПП"_s, id.СвФЛУчастФХЖ.ИННФЛ)
            .text(prefix + u".ИНН"_s, id.СвФЛУчастФХЖ.ИННФЛ)
            .text(prefix + u".ИныеСвед"_s, id.СвФЛУчастФХЖ.ИныеСвед);
    }
    fills.text(prefix + u".Адрес"_s, Get_Address(user.Адрес));
    // Clears what the chosen case left unfilled: an unregistered organisation sets ".Наим" and
    // ".ИныеСвед", the other four become empty. A new identification key belongs in this list too,
    // or its "#...#" stays in the page when no case sets it.
    for (const char16_t* suffix : {u".Наим", u".ИННКПП", u".ИНН", u".КПП", u".СвГосРегИП", u".ИныеСвед"})
        fills.blank(prefix + QString::fromUtf16(suffix));
    fills.append(ContactKeys(prefix, user.Контакт, user.БанкРекв));
    return fills;
}

PartyParts PartsOf(const TSCHFDOPPR_User& user)
{
    PartyParts p;
    p.okpo = user.ОКПО;
    p.structUnit = user.СтруктПодр;
    p.infoForParticipant = user.ИнфДляУчаст;
    p.org = user.ИдСв.СвЮЛУч;
    p.entrepreneur = user.ИдСв.СвИП;
    p.unregistered = user.ИдСв.СвЮлНеУч;
    p.hasPerson = true;
    p.personInn = user.ИдСв.СвФЛУчастФХЖ.ИННФЛ;
    p.personOther = user.ИдСв.СвФЛУчастФХЖ.ИныеСвед;
    p.personName = user.ИдСв.СвФЛУчастФХЖ.ФИО;
    // The address is passed on as a finished line, so PartyKeys needs no knowledge of how a form
    // builds it.
    p.address = Get_Address(user.Адрес);
    p.contacts = user.Контакт;
    p.bank = user.БанкРекв;
    return p;
}

PrintTemplate::FillList PartyBlockA(const QString& prefix, const TSCHFDOPPR_User& user)
{
    return PartyKeys(prefix, PartsOf(user), PartyVariant::A);
}

} // namespace PrintBlocks
