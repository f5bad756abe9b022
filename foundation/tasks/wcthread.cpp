/*
 * Runs queued work on a component's single worker thread and brings the results back to the
 * component's thread, or to the worker of another component named at the start. A start wraps the
 * task's shared core in a record and posts it; the worker calls the execute handler, then posts
 * the same record back as the finish. Both sides share the core's state, stop flag and lock, and
 * the core is reference counted so that it can outlive the task object. To end a run, the state
 * moves to Destroying first, and only then does the caller wait, with a bound, for the handler to
 * return.
 */
#include "wcthread.h"

#include "Unit_Log.h"

#include <QDeadlineTimer>

using namespace Qt::StringLiterals;

// The record holds the task's core, not the task itself, so a message still queued when the task
// is destroyed finds a null pointer there. A null task gives a record without a core.
std::shared_ptr<TTaskMessage> NewMessage(TWCThread* target, TTask* task, quint16 msg, const QVariant& param)
{
    auto record = std::make_shared<TTaskMessage>();
    record->Target = target;
    record->Task = task ? task->m_core : nullptr;
    record->Msg = msg;
    record->Param = param;
    return record;
}

namespace {

// Null for an empty record, for one without a core, and for a task whose destructor has already
// cleared the pointer; callers then skip the delivery.
TTask* liveTask(const std::shared_ptr<TTaskMessage>& record)
{
    return record && record->Task ? record->Task->Task.load() : nullptr;
}

} // namespace

// ---------------------------------------------------------------------------------------------------- TTask

TTask::TTask(TWCThread* component, const QString& name)
    : m_core(std::make_shared<TTaskCore>())
{
    m_core->Task = this;
    setObjectName(name);
    SetParent(component);
}

TTask::~TTask()
{
    // The stop flag must be up before the wait below, so that a handler polling GetTerminated()
    // can return early.
    PreDestroy();
    // A task deleted on its own worker must not wait: InRun falls only after the handler returns,
    // so the wait would use up its whole bound.
    const bool onOwnWorker = m_parent && m_parent->Worker() && m_parent->Worker()->ItsMe();
    const int bound = m_parent ? m_parent->DestroyTimeout() : 30000;
    {
        // A run still going calls back into this object: let it end first (bounded), and make sure no
        // queued start picks the object up afterwards.
        std::unique_lock lock(m_core->Lock);
        if (!onOwnWorker)
            m_core->RunEnded.wait_for(lock, std::chrono::milliseconds(bound), [this] { return !m_core->InRun; });
        // Cleared under the lock that WMTaskStart holds while it reads the pointer and sets InRun.
        // A queued start therefore either finds null or has already shown its run to the wait
        // above.
        m_core->Task = nullptr;
    }
    if (m_parent)
        m_parent->removeTask(this);
}

void TTask::SetOnExecute(ExecuteHandler handler)
{
    // WMTaskStart copies the handler under this lock, so a change made during a run counts from
    // the next start the worker takes up.
    std::lock_guard lock(m_core->Lock);
    m_onExecute = std::move(handler);
}

bool TTask::START()
{
    return start(nullptr, 0, QVariant());
}

bool TTask::START(const QVariant& param)
{
    return start(nullptr, 0, param);
}

bool TTask::START(quint16 msg, const QVariant& param)
{
    return start(nullptr, msg, param);
}

bool TTask::START(TWCThread* thread, quint16 msg, const QVariant& param)
{
    return start(thread, msg, param);
}

bool TTask::start(TWCThread* target, quint16 msg, const QVariant& param)
{
    if (State() == TTaskState::Destroying)
        throw ETaskError(QString(u"%1 cannot start while destroying."_s).arg(objectName()).toStdString());
    // A stop request left from an earlier run would otherwise make GetTerminated() true in the new
    // one.
    m_core->Stop = false;
    if (!m_parent)
        return false;
    TWCThread* component = m_parent;
    // Counted before the post, because the worker may take the message and count it down before
    // the post returns. Counting afterwards could take the number from 0 to -1.
    ++component->m_queuedStarts;
    if (!component->PostToThreadMessage(TThreadMessage {WMsg::TaskStart, 0, 0, NewMessage(target, this, msg, param)})) {
        --component->m_queuedStarts;
        return false;
    }
    return true;
}

