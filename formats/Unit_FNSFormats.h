#pragma once

#include "FnsXml.h"
#include "IncludeXsdLocation.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

// What every FNS title record, reader and writer shares: the way values are held, the reader and writer
// frames, and the XML blocks several titles have in common (operator, parties with addresses, signers,
// text information, the identification of the seller's file).
//
// Records hold every value as the text that stands in the XML; nothing is parsed on reading. A list that
// the XML may or may not carry is a std::optional: "no list" and "an empty list" differ, because writers
// write a block when its list exists at all.

using TOptList = std::optional<QStringList>;

// Appends to a list that is created at its first value.
void AddToList(TOptList& list, const QString& value);

struct TEDO_Operator
{
    QString ИННЮЛ;
    QString ИдЭДО;
    QString НаимОрг;
    bool operator==(const TEDO_Operator&) const = default;
};

struct TPersonFullName
{
    QString Фамилия;
    QString Имя;
    QString Отчество;
    bool operator==(const TPersonFullName&) const = default;
};

struct TIndividualEntrepreneur
{
    QString ИННФЛ;
    QString СвГосРегИП;
    QString ИныеСвед;
    TPersonFullName ФИО;
    bool operator==(const TIndividualEntrepreneur&) const = default;
};

struct TOrganizationSimpleInfo
{
    QString НаимОрг;
    QString ИННЮЛ;
    QString КПП;
    bool operator==(const TOrganizationSimpleInfo&) const = default;
};

struct TOrganizationINO
{
    QString НаимОрг;
    QString ИныеСвед;
    // The TORG-12 and act titles name a foreign organisation's country (ИнОрг); the УПД forms have no place
    // for it, and their two-value initialisations leave it empty.
    QString Страна {};
    bool operator==(const TOrganizationINO&) const = default;
};

// A private person who takes part in the economic fact (СвФЛУчастФХЖ of the 2020 forms).
struct TIndividualParticipant
{
    QString ИННФЛ;
    QString ГосРегИПВыдДов;
    QString ИныеСвед;
    TPersonFullName ФИО;
    bool operator==(const TIndividualParticipant&) const = default;
};

struct TSCHFDOPPR_IdentInfo
{
    TIndividualEntrepreneur СвИП;
    TOrganizationSimpleInfo СвЮЛУч;
    TOrganizationINO СвЮлНеУч;
    // Read from the 2020 forms only; the TORG-12 and act window keeps its private person here, whom those
    // titles write as СвФЛ.
    TIndividualParticipant СвФЛУчастФХЖ;
    bool operator==(const TSCHFDOPPR_IdentInfo&) const = default;
};

struct TAddress_Info
{
    QString КодГАР;
    QString Город;
    QString НаселПункт;
    QString Индекс;
    QString КодРегион;
    QString Район;
    QString Улица;
    QString Дом;
    QString Корпус;
    QString Кварт;
    QString КодСтр;
    QString АдрТекст;
    bool operator==(const TAddress_Info&) const = default;
};

struct TContacts
{
    QString Тлф;
    QString ЭлПочта;
    bool operator==(const TContacts&) const = default;
};

struct TBankInformation
{
    QString НомерСчета;
    QString НаимБанк;
    QString БИК;
    QString КорСчет;
    bool operator==(const TBankInformation&) const = default;
};

// One party: seller, buyer, shipper, consignee, carrier, factor.
struct TSCHFDOPPR_User
{
    QString ОКПО;
    QString СтруктПодр;
    QString ИнфДляУчаст;
    TSCHFDOPPR_IdentInfo ИдСв;
    TAddress_Info Адрес;
    TContacts Контакт;
    TBankInformation БанкРекв;
    bool operator==(const TSCHFDOPPR_User&) const = default;
};

// A text-information block such as ИнфПолФХЖ1: pair i of the two lists belongs together.
struct TInformationField
{
    TOptList Идентиф;
    TOptList Значен;
    QString ИдФайлИнфПол;
    bool operator==(const TInformationField&) const = default;
};

struct TSignerIndividualUser
{
    QString ГосРегИПВыдДов;
    QString ИННФЛ;
    QString ИныеСвед;
    TPersonFullName ФИО;
    bool operator==(const TSignerIndividualUser&) const = default;
};

