#pragma once

#include <QString>

#include <sys/types.h>

// Another process that holds the single-instance lock on `path` until it is stopped or killed, standing in
// for a second running instance of the program.
class LockHolder
{
public:
    explicit LockHolder(const QString& path);
    ~LockHolder();
    LockHolder(const LockHolder&) = delete;
    LockHolder& operator=(const LockHolder&) = delete;

    // True once the other process holds the lock.
    bool holding() const { return m_holding; }
    // Ends the other process with SIGKILL, as a crash would, and reaps it.
    void crash();

private:
    pid_t m_pid = -1;
    int m_release = -1;
    bool m_holding = false;
};
