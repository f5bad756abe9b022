/*
 * Runs a thread with its own Qt event loop and passes messages both ways as queued calls. Posts to
 * the worker go to a receiver object on the worker's stack; messages back go to the window object
 * in the creating thread. The worker announces its loop with Ready, and only when the window's
 * thread handles that message are the held posts passed on, so that thread must process events.
 * Once the terminated flag is set, both directions drop what is still queued.
 */
#include "wthread.h"

#include <QTimer>

#include <pthread.h>
#include <sched.h>

using namespace Qt::StringLiterals;

void TWEvent::SetEvent()
{
    {
        // The signal stays until a wait takes it, and two signals before a wait count as one.
        std::lock_guard lock(m_mutex);
        m_signalled = true;
    }
    m_cv.notify_all();
}

// A successful wait resets the flag under the lock, so one signal lets one waiter through although
// all are woken. With 0 it only polls, and a timeout leaves the flag alone.
bool TWEvent::WaitFor(int ms)
{
    std::unique_lock lock(m_mutex);
    const auto signalled = [this] { return m_signalled; };
    bool ok = true;
    if (ms < 0)
        m_cv.wait(lock, signalled);
    else
        ok = m_cv.wait_for(lock, std::chrono::milliseconds(ms), signalled);
    if (ok)
        m_signalled = false;
    return ok;
}

TWThread::TWThread(int value, const QString& name)
    : m_value(value)
    , m_name(name.isEmpty() ? u"Thread"_s : name)
    , m_window(std::make_unique<QObject>())
{
    setObjectName(m_name);
}

TWThread::~TWThread()
{
    Terminate();
    wait();
    {
        std::lock_guard lock(m_postLock);
        m_pending.clear();
    }
    // Qt discards calls still queued for a destroyed object, so none of them reaches this thread
    // object later.
    m_window.reset();
}

void TWThread::Resume(QThread::Priority priority)
{
    // The exchange lets only the first call start the thread; the flag is not reset, so an ended
    // worker is not started again.
    if (!m_started.exchange(true))
        start(priority);
}

void TWThread::Terminate()
{
    // The flag first, the wake-up second: the woken loop must see the flag.
    m_terminated = true;
    m_event.SetEvent();
    quit();
}

bool TWThread::ItsMe() const
{
    return m_workerId.load() != nullptr && QThread::currentThreadId() == m_workerId.load();
}

bool TWThread::IsReady() const
{
    std::lock_guard lock(m_postLock);
    return m_ready;
}

bool TWThread::PostToThreadMessage(const TThreadMessage& message)
{
    if (m_terminated)
        return false;
    // Held from the ready check through the hand-over, so the receiver cannot disappear in
    // between. A true result for a held post means accepted, not yet handled.
    std::lock_guard lock(m_postLock);
    if (!m_ready) {
        m_pending.push_back(message);
        return true;
    }
    if (!m_receiver)
        return false;
    deliverToWorker(message);
    return true;
}

bool TWThread::PostToThreadMessage(quint16 msg, quint16 wparam, qint64 lparam)
{
    return PostToThreadMessage(TThreadMessage {msg, wparam, lparam, {}});
}

void TWThread::PostMessageFromThread(const TThreadMessage& message)
{
    QMetaObject::invokeMethod(
        m_window.get(), [this, message] { WWindowProc(message); }, Qt::QueuedConnection);
}

void TWThread::SetOnThreadReceiveMessage(ReceiveHandler handler)
{
    std::lock_guard lock(m_handlerLock);
    m_onReceive = std::move(handler);
}

void TWThread::SetOnTimeout(TimeoutHandler handler)
{
    std::lock_guard lock(m_handlerLock);
    m_onTimeout = std::move(handler);
}

void TWThread::MoveWindowToThread(QThread* thread)
{
    moveToThread(thread);
    m_window->moveToThread(thread);
}

void TWThread::SetTimeout(int ms)
{
    // Sent through the queue because a QTimer may only be started and stopped in its own thread.
    PostToThreadMessage(WMsg::Timeout, 0, ms);
}

void TWThread::SetAffinityMask(quint32 mask)
{
    if (mask == 0)
        return;
    m_affinity = mask;
    if (m_haveNative)
        applyAffinity(mask);
}

void TWThread::applyAffinity(quint32 mask)
{
    cpu_set_t set;
    CPU_ZERO(&set);
    // Each bit stands for one CPU: a mask of 5 selects CPUs 0 and 2.
    for (int cpu = 0; cpu < 32; ++cpu) {
        if (mask & (1u << cpu))
            CPU_SET(cpu, &set);
    }
    if (pthread_setaffinity_np(static_cast<pthread_t>(m_native), sizeof(set), &set) != 0)
        m_affinity = 0;
}

