#include "CreationWidgets.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace CreationWidgets {

QLineEdit* NewEdit(QWidget* parent, const QString& name, bool readOnly, int maxLength)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    edit->setReadOnly(readOnly);
    if (maxLength > 0)
        edit->setMaxLength(maxLength);
    return edit;
}

QComboBox* NewList(QWidget* parent, const QString& name, const QStringList& items, bool editable)
{
    auto* box = new QComboBox(parent);
    box->setObjectName(name);
    box->setEditable(editable);
    box->addItems(items);
    return box;
}

QWidget* ListPage(QWidget* page, QWidget* content, const QString& addName, const QString& removeName, QPushButton*& add,
    QPushButton*& remove)
{
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(content);
    auto* buttons = new QHBoxLayout();
    add = new QPushButton(u"Добавить"_s, page);
    add->setObjectName(addName);
    remove = new QPushButton(u"Удалить"_s, page);
    remove->setObjectName(removeName);
    buttons->addWidget(add);
    buttons->addWidget(remove);
    buttons->addStretch(1);
    layout->addLayout(buttons);
    return page;
}

QString CellText(const QTableWidget* grid, int row, int column)
{
    const QTableWidgetItem* item = grid->item(row, column);
    return item ? item->text() : QString();
}

QString DateCellText(const QDate& date)
{
    return date.isValid() ? date.toString(u"dd.MM.yyyy"_s) : QString();
}

QDate CellDate(const QTableWidget* grid, int row, int column)
{
    return QDate::fromString(CellText(grid, row, column).trimmed(), u"dd.MM.yyyy"_s);
}

} // namespace CreationWidgets
