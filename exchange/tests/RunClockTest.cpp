#include "ClientDataSet.h"
#include "Clock.h"
#include "HttpRequest.h"
#include "InstallSettings.h"
#include "ProgramServices.h"
#include "TempHome.h"
#include "Unit_CDS_Extensions.h"
#include "Unit_FNSFormats.h"
#include "Unit_FS.h"
#include "Unit_Log.h"
#include "Unit_Signature_Check.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace Qt::StringLiterals;

// The diagnostic lines that the readers, the digests, the signature check, the table merge and the HTTP
// requests hand back carry the run's time, as the log's own lines do: a run whose clock stands in 2021 (a
// test, a replay of a day's packets) dates them in 2021, not by the machine.
TEST(RunClock, DiagnosticLinesCarryTheRunsTime)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString missing = dir.filePath(u"missing.xml"_s);
    const TClock clock(QDateTime(QDate(2021, 3, 15), QTime(10, 30, 0)));
    TLogWriter writer(clock);
    const TLogInUse inUse(writer);
    const struct
    {
        const char* what;
        std::function<QStringList()> lines;
    } cases[] = {
        {"reader", [] { return QStringList {FnsLogLine(u" @Read "_s, u"text"_s)}; }},
        {"digest",
            [&] {
                QStringList log;
                QString error;
                QString hash;
                int percent = 0;
                EXPECT_EQ(Get_HashFile(missing, {}, 0, error, hash, nullptr, percent, &log), -1);
                return log;
            }},
        {"signature check",
            [&] {
                QStringList log;
                QString error;
                int count = 0;
                CheckSignature(missing, missing + u".sig"_s, 0, SignatureDetached, nullptr, {}, error, nullptr, &log,
                    count, {}, clock);
                return log;
            }},
        {"table merge",
            [&] {
                QStringList log;
                QString error;
                ClientDataSet target;
                EXPECT_FALSE(CDS_MergeFromFile(&target, missing, u"ID"_s, &log, error));
                return log;
            }},
        {"request",
            [&] {
                QString error;
                QString log;
                // Nothing listens on port 1: the request fails at once and hands its lines back.
                EXPECT_FALSE(DataSet_LoadFromServer(u"http://127.0.0.1:1/report"_s, missing, error, log));
                return QStringList {log};
            }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QStringList lines = c.lines();
        ASSERT_FALSE(lines.isEmpty());
        for (const QString& line : lines) {
            EXPECT_TRUE(line.startsWith(u"2021.03.15 10:30:00"_s)) << line.toStdString();
            // A line may hold lines of its own (the request's entry holds those of each step).
            static const QRegularExpression stamp(u"\\d{4}\\.\\d\\d\\.\\d\\d \\d\\d:\\d\\d:\\d\\d"_s);
            for (const QRegularExpressionMatch& m : stamp.globalMatch(line))
                EXPECT_EQ(m.captured(), u"2021.03.15 10:30:00"_s) << line.toStdString();
        }
    }
}

