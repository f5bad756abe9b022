#pragma once

#include "LegacyRecords.h"
#include "TDocument.h"
#include "UserProfile.h"

#include <QDateTime>
#include <QString>

#include <functional>

struct TCF1Document;
class TDM;

// Three answers composed as text: the customer title of the legacy act (DP_ZAKTPRM, type 31), the buyer
// title of the legacy TORG-12 (DP_PTORG12, type 51) and the clarification notice (DP_UVUTOCH, type 70).
// Each is named, written in windows-1251 (CR LF, one element per line), checked against its schema and
// handed to the workstation program.

// What the writers take from the data module; tests put a clock, GUIDs and a hand-over of their own.
struct TAnswerEnvironment
{
    std::function<bool(const QString& participantId, TUserProfile& profile, QString& error)> profile;
    std::function<bool(const TCF1Document& document, QString& error, QString& cf1File)> handOver;
    // The per-run temporary folder, with a trailing '/'.
    QString tempDir;
    // Now, in UTC.
    std::function<QDateTime()> nowUtc;
    std::function<QString()> newGuid;
    std::function<void(const QString& caption, const QString& text, int seconds)> notify;
    std::function<void(const QString& line)> log;
    // ВерсПрог of the answers.
    QString programVersion;
};

// IDs that go into a file's identifier and name: "Некорректный идентификатор участника ЭДО [ID]" for the
// first that is not a participant ID.
[[nodiscard]] bool CheckParticipantIds(const QStringList& ids, QString& error);
// The environment's profile lookup and hand-over; an unset one fails with its reason.
[[nodiscard]] bool AnswerProfile(
    const TAnswerEnvironment& env, const QString& id, TUserProfile& profile, QString& error);
[[nodiscard]] bool AnswerHandOver(const TAnswerEnvironment& env, const TCF1Document& doc, QString& error);

// The data module's services: CDS_Users, HandOver, TempDir, the notifications and the general log.
TAnswerEnvironment AnswerEnvironmentOf(TDM& dm);

// The operator block of the legacy answers.
inline constexpr char16_t kOperatorName[] = u"ООО Халворн";
inline constexpr char16_t kOperatorInn[] = u"7799000012";
inline constexpr char16_t kOperatorCode[] = u"2VQ";

// `name="value" ` with the trimmed value escaped, or nothing for an empty value.
void add_tag(const QString& value, const QString& attributeName, QString& text);

// The sender of a received document, cut from its raw text; true when a sender ID was found.
[[nodiscard]] bool Get_AuthorInfo(const QString& fileName, QString& senderId, QString& inn, QString& kpp,
    QString& organization, QString& family, QString& firstName, QString& patronymic, QString& errorText);

// The three writers; true only when the file was written, validated and handed over. `written`, when given,
// receives the path of the file written.
[[nodiscard]] bool CreateXML_ACT_Accept(
    const TAnswerEnvironment& env, const TDocument& document, QString& errorText, QString* written = nullptr);
[[nodiscard]] bool CreateXML_TORG12_Accept(const TAnswerEnvironment& env, const TDocument& document,
    const TWarrant_info& warrant, const TSigner& consignee, const QDateTime& receiptDate,
    const TSigner& acceptingPerson, QString& errorText, QString* written = nullptr);
[[nodiscard]] bool CreateXML_DP_UVUTOCH(const TAnswerEnvironment& env, const TDocument& document, const QString& reason,
    QString& errorText, QString* written = nullptr);