struct TSignerOrg
{
    QString ГосРегИПВыдДов;
    QString ИННЮЛ;
    QString НаимОрг;
    QString Должн;
    QString ИныеСвед;
    TPersonFullName ФИО;
    bool operator==(const TSignerOrg&) const = default;
};

struct TSCHF_Signers
{
    quint8 ОблПолн = 0;
    quint8 Статус = 0;
    QString ОснПолн;
    QString ОснПолнОрг;
    TSignerIndividualUser ФЛ;
    TIndividualEntrepreneur ИП;
    TSignerOrg ЮЛ;
    bool operator==(const TSCHF_Signers&) const = default;
};

// ---- the TORG-12 and act blocks ------------------------------------------------------------------------

struct TPhysicalPerson
{
    QString ИННФЛ;
    QString ИныеСвед;
    TPersonFullName ФИО;
    bool operator==(const TPhysicalPerson&) const = default;
};

// A foreign organisation of the TORG-12 and act parties, which also names its country.
struct TOrganizationINO_TOVTORG
{
    QString НаимОрг;
    QString ИныеСвед;
    QString Страна;
    bool operator==(const TOrganizationINO_TOVTORG&) const = default;
};

struct TOrganizationDetails
{
    TOrganizationSimpleInfo СвЮЛ;
    TOrganizationINO_TOVTORG ИнОрг;
    bool operator==(const TOrganizationDetails&) const = default;
};

// A party's identification ИдСв: every kind the file carries is kept, not only the first.
struct TTOVTORG_IdentInfo
{
    TPhysicalPerson СвФЛ;
    TIndividualEntrepreneur СвИП;
    TOrganizationDetails СвОрг;
    bool operator==(const TTOVTORG_IdentInfo&) const = default;
};

// One party of a TORG-12 or act title.
struct TTOVTORGPR_User
{
    QString ОКПО;
    QString СтруктПодр;
    QString ИнфДляУчаст;
    TTOVTORG_IdentInfo ИдСв;
    TAddress_Info Адрес;
    TContacts Контакт;
    TBankInformation БанкРекв;
    bool operator==(const TTOVTORGPR_User&) const = default;
};

// One Подписант of a TORG-12 or act title. The organisation block's ГосРегИПВыдДов is neither read nor
// written by these titles.
struct TTOVTORG_Signers
{
    quint8 ОблПолн = 0;
    quint8 Статус = 0;
    QString ОснПолн;
    QString ОснПолнОрг;
    TPhysicalPerson ФЛ;
    TIndividualEntrepreneur ИП;
    TSignerOrg ЮЛ;
    bool operator==(const TTOVTORG_Signers&) const = default;
};

// The seller's file that a buyer title answers; the attribute names differ by title.
struct TIdentificationFile
{
    QString ИдФайлИнфПр;
    QString ДатаФайлИнфПр;
    QString ВремФайлИнфПр;
    QStringList ЭП;
    bool operator==(const TIdentificationFile&) const = default;
};

// The header every УПД, УКД, TORG-12 and act title record begins with.
struct TFileHeader
{
    QString ИдФайл;
    QString ВерсФорм;
    QString ВерсПрог;
    QString ИдОтпр;
    QString ИдПол;
    TEDO_Operator СвОЭДОтпр;
    bool operator==(const TFileHeader&) const = default;
};

// Values before and after a change; with the two differences.
struct XString
{
    QString До;
    QString После;
    bool operator==(const XString&) const = default;
};

struct XString3
{
    QString До;
    QString После;
    QString Ум;
    QString Увел;
    bool operator==(const XString3&) const = default;
};

// Clears IncludeXsdLocation (IncludeXsdLocation.h), as at program start; writers add
// xsi:noNamespaceSchemaLocation only while it is on.
void InitFNS();

// ---- text of the tree ------------------------------------------------------------------------------------

// The attribute's value; empty when the element is missing, the name is empty or the attribute is absent.
QString GetAttr(const FnsXml::Node& element, const QString& name);

// ---- shared block readers (each does nothing when the element given is missing) -------------------------

// How a reader finds the elements of a block: anywhere below it (&FnsXml::Node::find) or among its direct
// children only (&FnsXml::Node::child), as the form's reader finds the rest.
using TLocate = FnsXml::Node (FnsXml::Node::*)(const QString&) const;

