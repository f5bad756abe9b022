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

// Runs the test's event loop for `ms` milliseconds.
inline void RunEventsFor(int ms)
{
    WaitFor([] { return false; }, ms);
}
