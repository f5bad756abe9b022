#pragma once

#include <QAbstractItemModel>
#include <QHeaderView>
#include <QTableView>
#include <QTimer>

// A grid whose columns are as wide as their titles and values, each at most `maxWidth` pixels (a longer text
// shows whole in its tooltip), fitted again whenever the rows change, so that no title or value is cut.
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

// Fits the grid now and again shortly after its model's rows change: changes that come in a burst (rows added
// and filled one by one) are fitted once.
inline void Install(QTableView* grid, int maxWidth = 360)
{
    auto* later = new QTimer(grid);
    later->setSingleShot(true);
    later->setInterval(100);
    QObject::connect(later, &QTimer::timeout, grid, [grid, maxWidth] { Fit(grid, maxWidth); });
    const auto fitLater = [later] { later->start(); };
    QAbstractItemModel* model = grid->model();
    QObject::connect(model, &QAbstractItemModel::modelReset, later, fitLater);
    QObject::connect(model, &QAbstractItemModel::layoutChanged, later, fitLater);
    QObject::connect(model, &QAbstractItemModel::rowsInserted, later, fitLater);
    QObject::connect(model, &QAbstractItemModel::dataChanged, later, fitLater);
    Fit(grid, maxWidth);
}

} // namespace ReadableColumns