// Positive for a past moment, negative for a future one: two seconds ago gives 2000.
qint64 TWThread::GetMsFromDateTime(const QDateTime& moment)
{
    // The machine's time: a duration, which a stopped test clock would never let grow.
    return moment.msecsTo(QDateTime::currentDateTime());
}

void TWThread::run()
{
    m_workerId = QThread::currentThreadId();
    // Stored before the flag that announces it, since SetAffinityMask uses the handle as soon as
    // the flag is up.
    m_native = static_cast<unsigned long>(pthread_self());
    m_haveNative = true;
    if (const quint32 mask = m_affinity)
        applyAffinity(mask);

    // Created inside run() so that it belongs to the worker thread, and calls queued to it are
    // executed there.
    QObject receiver;
    QTimer idle;
    idle.setSingleShot(true);
    QObject::connect(&idle, &QTimer::timeout, &receiver, [this] { idleTimedOut(); });
    m_idleTimer = &idle;
    m_timeout = GetTimeout();
    if (m_timeout >= 0)
        idle.start(m_timeout);

    try {
        InitThread();
    } catch (...) {
        // A failed set-up must not take the process down; the loop still serves its messages.
    }
    {
        std::lock_guard lock(m_postLock);
        m_receiver = &receiver;
    }
    // Posted after the receiver is set, because the Ready handling clears the held posts whether
    // or not it finds a receiver.
    PostMessageFromThread(TThreadMessage {WMsg::Ready, 0, 0, {}});
    if (!m_terminated)
        exec();
    {
        // From here on posts are refused, before the receiver goes out of scope with this
        // function.
        std::lock_guard lock(m_postLock);
        m_receiver = nullptr;
    }
    m_idleTimer = nullptr;
    try {
        FreeQueue();
        DoneThread();
    } catch (...) {
    }
}

void TWThread::deliverToWorker(const TThreadMessage& message)
{
    QMetaObject::invokeMethod(
        m_receiver, [this, message] { handleInWorker(message); }, Qt::QueuedConnection);
}

void TWThread::handleInWorker(const TThreadMessage& message)
{
    if (m_terminated) {
        quit();
        return;
    }
    // Every message restarts the idle timing.
    if (message.Msg == WMsg::Timeout)
        m_timeout = static_cast<int>(message.LParam);
    // With a timeout of 1000 ms, a message handled at 900 moves the expiry to 1900.
    if (m_idleTimer) {
        if (m_timeout >= 0)
            m_idleTimer->start(m_timeout);
        else
            m_idleTimer->stop();
    }
    // A new timeout has done its work above; its number lies below UserFirst and is not
    // dispatched.
    if (message.Msg < WMsg::UserFirst || message.Msg > WMsg::UserLast)
        return;
    try {
        DispatchThreadMessage(message);
    } catch (...) {
        // One failing handler must not end the worker; it goes on with its next message.
    }
}

void TWThread::idleTimedOut()
{
    if (m_terminated)
        return;
    if (m_directTimeout) {
        try {
            DirectTimeOut();
        } catch (...) {
        }
    } else {
        PostMessageFromThread(TThreadMessage {WMsg::Timeout, 0, m_timeout, {}});
    }
    // The timer is single-shot and is armed again only here, so the next interval begins after
    // DirectTimeOut() has returned.
    if (m_idleTimer && m_timeout >= 0)
        m_idleTimer->start(m_timeout);
}

void TWThread::DispatchThreadMessage(const TThreadMessage&) { }

void TWThread::WWindowProc(const TThreadMessage& message)
{
    if (m_terminated)
        return;
    if (message.Msg == WMsg::Timeout) {
        DoTimeout(message.LParam);
    } else if (message.Msg == WMsg::Ready) {
        // Held posts are queued under the lock, so a newer post cannot overtake them.
        std::lock_guard lock(m_postLock);
        m_ready = true;
        if (m_receiver) {
            for (const TThreadMessage& pending : m_pending)
                deliverToWorker(pending);
        }
        m_pending.clear();
    } else if (message.Msg >= WMsg::UserFirst && message.Msg <= WMsg::UserLast) {
        DoThreadReceiveMessage(message);
    }
}

void TWThread::DoThreadReceiveMessage(const TThreadMessage& message)
{
    // The handler is copied and called outside the lock, so it may itself set a new handler
    // without blocking on the mutex.
    ReceiveHandler handler;
    {
        std::lock_guard lock(m_handlerLock);
        handler = m_onReceive;
    }
    if (handler)
        handler(this, message);
}

void TWThread::DoTimeout(qint64 value)
{
    TimeoutHandler handler;
    {
        std::lock_guard lock(m_handlerLock);
        handler = m_onTimeout;
    }
    if (handler)
        handler(this, value);
}
