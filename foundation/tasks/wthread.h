#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QThread>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

struct TTaskMessage;

// Message numbers between a worker and the thread that created it. The numbers keep the old protocol's
// values so that a trace reads the same; they travel as queued calls, not as window messages.
namespace WMsg {
inline constexpr quint16 Timeout = 0x501; // worker -> creator: the idle wait ran out; creator -> worker: new timeout
inline constexpr quint16 Ready = 0x502; // worker -> creator: the worker's loop runs
inline constexpr quint16 UserFirst = 0x510;
inline constexpr quint16 TaskStart = 0x511;
inline constexpr quint16 TaskFinish = 0x512;
inline constexpr quint16 TaskProgress = 0x513;
inline constexpr quint16 TaskMessage = 0x514;
inline constexpr quint16 UserLast = 0x700;
} // namespace WMsg

// One message: a number, a 16-bit first parameter, a 64-bit second one and, for task traffic, the record it
// carries. The record is shared so that whoever drops the message last frees it, exactly once.
struct TThreadMessage
{
    quint16 Msg = 0;
    quint16 WParam = 0;
    qint64 LParam = 0;
    std::shared_ptr<TTaskMessage> Record;
};

// An unnamed auto-reset event, not signalled at creation. Each worker owns one; termination signals it,
// and a handler that must sleep can wait on it to wake as soon as its thread is told to end.
class TWEvent
{
public:
    void SetEvent();
    // True when the event was signalled within `ms` milliseconds (-1: no limit); the event is reset.
    [[nodiscard]] bool WaitFor(int ms);

private:
    std::mutex m_mutex;
    std::condition_variable m_cv;
    bool m_signalled = false;
};

// A worker thread with its own event loop. The object itself, and its "window" (a receiver that lives in the
// creating thread), belong to the thread that created it; messages travel both ways as queued calls. Posts made
// before the worker's loop is ready are kept and handed over, in order, once it is.
class TWThread : public QThread
{
    Q_OBJECT
public:
    using ReceiveHandler = std::function<void(TWThread* sender, const TThreadMessage& message)>;
    using TimeoutHandler = std::function<void(TWThread* sender, qint64 value)>;

    // The worker starts on Resume(): a thread must not run virtual hooks of an object still being built.
    // An empty name becomes "Thread".
    TWThread(int value, const QString& name);
    // Terminates the worker and waits for it without limit; owners that must not hang bound the wait
    // themselves (wait()) before destroying the object. A subclass with virtual hooks ends the worker in its
    // own destructor too (Terminate(); wait();), or the worker could call a hook of a half-destroyed object.
    ~TWThread() override;

    void Resume(QThread::Priority priority = QThread::InheritPriority);

    // Sets the terminated flag, then wakes the worker.
    void Terminate();
    bool GetTerminated() const { return m_terminated.load(); }
    // True when called on the worker thread.
    bool ItsMe() const;
    bool IsReady() const;

    // To the worker's queue. False when terminated or when the worker can no longer take messages.
    bool PostToThreadMessage(const TThreadMessage& message);
    bool PostToThreadMessage(quint16 msg, quint16 wparam, qint64 lparam);
    // From the worker to the creating thread.
    void PostMessageFromThread(const TThreadMessage& message);

    void SetOnThreadReceiveMessage(ReceiveHandler handler);
    void SetOnTimeout(TimeoutHandler handler);
    // When set, an idle timeout calls DirectTimeOut() in the worker instead of notifying the creating thread.
    void SetDirectTimeOut(bool direct) { m_directTimeout = direct; }
    // Idle timeout of the worker in milliseconds (-1: none); sent to the worker, which restarts its timing.
    void SetTimeout(int ms);

    quint32 GetAffinityMask() const { return m_affinity.load(); }
    // 0 is ignored; the mask is kept when the system accepts it, else it becomes 0.
    void SetAffinityMask(quint32 mask);

    // The thread whose event loop receives the worker's messages; the creating thread unless moved here
    // (before the worker starts).
    void MoveWindowToThread(QThread* thread);

    QString Name() const { return m_name; }
    int Value() const { return m_value; }
    TWEvent& Event() { return m_event; }

    // Milliseconds from `moment` to now, rounded.
    static qint64 GetMsFromDateTime(const QDateTime& moment);

protected:
    void run() final;

    virtual int GetTimeout() const { return m_timeout.load(); }
    // Thread messages in WMsg::UserFirst..UserLast, on the worker thread.
    virtual void DispatchThreadMessage(const TThreadMessage& message);
    virtual void DirectTimeOut() { }
    virtual void InitThread() { }
    virtual void DoneThread() { }
    virtual void FreeQueue() { }
    // UserFirst..UserLast arriving from the worker, on the creating thread.
    virtual void DoThreadReceiveMessage(const TThreadMessage& message);
    virtual void DoTimeout(qint64 value);

private:
    void WWindowProc(const TThreadMessage& message);
    void deliverToWorker(const TThreadMessage& message);
    void handleInWorker(const TThreadMessage& message);
    void applyAffinity(quint32 mask);
    void idleTimedOut();

    std::atomic<quint32> m_affinity {0};
    const int m_value;
    const QString m_name;
    std::atomic<bool> m_started {false};

    mutable std::mutex m_postLock; // guards the ready flag, the pending posts and the worker's receiver
    bool m_ready = false;
    std::vector<TThreadMessage> m_pending;
    QObject* m_receiver = nullptr;

    std::unique_ptr<QObject> m_window; // lives in the creating thread
    std::mutex m_handlerLock;
    ReceiveHandler m_onReceive;
    TimeoutHandler m_onTimeout;
    std::atomic<bool> m_directTimeout {false};
    TWEvent m_event;
    std::atomic<int> m_timeout {-1};
    std::atomic<bool> m_terminated {false};
    std::atomic<Qt::HANDLE> m_workerId {nullptr};
    std::atomic<bool> m_haveNative {false};
    unsigned long m_native = 0;
    class QTimer* m_idleTimer = nullptr; // lives in the worker, only while it runs
};
