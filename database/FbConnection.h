#pragma once

#include "DbEventLog.h"
#include "FbParams.h"

#include <QString>
#include <functional>
#include <memory>

namespace FbInternal {
struct ConnectionHandle;
}

// One attachment to a local database file through the embedded engine (no server, no network).
// Text travels as UTF-8 between the engine and us; the database's own character set is UTF8 too.
class FbConnection
{
public:
    using Params = FbParams;

    // An observer (the database log) hears the connection's share of the database events; `Error` carries
    // the engine's message.
    using Observer = std::function<void(TDbEvent event, const QString& message)>;

    FbConnection();
    ~FbConnection();
    FbConnection(const FbConnection&) = delete;
    FbConnection& operator=(const FbConnection&) = delete;

    // Creates a new database file (dialect 3, UTF8, forced writes on) and stays attached to it.
    [[nodiscard]] bool create(const Params& params, QString& error, int pageSize = 8192);
    [[nodiscard]] bool open(const Params& params, QString& error);
    void close();
    bool isOpen() const;
    // Changes with every attach: a statement prepared on an earlier attachment is no longer valid.
    quint64 attachId() const { return m_attachId; }

    const Params& params() const { return m_params; }
    void setObserver(Observer observer) { m_observer = std::move(observer); }
    void notify(TDbEvent event, const QString& message = {}) const
    {
        if (m_observer)
            m_observer(event, message);
    }
    FbInternal::ConnectionHandle* handle() const { return m_handle.get(); }

private:
    [[nodiscard]] bool attach(const Params& params, bool createFile, int pageSize, QString& error);

    Params m_params;
    Observer m_observer;
    quint64 m_attachId = 0;
    std::unique_ptr<FbInternal::ConnectionHandle> m_handle;
};

// User attachments to the database besides the one this asks with (the engine's own are not counted); -1 with
// `error` when it cannot ask. A backup, restore or validation needs none left.
[[nodiscard]] int OtherAttachments(const FbConnection::Params& params, QString& error);
