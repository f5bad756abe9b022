/*
 * Moves the blocks that document titles share between XML and plain structures: parties,
 * addresses, signers, text pairs, signatures and the file header. Readers copy what an element
 * carries into the caller's structure and in general leave it alone when the element is absent;
 * writers do the reverse and test the data before creating optional elements. Two frames carry a
 * whole title: one loads a file, fills the header and hands the title element to a callback, the
 * other checks the identifier, builds root and header, lets a callback add the rest and then
 * saves. Failures are returned as false, not raised here.
 */
#include "Unit_FNSFormats.h"

#include "Cp1251.h"
#include "Unit_Log.h"

#include <QDateTime>
#include <QFileInfo>

#include <algorithm>

using namespace Qt::StringLiterals;
using FnsXml::CharCount;
using FnsXml::Node;
using FnsXml::Out;

namespace {

// Both sides go through the same Cp1251::upper mapping, so equality depends on that mapping and
// not on Qt's own case rules.
bool sameNoCase(const QString& a, const QString& b)
{
    return Cp1251::upper(a) == Cp1251::upper(b);
}

// The signer's two small numbers; `fallback` for a text that is not a number or does not fit a byte.
quint8 smallInt(const QString& text, quint8 fallback)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    // The range is tested before the cast because quint8(256) would wrap to 0. So "256", "-1" and
    // an empty text give the fallback, while " 7 " gives 7.
    return ok && value >= 0 && value <= 255 ? quint8(value) : fallback;
}

// The issuer of the signer's registration or power of attorney; the УКД titles name the attribute
// ГосРегИППодп.
QString IssuerOf(const Node& person)
{
    // An empty value under the first name leads to the second; when both are filled, the first
    // wins.
    const QString value = person.attr(u"ГосРегИПВыдДов"_s);
    return value.isEmpty() ? person.attr(u"ГосРегИППодп"_s) : value;
}

} // namespace

void AddToList(TOptList& list, const QString& value)
{
    // An unset list differs from an empty one for the writers (AddIField tests for it), so the
    // list is created only when there is a value to hold.
    if (!list)
        list.emplace();
    list->append(value);
}

void InitFNS()
{
    // This switch is shared state: WriteTitleFrame reads it and, while it is false, leaves the
    // schema location off the root.
    IncludeXsdLocation = false;
}

QString GetAttr(const Node& element, const QString& name)
{
    return element.attr(name);
}

QString FnsLogLine(const QString& marker, const QString& text)
{
    // The marker follows the milliseconds directly, so a space between the two has to be part of
    // the marker.
    return LogWriter().Now().toString(u"yyyy.MM.dd hh:mm:ss.zzz"_s) + marker + text;
}

// ---- readers ---------------------------------------------------------------------------------------------

void GetOperatorEDO_v2(const Node& svUchDokObor, TEDO_Operator& op)
{
    // If this element or СвОЭДОтпр is missing, op keeps what the caller passed in, including
    // values from an earlier file.
    if (!svUchDokObor)
        return;
    const Node n = svUchDokObor.find(u"СвОЭДОтпр"_s);
    if (!n)
        return;
    op.ИННЮЛ = n.attr(u"ИННЮЛ"_s);
    op.ИдЭДО = n.attr(u"ИдЭДО"_s);
    op.НаимОрг = n.attr(u"НаимОрг"_s);
}

void Free_PersonFullName(TPersonFullName& person)
{
    person = {};
}

namespace {

// A party's contacts and bank details. `locate` finds each element as the form's reader finds the rest of the
// party: anywhere below it, or only among the direct children.
void GetContactsAndBank(const Node& party, TLocate locate, TContacts& contacts, TBankInformation& bank)
{
    // `locate` is a pointer to a Node member function, called on the party here and on the found
    // БанкРекв below, so СвБанк is sought with the same depth rule but from its own parent.
    if (const Node n = (party.*locate)(u"Контакт"_s)) {
        contacts.Тлф = n.attr(u"Тлф"_s);
        contacts.ЭлПочта = n.attr(u"ЭлПочта"_s);
    }
    if (const Node b = (party.*locate)(u"БанкРекв"_s)) {
        bank.НомерСчета = b.attr(u"НомерСчета"_s);
        if (const Node n = (b.*locate)(u"СвБанк"_s)) {
            bank.НаимБанк = n.attr(u"НаимБанк"_s);
            bank.БИК = n.attr(u"БИК"_s);
            bank.КорСчет = n.attr(u"КорСчет"_s);
        }
    }
}

// ОКПО, СтруктПодр and ИнфДляУчаст, which every party carries alike.
template <typename Party> void GetPartyAttributes(const Node& n, Party& party)
{
    party.ОКПО = n.attr(u"ОКПО"_s);
    party.СтруктПодр = n.attr(u"СтруктПодр"_s);
    party.ИнфДляУчаст = n.attr(u"ИнфДляУчаст"_s);
}

void GetOrganisation(const Node& n, TOrganizationSimpleInfo& org)
{
    org.НаимОрг = n.attr(u"НаимОрг"_s);
    org.ИННЮЛ = n.attr(u"ИННЮЛ"_s);
    org.КПП = n.attr(u"КПП"_s);
}

// An entrepreneur as a party (СвИП) or a signer (ИП); `locate` finds the ФИО as the form's reader finds it.
void GetEntrepreneur(const Node& n, TLocate locate, TIndividualEntrepreneur& ip)
{
    ip.ИННФЛ = n.attr(u"ИННФЛ"_s);
    ip.СвГосРегИП = n.attr(u"СвГосРегИП"_s);
    ip.ИныеСвед = n.attr(u"ИныеСвед"_s);
    GetPerson((n.*locate)(u"ФИО"_s), ip.ФИО);
}

// A private person of the TORG-12 and act titles, as a party (СвФЛ) or a signer (ФЛ).
void GetPhysicalPerson(const Node& n, TPhysicalPerson& person)
{
    person.ИННФЛ = n.attr(u"ИННФЛ"_s);
    person.ИныеСвед = n.attr(u"ИныеСвед"_s);
    GetPerson(n.child(u"ФИО"_s), person.ФИО);
}

// The attributes every Подписант carries; the person blocks are read by the caller.
template <typename Signer> void GetSignerAttributes(const Node& podpisant, Signer& signer)
{
    // A signer without readable numbers still gets defined ones, 0 for ОблПолн and 1 for Статус,
    // and AddSignerAttributes writes them out like any others. Статус "300" does not fit a byte
    // and becomes 1.
    signer.ОблПолн = smallInt(podpisant.attr(u"ОблПолн"_s), 0);
    signer.Статус = smallInt(podpisant.attr(u"Статус"_s), 1);
    signer.ОснПолн = podpisant.attr(u"ОснПолн"_s);
    signer.ОснПолнОрг = podpisant.attr(u"ОснПолнОрг"_s);
}

void GetSignerOrg(const Node& n, TLocate locate, TSignerOrg& org)
{
    org.ИННЮЛ = n.attr(u"ИННЮЛ"_s);
    org.НаимОрг = n.attr(u"НаимОрг"_s);
    org.Должн = n.attr(u"Должн"_s);
    org.ИныеСвед = n.attr(u"ИныеСвед"_s);
    GetPerson((n.*locate)(u"ФИО"_s), org.ФИО);
}

} // namespace

