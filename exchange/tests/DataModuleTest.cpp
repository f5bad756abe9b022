/*
 * Checks the state a data module and its program services start with when no ini file exists, and
 * the order in which they shut down. Both tests build the services first and the module on top of
 * them, inside a temporary home. The shutdown test takes them apart in reverse while a task is
 * still writing files.
 */
#include "IncludeXsdLocation.h"
#include "ProgramServices.h"
#include "TempHome.h"
#include "Unit_DataModule.h"
#include "WaitFor.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <gtest/gtest.h>

#include <atomic>

using namespace Qt::StringLiterals;

namespace {
const QDateTime kStart(QDate(2024, 3, 15), QTime(9, 5, 7));
} // namespace

TEST(DataModule, DefaultsWithoutIniFile)
{
    TempHome home;
    // Set to the opposite of the expected value, so the false checked below must come from
    // building the services and the module.
    IncludeXsdLocation = true;
    TProgramServices program(kStart);
    TDM dm(program);
    EXPECT_EQ(program.Settings.RecordsLimit(), 200);
    EXPECT_TRUE(program.Settings.UseThreadExportDoc());
    EXPECT_FALSE(program.Settings.UseSimpleCPL());
    EXPECT_FALSE(IncludeXsdLocation);
    EXPECT_EQ(program.Settings.SkinName(), u"Windows 10 (internal)"_s);
    EXPECT_TRUE(program.Settings.SkinActive());
    EXPECT_EQ(program.Settings.AwpConfigDir(), QDir::homePath() + u"/Monitoring/CF1/"_s);
    EXPECT_EQ(dm.OrderSQL, u" DT_SEND desc"_s);
    EXPECT_TRUE(dm.UsersSyncPending);
    EXPECT_FALSE(dm.MaintenanceActive);
    EXPECT_TRUE(dm.TM_OnStart.isActive());
    EXPECT_EQ(dm.TM_OnStart.interval(), 100);
    EXPECT_FALSE(dm.TM_DocsCheckNew.isActive());
    // Reading settings never writes an ini file.
    EXPECT_FALSE(QFileInfo::exists(home.path(u"quillvane-edo.ini"_s)));
}

TEST(DataModule, CheckTaskEndsBeforeThePerRunFolderGoes)
{
    TempHome home;
    auto program = std::make_unique<TProgramServices>(kStart);
    auto dm = std::make_unique<TDM>(*program);
    const QString dir = program->TempDir();
    std::atomic<bool> started {false}, stopped {false}, folderAtStop {false};
    dm->CheckNewDocs.SetOnExecute([&](TTask* task, quint16, QVariant&) {
        started = true;
        // Cycles through part0.xml to part9.xml: the eleventh pass, with n at 10, writes part0.xml
        // again, so the folder stays at ten such files.
        int n = 0;
        while (!task->GetTerminated()) {
            // The check keeps writing into the per-run folder until told to stop.
            QFile f(dir + u"part%1.xml"_s.arg(n++ % 10));
            if (f.open(QIODevice::WriteOnly))
                f.write("x");
            QThread::msleep(1);
        }
        // Told to stop while its folder is still there: the folder goes only after the task has ended.
        folderAtStop = QFileInfo::exists(dir);
        // Set after the folder check, so a true value means that folderAtStop already holds its
        // result.
        stopped = true;
    });
    ASSERT_TRUE(dm->CheckNewDocs.START());
    ASSERT_TRUE(WaitFor([&] { return started.load(); }));
    // The locals captured by reference must outlive the task, which has to end within this call.
    dm.reset();
    program.reset();
    EXPECT_TRUE(stopped);
    EXPECT_TRUE(folderAtStop);
    EXPECT_FALSE(QFileInfo::exists(dir));
}
