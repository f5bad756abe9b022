#pragma once

#include "wthread.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QVariant>

#include <stdexcept>

class TTask;
class TWCThread;
struct TTaskCore;

// A refused operation of the task framework (a start while destroying, a foreign change of Param).
class ETaskError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// What a task run reports: made by the sender, freed by whoever holds it last.
struct TTaskMessage
{
    TWCThread* Target = nullptr; // the component whose worker receives the results; none = the main thread
    std::shared_ptr<TTaskCore> Task;
    quint16 Msg = 0;
    QVariant Param;
    // Set when an exception escaped OnExecute: its class and message. Empty for a normal end.
    QString Error;
};

std::shared_ptr<TTaskMessage> NewMessage(TWCThread* target, TTask* task, quint16 msg, const QVariant& param);

// The life of one task. Written by both threads without a lock, so every step is atomic: the main thread
// only ever moves a task to Destroying, the worker to Running, Finished and FinishedAfterDestroy.
enum class TTaskState : quint8 {
    Idle = 0,
    Running = 1,
    Finished = 2,
    Destroying = 3,
    FinishedAfterDestroy = 4,
};

// The task's side that its worker may still hold after the task object is gone.
struct TTaskCore
{
    std::atomic<TTaskState> State {TTaskState::Idle};
    std::atomic<bool> Stop {false};
    std::atomic<TTask*> Task {nullptr};
    std::atomic<TWCThread*> RunTarget {nullptr};
    bool InRun = false; // OnExecute is being called; guarded by Lock
    std::mutex Lock; // the execute handler, the task pointer's release and the wait for the end of a run
    std::condition_variable RunEnded;
};

// The worker of a TWCThread: runs the starts it receives, one at a time, and takes the results of tasks of
// other components that chose it as their target.
class TTaskThread : public TWThread
{
    Q_OBJECT
public:
    TTaskThread(TWCThread* component, const QString& name);
    ~TTaskThread() override;

protected:
    void DispatchThreadMessage(const TThreadMessage& message) override;

private:
    void WMTaskStart(const TThreadMessage& message);
    void WMTaskFinish(const TThreadMessage& message);
    void WMTaskProgress(const TThreadMessage& message);
    void WMTaskMessage(const TThreadMessage& message);

    TWCThread* m_component;
};

// The task list of a component; the list does not own its tasks.
class TOwnedList : public QList<TTask*>
{
public:
    explicit TOwnedList(TWCThread* owner)
        : m_owner(owner)
    {
    }
    TWCThread* Owner() const { return m_owner; }

private:
    TWCThread* m_owner;
};

// Long work off the main thread: OnExecute runs in the worker of the task's component, OnProgress, OnMessage
// and OnFinish in the thread that created the component (or in the worker of the target component given to
// START). The task belongs to its component as a child object, so a component destroys its tasks.
class TTask : public QObject
{
    Q_OBJECT
public:
    using ExecuteHandler = std::function<void(TTask* sender, quint16 msg, QVariant& param)>;
    using ProgressHandler = std::function<void(TTask* sender, quint16 msg, quint16 value)>;
    using MessageHandler = std::function<void(TTask* sender, quint16 msg, const QVariant& param)>;

    explicit TTask(TWCThread* component, const QString& name = {});
    ~TTask() override;

    void SetOnExecute(ExecuteHandler handler);
    void SetOnProgress(ProgressHandler handler) { m_onProgress = std::move(handler); }
    void SetOnMessage(MessageHandler handler) { m_onMessage = std::move(handler); }
    void SetOnFinish(MessageHandler handler) { m_onFinish = std::move(handler); }

    // True when the start was queued. Throws ETaskError "<name> cannot start while destroying.".
    [[nodiscard]] bool START();
    [[nodiscard]] bool START(const QVariant& param);
    [[nodiscard]] bool START(quint16 msg, const QVariant& param);
    // The finish (and the messages of the run) go to the worker of `thread` instead of the main thread.
    [[nodiscard]] bool START(TWCThread* thread, quint16 msg, const QVariant& param);

    // From OnExecute: a message for OnMessage. Ignored while the task is being destroyed.
    void PostMessage(quint16 msg, const QVariant& param);

    bool GetIsRunning() const { return State() == TTaskState::Running; }
    // Long OnExecute handlers poll this and return early.
    bool GetTerminated() const;
    TTaskState State() const { return m_core->State.load(); }

