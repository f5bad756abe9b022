#pragma once

#include "ClientDataSet.h"
#include "IOwnUsers.h"
#include "TUsersSearch.h"

#include <QDialog>

#include <optional>

class QAbstractItemModel;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;

// "Выбор пользователя": one of the workstation's own participants. With RequestDetails set, OK first asks
// the operator for the chosen participant's details (loaded into the window's CDS_EDO_UsersSearch).
class TFrm_SelectUser : public QDialog
{
    Q_OBJECT
public:
    // The workstation's participants to choose from and the service requests that ask for their details.
    TFrm_SelectUser(IOwnUsers& users, IServiceRequests& requests, QWidget* parent = nullptr);

    // The chosen participant's details, after a details request.
    ClientDataSet CDS_EDO_UsersSearch;
    // The row chosen (the grid's current row); none when the list is empty.
    std::optional<TOwnUser> Chosen() const;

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

    IOwnUsers& m_users;
    TSelectUser m_logic;
    QAbstractItemModel* m_model = nullptr;
};
