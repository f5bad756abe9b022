#pragma once

#include <QAbstractItemDelegate>
#include <QObject>

// What the cell editor's `picked` signal tells (an entry chosen from its list, a date from its calendar) is the
// cell's value at once: the delegate commits the editor's data and closes it, with no Enter to press.
template <typename Editor, typename Signal>
void CommitOnPick(const QAbstractItemDelegate* delegate, Editor* editor, Signal picked)
{
    // Editors are made in the delegate's const createEditor; the view listens to the delegate's signals.
    auto* self = const_cast<QAbstractItemDelegate*>(delegate);
    QObject::connect(editor, picked, self, [self, editor] {
        emit self->commitData(editor);
        emit self->closeEditor(editor);
    });
}
