/*
 * Edits a grid cell as a drop-down of VAT rates: the list is filled when the editor is made, the
 * cell's text selects an entry, and the pick is written back to the model.
 */
#include "TVatRateDelegate.h"

#include "CommitOnPick.h"
#include "GoodsAmounts.h"

#include <QAbstractItemView>
#include <QComboBox>

TVatRateDelegate::TVatRateDelegate(std::function<QStringList()> rates, QObject* parent)
    : QStyledItemDelegate(parent)
    , m_rates(std::move(rates))
{
}

QWidget* TVatRateDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const
{
    auto* combo = new QComboBox(parent);
    combo->addItems(m_rates());
    combo->view()->setMinimumWidth(combo->view()->sizeHintForColumn(0) + 24);
    CommitOnPick(this, combo, &QComboBox::activated);
    return combo;
}

void TVatRateDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    auto* combo = static_cast<QComboBox*>(editor);
    const QString held = index.data(Qt::EditRole).toString();
    // The text is first brought to a rate's form, or searched for as it stands; no match gives -1,
    // an empty choice.
    combo->setCurrentIndex(combo->findText(VatRateOf(held).value_or(held)));
}

void TVatRateDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    const auto* combo = static_cast<QComboBox*>(editor);
    // With nothing chosen the cell keeps its value.
    if (combo->currentIndex() >= 0)
        model->setData(index, combo->currentText(), Qt::EditRole);
}
