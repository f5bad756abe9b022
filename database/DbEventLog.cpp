/*
 * Builds the log lines for database and maintenance-service events and hands them to XLog. The
 * text functions only return strings; the Log functions call them and add the channel, "DB" or
 * "dbmanager", while the two driver messages name no channel. Connection events take their text
 * from a table indexed by the enum value, so the table and TDbEvent must change together.
 */
#include "DbEventLog.h"

#include "Unit_Log.h"

#include <iterator>

using namespace Qt::StringLiterals;

namespace {

// The log line of each event, in the order of TDbEvent.
constexpr const char16_t* kEventTexts[] = {
    u"Подключение базы",
    u"База подключена",
    u"Отключение базы",
    u"Отключение базы завершено",
    u"BeforeStartTransaction",
    u"AfterStartTransaction",
    u"BeforeCommit",
    u"AfterCommit",
    u"BeforeRollback",
    u"AfterRollback",
    u"Мониторинг базы: Произошла ошибка: ", // followed by the message
    u"Мониторинг базы. Произошла ошибка: dbMainLosted",
    u"Мониторинг базы. dbMainRecover",
    u"Мониторинг базы. dbMainLogin",
    u"Мониторинг базы. dbMainRestored",
};
// Stops the build when a text is missing or left over, but not when two are swapped. It counts up
// to Restored, so an event added after that one would pass unnoticed.
static_assert(std::size(kEventTexts) == std::size_t(TDbEvent::Restored) + 1, "one text per event");

} // namespace

QString DbEventText(TDbEvent event, const QString& message)
{
    const auto index = std::size_t(event);
    // A value outside the enum gives an empty text instead of a read past the table.
    if (index >= std::size(kEventTexts))
        return {};
    QString text = QString::fromUtf16(kEventTexts[index]);
    if (event == TDbEvent::Error)
        text += message;
    return text;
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
