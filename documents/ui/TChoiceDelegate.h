#pragma once

#include <QStringList>
#include <QStyledItemDelegate>

// A grid cell edited by picking one of a list's texts (a unit of measure, a country).
class TChoiceDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    TChoiceDelegate(QStringList items, QObject* parent);

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;

private:
    QStringList m_items;
};
