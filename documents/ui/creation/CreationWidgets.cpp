/*
 * Makes the widgets shared by the creation windows and helps to read, widen and trim their grids.
 * New widgets are parented at once to the widget passed in, which then owns them. ListPage stacks
 * the content over the buttons it takes from AddRemoveRow. DateCellText writes dates and CellDate
 * reads them in the same "dd.MM.yyyy" form, so the two must change together.
 */
#include "CreationWidgets.h"

#include "TDateField.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <memory>
#include <utility>

using namespace Qt::StringLiterals;

namespace CreationWidgets {

QLineEdit* NewEdit(QWidget* parent, const QString& name, bool readOnly, int maxLength)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    edit->setReadOnly(readOnly);
    // Zero or a negative length leaves the line edit's own default limit in place.
    if (maxLength > 0)
        edit->setMaxLength(maxLength);
    return edit;
}

QComboBox* NewList(QWidget* parent, const QString& name, const QStringList& items, bool editable)
{
    auto* box = new QComboBox(parent);
    box->setObjectName(name);
    box->setEditable(editable);
    // Adding to an empty combo box selects the first item, so a new list starts on its first text.
    box->addItems(items);
    return box;
}

TAuthorityLists NewAuthorityLists(QWidget* parent)
{
    TAuthorityLists lists;
    lists.powers = NewList(parent, u"cmbx_PowersId"_s,
        {u"подписание счетов-фактур"_s, u"совершение сделки, операции"_s,
            u"совершение сделки, операции и ее оформление"_s, u"оформление свершившегося события"_s,
            u"сделки, операции и подписание счф"_s, u"сделки, операции, ее оформление и подписание счф"_s,
            u"оформление свершившегося события и подписание счф"_s},
        false);
    lists.status = NewList(parent, u"cmbx_Signer_IdStatus"_s,
        {u"работник организации"_s, u"работник организации - составителя информации"_s,
            u"работник иной уполномоченной организации"_s, u"уполномоченное физическое лицо (в том числе ИП)"_s},
        false);
    lists.status->setEnabled(false);
    lists.basisPerson = NewList(parent, u"cmbx_Signer_BasisPerson"_s,
        {u"Должностные обязанности"_s, u"ваш вариант основания полномочий (доверия)"_s}, true);
    lists.basisOrganization
        = NewList(parent, u"cmbx_Signer_BasisOrganization"_s, {QString(), u"введите информацию..."_s}, true);
    return lists;
}

QTableWidget* NewDatedGrid(
    const TClock& clock, QWidget* parent, const QString& name, const QStringList& headers, int dateColumn)
{
    auto* grid = new QTableWidget(0, int(headers.size()), parent);
    grid->setObjectName(name);
    grid->setHorizontalHeaderLabels(headers);
    // The view does not take ownership of a delegate, so the grid is made its parent. `dateColumn`
    // must be a valid index into `headers`, as at() requires.
    grid->setItemDelegateForColumn(dateColumn, new TDateDelegate(clock, headers.at(dateColumn), false, grid));
    return grid;
}

void WidenToValues(QTableView* grid, const QList<int>& columns)
{
    // One flag on the heap is shared by both lambdas and by their copies in the three connections
    // below; a bool captured by value would be separate in each copy.
    const auto pending = std::make_shared<bool>(false);
    // The flag is cleared before measuring, so a change arriving from then on can post a new
    // measure.
    const auto widen = [grid, columns, pending] {
        *pending = false;
        // The view's own measure of its cells, public where QAbstractItemView declares it.
        const QAbstractItemView* view = grid;
        for (const int column : columns) {
            const int wanted
                = std::max(view->sizeHintForColumn(column), grid->horizontalHeader()->sectionSizeHint(column));
            // Columns only grow: a wanted width of 120 replaces 100 but leaves 150 alone.
            if (wanted > grid->columnWidth(column))
                grid->setColumnWidth(column, wanted);
        }
    };
    // Measured once the changes of a fill are all in, and never in a grid being destroyed: a grid's own model
    // empties itself as it goes, after the header has gone. A call posted to the grid goes with it.
    const auto later = [grid, pending, widen] {
        // The first change sets the flag and posts one measure; later ones return here until it
        // has run. Filling 50 cells in one go thus measures the columns once.
        if (std::exchange(*pending, true))
            return;
        QMetaObject::invokeMethod(grid, widen, Qt::QueuedConnection);
    };
    // The signals are taken from the model the grid has now; a model set on the grid later would
    // not be watched.
    QAbstractItemModel* model = grid->model();
    QObject::connect(model, &QAbstractItemModel::dataChanged, grid, later);
    QObject::connect(model, &QAbstractItemModel::rowsInserted, grid, later);
    QObject::connect(model, &QAbstractItemModel::modelReset, grid, later);
}

QHBoxLayout* AddRemoveRow(QWidget* parent, const QString& addName, const std::function<void()>& onAdd,
    const QString& removeName, const std::function<void()>& onRemove)
{
    auto* buttons = new QHBoxLayout();
    auto* add = new QPushButton(u"Добавить"_s, parent);
    add->setObjectName(addName);
    auto* remove = new QPushButton(u"Удалить"_s, parent);
    remove->setObjectName(removeName);
    buttons->addWidget(add);
    buttons->addWidget(remove);
    buttons->addStretch(1);
    // `parent` is the context of both connections, so the callbacks stop once it is destroyed, and
    // what they capture must live as long as it does.
    QObject::connect(add, &QPushButton::clicked, parent, onAdd);
    QObject::connect(remove, &QPushButton::clicked, parent, onRemove);
    return buttons;
}

QWidget* ListPage(QWidget* page, QWidget* content, const QString& addName, const std::function<void()>& onAdd,
    const QString& removeName, const std::function<void()>& onRemove)
{
    // The layout installs itself on `page`, which must therefore have no layout yet.
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(content);
    layout->addLayout(AddRemoveRow(page, addName, onAdd, removeName, onRemove));
    return page;
}

void RemoveCurrentRow(QTableWidget* grid)
{
    // currentRow() is -1 when the grid has no current cell, and then nothing is removed.
    const int row = grid->currentRow();
    if (row >= 0 && row < grid->rowCount())
        grid->removeRow(row);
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
    // Spaces around the text are tolerated, but an impossible date such as "31.02.2024" gives an
    // invalid QDate, as does an empty cell.
    return QDate::fromString(CellText(grid, row, column).trimmed(), u"dd.MM.yyyy"_s);
}

} // namespace CreationWidgets
