#pragma once

#include <QDialog>
#include <QStringList>

class QPlainTextEdit;
class QPushButton;
class QTableWidget;
class QTabWidget;
struct TProgramServices;
class TFrm_UsersSearch;

// The statements of the console's box, in order: a ";" outside quotes ends one, and so does a line that
// begins, unindented, with a statement that changes data or the schema (the box's "delete from DOCS" and
// "delete from FILES" are two). Empty pieces are dropped.
QStringList ConsoleStatements(const QString& text);

// A statement's failure as the console shows it: what failed and what to do, in Russian, then the engine's
// own text.
QString ConsoleFailure(const QString& engineText);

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
    // The rows of the statement on the read connection, at most kMaxRows; false with the error.
    [[nodiscard]] bool fetch(const QString& sql, QString& error);

    TProgramServices& m_program;
    TFrm_UsersSearch* m_usersSearch = nullptr;
};
