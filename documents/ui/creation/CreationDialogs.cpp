/*
 * Fills each empty box function with one that shows its message over `window`; the lambdas keep
 * that pointer, so it must stay valid while they are used.
 */
#include "CreationDialogs.h"

#include "Unit_Dialogs.h"

void FillCreationBoxes(TCreationDialogs& dialogs, QWidget* window)
{
    if (!dialogs.errorBox)
        dialogs.errorBox = [window](const QString& text) { Dialogs::Error(window, text); };
    if (!dialogs.warningBox)
        dialogs.warningBox = [window](const QString& text) { Dialogs::Warning(window, text); };
    if (!dialogs.confirm)
        dialogs.confirm = [window](const QString& text) { return Dialogs::Confirm(window, text); };
}
