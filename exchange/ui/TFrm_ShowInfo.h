#pragma once

#include <QDialog>

class QPlainTextEdit;
class QPushButton;

// The information window: a read-only text under a caption its user gives. Freed when closed.
class TFrm_ShowInfo : public QDialog
{
    Q_OBJECT
public:
    TFrm_ShowInfo(const QString& caption, const QString& text, QWidget* parent = nullptr);

    QPlainTextEdit* Info = nullptr;
    QPushButton* btnClose = nullptr;
};
