#pragma once

#include <QString>

#include <functional>

class QWidget;

// The shared open dialog of the data module: the user picks an existing file. `filter` is written the
// old way, "Описание|*.xml;*.txt|Все файлы|*.*"; `fileName` comes in as the proposed name and goes out
// as the chosen one, unchanged when the user cancels. True when the user confirmed.
bool SelectFile(QWidget* parent, const QString& filter, QString& fileName);

// "Описание|*.a;*.b|..." as the dialogs of this platform write it: "Описание (*.a *.b);;...".
QString DialogFilter(const QString& filter);

// Tests answer in place of the dialog: the hook gets the platform filter and the proposed name.
using OpenDialogHook = std::function<bool(const QString& filter, QString& fileName)>;
void SetOpenDialogHook(OpenDialogHook hook);
