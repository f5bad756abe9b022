#pragma once

#include <QStringList>
#include <QStyledItemDelegate>

#include <functional>

// A grid cell holding a VAT rate, chosen from the rates the document's schema lists (their texts as the
// file writes them), so that no rate is typed that the program cannot compute. The list is asked for each
// time the cell is edited: a window whose kind of document changes offers that kind's rates.
class TVatRateDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    TVatRateDelegate(std::function<QStringList()> rates, QObject* parent);

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;

private:
    std::function<QStringList()> m_rates;
};
