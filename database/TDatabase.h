#pragma once

#include "FbConnection.h"

#include <QString>

#include <functional>

// The database as one thread sees it: `dbMain`, through which every write goes, and `dbRead`, whose
// reads run in read-only transactions. The main thread owns one pair; a worker thread that touches the
// database opens a pair of its own from the same parameters (attachments are not shared by threads).
class TDatabase
{
public:
    // The administrator password of an installation that configures none.
    static inline const QString DefaultAdminPassword = QStringLiteral("plumtrove");

    // The program folder followed by "EDO.FDB".
    static QString Get_DB_FileName();

    TDatabase();
    ~TDatabase();
    TDatabase(const TDatabase&) = delete;
    TDatabase& operator=(const TDatabase&) = delete;

    void SetAdminPassword(const QString& password) { m_params.password = password; }
    void SetFileName(const QString& file) { m_params.database = file; }
    QString FileName() const { return m_params.database; }

    // Opens both connections. A missing file is created with the present schema (the first start of an
    // installation); an existing one is brought up to date first.
    [[nodiscard]] bool Connect(QString& error);
    // Opens a pair on the database that `other` is set up for (its file and password).
    [[nodiscard]] bool ConnectLike(const TDatabase& other, QString& error);
    // The one way a worker thread opens a pair like the main thread's: from the main pair's parameters,
    // copied on the main thread (`Params()`) and handed to the worker.
    [[nodiscard]] bool ConnectLike(const FbConnection::Params& params, QString& error);
    void Disconnect();
    bool IsConnected() const;

    // Runs first in every Disconnect: connections of other threads on the same file (the list task's)
    // go with these two, so nothing holds the file while it is backed up, restored or checked.
    std::function<void()> OnDisconnect;

    FbConnection& dbMain() { return m_main; }
    FbConnection& dbRead() { return m_read; }
    const FbConnection::Params& Params() const { return m_params; }

private:
    FbConnection::Params m_params;
    FbConnection m_main;
    FbConnection m_read;
};
