/*
 * Starts and ends one engine transaction on a connection's attachment. start() builds a parameter
 * block from the mode, asks the attachment for a transaction and keeps it in m_handle, which is
 * non-null exactly while a transaction is active. The object also enters its own address in the
 * connection handle's active list, and commit() and rollback() take it out again through forget().
 * Once either has ended the transaction, start() may be called again on the same object. The
 * connection's observer hears of these steps through notify().
 */
#include "FbTransaction.h"
#include "FbConnection.h"
#include "FbInternal.h"

#include <algorithm>

using namespace Qt::StringLiterals;
using namespace Firebird;

FbTransaction::FbTransaction(FbConnection& connection, Mode mode)
    : m_connection(connection)
    , m_mode(mode)
{
}

FbTransaction::~FbTransaction()
{
    // A destructor has no one to tell: a failed rollback ends with the attachment.
    QString ignored;
    (void)rollback(ignored);
}

bool FbTransaction::start(QString& error)
{
    error.clear();
    if (m_handle) {
        error = u"Транзакция уже начата"_s;
        return false;
    }
    FbInternal::ConnectionHandle* connection = m_connection.handle();
    if (!connection) {
        error = u"Нет подключения к базе данных"_s;
        return false;
    }
    m_connection.notify(TDbEvent::BeforeStartTransaction);
    FbInternal::Status status;
    IXpbBuilder* tpb = FbInternal::util()->getXpbBuilder(&status, IXpbBuilder::TPB, nullptr, 0);
    if (status.failed()) {
        error = status.text();
        return false;
    }
    tpb->insertTag(&status, isc_tpb_read_committed);
    tpb->insertTag(&status, isc_tpb_rec_version);
    if (m_mode == Mode::ReadOnly) {
        tpb->insertTag(&status, isc_tpb_read);
        tpb->insertTag(&status, isc_tpb_nowait);
    } else {
        tpb->insertTag(&status, isc_tpb_write);
        tpb->insertTag(&status, isc_tpb_wait);
        tpb->insertInt(&status, isc_tpb_lock_timeout, LockTimeoutSeconds);
    }
    ITransaction* transaction = nullptr;
    if (!status.failed())
        transaction
            = connection->attachment->startTransaction(&status, tpb->getBufferLength(&status), tpb->getBuffer(&status));
    tpb->dispose();
    // Also covers a failed insert above: startTransaction was then skipped, the pointer is still
    // null, and the status still holds the text to report.
    if (!FbInternal::Obtained(status, transaction, error))
        return false;
    m_handle = new FbInternal::TransactionHandle {transaction};
    connection->active.push_back(this);
    return true;
}

namespace {
// The handle is null once the connection is closed, and the list went with it, so there is nothing
// to erase then.
void forget(FbConnection& connection, FbTransaction* transaction)
{
    if (FbInternal::ConnectionHandle* handle = connection.handle()) {
        auto& active = handle->active;
        active.erase(std::remove(active.begin(), active.end(), transaction), active.end());
    }
}
} // namespace

bool FbTransaction::commit(QString& error)
{
    error.clear();
    if (!m_handle) {
        error = u"Транзакция не начата"_s;
        return false;
    }
    m_connection.notify(TDbEvent::BeforeCommit);
    FbInternal::Status status;
    m_handle->transaction->commit(&status);
    if (status.failed()) {
        // A failed commit leaves the transaction active: the caller rolls it back (or the destructor does).
        error = status.text();
        m_connection.notify(TDbEvent::Error, error);
        return false;
    }
    // Only the wrapper struct is deleted: a successful commit has already released the engine's
    // object. m_handle is null before AfterCommit goes out, so an observer finds isActive() false.
    delete m_handle;
    m_handle = nullptr;
    forget(m_connection, this);
    m_connection.notify(TDbEvent::AfterCommit);
    return true;
}

bool FbTransaction::rollback(QString& error)
{
    error.clear();
    if (!m_handle)
        return true;
    m_connection.notify(TDbEvent::BeforeRollback);
    FbInternal::Status status;
    m_handle->transaction->rollback(&status);
    bool ok = true;
    if (status.failed()) {
        error = status.text();
        ok = false;
        // The attachment is gone or broken: the engine drops the transaction with it.
        m_handle->transaction->release();
    }
    // Reached on success and failure alike: after one attempt the object is inactive, and a second
    // rollback(), such as the destructor's, returns true without calling the engine.
    delete m_handle;
    m_handle = nullptr;
    forget(m_connection, this);
    m_connection.notify(TDbEvent::AfterRollback);
    return ok;
}

bool FbTransaction::isActive() const
{
    return m_handle != nullptr;
}
