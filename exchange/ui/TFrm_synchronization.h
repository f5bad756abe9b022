#pragma once

#include "TSynchronization.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QTableView;
class IIncomingCheck;
struct TProgramServices;
class TDateField;

// "Синхронизация документов": one own participant and a period of send dates are compared with the
// operator's server, and the days with something missing are asked for again.
class TFrm_synchronization : public QDialog
{
    Q_OBJECT
public:
    // Days asked for again are fetched by the incoming check `check`, asked for at once.
    TFrm_synchronization(TProgramServices& program, IIncomingCheck& check, QWidget* parent = nullptr);

    TSynchronization& Logic() { return m_sync; }

    void btnCheckDocsRunClick();
    void btnClearClick();

    QLabel* lblUsers = nullptr;
    QTableView* GridUsers = nullptr;
    TDateField* StartDT = nullptr;
    TDateField* FinishDT = nullptr;
    QCheckBox* chkInvoices = nullptr;
    QCheckBox* chkPrimary = nullptr;
    QCheckBox* chkNotices = nullptr;
    QCheckBox* chkDeleteLocal = nullptr;
    QPushButton* btnCheckDocsRun = nullptr;
    QPushButton* btnClear = nullptr;
    QProgressBar* PB = nullptr;
    QLabel* lblStatus = nullptr;
    QTableView* GridRequests = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    // Every way the window closes (Escape, the title bar, the main window's end) comes through here.
    void done(int result) override;

private:
    // The participant's number from the current row of the users table.
    QString participant() const;

    TProgramServices& m_program;
    TSynchronization m_sync;
};
