/*
 * Exercises tasks whose handlers run one after another in a component's single worker thread, and
 * then the idle timeout of the thread class and the one-shot worker job. START queues a run, the
 * worker calls OnExecute, and messages and finishes travel back through the event loop to the main
 * thread or to another component's worker. That is why the tests wait with WaitFor before they
 * check results. Semaphores and atomic flags hold a run at a known point, so that the main thread
 * can act while it is inside its handler.
 */
#include "TWorkerJob.h"
#include "wcthread.h"

#include "TempHome.h"
#include "Unit_Log.h"
#include "WaitFor.h"

#include <QElapsedTimer>
#include <QFile>
#include <QMutex>
#include <QStringList>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <semaphore>

using namespace Qt::StringLiterals;

namespace {

// What the handlers saw, in order; written from the worker and the main thread.
struct Trace
{
    QMutex lock;
    QStringList events;
    void add(const QString& event)
    {
        QMutexLocker guard(&lock);
        events.append(event);
    }
    // Returns a copy, so the caller can filter it without the lock while the handlers go on
    // adding.
    QStringList all()
    {
        QMutexLocker guard(&lock);
        return events;
    }
    int count(const QString& event)
    {
        QMutexLocker guard(&lock);
        return int(events.count(event));
    }
};

} // namespace

// Starts posted at once after the component is made reach a worker that is not ready yet; they must run one at
// a time in posting order, and their messages and finishes arrive in that order too.
TEST(TaskFramework, StartsRunOneAtATimeInPostingOrderEvenBeforeTheWorkerIsReady)
{
    TWCThread component(u"wcthrd"_s);
    ASSERT_NE(component.Worker(), nullptr);
    // The component is declared earlier and so destroyed later than this pointer; the handlers
    // therefore keep their own reference to the trace.
    auto trace = std::make_shared<Trace>();
    std::atomic<int> inside {0};
    std::atomic<bool> overlapped {false};

    std::vector<TTask*> tasks;
    for (int i = 0; i < 3; ++i) {
        auto* task = new TTask(&component, u"task%1"_s.arg(i));
        task->SetOnExecute([&, trace](TTask* sender, quint16 msg, QVariant&) {
            // A value above 1 means that another run is still between this line and the decrement.
            // The flag is never reset, so one overlap is enough to fail the test.
            if (++inside > 1)
                overlapped = true;
            trace->add(u"run %1/%2"_s.arg(sender->objectName()).arg(msg));
            sender->PostMessage(msg, sender->objectName());
            // Runs 0, 3, 6 and 9 take 20 ms and the others 1 ms. If runs could go side by side, a
            // short one would overtake the long one before it and spoil the order.
            QThread::msleep(msg % 3 == 0 ? 20 : 1);
            --inside;
        });
        task->SetOnMessage([trace](TTask*, quint16 msg, const QVariant& param) {
            trace->add(u"message %1/%2"_s.arg(param.toString()).arg(msg));
        });
        task->SetOnFinish([trace](TTask* sender, quint16 msg, const QVariant&) {
            trace->add(u"finish %1/%2"_s.arg(sender->objectName()).arg(msg));
        });
        tasks.push_back(task);
    }

    // The worker reports ready through the event loop, which has not run yet.
    EXPECT_FALSE(component.Worker()->IsReady());
    QStringList expectedRuns;
    QStringList expectedFinishes;
    for (quint16 i = 0; i < 12; ++i) {
        // Task 0 gets runs 0, 3, 6 and 9, task 1 gets 1, 4, 7 and 10, and so on. Order is thus
        // checked across tasks as well as within one, with the run number carried as the message
        // number.
        TTask* task = tasks[i % 3];
        ASSERT_TRUE(task->START(i, QVariant()));
        expectedRuns << u"run %1/%2"_s.arg(task->objectName()).arg(i);
        expectedFinishes << u"finish %1/%2"_s.arg(task->objectName()).arg(i);
    }
    ASSERT_TRUE(WaitFor([&] { return trace->all().filter(u"finish"_s).size() == 12; }));

    EXPECT_FALSE(overlapped.load());
    const QStringList events = trace->all();
    EXPECT_EQ(events.filter(u"run"_s), expectedRuns);
    EXPECT_EQ(events.filter(u"finish"_s), expectedFinishes);
    // Each run's message is delivered before its finish.
    for (quint16 i = 0; i < 12; ++i) {
        const QString name = tasks[i % 3]->objectName();
        EXPECT_LT(
            events.indexOf(u"message %1/%2"_s.arg(name).arg(i)), events.indexOf(u"finish %1/%2"_s.arg(name).arg(i)));
    }
}

