#pragma once

#include "Clock.h"
#include "IHandOver.h"
#include "IUserNotices.h"
#include "IUserProfiles.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>

// What the documents made and answered here take from the program, each part by its name: the profiles of
// the own participants, the hand-over, the notices to the user and the log. Built once for the run by the
// program (app/) and handed to the windows; tests point each part at one of their own. A window adds its
// dialogs beside it.
struct TDocumentServices
{
    IUserProfiles* profiles = nullptr;
    IHandOver* handOver = nullptr;
    IUserNotices* notices = nullptr;
    // The per-run temporary folder, with a trailing '/': created files wait there until the program ends.
    QString tempDir;
    // The program's clock; the machine's when not set. The titles dated in UTC take its time converted.
    const TClock* clock = nullptr;
    std::function<QString()> newGuid;
    // ВерсПрог: the program's file version and the executable's file name without folder.
    QString programVersion;
    QString programFileName;
};

// The services' clock, local and in UTC; a new GUID (Get_Guid when unset).
QDateTime NowLocal(const TDocumentServices& services);
QDateTime NowUtc(const TDocumentServices& services);
QString NewGuid(const TDocumentServices& services);
// A line to the log, a notification and the message window, each only when the services have notices.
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
