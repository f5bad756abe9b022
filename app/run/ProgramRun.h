#pragma once

#include <QString>

#include <functional>
#include <memory>

class QApplication;
class TDM;
class TFrm_Exchange;
struct TProgramServices;

// The program's spine: the single-instance check; the data module, the services built once on it and the
// main window created in order; the message loop; and the teardown in the order that matters (the window
// lets go of the lock, what `prepare` built goes, then the services, the data module finishes its tasks
// and removes the per-run folder, and last the window goes and may start the update).
struct ProgramRunOptions
{
    // Shows a warning and waits for the user; the program's own message box unless replaced (tests).
    std::function<void(const QString& text)> warn;
    // Builds what the program adds on the services and completes the main window before it is shown (the
    // document windows are wired here); what it returns is kept until the window has closed.
    std::function<std::shared_ptr<void>(const TProgramServices&, TFrm_Exchange&)> prepare;
    // Called with the created objects once the window is shown (tests close it from here).
    std::function<void(TDM&, TFrm_Exchange&)> started;
};

inline constexpr char16_t kAlreadyRunningText[]
    = u"Quillvane.ЭДО: Программа уже запущена,\r\nесли не отображается на Панели задач - перезагрузите систему.";

int RunProgram(QApplication& app, const ProgramRunOptions& options = {});
