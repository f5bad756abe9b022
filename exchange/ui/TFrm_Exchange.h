#pragma once

#include "RunLock.h"

#include <QMainWindow>

class QLabel;
class QProgressBar;
class QPushButton;
class TDM;

// The main window. The document list, filter tree and commands are added to this shell; what is here is
// its part in the program's start-up and shutdown.
class TFrm_Exchange : public QMainWindow
{
    Q_OBJECT
public:
    // The tag value that asks for the update script at exit.
    static constexpr int kUpdateAcceptedTag = 777;

    // Takes over the single-instance lock and holds it until the window closes.
    TFrm_Exchange(TDM& dm, TRunLock runLock, QWidget* parent = nullptr);
    ~TFrm_Exchange() override;

    // Set by the update command; kUpdateAcceptedTag starts the update script when the window is destroyed.
    int Tag = 0;

    bool HoldsRunLock() const { return RunLockHandle.IsHeld(); }
    QString VersionText() const;

    // The status bar's panels 0 to 3 (check result, its time, database size, progress or waiting packets).
    QString StatusPanelText(int panel) const;
    bool UpdatePanelShown() const;
    QString UpdatePanelText() const;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void FormCreate();
    void FormShow();
    void FormClose();
    void FormDestroy();
    // The incoming check's progress gauge, status panels and the update panel.
    void CreateCheckControls();

    TDM& m_dm;
    TRunLock RunLockHandle;
    QLabel* appVersion = nullptr;
    QProgressBar* PB_Progress = nullptr;
    QLabel* StatusPanels[4] = {};
    QWidget* Panel_UpdateApp = nullptr;
    QLabel* InfoNewVersion = nullptr;
    QPushButton* btnIgnoredNewVersion = nullptr;
    bool m_shown = false;
};
