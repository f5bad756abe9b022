#include "ProgramRun.h"
#include "AppPaths.h"
#include "AwpStandin.h"
#include "ClientDataSet.h"
#include "Cp1251.h"
#include "DataModuleFixture.h"
#include "LockHolder.h"
#include "ProgramServices.h"
#include "TFrm_Exchange.h"
#include "TempHome.h"
#include "Unit_DataModule.h"
#include "Unit_Dialogs.h"
#include "Unit_Files.h"
#include "Unit_Log.h"
#include "Unit_Shell.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QThread>
#include <QTimer>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace {

void touch(const QString& path, const QDateTime& when = {})
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("x");
    f.flush();
    if (when.isValid())
        f.setFileTime(when, QFileDevice::FileModificationTime);
}

// The per-run folders under tmp/ of a program folder.
QStringList runFolders(const QString& home)
{
    return QDir(home + u"tmp"_s).entryList({u"????????????"_s}, QDir::Dirs | QDir::NoDotAndDotDot);
}

// The environment of the real executable started from a test. The executable loads Qt's page engine, which is
// built without the sanitizer and frees some of its objects through a delete of another size than their new: in
// the checked build that one check is off for the child, as it is for the tests that load the engine themselves.
QProcessEnvironment programEnvironment(const TempHome& home)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"QUILLVANE_HOME"_s, home.dir());
    env.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
    if (env.contains(u"ASAN_OPTIONS"_s))
        env.insert(u"ASAN_OPTIONS"_s, env.value(u"ASAN_OPTIONS"_s) + u":new_delete_type_mismatch=0"_s);
    return env;
}

// Waits for a condition of another process; the bound only keeps a broken build from hanging the suite.
template <typename F> bool eventually(F condition)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > 30000)
            return false;
        QCoreApplication::processEvents();
        QThread::msleep(20);
    }
    return true;
}

} // namespace

TEST(ProgramRun, StartsClosesAndStartsTheUpdateAfterTheDataModuleIsGone)
{
    TempHome home;
    const QString script = home.path(u"App_Upd.cmd"_s);
    touch(script);
    QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    QString tempDir;
    bool lockWhileRunning = false;
    QString title, version;
    QList<ShellRequest> requests;
    bool tempGoneAtUpdate = false;
    SetShellRunner([&](const ShellRequest& r) {
        requests.append(r);
        tempGoneAtUpdate = !tempDir.isEmpty() && !QFileInfo::exists(tempDir);
        return true;
    });
    ProgramRunOptions options;
    options.warn = [](const QString& text) { ADD_FAILURE() << text.toStdString(); };
    options.started = [&](TProgramServices& program, TDM&, TFrm_Exchange& window) {
        tempDir = program.TempDir();
        lockWhileRunning = window.HoldsRunLock() && QFileInfo::exists(home.path(u"quillvane-edo.run"_s));
        title = window.windowTitle();
        version = window.VersionText();
        window.Tag = TFrm_Exchange::kUpdateAcceptedTag;
        window.close();
    };
    const int rc = RunProgram(*qApp, options);
    ResetShellRunner();

    EXPECT_EQ(rc, 0);
    EXPECT_EQ(title, u"Quillvane.ЭДО"_s);
    EXPECT_EQ(version, u"Quillvane.ЭДО. Версия: "_s + QStringLiteral(QV_VERSION_TEXT));
    EXPECT_TRUE(lockWhileRunning);
    EXPECT_FALSE(QFileInfo::exists(home.path(u"quillvane-edo.run"_s)));
    ASSERT_FALSE(tempDir.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(tempDir));
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests[0].program, script);
    EXPECT_EQ(requests[0].arguments, QStringList {u"/SILENT"_s});
    EXPECT_TRUE(tempGoneAtUpdate);
}

