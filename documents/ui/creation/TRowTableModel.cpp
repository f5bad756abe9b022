/*
 * Presents a ClientDataSet to Qt views as a flat table, one model column per column description.
 * Nothing is cached: data() reads the dataset on each request, and the dataset's signals are
 * passed on as model signals. Edits go back through setData, which posts them to the record at the
 * same position.
 */
#include "TRowTableModel.h"

#include "Unit_Log.h"

using namespace Qt::StringLiterals;

TRowTableModel::TRowTableModel(ClientDataSet* table, std::vector<Column> columns, QObject* parent)
    : QAbstractTableModel(parent)
    , m_table(table)
    , m_columns(std::move(columns))
{
    connect(table, &ClientDataSet::tableReset, this, [this] {
        beginResetModel();
        endResetModel();
    });
    // The whole row is reported, since a lookup column may compute its text from other fields of
    // the row.
    connect(table, &ClientDataSet::rowChanged, this,
        [this](int row) { emit dataChanged(index(row, 0), index(row, columnCount() - 1)); });
    connect(table, &ClientDataSet::rowInserted, this, [this](int row) {
        beginInsertRows({}, row, row);
        endInsertRows();
    });
    connect(table, &ClientDataSet::rowRemoved, this, [this](int row) {
        beginRemoveRows({}, row, row);
        endRemoveRows();
    });
}

// Ignores letter case and returns the first match, or -1 when no column shows the field.
int TRowTableModel::ColumnOf(const QString& field) const
{
    for (size_t i = 0; i < m_columns.size(); ++i) {
        if (m_columns[i].field.compare(field, Qt::CaseInsensitive) == 0)
            return int(i);
    }
    return -1;
}

int TRowTableModel::rowCount(const QModelIndex& parent) const
{
    // A valid parent is a cell, and cells have no children in a table.
    return parent.isValid() || !m_table ? 0 : m_table->RecordCount();
}

int TRowTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant TRowTableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || !m_table)
        return {};
    const Column& c = m_columns[index.column()];
    // UserRole gives the code behind a displayed name; a column without a code field falls through
    // and returns nothing.
    if (role == Qt::UserRole && !c.codeField.isEmpty()) {
        const DataField code = m_table->FindField(c.codeField);
        return code ? m_table->ValueAt(index.row(), code.Index()) : QVariant();
    }
    if (role != Qt::DisplayRole && role != Qt::EditRole && role != Qt::ToolTipRole)
        return {};
    // A lookup answers before the column's own field and gives the same value for display, editing
    // and tooltip.
    if (c.lookup)
        return c.lookup(*m_table, index.row());
    const DataField f = m_table->FindField(c.field);
    if (!f)
        return {};
    // Editors receive the stored value, while display and tooltip get the dataset's formatted
    // text.
    if (role == Qt::EditRole)
        return m_table->ValueAt(index.row(), f.Index());
    return m_table->TextAt(index.row(), f.Index());
}

QVariant TRowTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= columnCount())
        return {};
    return m_columns[section].caption;
}

Qt::ItemFlags TRowTableModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    if (!index.isValid())
        return f;
    const Column& c = m_columns[index.column()];
    // A lookup text has no field to be written to, so such a column is editable only if a code
    // field can take the choice.
    if (!c.readOnly && (!c.lookup || !c.codeField.isEmpty()))
        f |= Qt::ItemIsEditable;
    return f;
}

bool TRowTableModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || !m_table || !(flags(index) & Qt::ItemIsEditable))
        return false;
    const Column& c = m_columns[index.column()];
    const bool code = role == Qt::UserRole && !c.codeField.isEmpty();
    // A lookup column accepts only its code under UserRole; other columns take the value under
    // EditRole.
    if (!code && (role != Qt::EditRole || c.lookup))
        return false;
    try {
        // Record numbers start at 1 and model rows at 0, so row 0 is record 1. The dataset's
        // cursor stays on the edited record.
        m_table->SetRecNo(index.row() + 1);
        m_table->Edit();
        m_table->FieldByName(code ? c.codeField : c.field).SetValue(value);
        // A code comes before its name: the name's own post keeps the row consistent.
        if (BeforePost && !code)
            BeforePost(*m_table);
        m_table->Post();
    } catch (const DataSetError& e) {
        // Drops the unfinished edit, so a rejected value does not leave the dataset in edit mode.
        m_table->Cancel();
        XLog(u"Правка таблицы: "_s + e.message());
        return false;
    }
    // Outside the try block, so it runs only after a successful post, for codes as well as names.
    if (AfterPost)
        AfterPost();
    return true;
}