void GetOperatorEDO_v2(const FnsXml::Node& svUchDokObor, TEDO_Operator& op);
// Фамилия, Имя and Отчество of a ФИО element, into any record that names them so.
template <typename Person> void GetPerson(const FnsXml::Node& fio, Person& person)
{
    using namespace Qt::StringLiterals;
    if (!fio)
        return;
    person.Фамилия = fio.attr(u"Фамилия"_s);
    person.Имя = fio.attr(u"Имя"_s);
    person.Отчество = fio.attr(u"Отчество"_s);
}
void Free_PersonFullName(TPersonFullName& person);
void GetUserInfo_SCHFDOPPR(const FnsXml::Node& party, TSCHFDOPPR_User& user);
void GetIField(const FnsXml::Node& element, TInformationField& field);
// The same into three fields of a record; the lists are emptied first.
void GetIField(const FnsXml::Node& element, QString& fileId, TOptList& ids, TOptList& values);
// A text-information block of the answer titles: its file's identifier and its ТекстИнф pairs, appended to
// lists that are created at their first pair.
void GetIFieldPairs(const FnsXml::Node& element, QString& fileId, TOptList& ids, TOptList& values);
// The four cost attributes (СтоимДоИзм, СтоимПослеИзм, СтоимУвел, СтоимУм) of a correction row.
void GetCost(const FnsXml::Node& cost, XString3& value);
// The unit, quantity, price and tax rate of a correction row, before and after the change: the attributes
// ОКЕИ_ТовДо and ОКЕИ_ТовПосле and so on.
template <typename Row> void GetRowChanges(const FnsXml::Node& row, Row& r)
{
    const auto pair = [&row](const QString& name) -> XString {
        return {row.attr(name + QStringLiteral("До")), row.attr(name + QStringLiteral("После"))};
    };
    r.ОКЕИ_Тов = pair(QStringLiteral("ОКЕИ_Тов"));
    r.КолТов = pair(QStringLiteral("КолТов"));
    r.ЦенаТов = pair(QStringLiteral("ЦенаТов"));
    r.НалСт = pair(QStringLiteral("НалСт"));
}
// КНД, the title's date and time under the names of its side (`side` "Пр" gives ДатаИнфПр and ВремИнфПр;
// "Пок", "Исп" and "Зак" likewise), НаимЭконСубСост and ОснДоверОргСост: the attributes every title element
// carries.
template <typename Title>
void GetTitleAttributes(const FnsXml::Node& n, Title& title, const QString& side, QString& date, QString& time)
{
    using namespace Qt::StringLiterals;
    title.КНД = n.attr(u"КНД"_s);
    date = n.attr(u"ДатаИнф"_s + side);
    time = n.attr(u"ВремИнф"_s + side);
    title.НаимЭконСубСост = n.attr(u"НаимЭконСубСост"_s);
    title.ОснДоверОргСост = n.attr(u"ОснДоверОргСост"_s);
}
// The attributes of the seller's Документ that the УПД of both versions and the УКД carry alike, КНД to
// ОснДоверОргСост.
template <typename SellerTitle> void GetSellerDocumentAttributes(const FnsXml::Node& doc, SellerTitle& rec)
{
    using namespace Qt::StringLiterals;
    GetTitleAttributes(doc, rec, u"Пр"_s, rec.ДатаИнфПр, rec.ВремИнфПр);
    rec.Функция = doc.attr(u"Функция"_s);
    rec.ПоФактХЖ = doc.attr(u"ПоФактХЖ"_s);
    rec.НаимДокОпр = doc.attr(u"НаимДокОпр"_s);
}
// Each child `elementName` as a basis (НаимОсн, НомОсн, ДатаОсн, ДопСвОсн), into an emptied list.
template <typename Basis>
void GetBases(const FnsXml::Node& parent, const QString& elementName, std::vector<Basis>& bases)
{
    using namespace Qt::StringLiterals;
    bases.clear();
    for (const FnsXml::Node& n : parent.children(elementName))
        bases.push_back({n.attr(u"НаимОсн"_s), n.attr(u"НомОсн"_s), n.attr(u"ДатаОсн"_s), n.attr(u"ДопСвОсн"_s)});
}
// Empties the list, then one item per child `elementName` of the parent, each read by `read`.
template <typename Item>
void GetEach(const FnsXml::Node& parent, const QString& elementName, std::vector<Item>& items,
    void (*read)(const FnsXml::Node&, Item&))
{
    items.clear();
    for (const FnsXml::Node& n : parent.children(elementName)) {
        Item item;
        read(n, item);
        items.push_back(std::move(item));
    }
}
void GetSigner_SCHF(const FnsXml::Node& podpisant, TSCHF_Signers& signer);
// Empties the array, then one signer per child Подписант of the title element.
void GetSignersArray(const FnsXml::Node& title, std::vector<TSCHF_Signers>& signers);
void GetAddress(const FnsXml::Node& adr, TAddress_Info& address);
// Reads every identification kind present; the address is cleared before it is read.
void GetUserInfo_TOVTORG(const FnsXml::Node& party, TTOVTORGPR_User& user);
// Of the person blocks only the first present of ФЛ, ИП, ЮЛ is read.
void GetSigner_TOVTORG(const FnsXml::Node& podpisant, TTOVTORG_Signers& signer);
void GetSignersArray_TOVTORG(const FnsXml::Node& title, std::vector<TTOVTORG_Signers>& signers);
// One pair per child `elementName`, from two of its attributes (the identifier and the value by default),
// appended to lists that are created at their first value.
void GetPairs(const FnsXml::Node& parent, const QString& elementName, TOptList& first, TOptList& second,
    const QString& firstName = QStringLiteral("Идентиф"), const QString& secondName = QStringLiteral("Значен"));