TEST(TaskFramework, ChangedParameterReachesOnFinishInTheMainThread)
{
    TWCThread component(u"wcthrd"_s);
    TTask task(&component, u"tsk"_s);
    // The parameter is passed by reference, and what the handler leaves in it is what OnFinish
    // receives.
    task.SetOnExecute([](TTask*, quint16, QVariant& param) { param = param.toString() + u" обработано"_s; });
    // Stays invalid until OnFinish assigns it, so its validity serves as the sign of arrival.
    // Plain variables are enough because that handler runs in this same thread.
    QVariant finished;
    Qt::HANDLE finishThread = nullptr;
    task.SetOnFinish([&](TTask*, quint16, const QVariant& param) {
        finished = param;
        finishThread = QThread::currentThreadId();
    });
    ASSERT_TRUE(task.START(u"DT_SEND desc"_s));
    ASSERT_TRUE(WaitFor([&] { return finished.isValid(); }));
    EXPECT_EQ(finished.toString(), u"DT_SEND desc обработано"_s);
    EXPECT_EQ(finishThread, QThread::currentThreadId());
    EXPECT_EQ(task.State(), TTaskState::Finished);
    EXPECT_TRUE(task.ErrorText().isEmpty());
}

// Without a finish after a failed run, callers that re-arm on the finish (the exchange check) would stop for good.
TEST(TaskFramework, ExceptionEscapingOnExecuteStillFinishesWithTheError)
{
    TempHome home;
    StartLog();
    struct Case
    {
        std::function<void()> raise;
        QString error;
    };
    // A standard exception is reported as its type name and text, while a thrown value of another
    // kind has neither and gets a fixed text.
    const Case cases[] = {
        {[] { throw std::runtime_error("нет папки CF2"); }, u"std::runtime_error: нет папки CF2"_s},
        {[] { throw ETaskError("broken"); }, u"ETaskError: broken"_s},
        {[] { throw 42; }, u"unknown exception"_s},
    };
    TWCThread component(u"WCThread"_s);
    TTask task(&component, u"CheckNewDocs"_s);
    for (const Case& c : cases) {
        task.SetOnExecute([&c](TTask*, quint16, QVariant& param) {
            // Set before the throw: the finish must carry 7 and not the starting 0, so a failed
            // run keeps the changes it had already made.
            param = 7;
            c.raise();
        });
        bool finished = false;
        QString error;
        QVariant param;
        task.SetOnFinish([&](TTask* sender, quint16, const QVariant& p) {
            finished = true;
            error = sender->ErrorText();
            param = p;
        });
        ASSERT_TRUE(task.START(1234, 0));
        ASSERT_TRUE(WaitFor([&] { return finished; })) << error.toStdString();
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(param.toInt(), 7);
        EXPECT_EQ(task.State(), TTaskState::Finished);
        // The text can be read inside OnFinish and is empty afterwards, so a handler that needs it
        // later must copy it.
        EXPECT_TRUE(task.ErrorText().isEmpty()) << "the error belongs to the finish that carried it";
    }
    // Read while the writer is still running, so the error must be on the disk without waiting for
    // Stop.
    QFile log(home.path(u"LOG/quillvane-edo.Errors.log"_s));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromUtf8(log.readAll())
                    .contains(u"CheckNewDocs.OnExecute Exception! std::runtime_error: нет папки CF2"_s));
    LogWriter().Stop();
}

