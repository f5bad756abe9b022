#pragma once

#include <QDateTime>

class QWidget;
class TDM;

// "Сохранить документы без PDF": the list shown packed into a zip archive in the background, without
// print forms. Asks for the archive's name; nothing starts when the list is empty or the dialog is
// cancelled. False when nothing was started.
bool SaveDocumentsWithoutPdf(TDM& dm, QWidget* parent, const QDateTime& now = QDateTime::currentDateTime());