void TTask::PostMessage(quint16 msg, const QVariant& param)
{
    if (State() == TTaskState::Destroying)
        return;
    // WMTaskStart sets the target when it takes up a run. With a target the message passes through
    // that component's worker queue; without one it goes through the own worker's window to
    // OnReceive.
    TWCThread* target = m_core->RunTarget.load();
    const TThreadMessage message {WMsg::TaskMessage, 0, 0, NewMessage(target, this, msg, param)};
    if (target)
        target->PostToThreadMessage(message);
    else if (m_parent)
        m_parent->PostMessageFromThread(message);
}

bool TTask::GetTerminated() const
{
    const TTaskState state = State();
    return state == TTaskState::Destroying || state == TTaskState::FinishedAfterDestroy || m_core->Stop.load();
}

void TTask::PreDestroy()
{
    m_core->State = TTaskState::Destroying;
    m_core->Stop = true;
}

// List and QObject parent change together: StopWorker and GetRunningTask go by the list, while the
// QObject parent decides who deletes the task.
void TTask::SetParent(TWCThread* component)
{
    if (component == m_parent)
        return;
    if (m_parent)
        m_parent->removeTask(this);
    m_parent = component;
    setParent(component);
    if (component)
        component->addTask(this);
}

void TTask::DoFinish(quint16 msg, const QVariant& param, const QString& error)
{
    // A finish may already be queued when the task is moved to Destroying. It is swallowed here,
    // and only the state is closed.
    TTaskState state = State();
    if (state == TTaskState::Destroying) {
        m_core->State.compare_exchange_strong(state, TTaskState::FinishedAfterDestroy);
        return;
    }
    if (state == TTaskState::FinishedAfterDestroy || !m_onFinish)
        return;
    // The worker has already marked the run finished; a later run of the same task may be going by now,
    // and its state must not be overwritten from here.
    m_errorText = error;
    m_onFinish(this, msg, param);
    m_errorText.clear();
}

void TTask::DoProgress(quint16 msg, quint16 value)
{
    if (State() != TTaskState::Destroying && m_onProgress)
        m_onProgress(this, msg, value);
}

void TTask::DoMessage(quint16 msg, const QVariant& param)
{
    if (State() != TTaskState::Destroying && m_onMessage)
        m_onMessage(this, msg, param);
}

// ---------------------------------------------------------------------------------------------- TTaskThread

TTaskThread::TTaskThread(TWCThread* component, const QString& name)
    : TWThread(0, name)
    , m_component(component)
{
}

TTaskThread::~TTaskThread()
{
    Terminate();
    wait();
}

// Starts come from the worker's own component. The other numbers arrive here when a task was
// started with this worker's component as its target, so its callbacks run on this thread.
void TTaskThread::DispatchThreadMessage(const TThreadMessage& message)
{
    switch (message.Msg) {
    case WMsg::TaskStart:
        WMTaskStart(message);
        break;
    case WMsg::TaskFinish:
        WMTaskFinish(message);
        break;
    case WMsg::TaskProgress:
        WMTaskProgress(message);
        break;
    case WMsg::TaskMessage:
        WMTaskMessage(message);
        break;
    default:
        break;
    }
}

