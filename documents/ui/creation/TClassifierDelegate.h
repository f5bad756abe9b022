#pragma once

#include <QStyledItemDelegate>

#include <vector>

class QComboBox;
class TReferenceTables;

// A grid cell holding a code of a shipped classifier (a unit of measure of ОКЕИ, a country of ОКСМ),
// chosen by its name and code together; typing finds an entry by any part of its name or its code, with
// or without its leading zeros. The model keeps the code, as the classifier's text, under Qt::UserRole and
// gets the name as the cell's text (a model that looks the name up from the code may ignore it). The list
// is as wide as its longest line, however narrow the cell.
class TClassifierDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    struct Entry
    {
        QString code;
        // What the cell shows ("шт").
        QString name;
        // What the list shows ("м2 — Квадратный метр (055)").
        QString label;
        // The classifier's full name ("Штука").
        QString full = {};
    };
    TClassifierDelegate(std::vector<Entry> entries, QObject* parent);

    // The units of measure: national designation, full name and code.
    static std::vector<Entry> Units(const TReferenceTables& references);
    // The countries, after an entry for "no country" (no code, an empty name).
    static std::vector<Entry> Countries(const TReferenceTables& references);

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;

    // The entry the editor's text names: its current item, or the entry whose name, full name, code (its
    // leading zeros may be left out) or list text was typed (letter case aside), or the only entry whose
    // list text holds what was typed; -1 for none.
    int ChosenEntry(const QComboBox* editor) const;
    // The width the list needs to show its longest line whole.
    int ListWidth(const QComboBox* editor) const;
    const std::vector<Entry>& Entries() const { return m_entries; }

private:
    std::vector<Entry> m_entries;
};
