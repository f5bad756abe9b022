#pragma once

#include <QStyledItemDelegate>

// A grid cell holding a quantity, a price or an amount as its decimal text. What is typed is taken the way
// a person writes a number ("1 000,50", "1,125") and kept to the places the cell allows, never through a
// binary fraction; a text that is no such number is refused in a warning naming the column, and the cell
// keeps its value.
class TDecimalDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    TDecimalDelegate(QString caption, int places, QObject* parent);

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;

private:
    QString m_caption;
    int m_places;
};
