#pragma once

#include <QAbstractTableModel>
#include <QIcon>
#include <QList>
#include <QPointer>
#include <QString>

class TDocListModel;

// The main window's document grid over the document list: the twelve columns in the grid's order with
// their two-line titles, the status icons, the unviewed mark and the sort marks of the titles. Rows and
// values are the list's; nothing is kept here but the column map.
class TDocGridModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    struct Column
    {
        const char16_t* field;
        const char16_t* group; // the title's upper line
        const char16_t* caption; // its lower line
        int width;
        bool fixed; // the width does not change
        bool hidden; // hidden until the user shows it
    };
    static const QList<Column>& Columns();
    // The grid column of a list field, -1 for a field the grid does not show.
    static int ColumnOf(const QString& field);

    // The background of a row not yet viewed in its mark cell (red 255, green 226, blue 213).
    static QColor UnviewedColor();
    // The icon of a status code; codes without one give an empty icon.
    static QIcon StatusIcon(int status);

    explicit TDocGridModel(TDocListModel& list, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // The raw value of a list field in a row (invalid for a field the list lacks).
    QVariant Value(int row, const QString& field) const;

    // The titles' sort marks, in the order they were set: field and direction.
    struct SortMark
    {
        QString field;
        bool descending = false;
    };
    QList<SortMark> SortMarks() const { return m_marks; }
    void SetSortMarks(QList<SortMark> marks);
    // A title click: a plain click makes the column the only sort column (its direction turns when it
    // already was), `add` (Ctrl held) adds it as a further one or turns its direction.
    void ClickTitle(int column, bool add);
    // The order text of the marks: "FIELD DESC" or "FIELD", joined by ", "; empty without marks.
    QString OrderText() const;
    // The marks an order text stands for (the list's OrderSQL); unknown fields are left out.
    static QList<SortMark> MarksOfOrder(const QString& order);

private:
    void mapColumns();

    TDocListModel& m_list;
    QList<int> m_source; // list column of each grid column, -1 when missing
    QList<SortMark> m_marks;
};
