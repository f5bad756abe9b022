#pragma once

#include "PrintTemplate.h"
#include "Unit_FNSFormats.h"

#include <QString>

#include <vector>

// The blocks that several print forms build the same way: a party's keys, the address line, person
// names and text-information pairs. Renderers compose their fill lists from these instead
// of spelling the same rules again; where two forms differ (party variants, signer rows) the variant
// is a parameter here or a block of the form's own.
namespace PrintBlocks {

// prefix + value when the value is set, else nothing.
QString Opt(const QString& prefix, const QString& value);
// The value's length in characters lies within [min, max].
bool LengthIn(const QString& value, qsizetype min, qsizetype max);

// Фамилия, Имя and Отчество joined with blanks.
QString FullName(const TPersonFullName& name);

// Texts built as ", a" + ", b" ... begin with a blank instead of the first comma.
QString LeadingCommaToBlank(QString text);

// ", " + identifier + "=" + value for each pair when both lists exist, are not empty and have the same
// count; empty otherwise. The leading comma is left for the caller to keep or replace.
QString PairList(const TOptList& ids, const TOptList& values);

// The address line of a party: a Russian address (index, region code and parts), a foreign one
// (country code and text) or the ГАР code, by the first that holds.
QString Get_Address(const TAddress_Info& address);

// What the party keys are made of. Each form's party record is brought into this shape by its own
// adapter, so the rules of the keys exist once.
struct PartyParts
{
    QString okpo;
    QString structUnit; // СтруктПодр
    QString infoForParticipant; // ИнфДляУчаст
    TOrganizationSimpleInfo org; // registered organisation
    TIndividualEntrepreneur entrepreneur;
    TOrganizationINO unregistered; // organisation not registered with the tax service
    // A private person: the TORG-12 and act parties (СвФЛ) and the 2020 УПД ones (СвФЛУчастФХЖ).
    bool hasPerson = false;
    QString personInn;
    QString personOther;
    TPersonFullName personName;
    QString address; // the line as the form builds it
    TContacts contacts;
    TBankInformation bank;
};

// Two sets of party keys. A: the УПД parties (".OKPO" in Latin letters, the branch text); B: the
// TORG-12 and act parties (".ОКПО" unchanged, a private person as a fourth case).
enum class PartyVariant { A, B };

// The keys prefix + ".OKPO"/".ОКПО", ".СтруктПодр", ".ИнфДляУчаст", ".ИдСв", ".ИННКПП", ".Адрес",
// ".Контакт", ".БанкРекв" of one party. ".ИдСв" and ".ИННКПП" always end filled, with empty text when
// no identification case holds.
PrintTemplate::FillList PartyKeys(const QString& prefix, const PartyParts& party, PartyVariant variant);

// The keys prefix + ".Контакт" and ".БанкРекв", the same in every variant.
PrintTemplate::FillList ContactKeys(const QString& prefix, const TContacts& contacts, const TBankInformation& bank);

// The УКД's own party keys (its third variant): prefix + ".ОКПО", ".СтруктПодр", ".ИнфДляУчаст" unchanged;
// the name, INN and КПП apart (".Наим", ".ИНН", ".КПП") and together (".ИННКПП", " / " even without a
// КПП); an entrepreneur's ".СвГосРегИП" and ".ИныеСвед"; ".Адрес", ".Контакт", ".БанкРекв". The keys of
// the identification end filled, empty when no case holds.
PrintTemplate::FillList PartyBlockC(const QString& prefix, const TSCHFDOPPR_User& user);

// Variant A for a УПД participant.
PrintTemplate::FillList PartyBlockA(const QString& prefix, const TSCHFDOPPR_User& user);
PartyParts PartsOf(const TSCHFDOPPR_User& user);

} // namespace PrintBlocks
