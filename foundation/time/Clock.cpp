/*
 * Gives the machine's time unless a moment is set, with an atomic flag that spares readers the
 * mutex while none is.
 */
#include "Clock.h"

QDateTime TClock::Now() const
{
    if (!m_set.load(std::memory_order_acquire))
        return QDateTime::currentDateTime();
    std::lock_guard lock(m_lock);
    // Checked again under the lock, as Set may have cleared the moment since the flag was read.
    return m_moment.isValid() ? m_moment : QDateTime::currentDateTime();
}

QDateTime TClock::NowUtc() const
{
    if (!m_set.load(std::memory_order_acquire))
        return QDateTime::currentDateTimeUtc();
    std::lock_guard lock(m_lock);
    return m_moment.isValid() ? m_moment.toUTC() : QDateTime::currentDateTimeUtc();
}

void TClock::Set(const QDateTime& moment)
{
    std::lock_guard lock(m_lock);
    m_moment = moment;
    m_set.store(moment.isValid(), std::memory_order_release);
}

const TClock& TClock::Machine()
{
    static const TClock machine;
    return machine;
}
