#pragma once

#include "TDocList.h"

#include <QAbstractTableModel>

// The main window's document list (the grid's dataset): the rows of the last load, filled in one step
// from the hand-over file, with a current row that survives reloads by its GUID. Columns are those of
// the list query, in its order.
class TDocListModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    // The raw value of a cell (QDateTime, qint64, text); the display role shows date-times as
    // "dd.MM.yyyy hh:mm:ss".
    static constexpr int ValueRole = Qt::UserRole + 1;

    explicit TDocListModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // The list has been loaded at least once.
    bool Active() const { return m_active; }
    int RecordCount() const { return m_table.RowCount(); }
    const TDocsTable& Table() const { return m_table; }
    int ColumnIndex(const QString& name) const { return m_table.ColumnIndex(name); }

    // Replaces every row by the file's; the first row becomes current. A file that cannot be read leaves
    // the rows as they were.
    [[nodiscard]] bool LoadFromFile(const QString& file, QString& error);
    void SetTable(TDocsTable table);

    // Index of the current row, -1 when the list is empty.
    int CurrentRow() const { return m_current; }
    void SetCurrentRow(int row);
    // GUID of the current row in upper case; empty without one.
    QString CurrentGuid() const;
    // Makes the row with this GUID (compared in upper case) current; false, the current row unchanged,
    // when there is none.
    bool LocateGuid(const QString& guid);

    // Copies the current row into the document (see Get_DocumentInfoFromRow); false when the list is not
    // loaded or empty. The error text is never set.
    [[nodiscard]] bool Get_DocumentInfoFromCurrentRecord(TDocument& document, QString& error) const;

signals:
    void currentRowChanged(int row);

private:
    TDocsTable m_table;
    bool m_active = false;
    int m_current = -1;
    int m_guidColumn = -1;
};