void GetPairs(const Node& parent, const QString& elementName, TOptList& first, TOptList& second,
    const QString& firstName, const QString& secondName)
{
    // Each element adds one entry to both lists, even if an attribute is empty, so equal indexes
    // keep belonging together; AddTextPairs and GetInfoFields depend on that. Entries go after
    // those the lists already hold.
    for (const Node& n : parent.children(elementName)) {
        AddToList(first, n.attr(firstName));
        AddToList(second, n.attr(secondName));
    }
}

// The kinds of identity are tested independently, so everything found under ИдСв is stored.
// AddUser later chooses a single kind when it writes.
void GetUserInfo_SCHFDOPPR(const Node& party, TSCHFDOPPR_User& user)
{
    if (!party)
        return;
    GetPartyAttributes(party, user);

    if (const Node idSv = party.find(u"ИдСв"_s)) {
        if (const Node n = idSv.find(u"СвЮЛУч"_s))
            GetOrganisation(n, user.ИдСв.СвЮЛУч);
        if (const Node n = idSv.find(u"СвИП"_s))
            GetEntrepreneur(n, &Node::find, user.ИдСв.СвИП);
        // The 5.01 УПД names an unregistered party СвЮлНеУч; the УКД and the 2020 forms name it СвИнНеУч.
        Node n = idSv.find(u"СвЮлНеУч"_s);
        if (!n)
            n = idSv.find(u"СвИнНеУч"_s);
        if (n) {
            user.ИдСв.СвЮлНеУч.НаимОрг = n.attr(u"НаимОрг"_s);
            user.ИдСв.СвЮлНеУч.ИныеСвед = n.attr(u"ИныеСвед"_s);
        }
        // The 2020 forms add a private person.
        if (const Node fl = idSv.find(u"СвФЛУчастФХЖ"_s)) {
            TIndividualParticipant& person = user.ИдСв.СвФЛУчастФХЖ;
            person.ИННФЛ = fl.attr(u"ИННФЛ"_s);
            person.ГосРегИПВыдДов = fl.attr(u"ГосРегИПВыдДов"_s);
            person.ИныеСвед = fl.attr(u"ИныеСвед"_s);
            GetPerson(fl.find(u"ФИО"_s), person.ФИО);
        }
    }

    GetAddress(party.find(u"Адрес"_s), user.Адрес);

    GetContactsAndBank(party, &Node::find, user.Контакт, user.БанкРекв);
}

void GetAddress(const Node& adr, TAddress_Info& a)
{
    if (!adr)
        return;
    // The address forms are not treated as alternatives: whatever the element holds is stored, and
    // WrittenAddress decides later which one is written.
    if (const Node n = adr.find(u"АдрРФ"_s)) {
        a.Индекс = n.attr(u"Индекс"_s);
        a.КодРегион = n.attr(u"КодРегион"_s);
        a.Район = n.attr(u"Район"_s);
        a.Город = n.attr(u"Город"_s);
        a.НаселПункт = n.attr(u"НаселПункт"_s);
        a.Улица = n.attr(u"Улица"_s);
        a.Дом = n.attr(u"Дом"_s);
        a.Корпус = n.attr(u"Корпус"_s);
        a.Кварт = n.attr(u"Кварт"_s);
    }
    Node foreign = adr.find(u"АдрИнф"_s);
    // Both names carry the same two attributes and end in the same fields; АдрИно is tried only
    // when АдрИнф is absent.
    if (!foreign)
        foreign = adr.find(u"АдрИно"_s);
    if (const Node n = foreign) {
        a.КодСтр = n.attr(u"КодСтр"_s);
        a.АдрТекст = n.attr(u"АдрТекст"_s);
    }
    // This code is the text of its element, not an attribute, which matches the setText call in
    // AddAddress.
    if (const Node n = adr.find(u"КодГАР"_s))
        a.КодГАР = n.text();
}

