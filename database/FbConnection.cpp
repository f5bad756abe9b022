/*
 * Attaches to a Firebird database, creating the file when asked, and detaches from it again.
 * Creating and opening share one path, which closes any earlier attachment first and stores the
 * handle, the parameters and a new attach number only on success. Closing rolls back the
 * transactions still listed in the handle before it detaches. The count of other attachments is
 * taken through a temporary connection of its own.
 */
#include "FbConnection.h"
#include "FbInternal.h"
#include "FbStatement.h"
#include "FbTransaction.h"

#include <QFile>
#include <atomic>

using namespace Qt::StringLiterals;
using namespace Firebird;

FbConnection::FbConnection() = default;

FbConnection::~FbConnection()
{
    close();
}

bool FbConnection::create(const Params& params, QString& error, int pageSize)
{
    return attach(params, true, pageSize, error);
}

bool FbConnection::open(const Params& params, QString& error)
{
    return attach(params, false, 0, error);
}

bool FbConnection::attach(const Params& params, bool createFile, int pageSize, QString& error)
{
    error.clear();
    // One object holds one attachment at a time. The old one goes before the new one is tried, so
    // a failed attach leaves the connection closed.
    close();
    notify(TDbEvent::BeforeConnect);
    FbInternal::Status status;
    IXpbBuilder* dpb = FbInternal::util()->getXpbBuilder(&status, IXpbBuilder::DPB, nullptr, 0);
    if (status.failed()) {
        error = status.text();
        return false;
    }
    dpb->insertString(&status, isc_dpb_user_name, FbInternal::toEngineText(params.user).constData());
    dpb->insertString(&status, isc_dpb_password, FbInternal::toEngineText(params.password).constData());
    dpb->insertString(&status, isc_dpb_lc_ctype, "UTF8");
    // These settings are stored in the file itself, so only a creation passes them; open() hands
    // over a page size of 0 that is not used.
    if (createFile) {
        dpb->insertInt(&status, isc_dpb_page_size, pageSize);
        dpb->insertInt(&status, isc_dpb_sql_dialect, 3);
        dpb->insertString(&status, isc_dpb_set_db_charset, "UTF8");
        // Documents are legal records: every commit reaches the disk before it is reported.
        dpb->insertInt(&status, isc_dpb_force_write, 1);
    }
    const QByteArray path = QFile::encodeName(params.database);
    IProvider* provider = FbInternal::master()->getDispatcher();
    IAttachment* attachment = nullptr;
    if (!status.failed()) {
        const unsigned length = dpb->getBufferLength(&status);
        const unsigned char* buffer = dpb->getBuffer(&status);
        attachment = createFile ? provider->createDatabase(&status, path.constData(), length, buffer)
                                : provider->attachDatabase(&status, path.constData(), length, buffer);
    }
    dpb->dispose();
    provider->release();
    if (!FbInternal::Obtained(status, attachment, error)) {
        notify(TDbEvent::Error, error);
        return false;
    }
    m_params = params;
    // Shared by all connections of the process, so two attachments do not get the same number. The
    // first gets 1; 0 means this object has never been attached.
    static std::atomic<quint64> attachments {0};
    m_attachId = ++attachments;
    m_handle = std::make_unique<FbInternal::ConnectionHandle>();
    m_handle->attachment = attachment;
    notify(TDbEvent::AfterConnect);
    return true;
}

void FbConnection::close()
{
    if (!m_handle)
        return;
    notify(TDbEvent::BeforeDisconnect);
    // Relies on rollback() taking its transaction out of `active` even when it reports an error;
    // otherwise the loop would not end.
    while (!m_handle->active.empty()) {
        // Closing goes on whatever the rollback says: the engine drops what is left with the attachment.
        QString ignored;
        (void)m_handle->active.back()->rollback(ignored);
    }
    FbInternal::Status status;
    m_handle->attachment->detach(&status);
    if (status.failed()) {
        // Still in use (an open transaction): the engine rolls it back when the handle goes.
        status.clear();
        // A successful detach already gives up the interface, so it is released by hand only after
        // a failed one.
        m_handle->attachment->release();
    }
    m_handle.reset();
    notify(TDbEvent::AfterDisconnect);
}

bool FbConnection::isOpen() const
{
    return m_handle != nullptr;
}

int OtherAttachments(const FbConnection::Params& params, QString& error)
{
    // The probe is an attachment too, and the query leaves it out through CURRENT_CONNECTION. A
    // connection the caller still holds open is counted.
    FbConnection probe;
    if (!probe.open(params, error))
        return -1;
    FbTransaction tr(probe, FbTransaction::Mode::ReadOnly);
    FbStatement st(probe);
    if (!tr.start(error)
        || !st.prepare(tr,
            QStringLiteral("SELECT COUNT(*) FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID <> CURRENT_CONNECTION "
                           "AND MON$SYSTEM_FLAG = 0"),
            error)
        || !st.open(tr, error) || !st.next(error))
        return -1;
    return int(st.value(0).toLongLong());
}
