#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

class QComboBox;
class QLineEdit;
class QPushButton;
class QTableWidget;
class QWidget;

// The small pieces the creation windows are laid out from.
namespace CreationWidgets {

QLineEdit* NewEdit(QWidget* parent, const QString& name, bool readOnly = false, int maxLength = 0);
QComboBox* NewList(QWidget* parent, const QString& name, const QStringList& items, bool editable);
// A page with `content` (a grid or a list) above the two buttons "Добавить" and "Удалить" of the given
// object names; the buttons are handed back to be connected.
QWidget* ListPage(QWidget* page, QWidget* content, const QString& addName, const QString& removeName, QPushButton*& add,
    QPushButton*& remove);

// The text of a grid's cell; empty where the cell was never filled.
QString CellText(const QTableWidget* grid, int row, int column);
// A date as the grids show it, "dd.MM.yyyy" (empty for none), and a cell's text read back as one (invalid where
// it is no such date).
QString DateCellText(const QDate& date);
QDate CellDate(const QTableWidget* grid, int row, int column);

} // namespace CreationWidgets