// The end in its order: the window closes (the lock goes) and goes, the data module asks a check still running
// to finish and waits for it while the per-run folder is there, then the folder goes, and only then the update
// starts. The window closes once the check has begun: a start the worker has not taken yet is dropped at the
// end by design, and under load a close right after the start would come before the worker takes it.
TEST(ProgramRun, TheEndClosesTheWindowThenFinishesTheCheckThenRemovesTheFolder)
{
    TempHome home;
    const QString script = home.path(u"App_Upd.cmd"_s);
    touch(script);
    QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QString lock = home.path(u"quillvane-edo.run"_s);

    QString tempDir;
    QStringList events;
    std::atomic<bool> checkEnded {false}, folderWhileChecking {true};
    SetShellRunner([&](const ShellRequest&) {
        events << (QFileInfo::exists(tempDir) ? u"update, folder there"_s : u"update"_s);
        return true;
    });
    ProgramRunOptions options;
    options.warn = [](const QString& text) { ADD_FAILURE() << text.toStdString(); };
    options.started = [&](TProgramServices& program, TDM& dm, TFrm_Exchange& window) {
        tempDir = program.TempDir();
        dm.TM_DocsCheckNew.stop();
        dm.CheckNewDocs.SetOnExecute([&](TTask* task, quint16, QVariant&) {
            QMetaObject::invokeMethod(
                &window,
                [&window] {
                    window.Tag = TFrm_Exchange::kUpdateAcceptedTag;
                    window.close();
                },
                Qt::QueuedConnection);
            while (!task->GetTerminated()) {
                folderWhileChecking = folderWhileChecking && QFileInfo::exists(tempDir);
                QThread::msleep(1);
            }
            // Some work of its own after the stop, with the folder still there.
            QThread::msleep(200);
            folderWhileChecking = folderWhileChecking && QFileInfo::exists(tempDir);
            checkEnded = true;
        });
        QObject::connect(&window, &QObject::destroyed,
            [&] { events << (QFileInfo::exists(lock) ? u"window gone, lock held"_s : u"window gone"_s); });
        QObject::connect(&dm, &QObject::destroyed, [&] {
            events << (checkEnded ? u"data module gone"_s : u"data module gone, check running"_s);
            events << (QFileInfo::exists(tempDir) ? u"folder there"_s : u"folder gone"_s);
        });
        ASSERT_TRUE(dm.CheckNewDocs.START());
        // The bound only keeps a check that never begins from hanging the suite.
        QTimer::singleShot(30000, &window, [&window] {
            ADD_FAILURE() << "the check never began";
            window.close();
        });
    };
    EXPECT_EQ(RunProgram(*qApp, options), 0);
    ResetShellRunner();
    EXPECT_EQ(events, (QStringList {u"window gone"_s, u"data module gone"_s, u"folder there"_s, u"update"_s}));
    EXPECT_TRUE(checkEnded);
    EXPECT_TRUE(folderWhileChecking);
    EXPECT_FALSE(QFileInfo::exists(tempDir));
}

TEST(ProgramRun, UpdateThatDoesNotStartIsWrittenDown)
{
    TempHome home;
    const QString script = home.path(u"App_Upd.cmd"_s);
    touch(script);
    QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    SetShellRunner([](const ShellRequest&) { return false; });
    ProgramRunOptions options;
    options.warn = [](const QString& text) { ADD_FAILURE() << text.toStdString(); };
    options.started = [](TProgramServices&, TDM&, TFrm_Exchange& window) {
        window.Tag = TFrm_Exchange::kUpdateAcceptedTag;
        window.close();
    };
    EXPECT_EQ(RunProgram(*qApp, options), 0);
    ResetShellRunner();
    QFile log(TLogWriter::ProgramLogFolder() + TLogWriter::FileName(u"Errors"_s, QDate::currentDate(), true));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromUtf8(log.readAll()).contains(u"Не удалось запустить обновление программы: "_s + script));
}

TEST(ProgramRun, ShowingRemovesWeekOldLogsAndNotices)
{
    TempHome home;
    AwpStandin awp(home.path(u"awp"_s));
    QString error;
    ASSERT_TRUE(awp.Setup(error)) << error.toStdString();
    ASSERT_TRUE(INI_Write(u"Server"_s, u"Dir"_s, awp.CF1Dir(), AppPaths::IniFile()));
    const QDateTime old = QDateTime::currentDateTime().addDays(-8);
    const QString cf2 = awp.CF2Dir() + u'/';
    struct Case
    {
        QString path;
        bool old, gone;
    } cases[] = {
        {home.path(u"LOG/quillvane-edo.2020_01_01.DB.log"_s), true, true},
        {home.path(u"LOG/old/anything.txt"_s), true, true},
        {home.path(u"LOG/quillvane-edo.today.log"_s), false, false},
        {cf2 + u"a.CF6"_s, true, true},
        {cf2 + u"Обработанные/20200101/b.cf6"_s, true, true},
        {cf2 + u"fresh.CF6"_s, false, false},
        {cf2 + u"old.CF2"_s, true, false},
    };
    for (const Case& c : cases)
        touch(c.path, c.old ? old : QDateTime());

    ProgramRunOptions options;
    options.warn = [](const QString& text) { ADD_FAILURE() << text.toStdString(); };
    options.started = [&](TProgramServices& program, TDM&, TFrm_Exchange& window) {
        EXPECT_FALSE(program.Awp.Get_CF2Dir().isEmpty());
        window.close();
    };
    EXPECT_EQ(RunProgram(*qApp, options), 0);
    for (const Case& c : cases)
        EXPECT_EQ(QFileInfo::exists(c.path), !c.gone) << c.path.toStdString();
}