TEST(TaskFramework, FinishAllTasksEndsThePollingRunPromptlyAndDeliversNoFinish)
{
    TWCThread component(u"WCThread"_s);
    TTask check(&component, u"CheckNewDocs"_s);
    TTask other(&component, u"other"_s);
    std::atomic<bool> started {false};
    std::atomic<bool> sawTerminated {false};
    check.SetOnExecute([&](TTask* sender, quint16, QVariant&) {
        started = true;
        // The stop is cooperative: the run ends only because the handler looks at the flag, here
        // every 5 ms.
        while (!sender->GetTerminated())
            QThread::msleep(5);
        sawTerminated = true;
    });
    int checkFinishes = 0;
    bool otherFinished = false;
    check.SetOnFinish([&](TTask*, quint16, const QVariant&) { ++checkFinishes; });
    other.SetOnFinish([&](TTask*, quint16, const QVariant&) { otherFinished = true; });

    ASSERT_TRUE(check.START());
    ASSERT_TRUE(WaitFor([&] { return started.load(); }));
    QElapsedTimer clock;
    clock.start();
    // Asks the running task to stop and waits up to 30000 ms for it. Returning in under 10000 ms
    // shows that the wait ends with the run and not with the allowance.
    component.FinishAllTasks(30000);
    EXPECT_LT(clock.elapsed(), 10000) << "must not use up its allowance";
    EXPECT_TRUE(sawTerminated.load());
    EXPECT_EQ(check.State(), TTaskState::FinishedAfterDestroy);

    // A finish of the cancelled run would arrive before the next run's finish.
    ASSERT_TRUE(other.START());
    ASSERT_TRUE(WaitFor([&] { return otherFinished; }));
    EXPECT_EQ(checkFinishes, 0);

    // A task ended that way may run again, and that run finishes normally.
    check.SetOnExecute([](TTask*, quint16, QVariant&) {});
    ASSERT_TRUE(check.START());
    ASSERT_TRUE(WaitFor([&] { return checkFinishes == 1; }));
}

// FinishAllTasks leaves a queued start alone, so an owner tearing down must end the worker itself: a start
// queued behind the running one never runs, and the running one ends before StopWorker returns.
TEST(TaskFramework, StopWorkerDropsQueuedStartsAndWaitsForTheRunningOne)
{
    TWCThread component(u"WCThread"_s);
    TTask check(&component, u"CheckNewDocs"_s);
    std::atomic<int> runs {0};
    std::atomic<bool> release {false};
    std::atomic<bool> inside {false};
    check.SetOnExecute([&](TTask*, quint16, QVariant&) {
        ++runs;
        inside = true;
        // Does not look at the stop request, so the run is sure to outlast FinishAllTasks below
        // and still be going when StopWorker is called.
        while (!release.load())
            QThread::msleep(2);
        // Keeps the handler inside for a while after the release. A StopWorker that did not wait
        // would return during these 50 ms and find the inside flag still set.
        QThread::msleep(50);
        inside = false;
    });
    ASSERT_TRUE(check.START());
    ASSERT_TRUE(WaitFor([&] { return runs.load() == 1; }));
    ASSERT_TRUE(check.START()); // the follow-up, queued behind the running one

    // With an allowance of 0 it does not wait for the blocked handler.
    component.FinishAllTasks(0);
    release = true;
    component.StopWorker();
    EXPECT_FALSE(inside.load()) << "the running handler must have returned";
    // Gives a queued start that had survived the stop time to show itself in the count.
    QThread::msleep(100);
    EXPECT_EQ(runs.load(), 1) << "the queued start must never run";
    EXPECT_FALSE(check.START()) << "a stopped component takes no further starts";
}

TEST(TaskFramework, StartWhileDestroyingIsRefusedWithTheTaskName)
{
    TWCThread component(u"wcthrd1"_s);
    TTask task(&component, u"tskRelayPanelExportToZip"_s);
    // Starts at 0, so the handler blocks until the test releases it, and the task is certain to be
    // running when PreDestroy is called.
    std::binary_semaphore release(0);
    std::atomic<bool> started {false};
    task.SetOnExecute([&](TTask*, quint16, QVariant&) {
        started = true;
        release.acquire();
    });
    ASSERT_TRUE(task.START());
    ASSERT_TRUE(WaitFor([&] { return started.load(); }));
    task.PreDestroy();
    EXPECT_TRUE(task.GetTerminated());
    try {
        (void)task.START();
        FAIL() << "START must refuse";
    } catch (const ETaskError& e) {
        EXPECT_STREQ(e.what(), "tskRelayPanelExportToZip cannot start while destroying.");
    }
    release.release();
    // The refusal lasts until the interrupted run has ended. This state has to be reached before
    // the task can be started again.
    ASSERT_TRUE(WaitFor([&] { return task.State() == TTaskState::FinishedAfterDestroy; }));
    // A permit given in advance: the second run takes it at once and does not block.
    release.release();
    EXPECT_NO_THROW(EXPECT_TRUE(task.START()));
    ASSERT_TRUE(WaitFor([&] { return task.State() == TTaskState::Finished; }));
}

