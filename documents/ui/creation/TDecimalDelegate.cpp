#include "TDecimalDelegate.h"

#include "GoodsAmounts.h"
#include "Unit_Dialogs.h"

#include <QLineEdit>

using namespace Qt::StringLiterals;

TDecimalDelegate::TDecimalDelegate(QString caption, int places, QObject* parent)
    : QStyledItemDelegate(parent)
    , m_caption(std::move(caption))
    , m_places(places)
{
}

QWidget* TDecimalDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const
{
    // A plain text editor: a spin box would cut the decimals to its own and refuse a pasted "1,125".
    auto* edit = new QLineEdit(parent);
    edit->setFrame(false);
    return edit;
}

void TDecimalDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    static_cast<QLineEdit*>(editor)->setText(index.data(Qt::EditRole).toString());
}

void TDecimalDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    const QString typed = static_cast<QLineEdit*>(editor)->text();
    QString reason;
    const std::optional<QString> value = GoodsNumber(typed, m_places, &reason);
    if (!value) {
        // Not waited for: the editor is closing while the box is up.
        Dialogs::OpenWarning(editor->window(), u"«"_s + m_caption.trimmed() + u"»: "_s + reason);
        return;
    }
    model->setData(index, *value, Qt::EditRole);
}
