#pragma once

#include "CreationEnvironment.h"

class QWidget;

// The boxes of a creation window: each one a test left unset becomes the window's own message box.
void FillCreationBoxes(TCreationDialogs& dialogs, QWidget* window);
