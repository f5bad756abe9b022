/*
 * Connects the document makers to the program through a set of replaceable functions.
 * DocumentServicesOf fills the set from the data module, and the helpers below call its members,
 * so that callers need not test whether one is set. An unset clock or GUID source falls back to
 * the system, an unset log or message is skipped, and an unset profile or hand-over becomes an
 * error.
 */
#include "DocumentServices.h"

#include "Unit_DataModule.h"
#include "Unit_FS.h"
#include "eso.h"

#include <QCoreApplication>
#include <QFileInfo>

using namespace Qt::StringLiterals;

// Several of the functions keep a reference to dm, which must therefore outlive the returned
// services and their copies. The folder and version are copied now, so later changes in dm do not
// reach them.
TDocumentServices DocumentServicesOf(TDM& dm)
{
    TDocumentServices services;
    services.profile = [&dm](const QString& id, TUserProfile& profile, QString& error) {
        return Get_UserFromProfile(dm.Awp.CDS_Users(), id, profile, error);
    };
    services.handOver = [&dm](const TCF1Document& doc, QString& error, QString& cf1) {
        return dm.HandOver.CreateCF1(doc, error, cf1);
    };
    services.tempDir = dm.TempDir;
    services.now = [] { return QDateTime::currentDateTime(); };
    services.newGuid = [] { return Get_Guid(); };
    services.notify = [&dm](const QString& caption, const QString& text, int seconds) {
        dm.Show_Inf_Form(caption, text, 0, seconds);
    };
    services.messageWindow = [&dm](const QString& text) { dm.ShowMessageFrm(text); };
    services.log = [](const QString& line) { TDM::Log(line); };
    services.programVersion = FileVersion();
    services.programFileName = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    return services;
}

QDateTime NowLocal(const TDocumentServices& services)
{
    return services.now ? services.now() : QDateTime::currentDateTime();
}

QDateTime NowUtc(const TDocumentServices& services)
{
    return NowLocal(services).toUTC();
}

QString NewGuid(const TDocumentServices& services)
{
    return services.newGuid ? services.newGuid() : Get_Guid();
}

void LogLine(const TDocumentServices& services, const QString& line)
{
    if (services.log)
        services.log(line);
}

void Notify(const TDocumentServices& services, const QString& caption, const QString& text, int seconds)
{
    if (services.notify)
        services.notify(caption, text, seconds);
}

void MessageWindow(const TDocumentServices& services, const QString& text)
{
    if (services.messageWindow)
        services.messageWindow(text);
}

// Stops at the first bad ID; an empty list passes, and error is left untouched on success.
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
    // Calling an empty std::function would throw, so an unset lookup is reported as an ordinary
    // failure.
    if (!services.profile) {
        error = u"Нет доступа к профилю пользователя ЭДО ["_s + id + u']';
        return false;
    }
    return services.profile(id, profile, error);
}

bool AnswerHandOver(const TDocumentServices& services, const TCF1Document& doc, QString& error)
{
    if (!services.handOver) {
        error = u"Передача документа недоступна"_s;
        return false;
    }
    // The hand-over needs somewhere to put the path of its file; callers of this helper do not get
    // it.
    QString cf1;
    return services.handOver(doc, error, cf1);
}
