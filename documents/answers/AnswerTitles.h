#pragma once

#include "FnsAct.h"
#include "FnsTorg12.h"
#include "FnsUkd501.h"
#include "FnsUpd2020.h"
#include "FnsUpd501.h"
#include "LegacyAnswers.h"
#include "TDocument.h"
#include "UserProfile.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>

// The buyer's (customer's) answer titles the user signs in the viewer: for each seller title that takes
// one, the record of its answer is built from the seller's record, the signing user's profile and what the
// user chose on the answer tab; then it is written into the per-run folder, checked against its schema and
// handed to the workstation program, which signs and sends it. Nothing here knows of windows: the answer
// tabs collect the values and call the roads below.
namespace AnswerTitles {

// The answer tab of a seller title (the tab's index on the answer page).
enum class Tab {
    None = -1,
    LegacyTorg12 = 0,
    Act = 1, // the act of format 5.01 and the legacy act share it
    Upd501 = 2,
    Torg501 = 3,
    Ukd501 = 4,
    Upd2020 = 5,
};

// How the form version of an answer is chosen.
enum class Version {
    FromSeller, // the seller title's own
    Dated, // "5.02" after 18 July 2019, "5.01" before
    Fixed501,
};

// One answer title: what its ИдФайл begins with, its КНД and version, the code it is handed over with and
// the schema it is checked against. A title written as text (the legacy kinds) has only its tab.
struct TTitle
{
    Tab tab;
    const char16_t* prefix; // null: written as text
    const char16_t* knd;
    Version version;
    // The code given to the hand-over: the seller's code plus one, or 0 when the written file tells it.
    bool typeFromFile;
    const char16_t* xsd; // null: the schema is found from the file alone
};

// The answer of a seller title the user may sign; null for any other code.
const TTitle* TitleFor(DocKind sellerType);
Tab TabFor(DocKind sellerType);
// The code the answer of the seller title is handed over with, when the table gives it (0 otherwise).
DocKind AnswerType(DocKind sellerType);

// "5.01", or "5.02" when the day written as yyyyMMdd is above 20190718.
QString DatedVersion(const QDate& today);

// What every title is built with besides the seller's record and the tab's values.
struct TContext
{
    TDocument document; // the seller title's card
    TUserProfile profile; // the signing user
    QDateTime now; // the local clock
    QString guid; // the new file's GUID, upper case
    QString programVersion; // the program's file version, for ВерсПрог
    QString signatureBase64; // the seller file's ".sig" as Base64 without line breaks
};

// ---- the values of the answer tabs -------------------------------------------------------------------

// Tab 2, the УПД of format 5.01. A list index of -1 is a list with nothing selected.
struct TUpdForm
{
    QString PowerOfAttorney; // UTD_POK_PowerOfAttorney
    QString ContentsOperation; // cmbx_ContentsOperation
    QDate Date; // UTD_POK_Date
    bool PersonShown = true; // chk_TypePersonHandingOverGoods
    int PersonKind = 0; // TypePersonHandingOverGoods: employee, representative, entrusted individual
    QString EmployeeInfo;
    QString EmployeeBasis = QStringLiteral("Должностные обязанности");
    QString RepresentativeInfo;
    QString RepresentativeBasisOrg;
    QString RepresentativeBasisPerson = QStringLiteral("Должностные обязанности");
    QString IndividualInfo;
    QString IndividualBasis;
    int PowersIndex = 0; // UTD_Signer_PowersId
    int StatusIndex = 0; // UTD_Signer_StatusID
};

// Tab 4, the УКД.
struct TUkdForm
{
    QString PowerOfAttorney; // UCD_POK_PowerOfAttorney
    QString ContentsOperation; // cmbx_ContentsOperation_UCD
    QDate Date; // UCD_POK_Date
    QString BasisPerson = QStringLiteral("Должностные обязанности"); // UCD_BasisPerson
};

// Tab 3, the TORG-12 of format 5.01.
struct TTorgForm
{
    QString BasisOrg; // TOVTORG_POK_BasisOrg
    int PowersIndex = 0; // TOVTORG_POK_PowersId
    QString ContentsOperation; // TOVTORGPOK_ContentsOperation
    QDate DateAccept; // TOVTORG_POK_DateAccept
    int StatusIndex = 0; // TOVTORG_POK_Status
    bool PersonShown = true; // chk_InformationPersonReceiveGoods
    QString Family;
    QString Name;
    QString Patronymic;
    QString Basis = QStringLiteral("Должностные обязанности"); // TOVTORG_POK_Basis
    QString AddInfo; // TOVTORG_POK_AddInfo
    QString Position = QStringLiteral("-"); // InformationPersonReceiveGoods_Status
};

// Tab 5, the 2020 УПД.
struct TUpd2020Form
{
    int ResultIndex = -1; // rgbx_OperationCodeInfo; none chosen at first
    QString DocName; // edtOperationCodeInfoDocName
    QString DocNumber; // edtOperationCodeInfoDocNumber
    QDate DocDate; // OperationCodeInfoDocDate, may stay empty
    QString IdentFile; // edtOperationCodeInfoIdentFile
    QDate DateAdoption; // utd2020_DateAdoption, may stay empty
    QString ContentsOperation; // utd2020_ContentsOperation
    int PowersIndex = 1; // utd2020_PowersId
    QString EmployeeBasis = QStringLiteral("Должностные обязанности"); // EmployeeOrganization_Basis of tab 2
};

// ---- builders: seller record, context and tab values to the answer's record ---------------------------

TSCHFDOPPOK Build_SCHFDOPPOK(const TSCHFDOPPR& seller, const TContext& context, const TUpdForm& form);
TKORSCHFDOPPOK Build_KORSCHFDOPPOK(const TKORSCHFDOPPR& seller, const TContext& context, const TUkdForm& form);
TTOVTORGPOK Build_TOVTORGPOK(const TTOVTORGPR& seller, const TContext& context, const TTorgForm& form);
TREZRUZAK Build_REZRUZAK(const TREZRUISP& seller, const TContext& context);
// The 2020 title takes its participants from the card; false with "Укажите \"Итог приёмки\"" when no
// acceptance result was chosen.
[[nodiscard]] bool Build_NSCHFDOPPOK(
    const TNSCHFDOPPR& seller, const TContext& context, const TUpd2020Form& form, TNSCHFDOPPOK& rec, QString& error);

// ---- the roads from the seller file to the hand-over ------------------------------------------------

// What the roads take from the program; tests put a clock, GUIDs, a hand-over and recorders of their own.
struct TRoad
{
    // Profile, hand-over, per-run folder, the local clock (the legacy titles take it in UTC), notifications,
    // the message window, log, GUIDs, program version.
    TDocumentServices services;
    // Where the remembered receiving person of the TORG-12 title is kept.
    QString iniFile;
    // The user's temporary file for the 2020 title; GetTmpFileName when not set.
    std::function<QString()> tmpFile;
};

// The program's road: its services and the ini file.
TRoad RoadOf(const TDocumentServices& services);

// The outcome of a signing: handed over or not, and the banner the viewer puts above the page.
struct TSigned
{
    bool ok = false;
    QString banner; // replaces "<body>" of the page
    QString file; // the file written, once written
    DocKind answerType; // the code handed over with, for the titles built here
    // The legacy answers: the text of the warning box that tells their failure.
    QString warning;
};

// The green banners.
QString BannerCommon();
QString BannerUkd();
QString BannerLegacyTorg12();

// The section and keys of the remembered receiving person.
inline constexpr char16_t kPersonSection[] = u"TOVTORGPR_PersonReceiveGoods";
struct TRememberedPerson
{
    QString Family;
    QString Name;
    QString Patronymic;
    QString Status;
    QString AddInfo;
};
// Each value the ini holds replaces the one given (SaveSettings/ReadSettings act only for that section).
void ReadSettings(const QString& section, const QString& iniFile, TRememberedPerson& person);
// Each field under its own key; a field the ini cannot hold (a line break) is logged and left as it was.
void SaveSettings(const QString& section, const QString& iniFile, const TRememberedPerson& person,
    const std::function<void(const QString&)>& log);

// The 5.01 titles: each failure is logged, told as its row of the failure table says, and ends the road.
TSigned SignUpd501(const TRoad& road, const TDocument& document, const TUpdForm& form);
TSigned SignUkd501(const TRoad& road, const TDocument& document, const TUkdForm& form);
TSigned SignTorg501(const TRoad& road, const TDocument& document, const TTorgForm& form);
TSigned SignAct501(const TRoad& road, const TDocument& document);
// The 2020 title; the file goes once handed over.
TSigned SignUpd2020(const TRoad& road, const TDocument& document, const TUpd2020Form& form);

// The legacy TORG-12 values of tab 0.
struct TLegacyTorgForm
{
    TSigner Consignee; // T12_Accept_Consignee_*
    QDate ConsigneeDate; // T12_Accept_Consignee_Date
    TSigner Accepted; // T12_AcceptedUser_*
    bool WarrantChecked = false; // T12_warrant_chk
    TSigner WarrantIssuer; // Warrant_Family, Warrant_FirstName, Warrant_SecondName, Warrant_Status
    QString WarrantOrganization;
    QString WarrantNumber;
    QString WarrantDate; // as the date edit shows it, "dd.MM.yyyy"; "1899" in it is the empty date
    QString WarrantInfo;
};
// The warrant the legacy writer gets: empty when its box is unchecked.
TWarrant_info LegacyWarrant(const TLegacyTorgForm& form);
TSigned SignLegacyTorg12(const TRoad& road, const TDocument& document, const TLegacyTorgForm& form);
TSigned SignLegacyAct(const TRoad& road, const TDocument& document);

} // namespace AnswerTitles
