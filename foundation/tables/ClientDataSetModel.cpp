/*
 * Adapts an in-memory table to Qt's item views: the table's change signals become model notices,
 * and the view's queries go straight to the table. No rows are cached here; the model's own state
 * is the column tags and a guarded pointer to the table.
 */
#include "ClientDataSetModel.h"

#include "ClientDataSet.h"

ClientDataSetModel::ClientDataSetModel(ClientDataSet* dataset, QObject* parent)
    : QAbstractTableModel(parent)
    , m_dataset(dataset)
{
    // Without a table nothing is connected, and the null checks in the queries below give an empty
    // model.
    if (!dataset)
        return;
    connect(dataset, &ClientDataSet::tableReset, this, [this] {
        beginResetModel();
        endResetModel();
    });
    connect(dataset, &ClientDataSet::rowChanged, this,
        [this](int row) { emit dataChanged(index(row, 0), index(row, columnCount() - 1)); });
    // Rows come and go one at a time; a reset keeps the view simple and correct for both.
    connect(dataset, &ClientDataSet::rowInserted, this, [this] {
        beginResetModel();
        endResetModel();
    });
    connect(dataset, &ClientDataSet::rowRemoved, this, [this] {
        beginResetModel();
        endResetModel();
    });
}

void ClientDataSetModel::setColumnTag(int column, int tag)
{
    m_tags.insert(column, tag);
    emit headerDataChanged(Qt::Horizontal, column, column);
}

int ClientDataSetModel::rowCount(const QModelIndex& parent) const
{
    // A table is flat, so a valid parent has no child rows.
    return parent.isValid() || !m_dataset ? 0 : m_dataset->RecordCount();
}

int ClientDataSetModel::columnCount(const QModelIndex& parent) const
{
    // Field definitions can exist while the table is closed; columns appear once it is open.
    return parent.isValid() || !m_dataset || !m_dataset->Active() ? 0 : m_dataset->FieldCount();
}

QVariant ClientDataSetModel::data(const QModelIndex& index, int role) const
{
    if (!m_dataset || !index.isValid())
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
        return m_dataset->TextAt(index.row(), index.column());
    case Qt::EditRole:
    case Qt::UserRole:
        return m_dataset->ValueAt(index.row(), index.column());
    default:
        return {};
    }
}

QVariant ClientDataSetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || !m_dataset || section < 0 || section >= m_dataset->FieldCount())
        return QAbstractTableModel::headerData(section, orientation, role);
    if (role == Qt::DisplayRole)
        return m_dataset->Field(section).DisplayName();
    // A column that was given no tag reports 0.
    if (role == ColumnTagRole)
        return m_tags.value(section, 0);
    return {};
}