void TTaskThread::WMTaskStart(const TThreadMessage& message)
{
    const std::shared_ptr<TTaskMessage> record = message.Record;
    if (!record || !record->Task)
        return;
    // Balances the increment in TTask::start ahead of the returns below, so that a dropped start
    // does not keep Busy() true.
    --m_component->m_queuedStarts;
    const std::shared_ptr<TTaskCore> core = record->Task;

    TTask* task = nullptr;
    TTask::ExecuteHandler handler;
    {
        std::lock_guard lock(core->Lock);
        task = core->Task.load();
        if (!task)
            return;
        TTaskState state = core->State.load();
        if (state == TTaskState::Destroying) {
            // Told to go before this run began: nothing runs and nothing is delivered.
            core->State = TTaskState::FinishedAfterDestroy;
            core->RunEnded.notify_all();
            return;
        }
        // The swap starts from the state just read, be it Idle, Finished or FinishedAfterDestroy,
        // so a task can run again after an earlier end. It fails when another thread changed the
        // state in between, and the run is dropped.
        if (!core->State.compare_exchange_strong(state, TTaskState::Running)) {
            core->State = TTaskState::FinishedAfterDestroy;
            core->RunEnded.notify_all();
            return;
        }
        // A start taken just as the component began to end would run untold to stop: the end told only the
        // runs it saw, and would wait its whole bound for this one. The end sets its flag before it looks at
        // the runs, this run is marked before it looks at the flag, so one of the two always sees the other.
        if (m_component->m_terminated.load()) {
            core->State = TTaskState::FinishedAfterDestroy;
            core->RunEnded.notify_all();
            return;
        }
        // Set in the same locked stretch as the null check on the task pointer, so the destructor
        // cannot release the task between that check and the call.
        core->InRun = true;
        core->RunTarget = record->Target;
        handler = task->m_onExecute;
    }

    // The handler gets this copy by reference, and what it leaves there becomes the parameter of
    // OnFinish: started with 5 and set to 7, the finish carries 7, even if the handler throws
    // afterwards.
    QVariant param = record->Param;
    QString error;
    const QString taskName = task->objectName();
    try {
        // Without a handler the run ends at once as a normal finish, with the parameter unchanged.
        if (handler)
            handler(task, record->Msg, param);
    } catch (const std::exception& e) {
        // An escaped exception ends the run but not the worker. The text travels in the record,
        // and ErrorText() returns it while OnFinish runs.
        error = ExceptionClassName(e) + u": "_s + ExceptionMessage(e);
        Log(taskName + u".OnExecute"_s, e, u"Errors"_s);
    } catch (...) {
        error = u"unknown exception"_s;
        ::Log(taskName + u".OnExecute Exception! unknown exception"_s, u"Errors"_s);
    }

    // From here on the task object may be gone (its owner waited for this run only); use the core alone.
    TTaskState state = TTaskState::Running;
    // The swap fails when the run was moved to Destroying meanwhile. Such a run posts no finish,
    // so neither OnFinish nor OnAllTasksFinished follows from it.
    const bool cancelled = !core->State.compare_exchange_strong(state, TTaskState::Finished);
    if (cancelled)
        core->State = TTaskState::FinishedAfterDestroy;
    {
        // The state is stored before this lock is taken. A waiter in FinishAllTasks thus either
        // sees the new state when it checks or is already waiting when the notification comes.
        std::lock_guard lock(core->Lock);
        core->InRun = false;
    }
    core->RunEnded.notify_all();
    if (cancelled)
        return;

    // The start's record is reused, so OnFinish gets the message number given to START: a start
    // with 7 finishes with 7.
    record->Param = param;
    record->Error = error;
    if (record->Target) {
        record->Target->PostToThreadMessage(TThreadMessage {WMsg::TaskFinish, 0, 0, record});
        // The own component still has to learn that a run ended. The empty record delivers no
        // second OnFinish and only leads deliverFinish to its OnAllTasksFinished check.
        PostMessageFromThread(TThreadMessage {WMsg::TaskFinish, 0, 0, {}});
    } else {
        PostMessageFromThread(TThreadMessage {WMsg::TaskFinish, 0, 0, record});
    }
}

void TTaskThread::WMTaskFinish(const TThreadMessage& message)
{
    if (TTask* task = liveTask(message.Record))
        task->DoFinish(message.Record->Msg, message.Record->Param, message.Record->Error);
}

void TTaskThread::WMTaskProgress(const TThreadMessage& message)
{
    if (TTask* task = liveTask(message.Record))
        task->DoProgress(message.Record->Msg, static_cast<quint16>(message.Record->Param.toInt()));
}

