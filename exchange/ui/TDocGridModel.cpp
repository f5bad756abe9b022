/*
 * Presents the document list as a grid with a fixed set of columns, whatever columns the list
 * itself has. mapColumns records where each grid column lies in the list, data reads through that
 * map, and a reset of the list rebuilds it. Sorting is kept only as marks: ClickTitle changes
 * them, headerData draws them, and OrderText and MarksOfOrder turn them into order text and back.
 * No rows are reordered here.
 */
#include "TDocGridModel.h"

#include "TDocListModel.h"

#include <QFont>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

using namespace Qt::StringLiterals;

namespace {

// One glyph on a coloured disc: the look of each status is the program's own.
QIcon paintIcon(const QColor& colour, const QString& glyph, bool ring = false)
{
    QIcon icon;
    // Every measure below is a share of the size, so the three pixmaps look alike and the icon can
    // pick the nearest one.
    for (int size : {16, 24, 32}) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF disc(1, 1, size - 2, size - 2);
        if (ring) {
            // At size 16 the pen is 2 wide and the circle is drawn 1 further in, so the ring's
            // outer edge meets the edge of the plain disc.
            p.setPen(QPen(colour, size / 8.0));
            p.setBrush(Qt::NoBrush);
            p.drawEllipse(disc.adjusted(size / 16.0, size / 16.0, -size / 16.0, -size / 16.0));
            p.setBrush(colour);
            p.setPen(Qt::NoPen);
            // At size 16 the dot is 16 / 3.2 = 5 across and starts at 8 - 2.5 = 5.5, which centres
            // it.
            const double inner = size / 3.2;
            p.drawEllipse(QRectF(size / 2.0 - inner / 2, size / 2.0 - inner / 2, inner, inner));
        } else {
            p.setPen(Qt::NoPen);
            p.setBrush(colour);
            p.drawEllipse(disc);
            QFont font(u"DejaVu Sans"_s);
            font.setPixelSize(int(size * 0.7));
            font.setBold(true);
            p.setFont(font);
            p.setPen(Qt::white);
            p.drawText(disc, Qt::AlignCenter, glyph);
        }
        // The painter has to finish before its pixmap is handed to the icon.
        p.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

} // namespace

// The position in this list is the grid's column number for data, headers and sort marks alike.
// Inserting or moving an entry shifts all of them together.
const QList<TDocGridModel::Column>& TDocGridModel::Columns()
{
    static const QList<Column> columns = {
        {u"USERVIEWDOC", u"Документ", u"", 10, true, false},
        {u"DT_SEND", u"Документ", u"Отправлен", 130, true, false},
        {u"DOCNAME", u"Документ", u"Название", 320, false, false},
        {u"DOCNUMBER", u"Документ", u"Номер", 65, false, true},
        {u"SUMMA", u"Документ", u"Сумма", 100, false, false},
        {u"FILENAME", u"Документ", u"Имя файла", 160, false, true},
        {u"ID_STATUS", u"Документ", u"", 30, true, false},
        {u"DT_STATUS", u"Документ", u"Статус", 130, true, true},
        {u"ID_AUTHOR", u"Отправитель", u"ID", 90, false, true},
        {u"AUTHORORGANIZATION", u"Организация", u"Отправитель", 220, false, false},
        {u"RECIPIENTORGANIZATION", u"Организация", u"Получатель", 220, false, false},
        {u"ID_RECIPIENT", u"Получатель", u"ID", 90, false, true},
    };
    return columns;
}

// Ignores case and gives -1 for a field the grid does not show.
int TDocGridModel::ColumnOf(const QString& field)
{
    const QList<Column>& columns = Columns();
    for (int i = 0; i < columns.size(); ++i) {
        if (field.compare(QString::fromUtf16(columns[i].field), Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

QColor TDocGridModel::UnviewedColor()
{
    return QColor(255, 226, 213);
}

QIcon TDocGridModel::StatusIcon(int status)
{
    // The position in the list is the status number, so entries cannot be reordered. The icons are
    // painted once, on the first call, which needs a running GUI application because pixmaps do.
    static const QList<QIcon> icons = {
        paintIcon(QColor(0x80, 0x80, 0x80), {}, true), // 0
        paintIcon(QColor(0x70, 0x70, 0x70), u"≡"_s), // 1
        paintIcon(QColor(0x2e, 0x9e, 0x3e), u"✓"_s), // 2 stored
        paintIcon(QColor(0x25, 0x5f, 0xb8), u"✎"_s), // 3 answered
        paintIcon(QColor(0xc8, 0x2a, 0x2a), u"✕"_s), // 4 refused
        paintIcon(QColor(0xe0, 0x8a, 0x10), {}, true), // 5 awaiting the answer title
        paintIcon(QColor(0xd0, 0x20, 0x20), u"!"_s), // 6 exchange error
        paintIcon(QColor(0x1a, 0x90, 0x9a), u"↻"_s), // 7 answer handed over
        paintIcon(QColor(0x1a, 0x90, 0x9a), u"↻"_s), // 8 clarification notice handed over
        paintIcon(QColor(0xe0, 0x70, 0x10), u"!"_s), // 9
        paintIcon(QColor(0x7a, 0x4a, 0xb0), u"?"_s), // 10 cancellation proposed
    };
    // A status outside the list gets an empty icon instead of reading past its end.
    return status >= 0 && status < icons.size() ? icons[status] : QIcon();
}

// Keeps a reference to the list, which must therefore outlive this model. Of the list's signals
// only the two of a reset are passed on.
TDocGridModel::TDocGridModel(TDocListModel& list, QObject* parent)
    : QAbstractTableModel(parent)
    , m_list(list)
{
    mapColumns();
    connect(&m_list, &QAbstractItemModel::modelAboutToBeReset, this, [this] { beginResetModel(); });
    connect(&m_list, &QAbstractItemModel::modelReset, this, [this] {
        // Between the begin and the end of the reset, because the reloaded list may have its
        // columns elsewhere; views ask for data again as soon as the reset ends.
        mapColumns();
        endResetModel();
    });
}

void TDocGridModel::mapColumns()
{
    m_source.clear();
    // A field the list lacks is stored as a negative index, and data then leaves that column
    // blank.
    for (const Column& c : Columns())
        m_source << m_list.ColumnIndex(QString::fromUtf16(c.field));
}

int TDocGridModel::rowCount(const QModelIndex& parent) const
{
    // A table's cells have no children, so a valid parent has no rows.
    return parent.isValid() ? 0 : m_list.RecordCount();
}

int TDocGridModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(Columns().size());
}

// Looks the field up in the list itself, so it also reaches fields without a grid column, such as
// STATUS for the icon's tooltip. An unknown field or a row out of range gives an empty value.
QVariant TDocGridModel::Value(int row, const QString& field) const
{
    const int column = m_list.ColumnIndex(field);
    if (row < 0 || row >= m_list.RecordCount() || column < 0)
        return {};
    return m_list.Table().Value(row, column);
}

QVariant TDocGridModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= columnCount())
        return {};
    const int source = m_source.value(index.column(), -1);
    if (source < 0)
        return {};
    const QVariant& value = m_list.Table().Value(index.row(), source);
    const QString field = QString::fromUtf16(Columns()[index.column()].field);
    if (field == u"USERVIEWDOC"_s) {
        // Only a single dot counts as viewed; an empty or null value is coloured too.
        if (role == Qt::BackgroundRole && value.toString() != u"."_s)
            return UnviewedColor();
        return {};
    }
    if (field == u"ID_STATUS"_s) {
        // The null check matters: toInt would turn null into 0 and show the icon of status 0.
        if (role == Qt::DecorationRole)
            return value.isNull() ? QVariant() : QVariant(StatusIcon(value.toInt()));
        if (role == Qt::ToolTipRole)
            return Value(index.row(), u"STATUS"_s).toString();
        return {};
    }
    switch (role) {
    case Qt::DisplayRole:
        // Gives, for example, 18.03.2024 09:05:07.
        if (value.typeId() == QMetaType::QDateTime)
            return value.toDateTime().toString(u"dd.MM.yyyy hh:mm:ss"_s);
        return value.toString();
    case Qt::ToolTipRole:
        return field == u"DOCNAME"_s ? value.toString() : QVariant();
    case Qt::TextAlignmentRole:
        if (field == u"SUMMA"_s)
            return int(Qt::AlignRight | Qt::AlignVCenter);
        return int(Qt::AlignLeft | Qt::AlignVCenter);
    default:
        return {};
    }
}

QVariant TDocGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= columnCount())
        return QAbstractTableModel::headerData(section, orientation, role);
    const Column& c = Columns()[section];
    if (role == Qt::TextAlignmentRole)
        return int(Qt::AlignCenter);
    if (role != Qt::DisplayRole)
        return {};
    QString caption = QString::fromUtf16(c.caption);
    const QString field = QString::fromUtf16(c.field);
    // The mark and icon columns are too narrow for a title; their group shows beside them.
    const bool titled = !caption.isEmpty();
    for (int i = 0; i < m_marks.size(); ++i) {
        if (m_marks[i].field.compare(field, Qt::CaseInsensitive) != 0)
            continue;
        caption += (m_marks[i].descending ? u" ▼"_s : u" ▲"_s);
        // The rank is shown only when several fields sort: DT_SEND descending and then SUMMA give
        // "Отправлен ▼1" and "Сумма ▲2".
        if (m_marks.size() > 1)
            caption += QString::number(i + 1);
    }
    // Without a title the arrow's leading space is left over, so it is trimmed.
    if (!titled)
        return caption.trimmed();
    return QString::fromUtf16(c.group) + u'\n' + caption;
}

