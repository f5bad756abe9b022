#pragma once

#include "Unit_FNSFormats.h"

#include <QString>
#include <QStringList>

class ClientDataSet;
struct TSelectedUser;

// The requisites of the four parties of a created document (seller, shipper, consignee, buyer) as the
// creation windows fill them: from an own participant's details, from a participant found in the search,
// and through the requisites dialog. Both windows treat a 12-digit INN as an individual entrepreneur's; the
// TORG-12 and act window also takes a private person and a foreign organisation, whom its titles know.
enum class TPartyVariant { Utd2020, Torg12Act };

// Whom a party names, in the order of the dialog's list "Участник".
enum class TPartyKind { Organisation, Entrepreneur, Person, Foreign };
QStringList PartyKindNames();
// An organisation's INN of 12 digits is an entrepreneur's, wherever it was typed; a private person is kept in
// СвФЛУчастФХЖ and a foreign organisation in СвЮлНеУч.
TPartyKind PartyKindOf(const TSCHFDOPPR_User& party);

// The four parties of a created document.
struct TParties
{
    TSCHFDOPPR_User Seller;
    TSCHFDOPPR_User Shipper;
    TSCHFDOPPR_User Consignee;
    TSCHFDOPPR_User Buyer;
};

// The texts of the requisites dialog, one per edit.
struct TRegDataFields
{
    QString OrganizationName;
    QString INN;
    QString KPP;
    QString OKPO;
    QString OrganizationUnit;
    QString AddInfo;
    QString BankName;
    QString BIC;
    QString NumberInvoice;
    QString BankKorAccount;
    QString phone;
    QString email;
    QString postal_index;
    QString region_id;
    QString area;
    QString city;
    QString locality;
    QString street;
    QString home;
    QString home_litera;
    QString apartment;
    QString CodeGAR;
    QString INO_CodeCountry;
    QString INO_Address;
    // The entrepreneur's or the private person's names; the УПД window asks for them when the INN has 12
    // digits.
    QString Surname;
    QString FirstName;
    QString Patronymic;
    // The TORG-12 and act window: whom the party names, and a foreign organisation's country.
    TPartyKind Kind = TPartyKind::Organisation;
    QString Country;
    bool operator==(const TRegDataFields&) const = default;
};

// The dialog's texts for a party.
TRegDataFields FillFormData(const TSCHFDOPPR_User& party, TPartyVariant variant);
// The dialog's texts written back into the party, as typed; fields the dialog does not show keep their
// values. For an entrepreneur the name edit is set to "ИП".
void FillDataFromForm(TRegDataFields& form, TSCHFDOPPR_User& party, TPartyVariant variant);

// Why "Применить" keeps the dialog open: the title and text of the notification.
struct TRegDataRefusal
{
    QString title;
    QString text;
};
// The dialog's checks in their order; a one-character region code gets its leading "0" on the way. An INN
// and a KPP typed are checked against the form of the code. An entrepreneur (a 12-digit INN) needs his
// surname and first name last; in the TORG-12 and act window so does a private person, and a foreign
// organisation its name and country.
// False with the refusal when one fails.
[[nodiscard]] bool CheckRegData(TRegDataFields& form, TRegDataRefusal& refusal, TPartyVariant variant);

// The question "Применить" asks, once the checks above have passed, before it takes an INN whose control
// digits do not agree with the digits before them (a slip of one digit that would reach the signed
// document); empty when the INN is right, not typed, or not the party's (a foreign organisation has none).
QString InnControlQuestion(const TRegDataFields& form, TPartyVariant variant);

// Which address the file gets for the party the dialog's texts make, as a sentence the dialog shows under
// its address pages, naming also the filled ones the file leaves out.
QString WrittenAddressText(const TRegDataFields& form, TPartyVariant variant);

// The caption of the entrepreneur's name field the УПД window cannot write him without ("Фамилия", "Имя"),
// or empty when the party is no entrepreneur or has both.
QString MissingEntrepreneurName(const TSCHFDOPPR_User& party);
// What the TORG-12 and act titles cannot write the party without, as a sentence's end ("поле \"Фамилия\"
// индивидуального предпринимателя"), or empty when the party is complete for its kind.
QString MissingPartyField(const TSCHFDOPPR_User& party);

// A full name cut into surname, first name and patronymic (missing parts empty). True with two parts or more.
bool GetFIO(const QString& fullName, QString& surname, QString& firstName, QString& patronymic);

// The seller from the own participant's details (the current row of the details table); a field the table
// lacks gives an empty value.
void SetInfoSCHFDOPPR_UserFrom2VQClients(ClientDataSet& details, TSCHFDOPPR_User& party);
// A party from the participant chosen in the search, an entrepreneur when the INN has 12 digits. The
// participant replaces whoever the party named: nothing of the earlier party stays in its identity.
void SetInfoSCHFDOPPR_User(const TSelectedUser& user, TSCHFDOPPR_User& party);

// The name, INN and KPP a creation window shows for a party.
struct TPartyShown
{
    QString name;
    QString inn;
    QString kpp;
    bool operator==(const TPartyShown&) const = default;
};
// As the page's read-only fields show it: an entrepreneur as "ИП " and the full name, a private person by
// his full name, the party the file names.
TPartyShown ShownParty(const TSCHFDOPPR_User& party, TPartyVariant variant);
