#pragma once

#include <QDialog>

class QPlainTextEdit;
class QPushButton;
class QTableWidget;
class QTabWidget;
struct TProgramServices;
class TFrm_UsersSearch;

// The developer console, behind the settings window's access code: runs the statement typed into it on the
// database ("Выполнить" under the store lock) or fetches its rows ("Получить", at most kMaxRows shown).
class TFrm_Dev : public QDialog
{
    Q_OBJECT
public:
    static constexpr int kMaxRows = 1000;

    explicit TFrm_Dev(TProgramServices& program, QWidget* parent = nullptr);

    void btnExecuteClick();
    void btnFetchClick();
    void btnClearBaseClick();
    void btnUsersSearchClick();

    QTabWidget* Pages = nullptr;
    QPushButton* btnExecute = nullptr;
    QPushButton* btnClearBase = nullptr;
    QPushButton* btnUsersSearch = nullptr;
    QPushButton* btnFetch = nullptr;
    QPlainTextEdit* ExecuteQueryText = nullptr;
    QTableWidget* Grid = nullptr;
    TFrm_UsersSearch* UsersSearch() const { return m_usersSearch; }

private:
    TProgramServices& m_program;
    TFrm_UsersSearch* m_usersSearch = nullptr;
};
