#pragma once

#include "ClientDataSet.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QPointer>

// A table view's window onto an in-memory table: one row per visible record, one column per field, the
// field's display text shown and its typed value used for sorting. The model follows the table's change
// notices, so a table whose controls are disabled is read again once they are enabled.
class ClientDataSetModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    // The header role that carries a column's tag (the grid helpers wrap the text of columns tagged 2).
    static constexpr int ColumnTagRole = Qt::UserRole + 0x51;

    explicit ClientDataSetModel(ClientDataSet* dataset, QObject* parent = nullptr);

    ClientDataSet* dataset() const { return m_dataset; }
    void setColumnTag(int column, int tag);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    // DisplayRole and ToolTipRole: the display text; EditRole and Qt::UserRole: the stored value.
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    QPointer<ClientDataSet> m_dataset;
    QHash<int, int> m_tags;
};
