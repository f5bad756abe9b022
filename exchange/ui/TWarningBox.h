#pragma once

#include <QString>

#include <functional>

class QWidget;

// A warning box over the window that asks; it does not block the caller (the window stays live and its
// timers run), and it frees itself when closed. Tests replace what it does.
void ShowWarningBox(QWidget* parent, const QString& text);

using WarningBoxHook = std::function<void(QWidget* parent, const QString& text)>;
// Replaces the box for tests; an empty hook brings the box back.
void SetWarningBoxHook(WarningBoxHook hook);