// Unlike GetUserInfo_SCHFDOPPR, this reader goes down by direct children only, so an element of
// the same name nested deeper is not picked up by mistake.
void GetUserInfo_TOVTORG(const Node& party, TTOVTORGPR_User& user)
{
    if (!party)
        return;
    GetPartyAttributes(party, user);
    if (const Node idSv = party.child(u"ИдСв"_s)) {
        TTOVTORG_IdentInfo& id = user.ИдСв;
        if (const Node n = idSv.child(u"СвФЛ"_s))
            GetPhysicalPerson(n, id.СвФЛ);
        if (const Node n = idSv.child(u"СвИП"_s))
            GetEntrepreneur(n, &Node::child, id.СвИП);
        // A party written with two kinds has two СвОрг elements.
        for (const Node& org : idSv.children(u"СвОрг"_s)) {
            // СвЮЛ and ИнОрг fill separate fields, so the two elements do not overwrite each
            // other. If one kind is repeated, the values of the last remain.
            if (const Node n = org.child(u"СвЮЛ"_s))
                GetOrganisation(n, id.СвОрг.СвЮЛ);
            if (const Node n = org.child(u"ИнОрг"_s)) {
                id.СвОрг.ИнОрг.НаимОрг = n.attr(u"НаимОрг"_s);
                id.СвОрг.ИнОрг.Страна = n.attr(u"Страна"_s);
                id.СвОрг.ИнОрг.ИныеСвед = n.attr(u"ИныеСвед"_s);
            }
        }
    }
    // Cleared first because GetAddress does nothing for a missing Адрес and fills only the forms
    // it finds; otherwise a reused structure would keep parts of an earlier address.
    user.Адрес = {};
    GetAddress(party.child(u"Адрес"_s), user.Адрес);
    GetContactsAndBank(party, &Node::child, user.Контакт, user.БанкРекв);
}

void GetSigner_TOVTORG(const Node& podpisant, TTOVTORG_Signers& signer)
{
    if (!podpisant)
        return;
    GetSignerAttributes(podpisant, signer);
    // Only one block is read per signer: ФЛ before ИП, ИП before ЮЛ. GetSigner_SCHF differs here,
    // as it reads whichever of the three are present.
    if (const Node n = podpisant.child(u"ФЛ"_s))
        GetPhysicalPerson(n, signer.ФЛ);
    else if (const Node n = podpisant.child(u"ИП"_s))
        GetEntrepreneur(n, &Node::child, signer.ИП);
    else if (const Node n = podpisant.child(u"ЮЛ"_s))
        GetSignerOrg(n, &Node::child, signer.ЮЛ);
}

void GetSignersArray_TOVTORG(const Node& title, std::vector<TTOVTORG_Signers>& signers)
{
    GetEach(title, u"Подписант"_s, signers, GetSigner_TOVTORG);
}

void GetIField(const Node& element, TInformationField& field)
{
    // The members are passed by reference, so the longer overload fills the structure in place.
    GetIField(element, field.ИдФайлИнфПол, field.Идентиф, field.Значен);
}

void GetIField(const Node& element, QString& fileId, TOptList& ids, TOptList& values)
{
    if (!element)
        return;
    fileId = element.attr(u"ИдФайлИнфПол"_s);
    // Both lists are replaced by empty ones, so they count as set even if no ТекстИнф follows, and
    // former pairs are dropped. This is why AddIField can write back an element that had no pairs.
    ids.emplace();
    values.emplace();
    GetPairs(element, u"ТекстИнф"_s, ids, values);
}

// In contrast to GetIField, the lists are not created or emptied here: without a ТекстИнф they
// stay as they were, unset if they were unset, and new pairs are added after existing ones.
void GetIFieldPairs(const Node& element, QString& fileId, TOptList& ids, TOptList& values)
{
    if (!element)
        return;
    fileId = element.attr(u"ИдФайлИнфПол"_s);
    GetPairs(element, u"ТекстИнф"_s, ids, values);
}

void GetCost(const Node& cost, XString3& value)
{
    if (!cost)
        return;
    value.До = cost.attr(u"СтоимДоИзм"_s);
    value.После = cost.attr(u"СтоимПослеИзм"_s);
    value.Увел = cost.attr(u"СтоимУвел"_s);
    value.Ум = cost.attr(u"СтоимУм"_s);
}

void GetSigner_SCHF(const Node& podpisant, TSCHF_Signers& signer)
{
    if (!podpisant)
        return;
    GetSignerAttributes(podpisant, signer);
    // The three blocks are independent and are sought at any depth. A block that is absent leaves
    // its part of the signer unchanged, so a reused signer should be emptied by the caller.
    if (const Node n = podpisant.find(u"ФЛ"_s)) {
        signer.ФЛ.ГосРегИПВыдДов = IssuerOf(n);
        signer.ФЛ.ИННФЛ = n.attr(u"ИННФЛ"_s);
        signer.ФЛ.ИныеСвед = n.attr(u"ИныеСвед"_s);
        GetPerson(n.find(u"ФИО"_s), signer.ФЛ.ФИО);
    }
    if (const Node n = podpisant.find(u"ИП"_s))
        GetEntrepreneur(n, &Node::find, signer.ИП);
    if (const Node n = podpisant.find(u"ЮЛ"_s)) {
        // Read separately because GetSignerOrg handles just the fields common to both families of
        // titles, and the issuer is not among them.
        signer.ЮЛ.ГосРегИПВыдДов = IssuerOf(n);
        GetSignerOrg(n, &Node::find, signer.ЮЛ);
    }
}

void GetSignersArray(const Node& title, std::vector<TSCHF_Signers>& signers)
{
    GetEach(title, u"Подписант"_s, signers, GetSigner_SCHF);
}

void GetCMSArrayFromXML(const Node& element, QStringList& signatures)
{
    // Cleared first, so an element without ЭП gives an empty list and not the signatures of the
    // previous one. The texts are stored as they stand, without decoding.
    signatures.clear();
    for (const Node& ep : element.children(u"ЭП"_s))
        signatures.append(ep.text());
}

void GetIdentificationFile(const Node& element, TIdentificationFile& file, const QString& idName,
    const QString& dateName, const QString& timeName)
{
    // The attribute names come from the caller, so one reader serves forms that name them
    // differently. AddIdentificationFile needs the same three names for the data to be read back.
    if (!element)
        return;
    file.ИдФайлИнфПр = element.attr(idName);
    file.ДатаФайлИнфПр = element.attr(dateName);
    file.ВремФайлИнфПр = element.attr(timeName);
    GetCMSArrayFromXML(element, file.ЭП);
}

