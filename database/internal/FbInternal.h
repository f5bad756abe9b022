#pragma once

// Shared by the Fb*.cpp units only: the engine's C++ interface stays out of every public header, so
// nothing above this layer sees a Firebird type.

#include "FbDamage.h"

#include <QString>
#include <firebird/Interface.h>
#include <memory>
#include <vector>

class FbTransaction;

namespace FbInternal {

Firebird::IMaster* master();
Firebird::IUtil* util();

// A status object owned by one call; errors are read from it as text, never thrown.
class Status
{
public:
    Status();

    Firebird::CheckStatusWrapper* operator&() { return &m_wrapper; }
    bool failed() const;
    // What the error tells of the database file (see FbDamage).
    FbDamage::Fault fault() const;
    // The engine's message lines joined by a blank; empty when the status holds no error. A damaged
    // file's error, and a full disk's, is also told to FbDamage.
    QString text() const;
    void clear() { m_wrapper.clearException(); }

private:
    struct Dispose
    {
        void operator()(Firebird::IStatus* status) const { status->dispose(); }
    };
    std::unique_ptr<Firebird::IStatus, Dispose> m_status;
    Firebird::CheckStatusWrapper m_wrapper;
};

// What an engine call that hands out an object came to: true with the object; otherwise false with the status's
// text in `error`, and an object the engine handed out all the same released.
template <typename Object> bool Obtained(const Status& status, Object*& object, QString& error)
{
    if (!status.failed() && object)
        return true;
    error = status.text();
    if (object)
        object->release();
    object = nullptr;
    return false;
}

// A text as an engine parameter block item: UTF-8, at most 255 bytes.
QByteArray toEngineText(const QString& text);

struct TransactionHandle
{
    Firebird::ITransaction* transaction = nullptr;
};

struct ConnectionHandle
{
    Firebird::IAttachment* attachment = nullptr;
    // Transactions still active on the attachment; closing it rolls them back first.
    std::vector<FbTransaction*> active;
};

} // namespace FbInternal
