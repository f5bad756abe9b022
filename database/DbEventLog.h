#pragma once

#include <QString>

// The trace of the database connections and of the maintenance services, in the log channels "DB" and
// "dbmanager". The connections report the events up to Error (FbConnection's observer); the data module's
// connection monitor reports the rest. Keep the order: the log texts are a table in this order.
enum class TDbEvent {
    BeforeConnect,
    AfterConnect,
    BeforeDisconnect,
    AfterDisconnect,
    BeforeStartTransaction,
    AfterStartTransaction,
    BeforeCommit,
    AfterCommit,
    BeforeRollback,
    AfterRollback,
    Error, // with the error's message
    ConnectionLost,
    Recover,
    Login,
    Restored, // the last event
};

// The line of an event; `message` is used by Error only.
QString DbEventText(TDbEvent event, const QString& message = {});
// Writes the event as a dated line to "DB".
void LogDbEvent(TDbEvent event, const QString& message = {});

enum class TDbService { Backup, Restore, Validate };
enum class TDbServiceEvent { Start, Finish, Message, Error };

// "Backup.Start", "Restore.Msg: " + message, "Validate.AException: " + message ...
QString DbServiceEventText(TDbService service, TDbServiceEvent event, const QString& message = {});
// Writes the event as a dated line to "dbmanager".
void LogDbServiceEvent(TDbService service, TDbServiceEvent event, const QString& message = {});

// The database client was loaded or is about to be unloaded: general log.
void LogDbDriverCreated();
void LogDbDriverDestroying();
