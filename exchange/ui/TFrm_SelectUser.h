#pragma once

#include "ClientDataSet.h"
#include "TUsersSearch.h"

#include <QDialog>

class ClientDataSetModel;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
struct TProgramServices;

// "Выбор пользователя": one of the workstation's own participants. With RequestDetails set, OK first asks
// the operator for the chosen participant's details (loaded into the window's CDS_EDO_UsersSearch).
class TFrm_SelectUser : public QDialog
{
    Q_OBJECT
public:
    // The workstation's participants and the service requests of the services.
    explicit TFrm_SelectUser(TProgramServices& services, QWidget* parent = nullptr);

    // The chosen participant's details, after a details request.
    ClientDataSet CDS_EDO_UsersSearch;

    TSelectUser& Logic() { return m_logic; }
    // Set by the caller before the window is shown; false when created.
    bool& RequestDetails() { return m_logic.RequestDetails; }

    QTableView* Grid = nullptr;
    QLineEdit* INN = nullptr;
    QLineEdit* KPP = nullptr;
    QLabel* PanelWait = nullptr;
    QPushButton* btn_Select = nullptr;
    QPushButton* btn_Cancel = nullptr;

    void btn_SelectClick();
    void done(int result) override;

private:
    void showCurrent();

    ClientDataSet& m_users;
    TSelectUser m_logic;
    ClientDataSetModel* m_model = nullptr;
};