void TTaskThread::WMTaskMessage(const TThreadMessage& message)
{
    if (TTask* task = liveTask(message.Record))
        task->DoMessage(message.Record->Msg, message.Record->Param);
}

// ------------------------------------------------------------------------------------------------ TWCThread

TWCThread::TWCThread(const QString& name, QObject* owner, bool autoStart)
    : QObject(owner)
    , m_autoStart(autoStart)
{
    setObjectName(name);
    if (m_autoStart)
        m_autoStart = StartThread();
}

TWCThread::~TWCThread()
{
    StopWorker();
    // Each task forgets its parent here, because the QObject base deletes the child tasks later,
    // when the members that removeTask needs are already gone.
    const TOwnedList tasks = m_tasks;
    m_tasks.clear();
    for (TTask* task : tasks) {
        task->m_parent = nullptr;
        bool inRun = false;
        {
            std::lock_guard lock(task->m_core->Lock);
            inRun = task->m_core->InRun;
        }
        // Taken out of the object tree, the task is not deleted by the base destructor while the
        // abandoned worker is still in its handler.
        if (m_abandoned && inRun)
            task->setParent(nullptr);
    }
}

void TWCThread::StopWorker()
{
    m_terminated = true;
    // A running task is told to stop, so that the bounded wait below is normally short.
    for (TTask* task : std::as_const(m_tasks)) {
        // Only a run still going: one that ended (or was dropped) meanwhile is not left marked as going.
        TTaskState running = TTaskState::Running;
        if (task->m_core->State.compare_exchange_strong(running, TTaskState::Destroying))
            task->m_core->Stop = true;
    }
    // Taking the pointer out makes a second call find null, as when the destructor follows an
    // explicit StopWorker().
    if (TTaskThread* worker = m_worker.exchange(nullptr)) {
        worker->Terminate();
        if (worker->wait(QDeadlineTimer(m_destroyTimeout))) {
            delete worker;
        } else {
            // Freeing a thread that still runs would pull the objects from under its handler. Keep the
            // thread object and the running task alive instead; the process is usually on its way out.
            m_abandoned = true;
            XLog(objectName() + u": поток задач не завершился за "_s + QString::number(m_destroyTimeout)
                    + u" мс и оставлен"_s,
                u"Errors"_s);
        }
    }
}

// Several threads may need the worker at once: the lock lets one create it and the others find it.
// After StopWorker() the answer is false.
bool TWCThread::StartThread()
{
    if (m_terminated)
        return false;
    std::lock_guard lock(m_workerLock);
    if (!m_worker) {
        auto* worker = new TTaskThread(this, objectName());
        // Results are delivered in the component's own thread, whichever thread first needed the worker.
        if (QThread::currentThread() != thread())
            worker->MoveWindowToThread(thread());
        worker->SetOnThreadReceiveMessage(
            [this](TWThread* sender, const TThreadMessage& message) { OnReceive(sender, message); });
        if (m_affinity != 0)
            worker->SetAffinityMask(m_affinity);
        worker->Resume(m_priority);
        // Published last, since posts read the pointer without the lock and must meet a worker
        // whose window, handler and affinity are set.
        m_worker = worker;
    }
    return m_worker.load() != nullptr;
}

bool TWCThread::PostToThreadMessage(const TThreadMessage& message)
{
    if (m_terminated)
        return false;
    if (!m_worker && !StartThread())
        return false;
    TTaskThread* worker = m_worker.load();
    return worker && worker->PostToThreadMessage(message);
}

// Unlike PostToThreadMessage, this does not create a worker; without one the message is dropped.
void TWCThread::PostMessageFromThread(const TThreadMessage& message)
{
    if (m_terminated)
        return;
    if (TTaskThread* worker = m_worker.load())
        worker->PostMessageFromThread(message);
}

