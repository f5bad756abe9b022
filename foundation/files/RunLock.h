#pragma once

#include <QString>

// The single-instance lock: an exclusive lock on an open file. The kernel drops the lock when the process
// ends in any way, so a crashed instance never blocks the next start, while a running one always does.
class TRunLock
{
public:
    enum class Result {
        Acquired,
        Busy, // another running instance holds it
        Failed, // the file cannot be made or locked; `error` says why
    };

    TRunLock() = default;
    ~TRunLock();
    TRunLock(TRunLock&& other) noexcept;
    TRunLock& operator=(TRunLock&& other) noexcept;
    TRunLock(const TRunLock&) = delete;
    TRunLock& operator=(const TRunLock&) = delete;

    [[nodiscard]] Result Acquire(const QString& path, QString* error = nullptr);
    // True while some running instance holds the lock on `path` (this one included). A file that cannot
    // be opened for the test (another user's) counts as held: nothing of its owner is ever taken away.
    static bool IsLocked(const QString& path);
    // Removes the file and drops the lock; nothing happens when none is held.
    void Release();
    bool IsHeld() const { return m_fd >= 0; }
    QString Path() const { return m_path; }

private:
    int m_fd = -1;
    QString m_path;
};
