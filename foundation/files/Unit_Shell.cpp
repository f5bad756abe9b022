/*
 * Each way of opening something here ends in one ShellRequest given to run(), which calls the
 * installed runner or, when there is none, the real desktop. ShellExecute, OpenProgram and
 * OpenExplorerAndSelectFile fill the request, while OpenFile goes through ShellExecute. The runner
 * slot is the one piece of shared state and is reached only under its mutex. NotOpenedText starts
 * nothing: it words the message for a caller that got false.
 */
#include "Unit_Shell.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMutex>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace {

// A request with a program never looks at `file`. True means the start succeeded; the detached
// process is not waited for.
bool runOnDesktop(const ShellRequest& request)
{
    if (!request.program.isEmpty())
        return QProcess::startDetached(request.program, request.arguments, request.workingFolder);
    const QUrl url = QUrl::fromLocalFile(request.file);
    // The desktop services need the GUI thread of a GUI application; elsewhere the desktop's own opener
    // does the same job.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())
        && QThread::currentThread() == QCoreApplication::instance()->thread())
        return QDesktopServices::openUrl(url);
    const QString opener = QStandardPaths::findExecutable(u"xdg-open"_s);
    return !opener.isEmpty() && QProcess::startDetached(opener, {url.toString()});
}

QMutex& runnerLock()
{
    static QMutex mutex;
    return mutex;
}

ShellRunner& runnerSlot()
{
    static ShellRunner runner;
    return runner;
}

bool run(const ShellRequest& request)
{
    // The runner is copied under the lock and called after it is released: a runner that calls
    // SetShellRunner itself would otherwise wait for a lock its own thread holds.
    ShellRunner runner;
    {
        QMutexLocker locker(&runnerLock());
        runner = runnerSlot();
    }
    return runner ? runner(request) : runOnDesktop(request);
}

} // namespace

void SetShellRunner(ShellRunner runner)
{
    QMutexLocker locker(&runnerLock());
    runnerSlot() = std::move(runner);
}

void ResetShellRunner()
{
    // An empty std::function tests as false, which sends run() to the desktop.
    SetShellRunner({});
}

bool ShellExecute(const QString& operation, const QString& file, const QStringList& parameters, const QString& folder)
{
    Q_ASSERT_X(!file.isEmpty(), "Unit_Shell", "ShellExecute without a file");
    if (file.isEmpty())
        return false;
    Q_UNUSED(operation); // "open" is the only verb the system uses
    const QFileInfo info(file);
    ShellRequest request;
    request.workingFolder = folder;
    // Folders usually carry the execute permission too, so without isFile() a folder would be
    // started as a program.
    if (info.isFile() && info.isExecutable()) {
        request.program = info.absoluteFilePath();
        request.arguments = parameters;
    } else {
        // A path that does not exist also lands here, and `parameters` are dropped.
        request.file = info.absoluteFilePath();
    }
    return run(request);
}

bool OpenFile(const QString& file)
{
    if (file.isEmpty())
        return false;
    try {
        return ShellExecute(u"open"_s, file);
    } catch (...) {
        return false;
    }
}

bool OpenProgram(const QString& program, const QStringList& parameters)
{
    if (program.isEmpty())
        return false;
    ShellRequest request;
    // The name goes on as given, not made absolute, so a bare name is looked up in PATH.
    request.program = program;
    request.arguments = parameters;
    return run(request);
}

bool OpenExplorerAndSelectFile(const QString& file)
{
    const QFileInfo info(file);
    if (file.isEmpty() || !info.exists())
        return false;
    // File managers differ in how (and whether) they select a file; opening its folder works everywhere.
    ShellRequest request;
    // The folder part of the path: "/a/b/c.txt" gives "/a/b".
    request.file = info.absolutePath();
    return run(request);
}

QString NotOpenedText(const QString& file, bool itsFolder)
{
    const QString where = QDir::toNativeSeparators(QFileInfo(file).absoluteFilePath());
    if (itsFolder)
        return u"Файл записан, но открыть его папку не удалось: на компьютере нет программы для просмотра папок."_s
               u"\r\nФайл: "_s
            + where;
    // Asked of the disk at this moment: a folder that is gone by now gets the text for a file.
    if (QFileInfo(file).isDir())
        return u"Открыть папку не удалось: на компьютере нет программы для просмотра папок.\r\nПапка: "_s + where;
    return u"Файл записан, но открыть его не удалось: на компьютере нет программы, назначенной для файлов этого "_s
           u"типа.\r\nФайл: "_s
        + where;
}
