/*
 * Gives a developer direct access to the database through one text field. Execute and Fetch both
 * send the field's whole text to the program's console object, measure the time and report it in a
 * message box; Fetch also puts the rows into the grid. The clean-up button only writes a statement
 * into the field, and the user search opens in a window of its own.
 */
#include "TFrm_Dev.h"

#include "DocKinds.h"
#include "ProgramServices.h"
#include "TFrm_UsersSearch.h"
#include "Unit_Dialogs.h"

#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

QString elapsedText(const QElapsedTimer& timer)
{
    return u"время: "_s + QString::number(timer.elapsed()) + u" мсек"_s;
}

} // namespace

TFrm_Dev::TFrm_Dev(TProgramServices& program, QWidget* parent)
    : QDialog(parent)
    , m_program(program)
{
    setWindowTitle(u"Консоль разработчика"_s);
    Pages = new QTabWidget(this);
    auto* page = new QWidget(Pages);
    auto* v = new QVBoxLayout(page);
    auto* buttons = new QHBoxLayout;
    btnExecute = new QPushButton(u"Выполнить"_s, page);
    btnClearBase = new QPushButton(u"Очистка базы"_s, page);
    btnUsersSearch = new QPushButton(u"Поиск пользователей"_s, page);
    btnFetch = new QPushButton(u"Получить"_s, page);
    for (QPushButton* b : {btnExecute, btnClearBase, btnUsersSearch, btnFetch})
        buttons->addWidget(b);
    buttons->addStretch();
    ExecuteQueryText = new QPlainTextEdit(page);
    // A sample query that reads the data of the detached signatures belonging to a parent
    // document. arg() replaces only %1 with the kind's code; :FILEGUID stays in the text as
    // written.
    ExecuteQueryText->setPlainText(
        u" select DATA from FILES where FILEGUID in (select a.FILEGUID FROM DOCS a where a.PARENTFILEGUID=:FILEGUID and a.FILETYPE=%1)"_s
            .arg(DocKinds::DetachedSignature.code()));
    Grid = new QTableWidget(page);
    // An edit in a cell would change only the display, as nothing is written back from the grid.
    Grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    v->addLayout(buttons);
    v->addWidget(ExecuteQueryText, 1);
    v->addWidget(Grid, 2);
    Pages->addTab(page, u"Работа с базой данных"_s);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Pages);
    resize(760, 520);
    connect(btnExecute, &QPushButton::clicked, this, &TFrm_Dev::btnExecuteClick);
    connect(btnFetch, &QPushButton::clicked, this, &TFrm_Dev::btnFetchClick);
    connect(btnClearBase, &QPushButton::clicked, this, &TFrm_Dev::btnClearBaseClick);
    connect(btnUsersSearch, &QPushButton::clicked, this, &TFrm_Dev::btnUsersSearchClick);
}

void TFrm_Dev::btnExecuteClick()
{
    QElapsedTimer timer;
    timer.start();
    QString error;
    // The elapsed time is read while the message text is put together, before the box opens, so
    // the user's reading time is not counted.
    if (!m_program.Console.Execute(ExecuteQueryText->toPlainText(), error))
        Dialogs::Warning(this, u"Прозошла ошибка: \r\n"_s + error + u"\r\n"_s + elapsedText(timer));
    else
        Dialogs::Information(this, u"Успешно, "_s + elapsedText(timer));
}

void TFrm_Dev::btnFetchClick()
{
    QElapsedTimer timer;
    timer.start();
    QString error;
    TConsole::Rows rows;
    const bool ok = m_program.Console.Fetch(ExecuteQueryText->toPlainText(), kMaxRows, rows, error);
    // clear() empties cells and headers but keeps the table's size, so the rows are removed
    // separately. This happens before ok is looked at, so a failed query does not leave the rows
    // of the one before. The time reported below includes filling the grid.
    Grid->clear();
    Grid->setRowCount(0);
    Grid->setColumnCount(int(rows.titles.size()));
    Grid->setHorizontalHeaderLabels(rows.titles);
    for (int row = 0; row < rows.cells.size(); ++row) {
        Grid->insertRow(row);
        for (int c = 0; c < rows.cells[row].size(); ++c)
            Grid->setItem(row, c, new QTableWidgetItem(rows.cells[row][c]));
    }
    if (!ok)
        Dialogs::Warning(this, u"Прозошла ошибка: \r\n"_s + error + u"\r\n"_s + elapsedText(timer));
    else
        Dialogs::Information(this, u"Успешно, "_s + elapsedText(timer));
}

void TFrm_Dev::btnClearBaseClick()
{
    // Nothing is deleted yet: the statements run only when the execute button is pressed, and they
    // replace whatever was typed in the field.
    ExecuteQueryText->setPlainText(u"delete from DOCS\ndelete from FILES"_s);
}

void TFrm_Dev::btnUsersSearchClick()
{
    // Created on first use and kept as a child of this dialog, so a later click brings back the
    // same window; raise() lifts it if it lies behind others.
    if (!m_usersSearch)
        m_usersSearch = new TFrm_UsersSearch(m_program, this);
    m_usersSearch->show();
    m_usersSearch->raise();
}
