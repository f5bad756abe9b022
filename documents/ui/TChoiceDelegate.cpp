/*
 * Offers a fixed list of texts in a combo box while a cell is edited; the view calls createEditor,
 * then setEditorData, and setModelData when the edit is committed.
 */
#include "TChoiceDelegate.h"

#include <QComboBox>

TChoiceDelegate::TChoiceDelegate(QStringList items, QObject* parent)
    : QStyledItemDelegate(parent)
    , m_items(std::move(items))
{
}

QWidget* TChoiceDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const
{
    auto* combo = new QComboBox(parent);
    combo->addItems(m_items);
    return combo;
}

void TChoiceDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    auto* combo = static_cast<QComboBox*>(editor);
    combo->setCurrentIndex(combo->findText(index.data(Qt::DisplayRole).toString()));
}

void TChoiceDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    const auto* combo = static_cast<QComboBox*>(editor);
    // findText gives -1 for a text outside the list, so such a cell keeps its text unless
    // something is picked.
    if (combo->currentIndex() >= 0)
        model->setData(index, combo->currentText(), Qt::EditRole);
}
