/*
 * Checks that a QtMessageLog, for as long as it lives, writes Qt's messages to the program log and
 * still passes them to the handler that was installed before it. The fixture puts in a recording
 * handler and then starts the log. Each test makes its QtMessageLog in an inner scope, so its
 * destruction comes before the log text is read. Messages arrive from several threads, so the
 * recorded list is guarded by a mutex.
 */
#include "QtMessageLog.h"

#include "TempHome.h"
#include "Unit_Log.h"

#include <QLoggingCategory>

#include <gtest/gtest.h>

#include <functional>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

Q_LOGGING_CATEGORY(kPlatformCategory, "qt.qpa.fonts")

// Stands for Qt's own handler, which writes to stderr: records what reaches it.
std::mutex g_seenLock;
QStringList g_seen;

void recordMessage(QtMsgType, const QMessageLogContext&, const QString& message)
{
    std::lock_guard lock(g_seenLock);
    g_seen << message;
}

class QtMessages : public ::testing::Test
{
protected:
    // The recorder must be installed before a test makes its QtMessageLog, which hands messages on
    // to the handler it replaced. The list is cleared without the lock because the test's own
    // threads start later.
    void SetUp() override
    {
        g_seen.clear();
        qInstallMessageHandler(&recordMessage);
        StartLog();
    }
    void TearDown() override
    {
        LogWriter().Stop();
        // A null handler brings back Qt's default one, so nothing is recorded after the test.
        qInstallMessageHandler(nullptr);
    }
    TempHome home;
};

} // namespace

TEST_F(QtMessages, ReachTheLogAndStderrFromEveryThread)
{
    constexpr int kThreads = 8;
    constexpr int kEach = 50;
    {
        QtMessageLog messages;
        qWarning("QWidget::setLayout: Attempting to set a layout on a window that already has one");
        qCCritical(kPlatformCategory) << "Cannot find font directory";
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t) {
            threads.emplace_back([t] {
                for (int i = 0; i < kEach; ++i)
                    qWarning("поток %d, сообщение %d", t, i);
            });
        }
        for (std::thread& thread : threads)
            thread.join();
    }
    // Sent after the scope has ended, so it must reach the recorder but not the log.
    qWarning("после");

    const QString logged = home.logText();
    EXPECT_TRUE(logged.contains(
        u"; Qt warning: QWidget::setLayout: Attempting to set a layout on a window that already has one\r\n"_s));
    EXPECT_TRUE(logged.contains(u"; Qt critical (qt.qpa.fonts): Cannot find font directory\r\n"_s))
        << logged.toStdString();
    for (int t = 0; t < kThreads; ++t) {
        for (int i = 0; i < kEach; ++i) {
            // The leading "; " and the closing line break keep message 4 from being found inside
            // message 49. A count of exactly 1 then rules out lost, doubled and torn lines.
            const QString line = u"; Qt warning: поток %1, сообщение %2\r\n"_s.arg(t).arg(i);
            EXPECT_EQ(logged.count(line), 1) << line.toStdString();
        }
    }
    EXPECT_FALSE(logged.contains(u"после"_s)) << "the handler before is back";
    std::lock_guard lock(g_seenLock);
    // The two single messages, 8 * 50 = 400 from the threads and the one after the scope: 403.
    EXPECT_EQ(g_seen.size(), 2 + kThreads * kEach + 1) << "every message still reaches stderr";
}

// The log writer failing while it writes a message's line (here its clock, which every line reads): a Qt
// message it raises goes to stderr and not back to the writer, an exception stays in the handler, and the
// message still reaches stderr.
TEST_F(QtMessages, TheLogWriterFailingNeitherRecursesNorThrows)
{
    struct Case
    {
        const char* what;
        std::function<void()> clockFault;
        bool written;
    };
    const Case cases[] = {
        {"a message of its own", [] { qWarning("QDateTime: часы не читаются"); }, true},
        {"an exception", [] { throw std::runtime_error("часы не читаются"); }, false},
    };
    struct FaultyClock : TClock
    {
        // Only a reference is kept, so the case must outlive the clock; the cases array is
        // declared outside the loop for that.
        const std::function<void()>& fault;
        explicit FaultyClock(const std::function<void()>& f)
            : fault(f)
        {
        }
        QDateTime Now() const override
        {
            // The fault comes first: when it throws, no time is returned and the line cannot be
            // written.
            fault();
            return TClock::Now();
        }
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        g_seen.clear();
        const FaultyClock clock(c.clockFault);
        {
            // Destruction runs in reverse order: the message handler goes first, then the writer's
            // use, then the writer itself.
            TLogWriter writer(clock);
            const TLogInUse inUse(writer);
            QtMessageLog messages;
            EXPECT_NO_THROW(qWarning("первое %s", c.what));
        }
        const QString logged = home.logText();
        EXPECT_EQ(logged.contains(u"; Qt warning: первое "_s + QString::fromUtf8(c.what) + u"\r\n"_s), c.written)
            << logged.toStdString();
        EXPECT_FALSE(logged.contains(u"часы не читаются"_s));
        std::lock_guard lock(g_seenLock);
        // Comparing the whole list also shows that the clock's own warning does not come through
        // the recorder.
        EXPECT_EQ(g_seen, QStringList {u"первое "_s + QString::fromUtf8(c.what)});
    }
}