void GetCMSArrayFromXML(const FnsXml::Node& element, QStringList& signatures);
void GetIdentificationFile(const FnsXml::Node& element, TIdentificationFile& file, const QString& idName,
    const QString& dateName, const QString& timeName);

// ---- shared block writers --------------------------------------------------------------------------------

// The writing twin of GetIdentificationFile: the element with its three attributes and one ЭП per signature.
void AddIdentificationFile(const FnsXml::Out& parent, const QString& elementName, const TIdentificationFile& file,
    const QString& idName, const QString& dateName, const QString& timeName);

void AddUser(const FnsXml::Out& parent, const QString& elementName, const TSCHFDOPPR_User& user);
// The parts of a Russian address АдрРФ from the district to the flat, each at its bounds.
void AddAddressParts(const FnsXml::Out& rf, const TAddress_Info& address);
// Which of a party's addresses its Адрес holds. A foreign party's own address abroad goes before a Russian
// one it also holds (one typed for the participant it replaced); any other party's Russian address goes first.
// Then the address abroad, then the ГАР code. Incomplete: a country code of another length than 3 alone.
enum class TWrittenAddress { None, Russian, Foreign, Gar, Incomplete };
TWrittenAddress WrittenAddress(const TAddress_Info& address, bool foreignParty);
// A TORG-12 or act party that names a foreign organisation only.
bool NamesForeignOrganisation(const TTOVTORG_IdentInfo& id);
// `foreignName` is the element of an address outside Russia: АдрИнф in most titles, АдрИно in the act's.
void AddAddress(const FnsXml::Out& party, const TAddress_Info& address, bool foreignParty,
    const QString& foreignName = QStringLiteral("АдрИнф"));
// A party's Контакт and БанкРекв, each only where it holds something (СвБанк likewise).
void AddContactsAndBank(const FnsXml::Out& party, const TContacts& contacts, const TBankInformation& bank);
// ИнфПолФХЖ1, or the text-information block of another name laid out alike.
void AddIField(const FnsXml::Out& parent, const TInformationField& field);
void AddIField(const FnsXml::Out& parent, const TInformationField& field, const QString& elementName);
void AddSigners(const FnsXml::Out& title, const std::vector<TSCHF_Signers>& signers, bool withIssuer);
// The same with the issuer attribute under its title's own name (none when empty), for ФЛ and ЮЛ alike.
void AddSignersAs(const FnsXml::Out& title, const std::vector<TSCHF_Signers>& signers, const QString& issuerAttribute);
// Nothing unless the party names someone; then every kind that is set, so a party with two kinds gives
// both (the published schemas allow one: the callers' schema check refuses such a file).
void AddUser_TOVTORG(const FnsXml::Out& parent, const QString& elementName, const TTOVTORGPR_User& user);
// Every person kind that qualifies is written under its Подписант; the authority basis under `basisName`
// (the act executor's title names it ОснПолнПодп).
void AddSigners_TOVTORG(const FnsXml::Out& title, const std::vector<TTOVTORG_Signers>& signers,
    const QString& basisName = QStringLiteral("ОснПолн"));
