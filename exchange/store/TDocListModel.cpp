/*
 * Serves the rows of one table to Qt views and keeps a current row beside them. Loading parses the
 * file into a local table first, then swaps it in under a model reset that moves the current row
 * to the first one. To stay on a document across a load, a caller takes CurrentGuid before it and
 * passes that to LocateGuid afterwards; both rely on the GUID column looked up at the swap.
 */
#include "TDocListModel.h"

#include <QFile>

using namespace Qt::StringLiterals;

TDocListModel::TDocListModel(QObject* parent)
    : QAbstractTableModel(parent)
{
}

int TDocListModel::rowCount(const QModelIndex& parent) const
{
    // The table is flat: a valid parent is a cell, and cells have no children.
    return parent.isValid() ? 0 : m_table.RowCount();
}

int TDocListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_table.columns.size());
}

QVariant TDocListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_table.RowCount() || index.column() >= columnCount())
        return {};
    const QVariant& value = m_table.Value(index.row(), index.column());
    if (role == ValueRole)
        return value;
    if (role != Qt::DisplayRole)
        return {};
    if (value.typeId() == QMetaType::QDateTime)
        return value.toDateTime().toString(u"dd.MM.yyyy hh:mm:ss"_s);
    return value.toString();
}

QVariant TDocListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= columnCount())
        return QAbstractTableModel::headerData(section, orientation, role);
    return m_table.columns[section].name;
}

bool TDocListModel::LoadFromFile(const QString& file, QString& error)
{
    error.clear();
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly)) {
        error = u"Нет доступа к файлу: "_s + file;
        return false;
    }
    TDocsTable table;
    // Mapped, the file is read where it lies: no copy of it on the heap beside the rows made of it.
    const qint64 size = in.size();
    // An empty file or a failed mapping gives null here, and the device overload reads the file
    // instead.
    if (uchar* bytes = size > 0 ? in.map(0, size) : nullptr) {
        const bool read = table.Read(QByteArrayView(reinterpret_cast<const char*>(bytes), size), error);
        in.unmap(bytes);
        if (!read)
            return false;
    } else if (!table.Read(in, error)) {
        return false;
    }
    SetTable(std::move(table));
    return true;
}

void TDocListModel::SetTable(TDocsTable table)
{
    beginResetModel();
    m_table = std::move(table);
    m_active = true;
    m_guidColumn = m_table.ColumnIndex(u"FILEGUID"_s);
    m_current = m_table.RowCount() > 0 ? 0 : -1;
    endResetModel();
    // Sent after the reset has ended, so listeners already see the new rows, and sent even when
    // the index stays 0, because another document may now stand there.
    emit currentRowChanged(m_current);
}

void TDocListModel::SetCurrentRow(int row)
{
    // With 5 rows, -1 to 4 pass; -1 means no current row.
    if (row < -1 || row >= m_table.RowCount() || row == m_current)
        return;
    m_current = row;
    emit currentRowChanged(m_current);
}

QString TDocListModel::CurrentGuid() const
{
    if (m_current < 0 || m_guidColumn < 0)
        return {};
    return m_table.Value(m_current, m_guidColumn).toString().toUpper();
}

bool TDocListModel::LocateGuid(const QString& guid)
{
    if (m_guidColumn < 0 || guid.isEmpty())
        return false;
    const QString wanted = guid.toUpper();
    for (int r = 0; r < m_table.RowCount(); ++r) {
        // The first match wins; if that row is already current, the result is true but no signal
        // goes out.
        if (m_table.Value(r, m_guidColumn).toString().toUpper() == wanted) {
            SetCurrentRow(r);
            return true;
        }
    }
    return false;
}

bool TDocListModel::Get_DocumentInfoFromCurrentRecord(TDocument& document, QString& error) const
{
    Q_UNUSED(error);
    if (!m_active || m_current < 0)
        return false;
    return Get_DocumentInfoFromRow(m_table, m_current, document);
}
