#pragma once

#include <QAbstractItemView>
#include <QEvent>
#include <QKeyEvent>
#include <QObject>

#include <functional>

// Enter (or Return) on a grid's current row does what a double click does: a selection is confirmed
// from the keyboard. A cell being edited has the focus in its editor, which keeps the key.
class GridEnterKey : public QObject
{
public:
    static void Install(QAbstractItemView* grid, std::function<void()> action)
    {
        grid->installEventFilter(new GridEnterKey(grid, std::move(action)));
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress)
            return QObject::eventFilter(watched, event);
        const int key = static_cast<QKeyEvent*>(event)->key();
        auto* grid = static_cast<QAbstractItemView*>(parent());
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && grid->currentIndex().isValid()) {
            m_action();
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    GridEnterKey(QAbstractItemView* grid, std::function<void()> action)
        : QObject(grid)
        , m_action(std::move(action))
    {
    }
    std::function<void()> m_action;
};
