#pragma once

#include "ClientDataSet.h"

#include <QAbstractTableModel>
#include <QPointer>

#include <functional>
#include <vector>

// An editable grid onto an in-memory table, with the columns a window chooses: a field shown under its
// caption, or a looked-up text computed from the row (a unit's or a country's name). An edit is posted
// at once; a value the field cannot hold is refused and the row keeps its old one.
class TRowTableModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    struct Column
    {
        QString field;
        QString caption;
        bool readOnly = false;
        // A computed column: the text for a visible row (the field is then only a name).
        std::function<QString(const ClientDataSet&, int row)> lookup = {};
        // A column chosen from a classifier: the field holding the code, read and written under
        // Qt::UserRole (a looked-up column is then editable through it).
        QString codeField = {};
    };

    TRowTableModel(ClientDataSet* table, std::vector<Column> columns, QObject* parent = nullptr);

    ClientDataSet* table() const { return m_table; }
    const std::vector<Column>& columns() const { return m_columns; }
    int ColumnOf(const QString& field) const;
    // Called after an edit was posted (a catalogue saves then).
    std::function<void()> AfterPost;
    // Called before an edit is posted, with the table in edit mode (details take their goods row's key).
    std::function<void(ClientDataSet&)> BeforePost;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

private:
    QPointer<ClientDataSet> m_table;
    std::vector<Column> m_columns;
};
