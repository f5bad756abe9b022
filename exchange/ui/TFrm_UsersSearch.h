#pragma once

#include "ClientDataSet.h"
#include "TLocalRecipients.h"
#include "TUsersSearch.h"

#include <QDialog>

class ClientDataSetModel;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTabWidget;
class QTableView;
class QWidget;
struct TProgramServices;

// "Поиск пользователей": the participant search at the exchange operator through the workstation program,
// and the user's own recipients directory. Callers clear it (btn_ClearClick), show "Выбрать" when they
// want a participant back, run it modally and read SelectedUser() after OK.
class TFrm_UsersSearch : public QDialog
{
    Q_OBJECT
public:
    // The service requests of the services; the search result and the recipients directory are the window's.
    explicit TFrm_UsersSearch(TProgramServices& services, QWidget* parent = nullptr);

    // The last search's participants, and the recipients kept by hand (loaded from their file when the
    // window is made).
    ClientDataSet CDS_EDO_UsersSearch;
    ClientDataSet CDS_LocalRecipients;

    TUsersSearch& Search() { return m_search; }
    TLocalRecipients& Directory() { return m_directory; }
    const TSelectedUser& SelectedUser() const { return m_search.SelectedUser; }

    void btn_ClearClick();
    void SelectedUserClear() { m_search.SelectedUserClear(); }
    void btn_SearchClick();
    QString Get_LocalRecipientsFileName() const { return TLocalRecipients::Get_LocalRecipientsFileName(); }
    void SaveLocalRecipients();

    // ---- controls -----------------------------------------------------------------------------------
    QTabWidget* Pages = nullptr;
    QLineEdit* ID_User = nullptr;
    QLineEdit* OrganizationINN = nullptr;
    QLineEdit* OrganizationName = nullptr;
    QLineEdit* UFN = nullptr;
    QPushButton* btn_Search = nullptr;
    QPushButton* btn_Clear = nullptr;
    QPushButton* btn_select = nullptr;
    QTableView* GridResult = nullptr;
    QLabel* PanelDetails = nullptr;
    QWidget* PanelWait = nullptr;
    QProgressBar* PB = nullptr;
    QTableView* GridLocal = nullptr;
    QPushButton* btn_LocalSelect = nullptr;
    QPushButton* btn_LocalDelete = nullptr;
    QPushButton* btn_LocalAdd = nullptr;
    QPushButton* btn_LocalCancel = nullptr;
    QPushButton* btn_GarHelp = nullptr;
    QPushButton* btn_GarFind = nullptr;

    // The ini place of the address-registry search page that "Найти" opens.
    static inline const QString kGarSearchSection = QStringLiteral("Main");
    static inline const QString kGarSearchKey = QStringLiteral("GARSearchURL");
    static QString GarSearchUrl();
    // Opens that page in the browser, only when it is a web address; warns otherwise.
    static void OpenGarSearch(QWidget* parent);

    // Closing stops a search still waiting: its answer would otherwise show at the next opening.
    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void showState();
    void showDetails();
    void btn_selectClick();
    void localSelect();
    void localDelete();
    void localAdd();
    void localCancel();
    void localCellClicked(const QModelIndex& index);
    void garFind();
    void reportDirectory(bool ok, const QString& error);
    QWidget* buildOperatorPage();
    QWidget* buildLocalPage();

    ClientDataSet& m_found;
    ClientDataSet& m_local;
    const TClock& m_clock;
    TUsersSearch m_search;
    TLocalRecipients m_directory;
    ClientDataSetModel* m_resultModel = nullptr;
    ClientDataSetModel* m_localModel = nullptr;
    bool m_sortSetUp = false;
};
