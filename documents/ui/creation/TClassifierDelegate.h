#pragma once

#include <QStyledItemDelegate>

#include <vector>

class QComboBox;
class TReferenceTables;

// A grid cell holding a code of a shipped classifier (a unit of measure of ОКЕИ, a country of ОКСМ),
// chosen by its name and code together; typing finds an entry by any part of its name or its code. The
// model keeps the code under Qt::UserRole and gets the name as the cell's text (a model that looks the
// name up from the code may ignore it).
class TClassifierDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    struct Entry
    {
        int code = 0;
        // What the cell shows ("шт").
        QString name;
        // What the list shows ("шт — Штука (796)").
        QString label;
        // The classifier's full name ("Штука").
        QString full = {};
    };
    TClassifierDelegate(std::vector<Entry> entries, QObject* parent);

    // The units of measure: national designation, full name and code.
    static std::vector<Entry> Units(const TReferenceTables& references);
    // The countries, after an entry for "no country" (code 0, an empty name).
    static std::vector<Entry> Countries(const TReferenceTables& references);

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;

    // The entry the editor's text names: its current item, or the entry whose name, full name, code or list
    // text was typed (letter case aside), or the only entry whose list text holds what was typed; -1 for none.
    int ChosenEntry(const QComboBox* editor) const;
    const std::vector<Entry>& Entries() const { return m_entries; }

private:
    std::vector<Entry> m_entries;
};
