#pragma once

#include <QAbstractItemModel>
#include <QFontMetrics>
#include <QHeaderView>
#include <QString>
#include <QTableView>

// The first shown column of a grid too narrow for its title or for one of its values (each value up to `cap`
// pixels: a longer one may be cut and shows whole in its tooltip); empty when every one can be read.
inline QString CutColumn(QTableView* grid, int cap = 360)
{
    QAbstractItemModel* model = grid->model();
    const QFontMetrics metrics(grid->font());
    for (int c = 0; c < model->columnCount(); ++c) {
        if (grid->isColumnHidden(c))
            continue;
        const QString title = model->headerData(c, Qt::Horizontal).toString();
        int needed = grid->horizontalHeader()->sectionSizeHint(c);
        for (int r = 0; r < model->rowCount(); ++r)
            needed = qMax(needed, qMin(cap, metrics.horizontalAdvance(model->index(r, c).data().toString()) + 6));
        if (grid->columnWidth(c) < needed)
            return title + QStringLiteral(": ") + QString::number(grid->columnWidth(c)) + QStringLiteral(" < ")
                + QString::number(needed);
    }
    return {};
}
