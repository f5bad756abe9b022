/*
 * Checks the text that the database log gives to connection and transaction events, and the order
 * in which a real connection raises them. The first test feeds events straight to DbEventText().
 * The second passes what an FbConnection reports to its observer through the same function and
 * compares the collected lines.
 */
#include "DbEventLog.h"
#include "FbConnection.h"
#include "FbTransaction.h"
#include "TempHome.h"

#include <QStringList>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

TEST(DbEventLog, EveryEventHasItsLine)
{
    // A row pairs an event with its full expected line; an event added to TDbEvent is not checked
    // until it gets a row here.
    const struct
    {
        TDbEvent event;
        const char16_t* line;
    } cases[] = {
        {TDbEvent::BeforeConnect, u"Подключение базы"},
        {TDbEvent::AfterConnect, u"База подключена"},
        {TDbEvent::BeforeDisconnect, u"Отключение базы"},
        {TDbEvent::AfterDisconnect, u"Отключение базы завершено"},
        {TDbEvent::BeforeStartTransaction, u"BeforeStartTransaction"},
        {TDbEvent::AfterStartTransaction, u"AfterStartTransaction"},
        {TDbEvent::BeforeCommit, u"BeforeCommit"},
        {TDbEvent::AfterCommit, u"AfterCommit"},
        {TDbEvent::BeforeRollback, u"BeforeRollback"},
        {TDbEvent::AfterRollback, u"AfterRollback"},
        {TDbEvent::Error, u"Мониторинг базы: Произошла ошибка: lock conflict"},
        {TDbEvent::ConnectionLost, u"Мониторинг базы. Произошла ошибка: dbMainLosted"},
        {TDbEvent::Recover, u"Мониторинг базы. dbMainRecover"},
        {TDbEvent::Login, u"Мониторинг базы. dbMainLogin"},
        {TDbEvent::Restored, u"Мониторинг базы. dbMainRestored"},
    };
    // The same message goes with each event, yet only the Error line shows it: the other expected
    // texts hold only if DbEventText() leaves it out.
    for (const auto& c : cases)
        EXPECT_EQ(DbEventText(c.event, u"lock conflict"_s), QString::fromUtf16(c.line)) << int(c.event);
}

// The connection reports through the same events the log writes: what it hears is what the log says.
TEST(DbEventLog, ConnectionEventsAreTheLogsEvents)
{
    TempHome home;
    FbConnection::Params params;
    params.database = home.path(u"EDO.FDB"_s);
    params.password = u"plumtrove"_s;
    FbConnection db;
    QStringList lines;
    // Set before create(), so that the two connecting lines are heard as well.
    db.setObserver([&](TDbEvent event, const QString& message) { lines << DbEventText(event, message); });
    QString error;
    ASSERT_TRUE(db.create(params, error)) << error.toStdString();
    {
        // After the commit the destructor's rollback finds nothing active and notifies nobody, so
        // no rollback lines follow.
        FbTransaction tr(db);
        ASSERT_TRUE(tr.start(error)) << error.toStdString();
        ASSERT_TRUE(tr.commit(error)) << error.toStdString();
    }
    db.close();
    // No AfterStartTransaction is expected: start() notifies only before it asks the engine.
    EXPECT_EQ(lines,
        QStringList({u"Подключение базы"_s, u"База подключена"_s, u"BeforeStartTransaction"_s, u"BeforeCommit"_s,
            u"AfterCommit"_s, u"Отключение базы"_s, u"Отключение базы завершено"_s}));
}
