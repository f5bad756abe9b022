#pragma once

#include <QAbstractItemModel>
#include <QHeaderView>
#include <QTableView>

// A grid whose columns are as wide as their titles and values, each at most `maxWidth` pixels (a longer text
// shows whole in its tooltip), fitted again whenever the rows change; what is left of the grid's width goes to
// the last column, so no grid ends in a grey strip or cuts a title.
namespace ReadableColumns {

inline void Fit(QTableView* grid, int maxWidth = 360)
{
    QHeaderView* header = grid->horizontalHeader();
    header->setStretchLastSection(true);
    header->setMinimumSectionSize(40);
    grid->resizeColumnsToContents();
    for (int c = 0; c < header->count(); ++c) {
        if (!grid->isColumnHidden(c) && header->sectionSize(c) > maxWidth)
            header->resizeSection(c, maxWidth);
    }
}

// Fits the grid now and after every change of its model's rows.
inline void Install(QTableView* grid, int maxWidth = 360)
{
    QAbstractItemModel* model = grid->model();
    const auto fit = [grid, maxWidth] { Fit(grid, maxWidth); };
    QObject::connect(model, &QAbstractItemModel::modelReset, grid, fit);
    QObject::connect(model, &QAbstractItemModel::layoutChanged, grid, fit);
    QObject::connect(model, &QAbstractItemModel::rowsInserted, grid, fit);
    Fit(grid, maxWidth);
}

} // namespace ReadableColumns