    // The task is about to go: its run is told to stop and will deliver no finish.
    void PreDestroy();
    // Leaves the old component's list and joins the new one's; none detaches the task.
    void SetParent(TWCThread* component);
    TWCThread* Parent() const { return m_parent; }

    // While OnFinish runs: the error of an exception that escaped OnExecute, empty after a normal end.
    QString ErrorText() const { return m_errorText; }

    int Tag = 0;

private:
    friend class TWCThread;
    friend class TTaskThread;
    friend std::shared_ptr<TTaskMessage> NewMessage(TWCThread*, TTask*, quint16, const QVariant&);
    [[nodiscard]] bool start(TWCThread* target, quint16 msg, const QVariant& param);
    void DoFinish(quint16 msg, const QVariant& param, const QString& error);
    void DoProgress(quint16 msg, quint16 value);
    void DoMessage(quint16 msg, const QVariant& param);

    std::shared_ptr<TTaskCore> m_core;
    ExecuteHandler m_onExecute; // guarded by m_core->Lock
    ProgressHandler m_onProgress;
    MessageHandler m_onMessage;
    MessageHandler m_onFinish;
    TWCThread* m_parent = nullptr;
    QString m_errorText;
};

// A component owning one worker thread and a list of tasks that it runs one after another, in the order in
// which they were started.
class TWCThread : public QObject
{
    Q_OBJECT
public:
    // With `autoStart` the worker starts at once; otherwise at StartThread() or the first post.
    explicit TWCThread(const QString& name, QObject* owner = nullptr, bool autoStart = true);
    // Tells the running task to stop, ends the worker and waits for it at most DestroyTimeout() ms. A worker
    // still busy after that is abandoned, with the running task, rather than freed under it.
    ~TWCThread() override;

    [[nodiscard]] bool StartThread();
    bool PostToThreadMessage(const TThreadMessage& message);
    void PostMessageFromThread(const TThreadMessage& message);

    // Tells the running task to stop and waits until its OnExecute has returned, at most `ms` milliseconds.
    // That run delivers no OnFinish. Queued starts are not touched.
    void FinishAllTasks(int ms);
    // Ends the worker now, as destruction does: starts still queued never run, a running one is told to stop
    // and waited for (bounded by DestroyTimeout). For owners whose handlers reach members that are destroyed
    // before the component itself; the component takes no further posts afterwards.
    void StopWorker();

    TTask* GetRunningTask() const;
    // A task runs or a start waits for the worker: what the component will still do with shared state.
    bool Busy() const { return m_queuedStarts.load() > 0 || GetRunningTask() != nullptr; }
    TTask* GetTask(int index) const { return m_tasks.value(index); }
    const TOwnedList& Tasks() const { return m_tasks; }

    QVariant Param() const;
    // Throws ETaskError when a task runs and the caller is not the worker.
    void SetParam(const QVariant& value);

    bool AutoStart() const { return m_autoStart; }
    void SetAutoStart(bool value);
    QThread::Priority GetThreadPriority() const;
    void SetThreadPriority(QThread::Priority priority);
    quint32 GetAffinityMask() const;
    void SetAffinityMask(quint32 mask);

    int DestroyTimeout() const { return m_destroyTimeout; }
    void SetDestroyTimeout(int ms) { m_destroyTimeout = ms; }

    TTaskThread* Worker() const { return m_worker.load(); }

    // After a delivered finish, when no task of the component runs and no start waits.
    std::function<void(TWCThread* sender)> OnAllTasksFinished;

private:
    friend class TTask;
    friend class TTaskThread;
    void OnReceive(TWThread* sender, const TThreadMessage& message);
    void deliverFinish(const TThreadMessage& message);
    void addTask(TTask* task);
    void removeTask(TTask* task);

    std::atomic<bool> m_terminated {false};
    bool m_abandoned = false; // the worker outlived the destroy timeout and was left running
    std::atomic<TTaskThread*> m_worker {nullptr};
    std::mutex m_workerLock;
    std::atomic<int> m_queuedStarts {0};
    TOwnedList m_tasks {this};
    mutable std::mutex m_paramLock;
    QVariant m_param;
    bool m_autoStart = true;
    QThread::Priority m_priority = QThread::NormalPriority;
    quint32 m_affinity = 0;
    int m_destroyTimeout = 30000;
};