void TWCThread::FinishAllTasks(int ms)
{
    if (!m_worker)
        return;
    TTask* task = GetRunningTask();
    if (!task)
        return;
    // An own reference keeps the lock and the condition alive should the task object go during the
    // wait.
    const std::shared_ptr<TTaskCore> core = task->m_core;
    TTaskState state = TTaskState::Running;
    // Only a run that is still going is cancelled; one that ended meanwhile keeps its finish.
    if (!core->State.compare_exchange_strong(state, TTaskState::Destroying))
        return;
    core->Stop = true;
    std::unique_lock lock(core->Lock);
    // The worker moves the state on from Destroying once the handler has returned, which ends the
    // wait. A negative bound counts as 0: the run is told to stop, but not waited for.
    core->RunEnded.wait_for(
        lock, std::chrono::milliseconds(qMax(ms, 0)), [&core] { return core->State.load() != TTaskState::Destroying; });
}

// A run already told to stop is in Destroying and is not reported, even while its handler is still
// returning.
TTask* TWCThread::GetRunningTask() const
{
    for (TTask* task : m_tasks) {
        if (task->GetIsRunning())
            return task;
    }
    return nullptr;
}

QVariant TWCThread::Param() const
{
    std::lock_guard lock(m_paramLock);
    return m_param;
}

void TWCThread::SetParam(const QVariant& value)
{
    // The worker itself may change the value during a run, so a handler can use it to pass data
    // on; other callers must wait until no task runs.
    TTaskThread* worker = m_worker.load();
    if (!(worker && worker->ItsMe()) && GetRunningTask())
        throw ETaskError("Can't change Param from a other threads while the task is running.");
    std::lock_guard lock(m_paramLock);
    if (m_param != value)
        m_param = value;
}

void TWCThread::SetAutoStart(bool value)
{
    m_autoStart = value;
    // The flag keeps the outcome, not the wish: it falls back to false when the worker cannot be
    // started.
    if (value)
        m_autoStart = StartThread();
}

QThread::Priority TWCThread::GetThreadPriority() const
{
    if (TTaskThread* worker = m_worker.load())
        return worker->priority();
    return m_priority;
}

void TWCThread::SetThreadPriority(QThread::Priority priority)
{
    // Remembered for a worker not yet created, because QThread accepts setPriority only while the
    // thread runs.
    m_priority = priority;
    if (TTaskThread* worker = m_worker.load(); worker && worker->isRunning())
        worker->setPriority(priority);
}

quint32 TWCThread::GetAffinityMask() const
{
    if (TTaskThread* worker = m_worker.load())
        return worker->GetAffinityMask();
    return m_affinity;
}

void TWCThread::SetAffinityMask(quint32 mask)
{
    m_affinity = mask;
    if (TTaskThread* worker = m_worker.load())
        worker->SetAffinityMask(mask);
}

void TWCThread::OnReceive(TWThread*, const TThreadMessage& message)
{
    switch (message.Msg) {
    case WMsg::TaskFinish:
        deliverFinish(message);
        break;
    case WMsg::TaskProgress:
        if (TTask* task = liveTask(message.Record))
            task->DoProgress(message.Record->Msg, static_cast<quint16>(message.Record->Param.toInt()));
        break;
    case WMsg::TaskMessage:
        if (TTask* task = liveTask(message.Record))
            task->DoMessage(message.Record->Msg, message.Record->Param);
        break;
    default:
        break;
    }
}

void TWCThread::deliverFinish(const TThreadMessage& message)
{
    if (TTask* task = liveTask(message.Record))
        task->DoFinish(message.Record->Msg, message.Record->Param, message.Record->Error);
    // Checked after OnFinish, which may start more work: if it starts another task, the queued
    // count is 1 and the notice waits for that task's finish.
    if (OnAllTasksFinished && !m_terminated && m_queuedStarts.load() == 0 && !GetRunningTask())
        OnAllTasksFinished(this);
}

void TWCThread::addTask(TTask* task)
{
    if (!m_tasks.contains(task))
        m_tasks.append(task);
}

void TWCThread::removeTask(TTask* task)
{
    m_tasks.removeAll(task);
}
