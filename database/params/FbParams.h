#pragma once

#include <QString>

// Where a database is and who opens it. The one type of the database layer that the layers above hand on:
// a job is given it and opens an attachment of its own in its thread, and a window that starts the job holds
// it without seeing the connection itself.
struct FbParams
{
    QString database;
    QString user = QStringLiteral("SYSDBA");
    // Embedded access checks no password, but the engine is given the configured one; it never
    // leaves this object (no log line, no error text, no process argument).
    QString password;
};