// ---- writers ---------------------------------------------------------------------------------------------

void AddIdentificationFile(const Out& parent, const QString& elementName, const TIdentificationFile& file,
    const QString& idName, const QString& dateName, const QString& timeName)
{
    // Nothing is tested for emptiness, so the element is created even for a blank structure;
    // whether it belongs in the title is the caller's decision.
    const Out id = parent.add(elementName);
    id.set(idName, file.ИдФайлИнфПр);
    id.set(dateName, file.ДатаФайлИнфПр);
    id.set(timeName, file.ВремФайлИнфПр);
    for (const QString& sig : file.ЭП)
        id.add(u"ЭП"_s).setText(sig);
}

void AddPerson(const Out& parent, const TPersonFullName& person)
{
    // The element is added even when the name is empty, so callers test the surname or ИНН first.
    // Surname and first name are mandatory and go through set; the patronymic is optional and
    // carries the bounds 1 and 60.
    const Out fio = parent.add(u"ФИО"_s);
    fio.set(u"Фамилия"_s, person.Фамилия);
    fio.set(u"Имя"_s, person.Имя);
    fio.opt(u"Отчество"_s, person.Отчество, 1, 60);
}

void AddOrganisation(const Out& element, const TOrganizationSimpleInfo& org)
{
    element.set(u"НаимОрг"_s, org.НаимОрг);
    element.set(u"ИННЮЛ"_s, org.ИННЮЛ);
    element.exact(u"КПП"_s, org.КПП, 9);
}

void AddEntrepreneur(const Out& element, const TIndividualEntrepreneur& ip)
{
    element.set(u"ИННФЛ"_s, ip.ИННФЛ);
    element.opt(u"СвГосРегИП"_s, ip.СвГосРегИП, 1, 100);
    element.opt(u"ИныеСвед"_s, ip.ИныеСвед, 1, 255);
    AddPerson(element, ip.ФИО);
}

namespace {

// A private person of the TORG-12 and act titles, as a party (СвФЛ) or a signer (ФЛ).
void AddPhysicalPerson(const Out& element, const TPhysicalPerson& person)
{
    // The number is passed with a required length of 12 here, whereas AddEntrepreneur sets it
    // whatever its length.
    element.exact(u"ИННФЛ"_s, person.ИННФЛ, 12);
    element.opt(u"ИныеСвед"_s, person.ИныеСвед, 1, 255);
    AddPerson(element, person.ФИО);
}

// A Подписант with the attributes every title gives it, its authority basis under `basisName`.
template <typename Signer> Out AddSignerAttributes(const Out& title, const Signer& s, const QString& basisName)
{
    // The new element is returned so that the caller can add the person blocks below it. As a
    // template it serves both signer types, which need only share these four fields.
    const Out p = title.add(u"Подписант"_s);
    p.set(u"ОблПолн"_s, QString::number(s.ОблПолн));
    p.set(u"Статус"_s, QString::number(s.Статус));
    p.set(basisName, s.ОснПолн);
    p.opt(u"ОснПолнОрг"_s, s.ОснПолнОрг, 1, 255);
    return p;
}

} // namespace

// Holds just the parts below the region. AddAddress writes Индекс and КодРегион itself before
// calling this.
void AddAddressParts(const Out& rf, const TAddress_Info& a)
{
    rf.opt(u"Район"_s, a.Район, 1, 50);
    rf.opt(u"Город"_s, a.Город, 1, 50);
    rf.opt(u"НаселПункт"_s, a.НаселПункт, 1, 50);
    rf.opt(u"Улица"_s, a.Улица, 1, 50);
    rf.opt(u"Дом"_s, a.Дом, 1, 20);
    rf.opt(u"Корпус"_s, a.Корпус, 1, 20);
    rf.opt(u"Кварт"_s, a.Кварт, 1, 20);
}

TWrittenAddress WrittenAddress(const TAddress_Info& a, bool foreignParty)
{
    // One form is chosen by preference. A foreign party with a three-character country code is
    // written as foreign even if a region is filled; otherwise the region wins, then the country
    // code, then a 36-character КодГАР. With КодРегион "77" and КодСтр "643" the result is Foreign
    // when foreignParty is true and Russian when it is false.
    const bool foreign = CharCount(a.КодСтр) == 3;
    if (foreignParty && foreign)
        return TWrittenAddress::Foreign;
    if (!a.КодРегион.isEmpty())
        return TWrittenAddress::Russian;
    if (foreign)
        return TWrittenAddress::Foreign;
    if (CharCount(a.КодГАР) == 36)
        return TWrittenAddress::Gar;
    // An empty country code ends as None even if АдрТекст or a КодГАР of another length is filled.
    // A country code of the wrong length, such as "64", ends as Incomplete.
    return a.КодСтр.isEmpty() ? TWrittenAddress::None : TWrittenAddress::Incomplete;
}

bool NamesForeignOrganisation(const TTOVTORG_IdentInfo& id)
{
    // True only when the foreign organisation is the sole identity. AddUser_TOVTORG can write
    // several identities for one party, and a single Russian number or surname among them lets the
    // region take precedence in WrittenAddress.
    return !id.СвОрг.ИнОрг.НаимОрг.trimmed().isEmpty() && id.СвОрг.СвЮЛ.ИННЮЛ.isEmpty() && id.СвИП.ИННФЛ.isEmpty()
        && id.СвИП.ФИО.Фамилия.isEmpty() && id.СвФЛ.ИННФЛ.isEmpty() && id.СвФЛ.ФИО.Фамилия.isEmpty();
}