// One element per complete pair (identifier, value) with the two as its attributes (Идентиф and Значен
// unless named); pairs beyond the shorter list are left out.
void AddTextPairs(const FnsXml::Out& parent, const QString& elementName, const TOptList& ids, const TOptList& values,
    const QString& firstName = QStringLiteral("Идентиф"), const QString& secondName = QStringLiteral("Значен"));
// The writing twin of GetIFieldPairs: the block when its file's identifier has its 36 characters or there is
// any pair, with one ТекстИнф per complete pair.
void AddIFieldPairs(const FnsXml::Out& parent, const QString& elementName, const QString& fileId, const TOptList& ids,
    const TOptList& values);
// The writing twin of GetTitleAttributes; ОснДоверОргСост at 1-120 characters.
template <typename Title>
void AddTitleAttributes(
    const FnsXml::Out& n, const Title& title, const QString& side, const QString& date, const QString& time)
{
    using namespace Qt::StringLiterals;
    n.set(u"КНД"_s, title.КНД);
    n.set(u"ДатаИнф"_s + side, date);
    n.set(u"ВремИнф"_s + side, time);
    n.set(u"НаимЭконСубСост"_s, title.НаимЭконСубСост);
    n.opt(u"ОснДоверОргСост"_s, title.ОснДоверОргСост, 1, 120);
}
// The head of a buyer's ИнфПок, the УПД's and the УКД's alike: its attributes and the seller's file it
// answers, ИдИнфПрод, which `locate` finds as the title's reader finds the rest.
template <typename Buyer> void GetBuyerHead(const FnsXml::Node& inf, TLocate locate, Buyer& b)
{
    using namespace Qt::StringLiterals;
    GetTitleAttributes(inf, b, u"Пок"_s, b.ДатаИнфПок, b.ВремИнфПок);
    GetIdentificationFile(
        (inf.*locate)(u"ИдИнфПрод"_s), b.ИдИнфПрод, u"ИдФайлИнфПр"_s, u"ДатаФайлИнфПр"_s, u"ВремФайлИнфПр"_s);
}
// The writing twin of GetBuyerHead: ИнфПок added to the root with its head.
template <typename Buyer> FnsXml::Out AddBuyerHead(const FnsXml::Out& root, const Buyer& b)
{
    using namespace Qt::StringLiterals;
    const FnsXml::Out inf = root.add(u"ИнфПок"_s);
    AddTitleAttributes(inf, b, u"Пок"_s, b.ДатаИнфПок, b.ВремИнфПок);
    AddIdentificationFile(inf, u"ИдИнфПрод"_s, b.ИдИнфПрод, u"ИдФайлИнфПр"_s, u"ДатаФайлИнфПр"_s, u"ВремФайлИнфПр"_s);
    return inf;
}
// The writing twin of GetSellerDocumentAttributes; a title of the function `invoiceOnly` (the invoice
// alone) carries no ПоФактХЖ or НаимДокОпр.
template <typename SellerTitle>
void AddSellerDocumentAttributes(const FnsXml::Out& doc, const SellerTitle& rec, const QString& invoiceOnly)
{
    using namespace Qt::StringLiterals;
    doc.set(u"КНД"_s, rec.КНД);
    doc.set(u"Функция"_s, rec.Функция);
    if (rec.Функция != invoiceOnly) {
        doc.opt(u"ПоФактХЖ"_s, rec.ПоФактХЖ, 1, 255);
        doc.opt(u"НаимДокОпр"_s, rec.НаимДокОпр, 1, 255);
    }
    doc.set(u"ДатаИнфПр"_s, rec.ДатаИнфПр);
    doc.set(u"ВремИнфПр"_s, rec.ВремИнфПр);
    doc.set(u"НаимЭконСубСост"_s, rec.НаимЭконСубСост);
    doc.opt(u"ОснДоверОргСост"_s, rec.ОснДоверОргСост, 1, 120);
}
// The writing twin of GetBases: НаимОсн always (`ifUnnamed` where it is empty), the others when not empty.
template <typename Basis>
void AddBases(const FnsXml::Out& parent, const QString& elementName, const std::vector<Basis>& bases,
    const QString& ifUnnamed = QString())
{
    using namespace Qt::StringLiterals;
    for (const Basis& b : bases) {
        const FnsXml::Out n = parent.add(elementName);
        n.set(u"НаимОсн"_s, b.НаимОсн.isEmpty() ? ifUnnamed : b.НаимОсн);
        n.nonEmpty(u"НомОсн"_s, b.НомОсн);
        n.nonEmpty(u"ДатаОсн"_s, b.ДатаОсн);
        n.nonEmpty(u"ДопСвОсн"_s, b.ДопСвОсн);
    }
}
// ФИО with Фамилия and Имя always and Отчество at 1-60 characters.
void AddPerson(const FnsXml::Out& parent, const TPersonFullName& person);
// The identification of an organisation (СвЮЛУч, СвЮЛ) and of an entrepreneur (СвИП, or a signer's ИП),
// written into the element given.
void AddOrganisation(const FnsXml::Out& element, const TOrganizationSimpleInfo& org);
void AddEntrepreneur(const FnsXml::Out& element, const TIndividualEntrepreneur& ip);
// ОКПО, СтруктПодр and ИнфДляУчаст of a party, each within its bounds.
template <typename Party> void AddPartyAttributes(const FnsXml::Out& element, const Party& party)
{
    using namespace Qt::StringLiterals;
    element.opt(u"ОКПО"_s, party.ОКПО, 1, 10);
    element.opt(u"СтруктПодр"_s, party.СтруктПодр, 1, 1000);
    element.opt(u"ИнфДляУчаст"_s, party.ИнфДляУчаст, 1, 255);
}

