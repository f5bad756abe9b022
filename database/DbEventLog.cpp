#include "DbEventLog.h"

#include "Unit_Log.h"

using namespace Qt::StringLiterals;

QString DbEventText(TDbEvent event, const QString& message)
{
    switch (event) {
    case TDbEvent::BeforeConnect:
        return u"Подключение базы"_s;
    case TDbEvent::AfterConnect:
        return u"База подключена"_s;
    case TDbEvent::BeforeDisconnect:
        return u"Отключение базы"_s;
    case TDbEvent::AfterDisconnect:
        return u"Отключение базы завершено"_s;
    case TDbEvent::BeforeStartTransaction:
        return u"BeforeStartTransaction"_s;
    case TDbEvent::AfterStartTransaction:
        return u"AfterStartTransaction"_s;
    case TDbEvent::BeforeCommit:
        return u"BeforeCommit"_s;
    case TDbEvent::AfterCommit:
        return u"AfterCommit"_s;
    case TDbEvent::BeforeRollback:
        return u"BeforeRollback"_s;
    case TDbEvent::AfterRollback:
        return u"AfterRollback"_s;
    case TDbEvent::Error:
        return u"Мониторинг базы: Произошла ошибка: "_s + message;
    case TDbEvent::ConnectionLost:
        return u"Мониторинг базы. Произошла ошибка: dbMainLosted"_s;
    case TDbEvent::Recover:
        return u"Мониторинг базы. dbMainRecover"_s;
    case TDbEvent::Login:
        return u"Мониторинг базы. dbMainLogin"_s;
    case TDbEvent::Restored:
        return u"Мониторинг базы. dbMainRestored"_s;
    }
    return {};
}

void LogDbEvent(TDbEvent event, const QString& message)
{
    XLog(DbEventText(event, message), u"DB"_s);
}

QString DbServiceEventText(TDbService service, TDbServiceEvent event, const QString& message)
{
    QString text;
    switch (service) {
    case TDbService::Backup:
        text = u"Backup"_s;
        break;
    case TDbService::Restore:
        text = u"Restore"_s;
        break;
    case TDbService::Validate:
        text = u"Validate"_s;
        break;
    }
    switch (event) {
    case TDbServiceEvent::Start:
        return text + u".Start"_s;
    case TDbServiceEvent::Finish:
        return text + u".Finish"_s;
    case TDbServiceEvent::Message:
        return text + u".Msg: "_s + message;
    case TDbServiceEvent::Error:
        return text + u".AException: "_s + message;
    }
    return text;
}

void LogDbServiceEvent(TDbService service, TDbServiceEvent event, const QString& message)
{
    XLog(DbServiceEventText(service, event, message), u"dbmanager"_s);
}

void LogDbDriverCreated()
{
    XLog(u"ADPhysIBDriverLinkDriverCreated"_s);
}

void LogDbDriverDestroying()
{
    XLog(u"ADPhysIBDriverLinkDriverDestroying"_s);
}