void AddAddress(const Out& party, const TAddress_Info& a, bool foreignParty, const QString& foreignName)
{
    const TWrittenAddress written = WrittenAddress(a, foreignParty);
    // Must come before the element is added, or a party without an address would get an empty
    // Адрес.
    if (written == TWrittenAddress::None)
        return;
    const Out adr = party.add(u"Адрес"_s);
    switch (written) {
    case TWrittenAddress::Russian: {
        const Out rf = adr.add(u"АдрРФ"_s);
        rf.exact(u"Индекс"_s, a.Индекс, 6);
        // A one-digit region is brought to two characters: "7" becomes "07", while "77" is written
        // unchanged.
        rf.set(u"КодРегион"_s, CharCount(a.КодРегион) == 2 ? a.КодРегион : u'0' + a.КодРегион);
        AddAddressParts(rf, a);
        break;
    }
    case TWrittenAddress::Foreign: {
        // The caller names this element because the forms differ; GetAddress accepts both АдрИнф
        // and АдрИно when reading.
        const Out inf = adr.add(foreignName);
        inf.set(u"КодСтр"_s, a.КодСтр);
        inf.set(u"АдрТекст"_s, a.АдрТекст);
        break;
    }
    case TWrittenAddress::Gar:
        adr.add(u"КодГАР"_s).setText(a.КодГАР);
        break;
    // None has already returned above and is listed to keep the switch explicit. Incomplete leaves
    // Адрес in place without content.
    case TWrittenAddress::None:
    case TWrittenAddress::Incomplete:
        break;
    }
}

void AddUser(const Out& parent, const QString& elementName, const TSCHFDOPPR_User& user)
{
    const TSCHFDOPPR_IdentInfo& id = user.ИдСв;
    // Identity is judged by length: 10 characters for an organisation, 12 for an entrepreneur. A
    // number of another length does not count, and the party is then written under its
    // unregistered name or, if that is blank, not at all.
    const bool ul = CharCount(id.СвЮЛУч.ИННЮЛ) == 10;
    const bool ip = CharCount(id.СвИП.ИННФЛ) == 12;
    if (!ul && !ip && id.СвЮлНеУч.НаимОрг.trimmed().isEmpty())
        return;
    const Out p = parent.add(elementName);
    AddPartyAttributes(p, user);

    const Out idSv = p.add(u"ИдСв"_s);
    // A single identity is written even when several are filled: organisation first, then
    // entrepreneur, then the unregistered party.
    if (ul) {
        AddOrganisation(idSv.add(u"СвЮЛУч"_s), id.СвЮЛУч);
    } else if (ip) {
        AddEntrepreneur(idSv.add(u"СвИП"_s), id.СвИП);
    } else if (!id.СвЮлНеУч.НаимОрг.isEmpty()) {
        // Only the УКД and 2020 writers come here, and their schemas know the unregistered party as СвИнНеУч.
        const Out n = idSv.add(u"СвИнНеУч"_s);
        n.set(u"НаимОрг"_s, id.СвЮлНеУч.НаимОрг);
        n.opt(u"ИныеСвед"_s, id.СвЮлНеУч.ИныеСвед, 1, 255);
    }

    // Written as СвИнНеУч: an unregistered party abroad.
    AddAddress(p, user.Адрес, !ul && !ip);
    AddContactsAndBank(p, user.Контакт, user.БанкРекв);
}

void AddContactsAndBank(const Out& party, const TContacts& contacts, const TBankInformation& b)
{
    // Joining the fields lets one test tell whether there is anything but blanks, so an empty
    // Контакт is not created. The bank details below are tested in the same way.
    if (!(contacts.Тлф + contacts.ЭлПочта).trimmed().isEmpty()) {
        const Out c = party.add(u"Контакт"_s);
        c.opt(u"Тлф"_s, contacts.Тлф, 1, 255);
        c.opt(u"ЭлПочта"_s, contacts.ЭлПочта, 1, 255);
    }
    if (!(b.НомерСчета + b.НаимБанк + b.БИК + b.КорСчет).trimmed().isEmpty()) {
        const Out bank = party.add(u"БанкРекв"_s);
        bank.opt(u"НомерСчета"_s, b.НомерСчета, 1, 20);
        // СвБанк has its own test because an account number alone is enough for БанкРекв and
        // should not bring an empty child with it.
        if (!(b.НаимБанк + b.БИК + b.КорСчет).trimmed().isEmpty()) {
            const Out sv = bank.add(u"СвБанк"_s);
            sv.opt(u"НаимБанк"_s, b.НаимБанк, 1, 1000);
            sv.exact(u"БИК"_s, b.БИК, 9);
            sv.opt(u"КорСчет"_s, b.КорСчет, 1, 20);
        }
    }
}