// The data module reads the workstation configuration while it is created, before the main window exists:
// what goes wrong there still reaches the log.
TEST(ProgramRun, WhatTheServicesLogWhileTheyAreBuiltReachesTheLog)
{
    TempHome home;
    const QString station = home.path(u"station/"_s);
    QDir().mkpath(station);
    for (const auto& [name, text] : {std::pair {u"Quillvane.AWP.Users.xml"_s, QByteArray("<broken OGRN")},
             std::pair {u"Quillvane.AWP.Config.xml"_s, QByteArray("<Config Dir_CF=\"x\"/>")}}) {
        QFile f(station + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    ASSERT_TRUE(INI_Write(u"Server"_s, u"Dir"_s, station, AppPaths::IniFile()));

    ProgramRunOptions options;
    options.warn = [](const QString& text) { ADD_FAILURE() << text.toStdString(); };
    options.started = [](TProgramServices&, TDM&, TFrm_Exchange& window) { window.close(); };
    EXPECT_EQ(RunProgram(*qApp, options), 0);

    QString logged;
    for (const QFileInfo& file : QDir(home.path(u"LOG"_s)).entryInfoList({u"*.log"_s}, QDir::Files)) {
        QFile f(file.absoluteFilePath());
        if (f.open(QIODevice::ReadOnly))
            logged += QString::fromUtf8(f.readAll());
    }
    EXPECT_TRUE(logged.contains(u"Ошибка чтения конфигурации Quillvane.АРМ: "_s)) << logged.toStdString();
    EXPECT_TRUE(logged.contains(u"Запуск программы: Quillvane.ЭДО"_s)) << logged.toStdString();
}

// What Qt itself says during a run (a warning of a window, of the platform) is in the log the user sends to the
// support.
TEST(ProgramRun, QtsOwnMessagesReachTheLog)
{
    TempHome home;
    ProgramRunOptions options;
    options.warn = [](const QString& text) { ADD_FAILURE() << text.toStdString(); };
    options.started = [](TProgramServices&, TDM&, TFrm_Exchange& window) {
        qWarning("QWidget::repaint: Recursive repaint detected");
        window.close();
    };
    EXPECT_EQ(RunProgram(*qApp, options), 0);
    EXPECT_TRUE(home.logText().contains(u"; Qt warning: QWidget::repaint: Recursive repaint detected\r\n"_s))
        << home.logText().toStdString();
}

TEST(ProgramRun, SecondInstanceShowsTheMessageAndTouchesNothing)
{
    TempHome home;
    LockHolder running(home.path(u"quillvane-edo.run"_s));
    ASSERT_TRUE(running.holding());
    QStringList warnings;
    ProgramRunOptions options;
    options.warn = [&](const QString& text) { warnings.append(text); };
    options.started
        = [](TProgramServices&, TDM&, TFrm_Exchange&) { ADD_FAILURE() << "a second instance must not start"; };
    EXPECT_EQ(RunProgram(*qApp, options), 0);
    EXPECT_EQ(warnings,
        QStringList {u"Quillvane.ЭДО: Программа уже запущена,\r\nесли не отображается на Панели задач - "
                     u"перезагрузите систему."_s});
    EXPECT_TRUE(QFileInfo::exists(home.path(u"quillvane-edo.run"_s)));
    EXPECT_FALSE(QFileInfo::exists(home.path(u"tmp"_s)));
}

TEST(ProgramRun, LockThatCannotBeMadeRefusesToStart)
{
    TempHome home;
    // A folder where the lock file should be: it can be neither created nor locked.
    QDir().mkpath(home.path(u"quillvane-edo.run"_s));
    QStringList warnings;
    ProgramRunOptions options;
    options.warn = [&](const QString& text) { warnings.append(text); };
    options.started = [](TProgramServices&, TDM&, TFrm_Exchange&) { ADD_FAILURE() << "must not run without the lock"; };
    EXPECT_EQ(RunProgram(*qApp, options), 1);
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_TRUE(warnings[0].startsWith(u"Quillvane.ЭДО: Не удалось создать файл блокировки"_s));
    EXPECT_FALSE(QFileInfo::exists(home.path(u"tmp"_s)));
}

// The real executable: a second start is refused while the first runs, and SIGTERM closes the first as
// closing its window would.
TEST(ProgramRun, ExecutableRefusesSecondStartAndClosesOnSigterm)
{
    TempHome home;
    const QString exe = QStringLiteral(QV_PROGRAM_DIR) + u"/quillvane-edo"_s;
    ASSERT_TRUE(QFileInfo(exe).isExecutable()) << exe.toStdString();
    QProcessEnvironment env = programEnvironment(home);

    QProcess first;
    first.setProcessEnvironment(env);
    first.start(exe, {});
    ASSERT_TRUE(first.waitForStarted());
    const QString lock = home.path(u"quillvane-edo.run"_s);
    // Up with its database open: the embedded engine is loaded, which otherwise swallows SIGTERM.
    ASSERT_TRUE(eventually([&] {
        return QFileInfo::exists(lock) && runFolders(home.dir()).size() == 1
            && QFileInfo::exists(home.path(u"EDO.FDB"_s));
    }));
    const QString runDir = home.path(u"tmp/"_s) + runFolders(home.dir()).first();

    QProcess second;
    second.setProcessEnvironment(env);
    second.start(exe, {});
    ASSERT_TRUE(second.waitForStarted());
    QByteArray said;
    EXPECT_TRUE(eventually([&] {
        said += second.readAllStandardError();
        return said.contains("Программа уже запущена");
    })) << said.toStdString();
    second.kill(); // it now waits for the user on its message box
    second.waitForFinished();

    EXPECT_EQ(first.state(), QProcess::Running);
    EXPECT_TRUE(QFileInfo::exists(lock));
    EXPECT_TRUE(QFileInfo(runDir).isDir());

    ::kill(pid_t(first.processId()), SIGTERM);
    ASSERT_TRUE(first.waitForFinished(30000));
    EXPECT_EQ(first.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(first.exitCode(), 0);
    EXPECT_FALSE(QFileInfo::exists(runDir));
    EXPECT_FALSE(QFileInfo::exists(lock));
}

// A FIFO named as a delivered document: were it opened, the open would wait for a writer that never comes,
// no later packet would be imported and SIGTERM would wait for the check task. Neither happens.
TEST(ProgramRun, FifoInTheIncomingFolderHoldsUpNeitherTheCheckNorTheEnd)
{
    TempHome home;
    const QString exe = QStringLiteral(QV_PROGRAM_DIR) + u"/quillvane-edo"_s;
    ASSERT_TRUE(QFileInfo(exe).isExecutable()) << exe.toStdString();
    AwpStandin standin(home.path(u"exchange"_s));
    QString error;
    ASSERT_TRUE(standin.Setup(error)) << error.toStdString();
    INI_Write(u"Server"_s, u"Dir"_s, standin.CF1Dir(), home.path(u"quillvane-edo.ini"_s));
    QStringList documents;
    for (const QString& name : {u"first.xml"_s, u"second.xml"_s}) {
        documents << home.path(u"source/"_s + name);
        touch(documents.last());
        QFile f(documents.last());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(Cp1251::encode(u"<Файл ИдФайл=\"X\"><Документ Функция=\"СЧФ\"/></Файл>"_s));
    }
    QStringList packets;
    ASSERT_TRUE(standin.Deliver(documents, u"2VQ200"_s, u"2VQ5"_s, &packets, error)) << error.toStdString();
    ClientDataSet first;
    first.LoadFromFile(packets[0]);
    const QString fifo = first.FieldByName(u"file_address"_s).AsString();
    ASSERT_TRUE(QFile::remove(fifo));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);

    QProcessEnvironment env = programEnvironment(home);
    QProcess program;
    program.setProcessEnvironment(env);
    program.start(exe, {});
    ASSERT_TRUE(program.waitForStarted());
    const QString processed = standin.CF2Dir() + u"Обработанные/"_s + QDate::currentDate().toString(u"yyyyMMdd"_s)
        + u'/' + QFileInfo(packets[1]).fileName();
    EXPECT_TRUE(eventually([&] { return QFileInfo::exists(processed); })) << "the packet after the FIFO's";

    const pid_t pid = pid_t(program.processId());
    ASSERT_GT(pid, 0) << "the program ended by itself";
    ::kill(pid, SIGTERM);
    ASSERT_TRUE(program.waitForFinished(5000)) << "SIGTERM ends the program within 5 s";
    EXPECT_EQ(program.exitCode(), 0);
}

TEST(ProgramRun, DatabaseThatCannotBeOpenedShowsTheErrorAndEndsTheProgram)
{
    TempHome home;
    touch(home.path(u"EDO.FDB"_s));
    // The diagnostic report's save dialog follows the box; the user cancels it.
    TDialogScript dialogs;
    QStringList shown;
    bool lockReleasedBeforeReturn = false;
    ProgramRunOptions options;
    options.warn = [&](const QString& text) { shown << text; };
    const int rc = RunProgram(*qApp, options);
    lockReleasedBeforeReturn = !QFileInfo::exists(home.path(u"quillvane-edo.run"_s));
    EXPECT_EQ(rc, 0);
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown[0].startsWith(u"Ошибка при подключении к базе данных:\r\n"_s)) << shown[0].toStdString();
    EXPECT_TRUE(lockReleasedBeforeReturn);
}

TEST(ProgramRun, WhatARunCreatesInTheProgramFolderIsItsUsersAlone)
{
    // A run that stores a delivered document: the database, the body cache, the logs, the settings, the
    // configuration copies; none of it may be readable by others. The exchange folders it writes in keep
    // the usual modes, for the workstation program.
    TempHome home;
    const mode_t usualMask = ::umask(022);
    ::umask(usualMask);
    AwpStandin standin(QDir::homePath() + u"/Monitoring"_s);
    QString error;
    ASSERT_TRUE(standin.Setup(error)) << error.toStdString();
    standin.SetRunning(true);
    const QString guid = u"5B0C7E2A-1D3F-4A5B-8C9D-0E1F2A3B4C5D"_s;
    const QString file = home.path(u"ON_SCHFDOPPR_2VQ2002_2VQ1001_20240201_"_s + guid + u".xml"_s);
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(
            "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\r\n<Файл ИдФайл=\"ON_SCHFDOPPR_2VQ2002_2VQ1001_20240201_"
            + guid.toLatin1() + "\"/>\r\n");
    }
    QStringList packets;
    ASSERT_TRUE(standin.Deliver({file}, u"2VQ2002"_s, u"2VQ1001"_s, &packets, error)) << error.toStdString();
    for (const QString& packet : std::as_const(packets)) {
        QFile f(packet);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        f.setFileTime(QDateTime::currentDateTime().addSecs(-60), QFileDevice::FileModificationTime);
    }
    QSet<QString> before;
    for (QDirIterator it(
             home.dir(), QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
         it.hasNext();)
        before.insert(it.next());

    const QString exe = QStringLiteral(QV_PROGRAM_DIR) + u"/quillvane-edo"_s;
    QProcessEnvironment env = programEnvironment(home);
    env.insert(u"HOME"_s, QDir::homePath());
    QProcess run;
    run.setProcessEnvironment(env);
    run.start(exe, {});
    ASSERT_TRUE(run.waitForStarted());
    const QString processed = standin.CF2Dir() + u"Обработанные"_s;
    EXPECT_TRUE(eventually([&] {
        return !QDir(home.path(u"files"_s)).entryList({u"*.file"_s}, QDir::Files).isEmpty()
            && QFileInfo(processed).isDir()
            && std::all_of(packets.begin(), packets.end(), [](const QString& p) { return !QFileInfo::exists(p); });
    })) << "the delivered document was not stored: "
        <<
        [&] {
            QStringList all;
            for (QDirIterator it(home.dir(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories); it.hasNext();)
                all << it.next();
            return all.join(u'\n').toStdString();
        }();
    ::kill(pid_t(run.processId()), SIGTERM);
    ASSERT_TRUE(run.waitForFinished(30000));

    const QString exchange = QDir::homePath() + u'/';
    int privateCount = 0;
    for (QDirIterator it(
             home.dir(), QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
         it.hasNext();) {
        const QString path = it.next();
        if (before.contains(path))
            continue;
        struct stat info
        {
        };
        ASSERT_EQ(::lstat(QFile::encodeName(path).constData(), &info), 0) << path.toStdString();
        if (S_ISLNK(info.st_mode))
            continue;
        const mode_t others = info.st_mode & 077;
        if (path.startsWith(exchange)) {
            const mode_t usual = (S_ISDIR(info.st_mode) ? 0777 : 0666) & ~usualMask;
            // Only what the client itself made there: the packets moved keep the workstation program's mode.
            if (path.startsWith(processed) && S_ISDIR(info.st_mode)) {
                EXPECT_EQ(info.st_mode & 0777, usual) << path.toStdString();
            }
            continue;
        }
        EXPECT_EQ(others, 0u) << path.toStdString() << " is open to others: " << std::oct << (info.st_mode & 0777);
        ++privateCount;
    }
    EXPECT_GT(privateCount, 5) << "the run created its files";
    EXPECT_TRUE(QFileInfo::exists(home.path(u"EDO.FDB"_s)));
}
