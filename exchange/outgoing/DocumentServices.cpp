/*
 * Wraps the optional services of document handling so that callers need no null checks. Without a
 * notices service messages are silently dropped, and without a GUID source Get_Guid is used. A
 * missing profile or hand-over service is instead reported as false with an error text, because
 * the caller cannot go on without its result.
 */
#include "DocumentServices.h"

#include "TDocument.h"
#include "Unit_FS.h"

using namespace Qt::StringLiterals;

QDateTime NowLocal(const TDocumentServices& services)
{
    return TClock::Of(services.clock).Now();
}

QDateTime NowUtc(const TDocumentServices& services)
{
    return TClock::Of(services.clock).NowUtc();
}

QString NewGuid(const TDocumentServices& services)
{
    return services.newGuid ? services.newGuid() : Get_Guid();
}

void LogLine(const TDocumentServices& services, const QString& line)
{
    if (services.notices)
        services.notices->WriteLog(line);
}

void Notify(const TDocumentServices& services, const QString& caption, const QString& text, int seconds)
{
    if (services.notices)
        services.notices->Show_Inf_Form(caption, text, 0, seconds);
}

void MessageWindow(const TDocumentServices& services, const QString& text)
{
    if (services.notices)
        services.notices->ShowMessageFrm(text);
}

// Stops at the first invalid ID and names it in `error`. An empty list passes, and on success
// `error` is left as it was.
bool CheckParticipantIds(const QStringList& ids, QString& error)
{
    for (const QString& id : ids) {
        if (!IsValidParticipantId(id)) {
            error = u"Некорректный идентификатор участника ЭДО ["_s + id + u']';
            return false;
        }
    }
    return true;
}

bool AnswerProfile(const TDocumentServices& services, const QString& id, TUserProfile& profile, QString& error)
{
    if (!services.profiles) {
        error = u"Нет доступа к профилю пользователя ЭДО ["_s + id + u']';
        return false;
    }
    return services.profiles->UserProfile(id, profile, error);
}

bool AnswerHandOver(const TDocumentServices& services, const TCF1Document& doc, QString& error)
{
    if (!services.handOver) {
        error = u"Передача документа недоступна"_s;
        return false;
    }
    // Receives an output of CreateCF1 that is not passed on; callers get only the result and
    // `error`.
    QString cf1;
    return services.handOver->CreateCF1(doc, error, cf1);
}
