#pragma once

#include <QList>
#include <QPair>
#include <QSortFilterProxyModel>

class QTableView;

// The standard set-up of every sortable grid: clickable centred titles, the sort mark, sorting in memory
// by one column or, with Ctrl held, by several, tooltips for cut texts, incremental search by typing.
// A column tagged 2 wraps its text instead of cutting it with an ellipsis.
//
// Add_Sort puts a sorting model between the grid and its model: call it once the grid has its model
// and before connecting to the grid's selection model. Calling it again changes nothing.
void Add_Sort(QTableView* grid, bool flat);

// Tags a column of the grid (the role of a column's tag in the grid set-up); models may also give a
// column's tag through their header data (ClientDataSetModel::ColumnTagRole).
void SetColumnTag(QTableView* grid, int column, int tag);
// The model row of a grid's index, through the sorting model the set-up puts in between; -1 for none.
int SourceRow(const QTableView* grid, const QModelIndex& index);
int ColumnTag(const QTableView* grid, int column);

// The in-memory sorting of a grid by one or more columns, each ascending or descending; values are compared
// by their stored form (numbers as numbers, dates as dates, texts by the locale).
class TGridSortModel : public QSortFilterProxyModel
{
    Q_OBJECT
public:
    using SortKey = QPair<int, Qt::SortOrder>;
    explicit TGridSortModel(QObject* parent = nullptr);

    // A plain title click: sort by that column only. With `add`: the column becomes a further key (its order
    // flips when it is one already).
    void sortByKey(int column, Qt::SortOrder order, bool add);
    QList<SortKey> sortKeys() const { return m_keys; }

    // The titles of the sort columns carry their rank and direction once there are several.
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

protected:
    bool lessThan(const QModelIndex& left, const QModelIndex& right) const override;

private:
    QList<SortKey> m_keys;
};
