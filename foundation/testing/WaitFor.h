#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

#include <functional>

// Runs the test's event loop until `done` holds or `ms` milliseconds have passed; the result of `done`.
// Only for tests: the program itself never spins its event loop by hand.
inline bool WaitFor(const std::function<bool()>& done, int ms = 10000)
{
    QDeadlineTimer deadline(ms);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(1);
    }
    return true;
}

// Runs the test's event loop until `done` holds, however long that takes. Only for a condition the code under
// test brings about by itself, such as a wait that gives up after a number of turns: a loaded machine then
// slows the test down but cannot fail it. The test runner's time limit still ends a test that hangs.
inline void WaitUntil(const std::function<bool()>& done)
{
    while (!done()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(1);
    }
}

// Runs the test's event loop for `ms` milliseconds.
inline void RunEventsFor(int ms)
{
    WaitFor([] { return false; }, ms);
}
