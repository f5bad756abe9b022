/*
 * Opens and closes a pair of connections to one database file as a unit. Connect() may create the
 * file and brings its schema up to date through the main connection before the read one opens;
 * ConnectLike() does neither and opens what exists. When a step fails, both end in Disconnect(),
 * so the pair is not left half open.
 */
#include "TDatabase.h"
#include "AppPaths.h"
#include "DatabaseSchema.h"
#include "DbEventLog.h"
#include "FileModes.h"
#include "Unit_Log.h"

#include <QDir>
#include <QFileInfo>

using namespace Qt::StringLiterals;

QString TDatabase::Get_DB_FileName()
{
    return AppPaths::ProgramDir() + u"EDO.FDB"_s;
}

TDatabase::TDatabase()
{
    m_params.database = Get_DB_FileName();
    m_params.user = u"sysdba"_s;
    m_params.password = DefaultAdminPassword;
    // Both connections write their events to the one database log.
    m_main.setObserver(LogDbEvent);
    m_read.setObserver(LogDbEvent);
}

TDatabase::~TDatabase()
{
    Disconnect();
}

bool TDatabase::Connect(QString& error)
{
    Disconnect();
    // Taken before create() makes the file, because the answer also decides below whether a failed
    // upgrade deletes it: a file that was there before is kept.
    const bool fresh = !QFileInfo::exists(m_params.database);
    bool ok = false;
    if (fresh) {
        QDir().mkpath(QFileInfo(m_params.database).absolutePath());
        ok = m_main.create(m_params, error);
        if (!ok)
            // A half-made file would pass for a database at the next start.
            QFile::remove(m_params.database);
    } else {
        ok = m_main.open(m_params, error);
    }
    if (ok && !DatabaseSchema::Upgrade(m_main, error)) {
        // Closed first, so that this connection no longer holds the file when it is removed.
        m_main.close();
        if (fresh)
            QFile::remove(m_params.database);
        ok = false;
    }
    if (ok)
        ok = m_read.open(m_params, error);
    if (!ok)
        Disconnect();
    else
        // The engine checks no password: the file's mode is the database's only protection.
        FileModes::SetPrivateMode(m_params.database);
    return ok;
}

bool TDatabase::ConnectLike(const TDatabase& other, QString& error)
{
    return ConnectLike(other.m_params, error);
}

bool TDatabase::ConnectLike(const FbConnection::Params& params, QString& error)
{
    Disconnect();
    m_params = params;
    if (!m_main.open(m_params, error) || !m_read.open(m_params, error)) {
        Disconnect();
        return false;
    }
    return true;
}

// Also runs at the head of Connect() and ConnectLike() and in the destructor, so OnDisconnect must
// cope with being called when nothing is open.
void TDatabase::Disconnect()
{
    if (OnDisconnect)
        OnDisconnect();
    m_read.close();
    m_main.close();
}

bool TDatabase::IsConnected() const
{
    return m_main.isOpen() && m_read.isOpen();
}