// The services' log dates its lines and names its files by the run's clock, and only while they live: the
// lines before and after them go by the machine's, and the log stays started or stopped as it was.
TEST(RunClock, TheLogOfTheServicesTellsTheRunsTime)
{
    TempHome home;
    const QDate today = QDate::currentDate(); // the machine's, to tell it from the run's
    const QFileInfo runFile(home.path(u"LOG/"_s + TLogWriter::FileName({}, QDate(2021, 3, 15), true)));
    StartLog();
    XLog(u"до служб"_s);
    {
        TProgramServices services;
        services.Clock.Set(QDateTime(QDate(2021, 3, 15), QTime(10, 30, 0, 250)));
        XLog(u"при службах"_s);
        LogWriter().XLog(u"через писателя"_s, u"DB"_s);
        EXPECT_TRUE(LogWriter().Started());
        EXPECT_EQ(LogWriter().Now(), services.Clock.Now());
    }
    XLog(u"после служб"_s);
    EXPECT_TRUE(LogWriter().Started());
    LogWriter().Stop();
    const struct
    {
        const char* what;
        QString file;
        QString line;
    } cases[] = {
        {"before", TLogWriter::FileName({}, today, true), u"; до служб\r\n"_s},
        {"with the services", TLogWriter::FileName({}, QDate(2021, 3, 15), true),
            u"^2021-03-15 10:30:00\\.250; при службах\r\n"_s},
        {"through the writer", TLogWriter::FileName(u"DB"_s, QDate(2021, 3, 15), true),
            u"^2021-03-15 10:30:00\\.250; через писателя\r\n$"_s},
        {"after", TLogWriter::FileName({}, today, true), u"; после служб\r\n"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QFile file(home.path(u"LOG/"_s + c.file));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << c.file.toStdString();
        const QString text = QString::fromUtf8(file.readAll());
        EXPECT_TRUE(text.contains(QRegularExpression(c.line, QRegularExpression::MultilineOption)))
            << text.toStdString();
    }
    // The run's file holds only the run's lines.
    QFile run(runFile.filePath());
    ASSERT_TRUE(run.open(QIODevice::ReadOnly));
    EXPECT_FALSE(QString::fromUtf8(run.readAll()).contains(u"до служб"_s));
}

// A secret the run's log learns is masked after the services are gone, as one learnt before is during the run.
TEST(RunClock, TheLogsSecretsOutliveTheServices)
{
    TempHome home;
    StartLog();
    LogWriter().AddSecret(u"ПарольДо"_s);
    {
        TProgramServices services;
        LogWriter().AddSecret(u"ПарольПри"_s);
        XLog(u"при: ПарольДо ПарольПри"_s);
    }
    XLog(u"после: ПарольДо ПарольПри"_s);
    LogWriter().Stop();
    QString all;
    for (const QFileInfo& f : QDir(home.path(u"LOG"_s)).entryInfoList(QDir::Files)) {
        QFile file(f.filePath());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        all += QString::fromUtf8(file.readAll());
    }
    EXPECT_TRUE(all.contains(u"при: *** ***"_s)) << all.toStdString();
    EXPECT_TRUE(all.contains(u"после: *** ***"_s)) << all.toStdString();
    EXPECT_FALSE(all.contains(u"Пароль"_s)) << all.toStdString();
}

// Services made again before the old ones go (a window's test that starts the program anew): the new ones'
// log stays in use when the old ones go, and the machine's writer takes over after the new ones.
TEST(RunClock, ServicesMadeAgainKeepTheirLogWhenTheOldOnesGo)
{
    TempHome home;
    auto old = std::make_unique<TProgramServices>();
    old->Clock.Set(QDateTime(QDate(2020, 1, 2), QTime(8, 0)));
    auto again = std::make_unique<TProgramServices>();
    again->Clock.Set(QDateTime(QDate(2021, 3, 15), QTime(10, 30)));
    old.reset();
    EXPECT_EQ(LogWriter().Now(), QDateTime(QDate(2021, 3, 15), QTime(10, 30)));
    again.reset();
    EXPECT_NE(LogWriter().Now().date(), QDate(2021, 3, 15));
}

// The settings give the log the console code of the run's day, so the code a user is told that day never
// reaches a log file.
TEST(RunClock, TheSettingsKeepTheRunsDayConsoleCodeOutOfTheLog)
{
    TempHome home;
    const QDate day(2021, 3, 15);
    const TClock clock(QDateTime(day, QTime(10, 30)));
    TLogWriter writer(clock);
    const TLogInUse inUse(writer);
    writer.Start();
    const TProgramSettings settings(clock);
    XLog(u"код "_s + InstallSettings::DayConsoleCode(day));
    writer.Stop();
    QFile file(home.path(u"LOG/"_s + TLogWriter::FileName({}, day, true)));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromUtf8(file.readAll()).endsWith(u"; код ***\r\n"_s));
}
