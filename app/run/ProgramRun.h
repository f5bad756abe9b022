#pragma once

#include <QString>

#include <functional>
#include <memory>

class QApplication;
class TFrm_Exchange;
struct TProgramServices;

// The program's spine: the single-instance check; the services of the run, the data module on them and the
// main window on both, created in that order; the message loop; and the teardown in the order that matters
// (the window closes and lets go of the lock, what `prepare` built goes, then the window, the data module
// finishes its tasks, the services go with the per-run folder last, and an accepted update starts).
struct ProgramRunOptions
{
    // Shows a warning and waits for the user; the program's own message box unless replaced (tests).
    std::function<void(const QString& text)> warn;
    // Builds what the program adds on the services and completes the main window before it is shown (the
    // document windows are wired here); what it returns is kept until the window has closed.
    std::function<std::shared_ptr<void>(TProgramServices&, TFrm_Exchange&)> prepare;
    // Called with the created objects once the window is shown (tests close it from here).
    std::function<void(TProgramServices&, TFrm_Exchange&)> started;
};

inline constexpr char16_t kAlreadyRunningText[]
    = u"Quillvane.ЭДО: Программа уже запущена,\r\nесли не отображается на Панели задач - перезагрузите систему.";

int RunProgram(QApplication& app, const ProgramRunOptions& options = {});
