#include "ClientDataSet.h"
#include "Clock.h"
#include "HttpRequest.h"
#include "Unit_CDS_Extensions.h"
#include "Unit_FNSFormats.h"
#include "Unit_FS.h"
#include "Unit_Log.h"
#include "Unit_Signature_Check.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>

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
    LogWriter().SetClock(&clock);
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
    LogWriter().SetClock(nullptr);
}
