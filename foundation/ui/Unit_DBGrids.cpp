#include "Unit_DBGrids.h"

#include "ClientDataSetModel.h"

#include <QAbstractItemView>
#include <QAbstractProxyModel>
#include <QApplication>
#include <QHeaderView>
#include <QHelpEvent>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QToolTip>

using namespace Qt::StringLiterals;

namespace {

constexpr char kTagsProperty[] = "qvColumnTags";
constexpr int kWrapTag = 2;

// Cuts a column's text with an ellipsis, or wraps it for columns tagged 2; shows the whole text as a
// tooltip when it does not fit.
class TGridDelegate : public QStyledItemDelegate
{
public:
    explicit TGridDelegate(QTableView* grid)
        : QStyledItemDelegate(grid)
        , m_grid(grid)
    {
    }

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        if (ColumnTag(m_grid, index.column()) == kWrapTag) {
            option->features |= QStyleOptionViewItem::WrapText;
            option->textElideMode = Qt::ElideNone;
        } else {
            option->features &= ~QStyleOptionViewItem::WrapText;
            option->textElideMode = Qt::ElideRight;
        }
    }

    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
        const QModelIndex& index) override
    {
        if (event->type() == QEvent::ToolTip && index.isValid()) {
            const QString text = index.data(Qt::DisplayRole).toString();
            const int room = view->visualRect(index).width() - 6;
            if (!text.isEmpty() && option.fontMetrics.horizontalAdvance(text) > room) {
                QToolTip::showText(event->globalPos(), text, view);
                return true;
            }
            QToolTip::hideText();
            return true;
        }
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    }

private:
    QTableView* m_grid;
};

int compareValues(const QVariant& a, const QVariant& b)
{
    const bool aNull = !a.isValid() || a.isNull();
    const bool bNull = !b.isValid() || b.isNull();
    if (aNull || bNull)
        return aNull == bNull ? 0 : (aNull ? -1 : 1);
    if (a.typeId() == QMetaType::QString || b.typeId() == QMetaType::QString)
        return QString::localeAwareCompare(a.toString(), b.toString());
    const QPartialOrdering order = QVariant::compare(a, b);
    if (order == QPartialOrdering::Less)
        return -1;
    if (order == QPartialOrdering::Greater)
        return 1;
    if (order == QPartialOrdering::Equivalent)
        return 0;
    return QString::localeAwareCompare(a.toString(), b.toString());
}

} // namespace

TGridSortModel::TGridSortModel(QObject* parent)
    : QSortFilterProxyModel(parent)
{
    setSortRole(Qt::EditRole);
    setDynamicSortFilter(true);
}

void TGridSortModel::sortByKey(int column, Qt::SortOrder order, bool add)
{
    if (!add || m_keys.isEmpty()) {
        m_keys = {{column, order}};
    } else {
        bool known = false;
        for (SortKey& key : m_keys) {
            if (key.first == column) {
                key.second = key.second == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
                known = true;
            }
        }
        if (!known)
            m_keys.append({column, Qt::AscendingOrder});
    }
    // Every key's order is applied in lessThan; the proxy itself sorts ascending.
    invalidate();
    sort(m_keys.first().first, Qt::AscendingOrder);
    emit headerDataChanged(Qt::Horizontal, 0, std::max(0, columnCount() - 1));
}

bool TGridSortModel::lessThan(const QModelIndex& left, const QModelIndex& right) const
{
    for (const SortKey& key : m_keys) {
        const QVariant a = sourceModel()->index(left.row(), key.first, left.parent()).data(sortRole());
        const QVariant b = sourceModel()->index(right.row(), key.first, right.parent()).data(sortRole());
        const int c = compareValues(a, b);
        if (c != 0)
            return key.second == Qt::AscendingOrder ? c < 0 : c > 0;
    }
    // Equal rows keep the order they have in the table.
    return left.row() < right.row();
}

QVariant TGridSortModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    QVariant value = QSortFilterProxyModel::headerData(section, orientation, role);
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || m_keys.size() < 2)
        return value;
    for (int i = 0; i < m_keys.size(); ++i) {
        if (m_keys[i].first == section)
            return value.toString() + u" ("_s + QString::number(i + 1)
                + (m_keys[i].second == Qt::AscendingOrder ? u"▲"_s : u"▼"_s) + u')';
    }
    return value;
}

void SetColumnTag(QTableView* grid, int column, int tag)
{
    QVariantMap tags = grid->property(kTagsProperty).toMap();
    tags.insert(QString::number(column), tag);
    grid->setProperty(kTagsProperty, tags);
    grid->viewport()->update();
}

int ColumnTag(const QTableView* grid, int column)
{
    const QVariantMap tags = grid->property(kTagsProperty).toMap();
    const auto it = tags.constFind(QString::number(column));
    if (it != tags.constEnd())
        return it->toInt();
    if (!grid->model())
        return 0;
    return grid->model()->headerData(column, Qt::Horizontal, ClientDataSetModel::ColumnTagRole).toInt();
}

void Add_Sort(QTableView* grid, bool flat)
{
    if (!grid || qobject_cast<TGridSortModel*>(grid->model()))
        return;
    auto* sorter = new TGridSortModel(grid);
    sorter->setSourceModel(grid->model());
    grid->setModel(sorter);
    grid->setSortingEnabled(false); // the sorter follows the title clicks itself, with several keys

    QHeaderView* header = grid->horizontalHeader();
    header->setSectionsClickable(true);
    header->setDefaultAlignment(Qt::AlignCenter);
    header->setTextElideMode(Qt::ElideRight);
    header->setSortIndicatorShown(true);
    header->setSortIndicator(-1, Qt::AscendingOrder);
    QObject::connect(
        header, &QHeaderView::sortIndicatorChanged, sorter, [grid, header, sorter](int section, Qt::SortOrder order) {
            if (section < 0)
                return;
            const bool add = QApplication::keyboardModifiers().testFlag(Qt::ControlModifier);
            sorter->sortByKey(section, order, add);
            // The mark stays on the first key; the further keys carry their rank in the title.
            const auto primary = sorter->sortKeys().first();
            if (header->sortIndicatorSection() != primary.first || header->sortIndicatorOrder() != primary.second) {
                const QSignalBlocker block(header);
                header->setSortIndicator(primary.first, primary.second);
            }
            grid->viewport()->update();
        });

    grid->setItemDelegate(new TGridDelegate(grid));
    grid->setWordWrap(false);
    grid->setTextElideMode(Qt::ElideRight);
    for (int column = 0; column < sorter->columnCount(); ++column) {
        if (ColumnTag(grid, column) == kWrapTag) {
            grid->verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
            break;
        }
    }
    grid->setFrameShape(flat ? QFrame::NoFrame : QFrame::StyledPanel);
    // Typing in the grid jumps to the first row of the current column that begins with the typed text.
    grid->setFocusPolicy(Qt::StrongFocus);
}

int SourceRow(const QTableView* grid, const QModelIndex& index)
{
    if (!index.isValid())
        return -1;
    if (const auto* proxy = qobject_cast<const QAbstractProxyModel*>(grid->model()))
        return proxy->mapToSource(index).row();
    return index.row();
}
