/*
 * Offers a classifier's entries in an editable combo box inside a grid cell and writes the chosen
 * code and name back to the model. The static builders turn reference tables into entries, and
 * createEditor adds one combo item per entry in the same order, so a combo index is also an index
 * into m_entries. setEditorData selects the item by its code, and setModelData lets ChosenEntry
 * decide which entry the final text names.
 */
#include "TClassifierDelegate.h"

#include "CommitOnPick.h"
#include "TReferenceTables.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QCompleter>
#include <QLineEdit>
#include <QScreen>
#include <QStyle>

#include <algorithm>

using namespace Qt::StringLiterals;

TClassifierDelegate::TClassifierDelegate(std::vector<Entry> entries, QObject* parent)
    : QStyledItemDelegate(parent)
    , m_entries(std::move(entries))
{
}

std::vector<TClassifierDelegate::Entry> TClassifierDelegate::Units(const TReferenceTables& references)
{
    std::vector<Entry> entries;
    const ClientDataSet& units = references.CDS_Units_OKEI;
    for (int row = 0; row < units.RecordCount(); ++row) {
        const QString code = units.TextAt(row, 0);
        const QString name = units.TextAt(row, 2);
        const QString full = units.TextAt(row, 1);
        entries.push_back({code, name, name + u" — "_s + full + u" ("_s + code + u')', full});
    }
    return entries;
}

std::vector<TClassifierDelegate::Entry> TClassifierDelegate::Countries(const TReferenceTables& references)
{
    std::vector<Entry> entries {{QString(), QString(), u"не указана"_s}};
    const ClientDataSet& countries = references.CDS_Countries;
    for (int row = 0; row < countries.RecordCount(); ++row) {
        const QString code = countries.TextAt(row, 0);
        const QString name = countries.TextAt(row, 1);
        entries.push_back({code, name, name + u" ("_s + code + u')', name});
    }
    return entries;
}

QWidget* TClassifierDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const
{
    auto* combo = new QComboBox(parent);
    // Must come before the completer calls: a combo box that is not editable has no completer.
    combo->setEditable(true);
    combo->setInsertPolicy(QComboBox::NoInsert);
    combo->setMaxVisibleItems(20);
    for (const Entry& e : m_entries)
        combo->addItem(e.label, e.code);
    // A match in the middle of a line cannot be finished in place after the typed letters, so the
    // matches go into a popup.
    combo->completer()->setFilterMode(Qt::MatchContains);
    combo->completer()->setCompletionMode(QCompleter::PopupCompletion);
    combo->completer()->setCaseSensitivity(Qt::CaseInsensitive);
    // The cell is narrower than a unit's full name or a country's long one: the list is not.
    combo->view()->setMinimumWidth(ListWidth(combo));
    // The completer lists its matches in a popup of its own, which does not take the width of the
    // combo's view.
    combo->completer()->popup()->setMinimumWidth(ListWidth(combo));
    CommitOnPick(this, combo, &QComboBox::activated);
    return combo;
}

void TClassifierDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    auto* combo = static_cast<QComboBox*>(editor);
    const QVariant code = index.data(Qt::UserRole);
    // A cell without a code and a code the classifier lacks both give -1, which leaves nothing
    // selected.
    combo->setCurrentIndex(code.isValid() ? combo->findData(code.toString()) : -1);
}

int TClassifierDelegate::ListWidth(const QComboBox* combo) const
{
    const QFontMetrics metrics(combo->view()->font());
    int widest = 0;
    for (const Entry& e : m_entries)
        widest = std::max(widest, metrics.horizontalAdvance(e.label));
    // The item's own margins and the scroll bar beside the lines.
    const int frame = 2 * combo->view()->style()->pixelMetric(QStyle::PM_FocusFrameHMargin) + 24
        + combo->view()->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    const QScreen* screen = combo->screen();
    // Without a screen the room equals the wanted width, so the minimum below cuts nothing.
    const int room = screen ? screen->availableGeometry().width() : widest + frame;
    return std::min(widest + frame, room);
}

int TClassifierDelegate::ChosenEntry(const QComboBox* combo) const
{
    const QString typed = combo->currentText().trimmed();
    const int current = combo->currentIndex();
    // Typing leaves the current index where it was, so the current item counts only while the text
    // is still its own.
    if (current >= 0 && combo->itemText(current) == combo->currentText())
        return current;
    if (typed.isEmpty())
        return -1;
    // A partial match is only remembered, because a later entry may match exactly and then wins.
    // If two list texts hold the typed part, held ends at 2 and the result is -1.
    int holding = -1;
    int held = 0;
    for (int i = 0; i < int(m_entries.size()); ++i) {
        const Entry& e = m_entries[size_t(i)];
        for (const QString& text : {e.name, e.full, e.label, e.code}) {
            if (!text.isEmpty() && typed.compare(text, Qt::CaseInsensitive) == 0)
                return i;
        }
        if (!e.code.isEmpty() && TReferenceTables::CodeText(typed) == e.code)
            return i;
        if (e.label.contains(typed, Qt::CaseInsensitive)) {
            holding = i;
            ++held;
        }
    }
    return held == 1 ? holding : -1;
}

void TClassifierDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    const int chosen = ChosenEntry(static_cast<QComboBox*>(editor));
    // A text that names no entry changes nothing: the cell keeps a unit or a country of the classifier.
    if (chosen < 0)
        return;
    const Entry& e = m_entries[size_t(chosen)];
    // The code goes first: when the model refuses it, the name is not written either, so the two
    // stay together.
    if (!model->setData(index, e.code, Qt::UserRole))
        return;
    model->setData(index, e.name, Qt::EditRole);
}