TEST(TaskFramework, FinishGoesToTheTargetComponentsWorker)
{
    TWCThread own(u"own"_s);
    TWCThread target(u"target"_s);
    TTask task(&own, u"tsk"_s);
    task.SetOnExecute([](TTask* sender, quint16, QVariant& param) {
        // The start passes 1, which goes out with the message; the 2 set next goes to the finish.
        // WaitFor looks for that 2.
        sender->PostMessage(5, param);
        param = 2;
    });
    std::atomic<Qt::HANDLE> finishThread {nullptr};
    std::atomic<Qt::HANDLE> messageThread {nullptr};
    std::atomic<Qt::HANDLE> targetThread {nullptr};
    std::atomic<int> finished {0};
    task.SetOnMessage([&](TTask*, quint16, const QVariant&) { messageThread = QThread::currentThreadId(); });
    task.SetOnFinish([&](TTask*, quint16, const QVariant& param) {
        finishThread = QThread::currentThreadId();
        // ItsMe() holds only when called from the worker itself. Otherwise a null is stored, and
        // the comparison with the finish thread fails.
        targetThread = target.Worker()->ItsMe() ? QThread::currentThreadId() : nullptr;
        // Written last: once the main thread sees 2 here, both thread handles above are already
        // stored.
        finished = param.toInt();
    });
    int allFinished = 0;
    own.OnAllTasksFinished = [&](TWCThread*) { ++allFinished; };

    ASSERT_TRUE(task.START(&target, 0, 1));
    ASSERT_TRUE(WaitFor([&] { return finished.load() == 2 && allFinished == 1; }));
    EXPECT_NE(finishThread.load(), QThread::currentThreadId());
    EXPECT_EQ(finishThread.load(), targetThread.load()) << "OnFinish must run in the target's worker";
    EXPECT_EQ(messageThread.load(), targetThread.load());
}

TEST(TaskFramework, AllTasksFinishedWaitsForQueuedStarts)
{
    TWCThread component(u"wcthrd"_s);
    TTask first(&component, u"first"_s);
    TTask second(&component, u"second"_s);
    std::binary_semaphore releaseSecond(0);
    first.SetOnExecute([](TTask*, quint16, QVariant&) {});
    // Holds the second run open while the first one's finish is delivered. If the component
    // counted only the running task, "all" would land between "first" and "second".
    second.SetOnExecute([&](TTask*, quint16, QVariant&) { releaseSecond.acquire(); });
    QStringList order;
    first.SetOnFinish([&](TTask*, quint16, const QVariant&) { order << u"first"_s; });
    second.SetOnFinish([&](TTask*, quint16, const QVariant&) { order << u"second"_s; });
    component.OnAllTasksFinished = [&](TWCThread*) { order << u"all"_s; };

    ASSERT_TRUE(first.START());
    ASSERT_TRUE(second.START());
    ASSERT_TRUE(WaitFor([&] { return order.contains(u"first"_s); }));
    releaseSecond.release();
    ASSERT_TRUE(WaitFor([&] { return order.contains(u"all"_s); }));
    // Comparing the whole list also catches an "all" that comes too early or more than once.
    EXPECT_EQ(order, (QStringList {u"first"_s, u"second"_s, u"all"_s}));
}

