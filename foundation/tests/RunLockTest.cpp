/*
 * Checks the file lock that lets one instance run at a time, and the passing of termination
 * signals into the event loop. A LockHolder plays the other instance and either ends normally or
 * crashes, while a TRunLock in the test tries for the same path. The signal test stands apart and
 * shares nothing with the lock tests.
 */
#include "RunLock.h"
#include "LockHolder.h"
#include "TerminationSignals.h"

#include <QEventLoop>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

#include <csignal>

using namespace Qt::StringLiterals;

TEST(RunLock, SecondInstanceIsRefusedUntilTheFirstEndsInAnyWay)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"quillvane-edo.run"_s);
    enum class End { Normal, Crash };
    for (const End end : {End::Normal, End::Crash}) {
        auto holder = std::make_unique<LockHolder>(path);
        ASSERT_TRUE(holder->holding());
        TRunLock second;
        EXPECT_EQ(second.Acquire(path), TRunLock::Result::Busy);
        EXPECT_FALSE(second.IsHeld());
        // The refused start leaves the running instance's file alone.
        EXPECT_TRUE(QFileInfo::exists(path));

        if (end == End::Crash)
            holder->crash();
        // Runs for both endings; after a crash only the holder object is left to clean up. The
        // lock that was refused is then tried again, so a Busy result must leave it usable.
        holder.reset();
        EXPECT_EQ(second.Acquire(path), TRunLock::Result::Acquired);
        EXPECT_TRUE(second.IsHeld());
        second.Release();
        EXPECT_FALSE(QFileInfo::exists(path));
    }
}

TEST(RunLock, IsLockedTellsARunningOwnerFromAGoneOne)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"other.run"_s);
    EXPECT_FALSE(TRunLock::IsLocked(path)) << "no file: nobody runs";
    auto holder = std::make_unique<LockHolder>(path);
    ASSERT_TRUE(holder->holding());
    EXPECT_TRUE(TRunLock::IsLocked(path));
    EXPECT_TRUE(TRunLock::IsLocked(path)) << "the test itself takes nothing away";
    holder->crash();
    EXPECT_TRUE(QFileInfo::exists(path)) << "a crash leaves the file";
    EXPECT_FALSE(TRunLock::IsLocked(path));
    // The file left by the crash is still there, so its presence alone must not count as a running
    // owner.
    TRunLock own;
    ASSERT_EQ(own.Acquire(path), TRunLock::Result::Acquired) << "a test never blocks a start";
    EXPECT_TRUE(TRunLock::IsLocked(path));
}

TEST(RunLock, ALockThatCannotBeMadeIsAFailureNotAPass)
{
    QTemporaryDir dir;
    TRunLock lock;
    QString error;
    // The parent folders do not exist, so the file cannot be created. That must differ from Busy,
    // which would mean another instance is running.
    EXPECT_EQ(lock.Acquire(dir.filePath(u"no/such/folder/x.run"_s), &error), TRunLock::Result::Failed);
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(lock.IsHeld());
}

TEST(RunLock, MovedLockStaysHeld)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"a.run"_s);
    TRunLock first;
    ASSERT_EQ(first.Acquire(path), TRunLock::Result::Acquired);
    // The moved-from object is read on purpose: it must report that it holds nothing. The Busy
    // result below shows that the move did not let go of the lock on the way.
    TRunLock moved(std::move(first));
    EXPECT_FALSE(first.IsHeld());
    EXPECT_TRUE(moved.IsHeld());
    TRunLock other;
    EXPECT_EQ(other.Acquire(path), TRunLock::Result::Busy);
}

TEST(TerminationSignals, SigtermBecomesAQueuedRequest)
{
    for (const int sig : {SIGTERM, SIGHUP}) {
        // Must exist before the signal is raised, since the default action of both signals ends
        // the process.
        TerminationSignals handler;
        int received = 0;
        QEventLoop loop;
        QObject::connect(&handler, &TerminationSignals::terminationRequested, &loop, [&](int s) {
            received = s;
            loop.quit();
        });
        QTimer::singleShot(10000, &loop, &QEventLoop::quit); // a guard against hanging, not a timing
        // Raised before the loop runs, so the request has to wait in the queue: a quit() called
        // before exec() has no effect.
        std::raise(sig);
        loop.exec();
        EXPECT_EQ(received, sig);
    }
}