void TDocGridModel::SetSortMarks(QList<SortMark> marks)
{
    m_marks = std::move(marks);
    // All headers are announced, because a change to one mark can add or remove the rank numbers
    // of others.
    emit headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
}

// With add, a field already marked flips its direction in place and a new one joins at the end,
// ascending. Without add, the clicked field becomes the only mark.
void TDocGridModel::ClickTitle(int column, bool add)
{
    if (column < 0 || column >= columnCount())
        return;
    const QString field = QString::fromUtf16(Columns()[column].field);
    QList<SortMark> marks = m_marks;
    qsizetype at = -1;
    for (qsizetype i = 0; i < marks.size(); ++i) {
        if (marks[i].field.compare(field, Qt::CaseInsensitive) == 0)
            at = i;
    }
    if (add) {
        if (at >= 0)
            marks[at].descending = !marks[at].descending;
        else
            marks.append({field, false});
    } else {
        // Flips only when this field was already the sole mark: DT_SEND ascending becomes
        // descending, but with DT_SEND and SUMMA both marked, a click on either leaves it alone
        // and ascending.
        const bool descending = at >= 0 && marks.size() == 1 ? !marks[at].descending : false;
        marks = {{field, descending}};
    }
    SetSortMarks(std::move(marks));
}

// Gives, for example, "DT_SEND DESC, SUMMA", and an empty text when nothing is marked.
QString TDocGridModel::OrderText() const
{
    QStringList items;
    for (const SortMark& m : m_marks)
        items << (m.descending ? m.field + u" DESC"_s : m.field);
    return items.join(u", "_s);
}

// Reads an order text back into marks, skipping fields the grid does not show: "a.dt_send desc,
// other, SUMMA" gives DT_SEND descending and SUMMA ascending. A blank item yields an empty name
// and is skipped the same way.
QList<TDocGridModel::SortMark> TDocGridModel::MarksOfOrder(const QString& order)
{
    QList<SortMark> marks;
    for (const QString& item : order.split(u',', Qt::SkipEmptyParts)) {
        const QStringList words = item.simplified().split(u' ');
        if (words.isEmpty())
            continue;
        QString field = words[0];
        if (field.startsWith(u"a."_s, Qt::CaseInsensitive))
            field = field.mid(2);
        const int column = ColumnOf(field);
        if (column < 0)
            continue;
        const bool descending = words.size() > 1 && words[1].compare(u"desc"_s, Qt::CaseInsensitive) == 0;
        // Stores the field in the spelling of Columns, not in that of the order text.
        marks.append({QString::fromUtf16(Columns()[column].field), descending});
    }
    return marks;
}
