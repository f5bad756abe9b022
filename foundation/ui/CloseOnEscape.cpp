#include "CloseOnEscape.h"

#include <QCoreApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QWidget>

namespace {

// A shortcut would take Escape before the widget with the focus sees it, and a list's popup or a cell
// editor cannot refuse it there; a key the window receives has passed every widget below it. A part that
// takes every key never hands one on to its window, so for it the key is taken on its way to the part.
class EscapeCloser : public QObject
{
public:
    EscapeCloser(QWidget* window, QWidget* part)
        : QObject(window)
        , m_window(window)
        , m_part(part)
    {
        if (m_part)
            QCoreApplication::instance()->installEventFilter(this);
        else
            window->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress || !isFor(watched))
            return false;
        if (!static_cast<QKeyEvent*>(event)->matches(QKeySequence::Cancel))
            return false;
        m_window->close();
        return true;
    }

private:
    bool isFor(QObject* watched) const
    {
        if (!m_part)
            return watched == m_window;
        if (!watched->isWidgetType())
            return false;
        auto* widget = static_cast<QWidget*>(watched);
        return widget == m_part || m_part->isAncestorOf(widget);
    }

    QWidget* m_window;
    QWidget* m_part;
};

} // namespace

void CloseOnEscape(QWidget* window)
{
    new EscapeCloser(window, nullptr);
}

void CloseOnEscapeIn(QWidget* window, QWidget* part)
{
    new EscapeCloser(window, part);
}
