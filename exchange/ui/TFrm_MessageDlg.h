#pragma once

#include <QDialog>

class QPlainTextEdit;
class QPushButton;

// The message window for long texts (errors, refused documents): read-only text that the user can copy.
// Shown without blocking and freed when closed.
class TFrm_MessageDlg : public QDialog
{
    Q_OBJECT
public:
    explicit TFrm_MessageDlg(const QString& text, QWidget* parent = nullptr);

    QPlainTextEdit* MsgText = nullptr;
    QPushButton* btnCopy = nullptr;
    QPushButton* btnClose = nullptr;
};

// Puts the window in the middle of its parent, or of the screen without one.
void CenterWindow(QWidget* window);
