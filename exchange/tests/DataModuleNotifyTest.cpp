/*
 * Runs the log, the notices and the background check task as the program wires them together. The
 * fixture starts the log over a temporary home and stops it in TearDown, and generalLog reads the
 * written file back. Notices go to a recording notifier, whose entries are compared with what was
 * asked to be shown. The last test destroys the data module before the program services and checks
 * what the task saw on its way out.
 */
#include "ProgramServices.h"
#include "TNotifier.h"
#include "TempHome.h"
#include "Unit_DataModule.h"
#include "Unit_Log.h"
#include "WaitFor.h"

#include <QDate>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// A file that cannot be opened gives an empty string, so the caller's expectation fails rather
// than this helper.
QString generalLog(const TempHome& home, const QDate& day = QDate::currentDate())
{
    QFile file(home.path(u"LOG/"_s + TLogWriter::FileName({}, day, true)));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

class DataModuleNotify : public ::testing::Test
{
protected:
    void SetUp() override { StartLog(); }
    // Fixture members are destroyed after TearDown, so the log stops while the temporary home
    // still exists.
    void TearDown() override { LogWriter().Stop(); }
    TempHome home;
};

} // namespace

TEST_F(DataModuleNotify, LogNeedsNoDataModule)
{
    TDM::Log(u"Запуск программы: Quillvane.ЭДО"_s, 3);
    EXPECT_TRUE(generalLog(home).endsWith(u"; Запуск программы: Quillvane.ЭДО\r\n"_s));
}

TEST_F(DataModuleNotify, NotificationIsLoggedAndShownWithItsHeading)
{
    TProgramServices program;
    TDM dm(program);
    // The heading, and the log's line, tell the run's time.
    program.Clock.Set(QDateTime(QDate(2021, 3, 15), QTime(10, 30, 15)));
    // The unique_ptr hands ownership over to Notices; the raw pointer is kept just to read the
    // entries.
    auto* recorder = new TRecordingNotifier;
    program.Notices.SetNotifier(std::unique_ptr<TNotifier>(recorder));
    program.Notices.Show_Inf_Form(u"Документы"_s, u"Проверка завершена"_s, 1, 5);
    program.Notices.ShowMessageFrm(u"Документ не отправлен"_s);

    EXPECT_TRUE(
        generalLog(home, QDate(2021, 3, 15))
            .contains(
                u"2021-03-15 10:30:15.000; Сообщение из области уведомлений: Документы Проверка завершена\r\n"_s));
    ASSERT_EQ(recorder->Entries.size(), 2);
    const TRecordingNotifier::Entry& alert = recorder->Entries[0];
    EXPECT_EQ(alert.kind, TRecordingNotifier::Kind::Notification);
    EXPECT_EQ(alert.header, u"Сообщение от Quillvane.ЭДО 10:30:15"_s);
    EXPECT_EQ(alert.caption, u"Документы"_s);
    EXPECT_EQ(alert.text, u"Проверка завершена"_s);
    EXPECT_EQ(alert.seconds, 5);
    EXPECT_EQ(recorder->Entries[1].kind, TRecordingNotifier::Kind::Message);
    EXPECT_EQ(recorder->Entries[1].text, u"Документ не отправлен"_s);
}

// The check may be writing into the per-run folder: at teardown it is told to stop and waited for before the
// folder goes, and the cancelled run reports no finish.
TEST_F(DataModuleNotify, TeardownEndsTheCheckTaskBeforeRemovingTheTemporaryFolder)
{
    auto program = std::make_unique<TProgramServices>();
    auto dm = std::make_unique<TDM>(*program);
    EXPECT_EQ(dm->WCThread.GetThreadPriority(), QThread::HighestPriority);
    EXPECT_EQ(dm->wcthrd2.GetThreadPriority(), QThread::HighestPriority);
    EXPECT_EQ(dm->wcthrd1.GetThreadPriority(), QThread::NormalPriority);

    const QString tempDir = program->TempDir();
    // Atomic because the task body sets these from its own thread while the test thread waits.
    std::atomic<bool> started {false};
    std::atomic<bool> folderWasThereAtEnd {false};
    bool finished = false;
    dm->CheckNewDocs.SetOnExecute([&](TTask* task, quint16, QVariant&) {
        started = true;
        while (!task->GetTerminated())
            QThread::msleep(5);
        folderWasThereAtEnd = QFileInfo(tempDir).isDir();
    });
    dm->CheckNewDocs.SetOnFinish([&](TTask*, quint16, const QVariant&) { finished = true; });
    ASSERT_TRUE(dm->CheckNewDocs.START(1234, 0));
    ASSERT_TRUE(WaitFor([&] { return started.load(); }));
    // The module goes first: it was built on *program and its task is still looping, so the task
    // must end here, before the services take their folder away.
    dm.reset();
    program.reset();
    EXPECT_TRUE(folderWasThereAtEnd.load());
    EXPECT_FALSE(QFileInfo::exists(tempDir));
    // A finish posted to this thread would arrive only once events run, so it gets that chance
    // before the check.
    RunEventsFor(50);
    EXPECT_FALSE(finished);
}
