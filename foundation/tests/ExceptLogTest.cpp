/*
 * Checks exception reporting by really throwing and then reading the log files back. The fixture
 * gives each of its tests a temporary home, starts the log and then the tracking, and stops them
 * in reverse order. The helpers throw and catch within themselves, so a report can only come from
 * the moment of the throw, not from an outer handler.
 */
#include "Unit_ExceptLog.h"

#include "TempHome.h"
#include "Unit_Log.h"

#include <QDate>
#include <QFile>

#include <gtest/gtest.h>

#include <csignal>
#include <stdexcept>

using namespace Qt::StringLiterals;

namespace {

// A file that cannot be opened gives an empty text, which the test for unwritten reports relies
// on.
QString exceptionLog(const TempHome& home)
{
    QFile file(home.path(u"LOG/"_s + TLogWriter::FileName(u"Exception"_s, QDate::currentDate(), true)));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

// Inlined into the test, the function would have no frame of its own, and its name could not be
// found in the stack.
[[gnu::noinline]] void raiseAndHandleInside()
{
    try {
        throw std::runtime_error("разобрано на месте");
    } catch (const std::exception&) {
        // Handled here: the report must exist all the same.
    }
}

[[gnu::noinline]] void raiseAnInt()
{
    try {
        throw 42;
    } catch (int) {
    }
}

class ExceptLog : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The log comes first because the tracking writes into it. The home is a member, so it
        // exists before this call and outlives TearDown.
        StartLog();
        StartExceptionTracking();
    }
    void TearDown() override
    {
        StopExceptionTracking();
        LogWriter().Stop();
    }
    TempHome home;
};

} // namespace

TEST_F(ExceptLog, HandledExceptionIsReportedWithItsStackAndPlace)
{
    raiseAndHandleInside();
    const QString log = exceptionLog(home);
    EXPECT_TRUE(log.contains(u"; StackInfo: start\r\n"_s)) << log.toStdString();
    EXPECT_TRUE(log.contains(u"\r\nStackInfo: end\r\n"_s));
    EXPECT_TRUE(log.contains(u"; Exception std::runtime_error: разобрано на месте\r\n"_s));
    EXPECT_TRUE(log.contains(u"  Exception occured at $"_s));
    // The place is the function that raised, not the hook that saw it.
    EXPECT_TRUE(log.contains(u"Procedure \"(anonymous namespace)::raiseAndHandleInside()\""_s)) << log.toStdString();
    EXPECT_TRUE(log.contains(u"Unit \"ExceptLogTest.cpp\""_s));
    EXPECT_FALSE(log.contains(u"__cxa_throw"_s));
    // value(0) gives an empty string for an empty list, so a missing stack fails the check instead
    // of stopping the program.
    EXPECT_TRUE(LastExceptionStack().value(0).contains(u"raiseAndHandleInside"_s));
}

TEST_F(ExceptLog, ThrownValueWithoutMessageGivesItsTypeOnly)
{
    raiseAnInt();
    // The line break right after the type shows that no colon or blank message follows.
    EXPECT_TRUE(exceptionLog(home).contains(u"; Exception int\r\n"_s));
}

TEST_F(ExceptLog, NothingIsWrittenWithTrackingOffOrLogOff)
{
    // Each switch is tried alone: first the tracking is off with the log running, then the
    // tracking is on with the log stopped.
    StopExceptionTracking();
    raiseAndHandleInside();
    StartExceptionTracking();
    LogWriter().Stop();
    raiseAndHandleInside();
    EXPECT_TRUE(exceptionLog(home).isEmpty());
}

TEST_F(ExceptLog, ApplicationExceptionGoesToTheGeneralLog)
{
    // The exception is handed over as an object and never thrown, and its line goes to the channel
    // without a name.
    ApplicationEventsException(std::logic_error("нет данных"));
    QFile file(home.path(u"LOG/"_s + TLogWriter::FileName({}, QDate::currentDate(), true)));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromUtf8(file.readAll()).endsWith(u"; std::logic_error : нет данных\r\n"_s));
}

TEST_F(ExceptLog, FatalSignalIsReportedBeforeTheProcessEnds)
{
    // The fast style forks and goes on in the child without starting the program anew, so the
    // child writes into this fixture's home, where the parent then reads the report.
    GTEST_FLAG_SET(death_test_style, "fast");
    EXPECT_DEATH(std::raise(SIGSEGV), "");
    const QString log = exceptionLog(home);
    EXPECT_TRUE(log.contains(u"; Exception SIGSEGV (OS Exception)\r\n"_s)) << log.toStdString();
    EXPECT_TRUE(log.contains(u"foundation_tests"_s)) << "the frames follow the heading";
}

TEST(StackInfo, StartsAtTheCaller)
{
    const QStringList stack = StackInfo();
    ASSERT_FALSE(stack.isEmpty());
    // The test framework builds the class name from suite and test, which puts this text into the
    // first frame.
    EXPECT_TRUE(stack.first().contains(u"StackInfo_StartsAtTheCaller"_s)) << stack.first().toStdString();
}
