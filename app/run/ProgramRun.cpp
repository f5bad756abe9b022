#include "ProgramRun.h"

#include "AppPaths.h"
#include "FileModes.h"
#include "ProgramServices.h"
#include "QtMessageLog.h"
#include "RunLock.h"
#include "TDateField.h"
#include "TFrm_Exchange.h"
#include "TFrm_Settings.h"
#include "TWidgetNotifier.h"
#include "TerminationSignals.h"
#include "Unit_DataModule.h"
#include "Unit_ExceptLog.h"
#include "Unit_Log.h"

#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>

#include <cstdio>
#include <memory>

using namespace Qt::StringLiterals;

namespace {
void showWarning(const ProgramRunOptions& options, const QString& text)
{
    // Also on stderr: a start from a terminal or a session script leaves a trace without a display.
    std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
    std::fflush(stderr);
    if (options.warn)
        options.warn(text);
    else
        QMessageBox::warning(nullptr, u"Quillvane.ЭДО"_s, text);
}
} // namespace

int RunProgram(QApplication& app, const ProgramRunOptions& options)
{
    // Before anything is written: the program folder's files are its user's alone.
    FileModes::UsePrivateModes();
    app.setApplicationName(u"Quillvane.ЭДО"_s);
    app.setApplicationDisplayName(u"Quillvane.ЭДО"_s);

    TRunLock lock;
    QString error;
    switch (lock.Acquire(AppPaths::ExeSibling(u".run"_s), &error)) {
    case TRunLock::Result::Acquired:
        break;
    case TRunLock::Result::Busy:
        showWarning(options, QString::fromUtf16(kAlreadyRunningText));
        return 0;
    case TRunLock::Result::Failed:
        // Running without the lock could let a second instance share the database and the exchange
        // folders unnoticed: refuse, and say why.
        showWarning(options,
            u"Quillvane.ЭДО: Не удалось создать файл блокировки повторного запуска\r\n"_s
                + AppPaths::ExeSibling(u".run"_s) + u"\r\n"_s + error
                + u"\r\nПроверьте права на запись в папку программы."_s);
        return 1;
    }

    // The services and the data module already log while they are built (the workstation configuration,
    // refused participant IDs, the start timer): the log, with Qt's own messages, and the exception tracking
    // come before them, or those lines are lost.
    StartExceptionTracking();
    StartLog();
    QtMessageLog qtMessages;
    TerminationSignals signalsHandler;
    // The services of the run, each built on those before it; then the data module on them and the main
    // window on both. Each goes before what it was built on.
    auto services = std::make_unique<TProgramServices>();
    // The skin the settings name, before the first window is drawn.
    ApplySkin(services->Settings.SkinName(), services->Settings.SkinActive());
    auto dm = std::make_unique<TDM>(*services);
    auto window = std::make_unique<TFrm_Exchange>(*dm, *services, std::move(lock), options.windowParts);
    services->Notices.SetNotifier(std::make_unique<TWidgetNotifier>(window.get()));
    QPointer<TFrm_Exchange> windowGuard(window.get());
    QObject::connect(&signalsHandler, &TerminationSignals::terminationRequested, &app, [windowGuard] {
        // As if the user closed the window: open dialogs first, then the main window; every nested loop
        // ends so that the teardown below runs.
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (w != windowGuard && w->isVisible())
                w->close();
        }
        if (windowGuard)
            windowGuard->close();
        QCoreApplication::quit();
    });
    QObject::connect(dm.get(), &TDM::databaseConnectFailed, window.get(), [&options, windowGuard](const QString& text) {
        showWarning(options, text);
        // What the user sends to the support tells why the database could not be opened.
        if (windowGuard)
            windowGuard->DiagnosticReportClick();
        if (windowGuard)
            windowGuard->close();
    });
    window->show();
    if (options.started)
        QTimer::singleShot(0, window.get(), [&] { options.started(*services, *dm, *window); });
    const int rc = app.exec();
    // A close that did not come through the window (quit from elsewhere) still lets go of the lock first.
    window->close();
    // Windows closed with the main window free themselves later; their web pages must go before the
    // application object does.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    const bool updateAccepted = window->Tag == TFrm_Exchange::kUpdateAcceptedTag;
    // The notices are told on the desktop no more once the window is gone.
    services->Notices.SetNotifier(nullptr);
    window.reset();
    // The check task is asked to finish and waited for; then the services go, the per-run folder last.
    dm.reset();
    services.reset();
    // The update replaces the program's files: only once nothing of the run is left.
    if (updateAccepted)
        TFrm_Exchange::StartUpdate();
    return rc;
}
