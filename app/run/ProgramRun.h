#pragma once

#include "TFrm_Exchange.h"

#include <QString>

#include <functional>

class QApplication;
class TDM;
struct TProgramServices;

// The program's spine: the single-instance check; the services of the run, the data module on them and the
// main window on both, created in that order; the message loop; and the teardown in the order that matters
// (the window closes and lets go of the lock, then goes with the documents' windows, the data module
// finishes its tasks, the services go with the per-run folder last, and an accepted update starts).
struct ProgramRunOptions
{
    // Shows a warning and waits for the user; the program's own message box unless replaced (tests).
    std::function<void(const QString& text)> warn;
    // What the program plugs into the main window as it is made (the documents' windows, the viewers'
    // warm-up).
    TMainWindowParts windowParts;
    // Called with the created objects once the window is shown (tests close it from here).
    std::function<void(TProgramServices&, TDM&, TFrm_Exchange&)> started;
};

inline constexpr char16_t kAlreadyRunningText[]
    = u"Quillvane.ЭДО: Программа уже запущена,\r\nесли не отображается на Панели задач - перезагрузите систему.";

int RunProgram(QApplication& app, const ProgramRunOptions& options = {});