// ---- other routines --------------------------------------------------------------------------------------

bool HaveCount(const TOptList& list);
bool HaveCountAndComplete(const TOptList& first, const TOptList& second);
// "a=1, b=2" of complete pairs; empty otherwise.
void GetInfoFields(const TOptList& ids, const TOptList& values, QString& text);
void GetInfoField(const TInformationField& field, QString& text);
void AddLeft(const QString& text, int width, QString& result);
void FormatX(const QString& decimal, int digits, QString& result);
// Whether party A may be written as "он же" of party B (same organisation, same branch).
bool CompareUsers(const TSCHFDOPPR_User& a, const TSCHFDOPPR_User& b);
template <typename T> void FAN(std::optional<T>& field)
{
    field.reset();
}

// ---- the frames ------------------------------------------------------------------------------------------

// Opens an FNS file for a reader: a missing file, an unreadable one and an empty document each get their
// own error text, so every reader tells the user the same thing about the same file.
[[nodiscard]] bool LoadReaderFile(const QString& fileName, FnsXml::Document& doc, QString& error);
// LoadReaderFile, then the root's ИдФайл, ВерсПрог and ВерсФорм; an ИдФайл that does not start with `prefix`
// is refused.
[[nodiscard]] bool LoadReaderHead(const QString& fileName, const QString& prefix, FnsXml::Document& doc,
    QString& ИдФайл, QString& ВерсПрог, QString& ВерсФорм, QString& error);
// The element `name` below `parent`; where there is none, a null node and the error that says so.
FnsXml::Node RequiredNode(const FnsXml::Node& parent, const QString& name, QString& error);

// The reader frame of the УПД, УКД, TORG-12 and act titles: loads the file, reads the header and, when the
// title element exists, hands it to `body`; the document is freed in every case. False with an empty
// error text when the title element is missing.
[[nodiscard]] bool ReadTitleFrame(const QString& fileName, const QString& titleName, TFileHeader& header,
    QString& error, const std::function<void(const FnsXml::Node& title)>& body);

// The writer frame: checks the ИдФайл prefix, writes the root with the header and СвУчДокОбор, lets `body`
// add the title element with its children, and saves atomically in windows-1251.
[[nodiscard]] bool WriteTitleFrame(const QString& fileName, const TFileHeader& header, const QString& prefix,
    const QString& writerName, const QString& schemaName, QString& error, QStringList* log,
    const std::function<void(const FnsXml::Out& root)>& body);

// One log line of the readers, writers and the schema check: local time, marker, text.
QString FnsLogLine(const QString& marker, const QString& text);