void AddUser_TOVTORG(const Out& parent, const QString& elementName, const TTOVTORGPR_User& user)
{
    const TTOVTORG_IdentInfo& id = user.ИдСв;
    // Private persons and entrepreneurs are recognised by surname here, not by ИНН as in AddUser.
    // Without a surname, an ИННЮЛ or a foreign name, the party is left out.
    if ((id.СвФЛ.ФИО.Фамилия + id.СвИП.ФИО.Фамилия + id.СвОрг.СвЮЛ.ИННЮЛ + id.СвОрг.ИнОрг.НаимОрг).trimmed().isEmpty())
        return;
    const Out p = parent.add(elementName);
    AddPartyAttributes(p, user);

    const Out idSv = p.add(u"ИдСв"_s);
    // The kinds are independent and may be written together. СвЮЛ and ИнОрг each get a СвОрг of
    // their own, which is why the reader loops over that element.
    if (!id.СвФЛ.ФИО.Фамилия.isEmpty())
        AddPhysicalPerson(idSv.add(u"СвФЛ"_s), id.СвФЛ);
    if (!id.СвИП.ФИО.Фамилия.isEmpty())
        AddEntrepreneur(idSv.add(u"СвИП"_s), id.СвИП);
    if (!id.СвОрг.СвЮЛ.ИННЮЛ.isEmpty())
        AddOrganisation(idSv.add(u"СвОрг"_s).add(u"СвЮЛ"_s), id.СвОрг.СвЮЛ);
    if (!id.СвОрг.ИнОрг.НаимОрг.isEmpty()) {
        const Out n = idSv.add(u"СвОрг"_s).add(u"ИнОрг"_s);
        n.set(u"НаимОрг"_s, id.СвОрг.ИнОрг.НаимОрг);
        n.set(u"Страна"_s, id.СвОрг.ИнОрг.Страна);
        n.opt(u"ИныеСвед"_s, id.СвОрг.ИнОрг.ИныеСвед, 1, 255);
    }

    AddAddress(p, user.Адрес, NamesForeignOrganisation(id));

    // Kept apart from AddContactsAndBank because the rules differ: the tests do not trim, so a
    // phone made of blanks counts as filled, and no upper length is passed for the contacts or for
    // the fields of СвБанк.
    if (!user.Контакт.Тлф.isEmpty() || !user.Контакт.ЭлПочта.isEmpty()) {
        const Out c = p.add(u"Контакт"_s);
        c.nonEmpty(u"Тлф"_s, user.Контакт.Тлф);
        c.nonEmpty(u"ЭлПочта"_s, user.Контакт.ЭлПочта);
    }
    const TBankInformation& b = user.БанкРекв;
    if (!(b.НомерСчета + b.НаимБанк + b.БИК + b.КорСчет).isEmpty()) {
        const Out bank = p.add(u"БанкРекв"_s);
        bank.opt(u"НомерСчета"_s, b.НомерСчета, 1, 20);
        if (!(b.НаимБанк + b.БИК + b.КорСчет).isEmpty()) {
            const Out sv = bank.add(u"СвБанк"_s);
            sv.nonEmpty(u"НаимБанк"_s, b.НаимБанк);
            sv.nonEmpty(u"БИК"_s, b.БИК);
            sv.nonEmpty(u"КорСчет"_s, b.КорСчет);
        }
    }
}

void AddSigners_TOVTORG(const Out& title, const std::vector<TTOVTORG_Signers>& signers, const QString& basisName)
{
    // Each filled block is written, so a signer may carry more than one; GetSigner_TOVTORG would
    // read back just the first in the order ФЛ, ИП, ЮЛ.
    for (const TTOVTORG_Signers& s : signers) {
        const Out p = AddSignerAttributes(title, s, basisName);
        if (!s.ФЛ.ФИО.Фамилия.isEmpty())
            AddPhysicalPerson(p.add(u"ФЛ"_s), s.ФЛ);
        if (!s.ИП.ФИО.Фамилия.isEmpty())
            AddEntrepreneur(p.add(u"ИП"_s), s.ИП);
        if (!s.ЮЛ.ИННЮЛ.isEmpty()) {
            const Out n = p.add(u"ЮЛ"_s);
            n.set(u"ИННЮЛ"_s, s.ЮЛ.ИННЮЛ);
            n.set(u"НаимОрг"_s, s.ЮЛ.НаимОрг);
            n.set(u"Должн"_s, s.ЮЛ.Должн);
            n.opt(u"ИныеСвед"_s, s.ЮЛ.ИныеСвед, 1, 255);
            AddPerson(n, s.ЮЛ.ФИО);
        }
    }
}

void AddTextPairs(const Out& parent, const QString& elementName, const TOptList& ids, const TOptList& values,
    const QString& firstName, const QString& secondName)
{
    if (!ids || !values)
        return;
    // The shorter list sets the count, which keeps the index valid in both: 3 ids with 2 values
    // give 2 elements.
    const qsizetype count = std::min(ids->size(), values->size());
    for (qsizetype i = 0; i < count; ++i) {
        const Out t = parent.add(elementName);
        t.set(firstName, ids->at(i));
        t.set(secondName, values->at(i));
    }
}

void AddIFieldPairs(
    const Out& parent, const QString& elementName, const QString& fileId, const TOptList& ids, const TOptList& values)
{
    // A file id of 36 characters or at least one id is enough to create the element. A list that
    // is set but empty does not count here, though it does in AddIField.
    if (CharCount(fileId) != 36 && !HaveCount(ids))
        return;
    const Out n = parent.add(elementName);
    n.exact(u"ИдФайлИнфПол"_s, fileId, 36);
    AddTextPairs(n, u"ТекстИнф"_s, ids, values);
}

void AddIField(const Out& parent, const TInformationField& field)
{
    AddIField(parent, field, u"ИнфПолФХЖ1"_s);
}

void AddIField(const Out& parent, const TInformationField& field, const QString& elementName)
{
    // Testing whether the list is set, and not whether it has entries, lets a field that GetIField
    // read without pairs be written again as an element.
    const bool hasId = CharCount(field.ИдФайлИнфПол) == 36;
    if (!hasId && !field.Идентиф)
        return;
    const Out n = parent.add(elementName);
    n.exact(u"ИдФайлИнфПол"_s, field.ИдФайлИнфПол, 36);
    // Lists of different length are left out whole, where AddTextPairs alone would cut them to the
    // shorter one. With 2 ids and 3 values no ТекстИнф is written.
    if (field.Идентиф && field.Значен && field.Идентиф->size() == field.Значен->size())
        AddTextPairs(n, u"ТекстИнф"_s, field.Идентиф, field.Значен);
}

