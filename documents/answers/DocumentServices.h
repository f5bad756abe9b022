#pragma once

#include "TCF1HandOver.h"
#include "UserProfile.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>

class TDM;

// What the documents made here take from the program: built once from the data module by
// DocumentServicesOf; tests fill every member with their own. A window adds its dialogs beside it.
struct TDocumentServices
{
    std::function<bool(const QString& participantId, TUserProfile& profile, QString& error)> profile;
    std::function<bool(const TCF1Document& document, QString& error, QString& cf1File)> handOver;
    // The per-run temporary folder, with a trailing '/': created files wait there until the program ends.
    QString tempDir;
    // Local time; the titles dated in UTC take it converted.
    std::function<QDateTime()> now;
    std::function<QString()> newGuid;
    std::function<void(const QString& caption, const QString& text, int seconds)> notify;
    // The message window with a copy button (long errors).
    std::function<void(const QString& text)> messageWindow;
    std::function<void(const QString& line)> log;
    // ВерсПрог: the program's file version and the executable's file name without folder.
    QString programVersion;
    QString programFileName;
};

// The data module's profile, hand-over, per-run folder, notifications and message window, the schema
// folder, the clock, GUIDs, the general log and the program's version.
TDocumentServices DocumentServicesOf(TDM& dm);

// The services' clock (the system's when unset), local and in UTC; a new GUID (Get_Guid when unset).
QDateTime NowLocal(const TDocumentServices& services);
QDateTime NowUtc(const TDocumentServices& services);
QString NewGuid(const TDocumentServices& services);
// A line to the log and a notification, each only when the services have one.
void LogLine(const TDocumentServices& services, const QString& line);
void Notify(const TDocumentServices& services, const QString& caption, const QString& text, int seconds);
void MessageWindow(const TDocumentServices& services, const QString& text);

// IDs that go into a file's identifier and name: "Некорректный идентификатор участника ЭДО [ID]" for the
// first that is not a participant ID.
[[nodiscard]] bool CheckParticipantIds(const QStringList& ids, QString& error);
// The services' profile lookup and hand-over; an unset one fails with its reason.
[[nodiscard]] bool AnswerProfile(
    const TDocumentServices& services, const QString& id, TUserProfile& profile, QString& error);
[[nodiscard]] bool AnswerHandOver(const TDocumentServices& services, const TCF1Document& doc, QString& error);
