#pragma once

#include <QDate>
#include <QDateTime>

#include <atomic>
#include <mutex>

// The time as the program asks it: the machine's, or a moment a test has set. The program makes one for
// the run and hands it to every part that asks the time, so that a test sets the one clock its parts read.
// Read from any thread. A test may stand a clock of its own in for it (one that fails when read).
class TClock
{
public:
    TClock() = default;
    virtual ~TClock() = default;
    // A clock standing at `moment` (see Set).
    explicit TClock(const QDateTime& moment) { Set(moment); }
    TClock(const TClock&) = delete;
    TClock& operator=(const TClock&) = delete;

    // Local time; a moment set is given back as it was set (its zone or offset kept).
    virtual QDateTime Now() const;
    // The same moment in UTC.
    virtual QDateTime NowUtc() const;
    // The date of Now().
    QDate Today() const { return Now().date(); }

    // The clock stands at `moment` until it is set again; an invalid moment gives it back the machine's time.
    void Set(const QDateTime& moment);

    // The machine's clock, which nothing sets: what a part built without the program's clock reads (a tool,
    // a test of the part alone).
    static const TClock& Machine();
    // The clock given, or the machine's where none was (null).
    static const TClock& Of(const TClock* clock) { return clock ? *clock : Machine(); }

private:
    // Read without the lock on every call: the machine's time costs no lock.
    std::atomic<bool> m_set {false};
    mutable std::mutex m_lock;
    QDateTime m_moment;
};
