#pragma once

#include <QString>

class FbConnection;

namespace FbInternal {
struct TransactionHandle;
}

// A transaction on one attachment. An active transaction that goes out of scope is rolled back, so an
// early return or a failure never commits half of a change.
class FbTransaction
{
public:
    enum class Mode {
        // Read committed, waits up to LockTimeoutSeconds for a row another transaction holds.
        ReadWrite,
        // Read committed record versions, no writes: sees every commit, blocks nobody.
        ReadOnly,
    };
    static constexpr int LockTimeoutSeconds = 30;

    explicit FbTransaction(FbConnection& connection, Mode mode = Mode::ReadWrite);
    ~FbTransaction();
    FbTransaction(const FbTransaction&) = delete;
    FbTransaction& operator=(const FbTransaction&) = delete;

    [[nodiscard]] bool start(QString& error);
    [[nodiscard]] bool commit(QString& error);
    // Rolls back an active transaction; true when none is active.
    [[nodiscard]] bool rollback(QString& error);
    bool isActive() const;

    Mode mode() const { return m_mode; }
    FbConnection& connection() const { return m_connection; }
    FbInternal::TransactionHandle* handle() const { return m_handle; }

private:
    FbConnection& m_connection;
    Mode m_mode;
    FbInternal::TransactionHandle* m_handle = nullptr;
};