namespace {

// `personIssuer` and `orgIssuer` name the attribute of the issuer of the signer's registration or power
// of attorney under ФЛ and ЮЛ; an empty name writes none.
void WriteSigners(
    const Out& title, const std::vector<TSCHF_Signers>& signers, const QString& personIssuer, const QString& orgIssuer)
{
    // Each signer gives one Подписант, in the order of the vector. If no surname and no ИННЮЛ is
    // filled, the element carries its attributes alone.
    for (const TSCHF_Signers& s : signers) {
        const Out p = AddSignerAttributes(title, s, u"ОснПолн"_s);
        if (!s.ФЛ.ФИО.Фамилия.isEmpty()) {
            const Out n = p.add(u"ФЛ"_s);
            // An attribute cannot be written without a name, so an empty one has to skip the call
            // and not reach opt.
            if (!personIssuer.isEmpty())
                n.opt(personIssuer, s.ФЛ.ГосРегИПВыдДов, 1, 100);
            n.exact(u"ИННФЛ"_s, s.ФЛ.ИННФЛ, 12);
            n.opt(u"ИныеСвед"_s, s.ФЛ.ИныеСвед, 1, 255);
            AddPerson(n, s.ФЛ.ФИО);
        }
        if (!s.ИП.ФИО.Фамилия.isEmpty())
            AddEntrepreneur(p.add(u"ИП"_s), s.ИП);
        if (!s.ЮЛ.ИННЮЛ.isEmpty()) {
            const Out n = p.add(u"ЮЛ"_s);
            if (!orgIssuer.isEmpty())
                n.opt(orgIssuer, s.ЮЛ.ГосРегИПВыдДов, 1, 100);
            n.set(u"ИННЮЛ"_s, s.ЮЛ.ИННЮЛ);
            n.nonEmpty(u"НаимОрг"_s, s.ЮЛ.НаимОрг);
            n.set(u"Должн"_s, s.ЮЛ.Должн);
            n.opt(u"ИныеСвед"_s, s.ЮЛ.ИныеСвед, 1, 255);
            AddPerson(n, s.ЮЛ.ФИО);
        }
    }
}

} // namespace

void AddSigners(const Out& title, const std::vector<TSCHF_Signers>& signers, bool withIssuer)
{
    const QString issuer = u"ГосРегИПВыдДов"_s;
    // The flag governs ФЛ only; under ЮЛ the issuer's name is passed in either case.
    WriteSigners(title, signers, withIssuer ? issuer : QString(), issuer);
}

void AddSignersAs(const Out& title, const std::vector<TSCHF_Signers>& signers, const QString& issuerAttribute)
{
    // One name serves both ФЛ and ЮЛ, for titles that call the issuer something else, such as
    // ГосРегИППодп, which IssuerOf also accepts on reading. An empty name omits it from both.
    WriteSigners(title, signers, issuerAttribute, issuerAttribute);
}

// ---- other routines --------------------------------------------------------------------------------------

bool HaveCount(const TOptList& list)
{
    // An unset list and an empty one both give false, so a caller may use the list without a
    // further check after true.
    return list && !list->isEmpty();
}

bool HaveCountAndComplete(const TOptList& first, const TOptList& second)
{
    // The order matters: evaluation stops at the first false, so the sizes are reached only when
    // both lists are set, and an unset one is not dereferenced.
    return first && second && !first->isEmpty() && first->size() == second->size();
}

void GetInfoFields(const TOptList& ids, const TOptList& values, QString& text)
{
    // Cleared before the check, so lists that are unset, empty or of unequal length give an empty
    // text. Ids "a" and "b" with values "1" and "2" give "a=1 , b=2".
    text.clear();
    if (!HaveCountAndComplete(ids, values))
        return;
    for (qsizetype i = 0; i < ids->size(); ++i) {
        if (i > 0)
            text += u" , "_s;
        text += ids->at(i) + u'=' + values->at(i);
    }
}

void GetInfoField(const TInformationField& field, QString& text)
{
    GetInfoFields(field.Идентиф, field.Значен, text);
}

void AddLeft(const QString& text, int width, QString& result)
{
    result = text;
    // With width 3, "7" becomes "007". A text that is already wide enough is kept whole and not
    // cut.
    while (result.size() < width)
        result.prepend(u'0');
}

void FormatX(const QString& decimal, int digits, QString& result)
{
    // Works on the text alone and does not round. With 2 digits, an empty text gives "0.00", "5"
    // gives "5.00", "5.1" gives "5.10", and "5.123" stays as it is.
    if (decimal.isEmpty()) {
        result = u"0."_s + QString(digits, u'0');
        return;
    }
    const qsizetype dot = decimal.indexOf(u'.');
    if (dot < 0) {
        result = decimal + u'.' + QString(digits, u'0');
        return;
    }
    result = decimal;
    // The characters after the point: "5.1" has size 3 and its point at index 1, so 3 - 1 - 1 = 1,
    // and one zero is missing for 2 digits.
    const qsizetype have = decimal.size() - dot - 1;
    if (have < digits)
        result += QString(digits - have, u'0');
}

bool CompareUsers(const TSCHFDOPPR_User& a, const TSCHFDOPPR_User& b)
{
    const TSCHFDOPPR_IdentInfo& x = a.ИдСв;
    const TSCHFDOPPR_IdentInfo& y = b.ИдСв;
    // Two entrepreneurs normally have both organisation names empty, so the name tests pass and
    // the ИННФЛ test below has to tell them apart.
    if (!sameNoCase(x.СвЮЛУч.НаимОрг, y.СвЮЛУч.НаимОрг))
        return false;
    if (!sameNoCase(x.СвЮлНеУч.НаимОрг, y.СвЮлНеУч.НаимОрг))
        return false;
    // The number is compared only if the first party's has its full length. With equal names and
    // an empty ИННЮЛ in `a`, the number in `b` plays no part, so the order of the arguments can
    // matter.
    if (CharCount(x.СвЮЛУч.ИННЮЛ) == 10 && x.СвЮЛУч.ИННЮЛ != y.СвЮЛУч.ИННЮЛ)
        return false;
    if (CharCount(x.СвИП.ИННФЛ) == 12 && !sameNoCase(x.СвИП.ИННФЛ, y.СвИП.ИННФЛ))
        return false;
    // A branch shares the organisation's name and ИНН but has a КПП of its own; written as "он же" it would
    // lose its own details, so only the same КПП makes it the same party.
    return x.СвЮЛУч.КПП.trimmed() == y.СвЮЛУч.КПП.trimmed();
}

