#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class QComboBox;
class TClock;
class QHBoxLayout;
class QLineEdit;
class QPushButton;
class QTableView;
class QTableWidget;
class QWidget;

// The small pieces the creation windows are laid out from.
namespace CreationWidgets {

QLineEdit* NewEdit(QWidget* parent, const QString& name, bool readOnly = false, int maxLength = 0);
QComboBox* NewList(QWidget* parent, const QString& name, const QStringList& items, bool editable);
// A grid of the columns `headers` whose column `dateColumn` is edited as a date named after its title, its
// today by `clock`.
QTableWidget* NewDatedGrid(
    const TClock& clock, QWidget* parent, const QString& name, const QStringList& headers, int dateColumn);
// The two buttons "Добавить" and "Удалить" of the given object names, left in a row; a click runs `onAdd` or
// `onRemove`.
QHBoxLayout* AddRemoveRow(QWidget* parent, const QString& addName, const std::function<void()>& onAdd,
    const QString& removeName, const std::function<void()>& onRemove);
// A page with `content` (a grid or a list) above the two buttons of AddRemoveRow.
QWidget* ListPage(QWidget* page, QWidget* content, const QString& addName, const std::function<void()>& onAdd,
    const QString& removeName, const std::function<void()>& onRemove);
// The grid's current row removed, where there is one.
void RemoveCurrentRow(QTableWidget* grid);
// The grid's `columns` (of quantities and prices, kept to eleven decimals) widen as their values change, so
// that each shows whole, measured when the event loop next runs; a column the user has made wider stays so.
void WidenToValues(QTableView* grid, const QList<int>& columns);

// The signer's authority as both invoice-like creation windows ask for it: the area of authority
// (cmbx_PowersId), the signer's status (cmbx_Signer_IdStatus, disabled: it follows from the party), and the two
// editable bases of the authority, the person's and the organisation's.
struct TAuthorityLists
{
    QComboBox* powers;
    QComboBox* status;
    QComboBox* basisPerson;
    QComboBox* basisOrganization;
};
TAuthorityLists NewAuthorityLists(QWidget* parent);

// The text of a grid's cell; empty where the cell was never filled.
QString CellText(const QTableWidget* grid, int row, int column);
// A date as the grids show it, "dd.MM.yyyy" (empty for none), and a cell's text read back as one (invalid where
// it is no such date).
QString DateCellText(const QDate& date);
QDate CellDate(const QTableWidget* grid, int row, int column);

} // namespace CreationWidgets