TEST(TaskFramework, ParamIsChangedOnlyByTheWorkerWhileATaskRuns)
{
    TWCThread component(u"wcthrd"_s);
    TTask task(&component, u"tsk"_s);
    std::binary_semaphore release(0);
    std::atomic<bool> started {false};
    std::atomic<bool> workerChanged {false};
    task.SetOnExecute([&](TTask*, quint16, QVariant&) {
        started = true;
        release.acquire();
        // Allowed here because the call comes from the component's own worker; the same call from
        // the main thread throws until the run is over.
        component.SetParam(u"из потока"_s);
        workerChanged = true;
    });
    component.SetParam(1);
    ASSERT_TRUE(task.START());
    ASSERT_TRUE(WaitFor([&] { return started.load(); }));
    try {
        component.SetParam(2);
        ADD_FAILURE() << "a change from the main thread must be refused while the task runs";
    } catch (const ETaskError& e) {
        EXPECT_STREQ(e.what(), "Can't change Param from a other threads while the task is running.");
    }
    // The refused change must leave the old value in place, not merely throw.
    EXPECT_EQ(component.Param().toInt(), 1);
    release.release();
    // The flag is set while the run is still going, so waiting for it alone would let the
    // SetParam(3) below be refused.
    ASSERT_TRUE(WaitFor([&] { return workerChanged.load() && !task.GetIsRunning(); }));
    EXPECT_EQ(component.Param().toString(), u"из потока"_s);
    component.SetParam(3);
    EXPECT_EQ(component.Param().toInt(), 3);
}

TEST(TaskFramework, DestroyingAnIdleComponentEndsItsWorkerAtOnce)
{
    auto component = std::make_unique<TWCThread>(u"wcthrd2"_s);
    TTask* task = new TTask(component.get(), u"tskRelayPanelGetData"_s);
    bool finished = false;
    task->SetOnFinish([&](TTask*, quint16, const QVariant&) { finished = true; });
    ASSERT_TRUE(task->START());
    ASSERT_TRUE(WaitFor([&] { return finished; }));
    // The worker now waits without a timeout; the destructor must wake it instead of waiting the bound.
    component->SetDestroyTimeout(60000);
    QElapsedTimer clock;
    clock.start();
    component.reset();
    // Far below the 60000 ms bound, so the destructor did not sit it out.
    EXPECT_LT(clock.elapsed(), 10000);
}

// A handler that ignores the stop request must not hang the program's exit: the wait is bounded and the
// running thread is left alone with its task rather than freed under it.
TEST(TaskFramework, DestructionWaitsForABusyWorkerOnlyUpToItsBound)
{
    TempHome home;
    StartLog();
    auto component = std::make_unique<TWCThread>(u"WCThread"_s);
    // The bound of 100 ms is well under the handler's 400 ms sleep. A destructor that waited for
    // the end would take about 400 ms and miss the 350 ms limit below.
    component->SetDestroyTimeout(100);
    auto* task = new TTask(component.get(), u"CheckNewDocs"_s);
    // Shared and captured by value, because the handler goes on running after the component is
    // gone and must not depend on this test's locals.
    auto started = std::make_shared<std::atomic<bool>>(false);
    auto done = std::make_shared<std::atomic<bool>>(false);
    task->SetOnExecute([started, done](TTask* sender, quint16, QVariant&) {
        *started = true;
        QThread::msleep(400);
        // The sender must still be alive here although its component is gone.
        if (sender->GetTerminated())
            *done = true;
    });
    ASSERT_TRUE(task->START());
    ASSERT_TRUE(WaitFor([&] { return started->load(); }));
    QElapsedTimer clock;
    clock.start();
    component.reset();
    EXPECT_LT(clock.elapsed(), 350);
    // Becomes true only if the abandoned run reaches its end and finds the stop request set on its
    // task.
    ASSERT_TRUE(WaitFor([&] { return done->load(); }));
    QFile log(home.path(u"LOG/"_s + TLogWriter::FileName(u"Errors"_s, QDate::currentDate(), true)));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromUtf8(log.readAll()).contains(u"WCThread: поток задач не завершился за 100 мс"_s));
    LogWriter().Stop();
}

namespace {

class TCountingThread : public TWThread
{
public:
    TCountingThread()
        : TWThread(0, {})
    {
    }
    // The thread must be stopped here and not left to the base class: the counters and the
    // override below are gone once this destructor has finished, and a late timeout would call
    // into a partly destroyed object.
    ~TCountingThread() override
    {
        Terminate();
        wait();
    }
    std::atomic<int> direct {0};
    // Starts true and can only fall, so one call from a wrong thread is remembered.
    std::atomic<bool> inWorker {true};

protected:
    void DirectTimeOut() override
    {
        if (!ItsMe())
            inWorker = false;
        ++direct;
    }
};

} // namespace