// ---- frames ----------------------------------------------------------------------------------------------

bool LoadReaderFile(const QString& fileName, FnsXml::Document& doc, QString& error)
{
    // Checked before loading so that a missing path, or one that is a directory, gets a message of
    // its own and not a general reading error.
    if (!QFileInfo(fileName).isFile()) {
        error = u"Не найден файл: "_s + fileName;
        return false;
    }
    QString message;
    // The loader's message is passed on only for Error; Empty has a fixed text, since the file
    // could be read but held nothing to use.
    switch (doc.loadFile(fileName, message)) {
    case FnsXml::Document::LoadResult::Error:
        error = u"Чтение документа: "_s + message;
        return false;
    case FnsXml::Document::LoadResult::Empty:
        error = u"Нет информации в XML"_s;
        return false;
    case FnsXml::Document::LoadResult::Ok:
        break;
    }
    return true;
}

bool LoadReaderHead(const QString& fileName, const QString& prefix, FnsXml::Document& doc, QString& ИдФайл,
    QString& ВерсПрог, QString& ВерсФорм, QString& error)
{
    if (!LoadReaderFile(fileName, doc, error))
        return false;
    const Node root = doc.root();
    // Copied before the prefix is tested, so the caller has the three values, and the error can
    // quote the identifier, even when the file is refused.
    ИдФайл = root.attr(u"ИдФайл"_s);
    ВерсПрог = root.attr(u"ВерсПрог"_s);
    ВерсФорм = root.attr(u"ВерсФорм"_s);
    // The null prefix that ReadTitleFrame passes matches every identifier, an empty one included,
    // which turns this test off for it.
    if (!ИдФайл.startsWith(prefix)) {
        error = u"Некорректный идентификатор файла: "_s + ИдФайл;
        return false;
    }
    return true;
}

Node RequiredNode(const Node& parent, const QString& name, QString& error)
{
    // On success `error` is not touched and may still hold an older text, so the returned node,
    // not the error, tells whether the search succeeded.
    const Node node = parent.find(name);
    if (!node)
        error = u"Не найден узел \""_s + name + u"\""_s;
    return node;
}

bool ReadTitleFrame(const QString& fileName, const QString& titleName, TFileHeader& header, QString& error,
    const std::function<void(const Node& title)>& body)
{
    // Clearing gives the result its meaning: false with a text is a loading failure, false with an
    // empty text means the file was read but has no element called titleName.
    error.clear();
    FnsXml::Document doc;
    // Every title is taken, whatever its identifier.
    if (!LoadReaderHead(fileName, QString(), doc, header.ИдФайл, header.ВерсПрог, header.ВерсФорм, error))
        return false;
    const Node root = doc.root();
    // Read before the title is looked for, so the participants are in the header even when the
    // title is absent. Without this element the header keeps its former values for them.
    if (const Node uch = root.find(u"СвУчДокОбор"_s)) {
        header.ИдОтпр = uch.attr(u"ИдОтпр"_s);
        header.ИдПол = uch.attr(u"ИдПол"_s);
        GetOperatorEDO_v2(uch, header.СвОЭДОтпр);
    }
    const Node title = root.find(titleName);
    if (!title)
        return false;
    // The document is local and ends with this function, so the callback should copy what it needs
    // and not keep the node. The callback returns nothing, so it cannot turn the result into
    // false.
    body(title);
    return true;
}

bool WriteTitleFrame(const QString& fileName, const TFileHeader& header, const QString& prefix,
    const QString& writerName, const QString& schemaName, QString& error, QStringList* log,
    const std::function<void(const Out& root)>& body)
{
    error.clear();
    // Tested before anything is built, so a refused title leaves an existing file under that name
    // untouched. An identifier with the wrong beginning is reported in the same way as an empty
    // one.
    if (!header.ИдФайл.startsWith(prefix)) {
        error = u"Не инициализирован атрибут: ИдФайл"_s;
        // The log is optional; with a null pointer the message travels in `error` alone.
        if (log)
            log->append(FnsLogLine(writerName, error));
        return false;
    }
    FnsXml::Document doc = FnsXml::Document::create(u"Файл"_s);
    // `root` wraps the raw node of `doc`, so the document has to outlive it and the elements added
    // through it.
    const Out root(doc.root().raw());
    root.declareNamespace(u"xs"_s, u"http://www.w3.org/2001/XMLSchema"_s);
    // The prefix has to be declared before setNs uses it for the schema location.
    root.declareNamespace(u"xsi"_s, u"http://www.w3.org/2001/XMLSchema-instance"_s);
    if (IncludeXsdLocation)
        root.setNs(u"xsi"_s, u"noNamespaceSchemaLocation"_s, schemaName);
    root.set(u"ИдФайл"_s, header.ИдФайл);
    root.set(u"ВерсФорм"_s, header.ВерсФорм);
    root.opt(u"ВерсПрог"_s, header.ВерсПрог, 1, 40);

    // Added before the callback runs, so the participants stand ahead of whatever it puts under
    // the root.
    const Out uch = root.add(u"СвУчДокОбор"_s);
    uch.set(u"ИдОтпр"_s, header.ИдОтпр);
    uch.set(u"ИдПол"_s, header.ИдПол);
    const Out op = uch.add(u"СвОЭДОтпр"_s);
    op.set(u"НаимОрг"_s, header.СвОЭДОтпр.НаимОрг);
    op.set(u"ИННЮЛ"_s, header.СвОЭДОтпр.ИННЮЛ);
    op.set(u"ИдЭДО"_s, header.СвОЭДОтпр.ИдЭДО);

    // The callback must add the whole title before it returns, because saving follows at once.
    body(root);

    QString message;
    // Until this call the title exists only in memory. A failure here is reported through `error`
    // and is not added to the log.
    if (!doc.saveAtomic(fileName, message)) {
        error = u"Исключение при сохранении в файл: "_s + message;
        return false;
    }
    return true;
}