TEST(TaskFramework, IdleTimeoutReachesTheWorkerOrTheCreatingThread)
{
    // With the direct setting the override runs in the worker and the handler stays silent;
    // without it the handler runs in the creating thread and the override stays silent.
    for (const bool direct : {true, false}) {
        SCOPED_TRACE(direct ? "direct" : "posted");
        TCountingThread thread;
        EXPECT_EQ(thread.Name(), u"Thread"_s);
        int posted = 0;
        bool onCreator = true;
        const Qt::HANDLE creator = QThread::currentThreadId();
        thread.SetOnTimeout([&](TWThread*, qint64 value) {
            onCreator = onCreator && QThread::currentThreadId() == creator;
            EXPECT_EQ(value, 20);
            ++posted;
        });
        thread.SetDirectTimeOut(direct);
        thread.Resume();
        // Set after Resume, so a timeout given to a thread that is already running must take
        // effect. The handler receives this same value.
        thread.SetTimeout(20);
        if (direct) {
            // Waiting for two calls shows that the timeout repeats and does not fire just once.
            ASSERT_TRUE(WaitFor([&] { return thread.direct.load() >= 2; }));
            EXPECT_TRUE(thread.inWorker.load());
            EXPECT_EQ(posted, 0);
        } else {
            ASSERT_TRUE(WaitFor([&] { return posted >= 2; }));
            EXPECT_TRUE(onCreator);
            EXPECT_EQ(thread.direct.load(), 0);
        }
    }
}

// A worker job runs its work off the owner's thread, follows with `done` on the owner's thread, refuses a
// second start while one runs, can be waited for with a deadline, and its deletion stops the work between steps and
// waits for it to end.
TEST(WorkerJob, DoneOnTheOwnersThreadAndDeletionStopsAndWaits)
{
    Qt::HANDLE workThread = nullptr;
    Qt::HANDLE doneThread = nullptr;
    {
        std::binary_semaphore release(0);
        TWorkerJob job(u"Probe"_s);
        ASSERT_TRUE(job.Start(
            [&] {
                workThread = QThread::currentThreadId();
                release.acquire();
            },
            [&] { doneThread = QThread::currentThreadId(); }));
        EXPECT_TRUE(job.Running());
        EXPECT_FALSE(job.Start([] {})) << "one run at a time";
        EXPECT_FALSE(job.Wait(QDeadlineTimer(20))) << "the deadline comes before the blocked work ends";
        EXPECT_FALSE(job.Cancelled()) << "waiting does not ask the work to stop";
        release.release();
        EXPECT_TRUE(job.Wait(QDeadlineTimer(10000)));
        // The wait covers the work alone; `done` comes through this thread's event loop, so that
        // has to run before the job counts as over.
        ASSERT_TRUE(WaitFor([&] { return !job.Running(); }));
        EXPECT_FALSE(job.Cancelled());
    }
    EXPECT_NE(workThread, nullptr);
    EXPECT_NE(workThread, QThread::currentThreadId());
    EXPECT_EQ(doneThread, QThread::currentThreadId());

    // Declared outside the scope of the job, so both outlive the work that writes to them.
    std::atomic<int> steps {0};
    std::atomic<bool> ended {false};
    {
        auto job = std::make_unique<TWorkerJob>(u"Probe"_s);
        // The work needs the raw pointer: reset() empties the unique_ptr before it deletes the
        // job, and the loop still asks Cancelled() during that deletion.
        TWorkerJob* self = job.get();
        ASSERT_TRUE(job->Start([&, self] {
            while (!self->Cancelled()) {
                ++steps;
                QThread::msleep(1);
            }
            ended = true;
        }));
        // Makes sure that the deletion meets a loop already under way and not work that has yet to
        // begin.
        ASSERT_TRUE(WaitFor([&] { return steps > 0; }));
        job.reset();
        EXPECT_TRUE(ended) << "the deletion waited for the work";
    }
}
