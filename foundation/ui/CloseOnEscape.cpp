#include "CloseOnEscape.h"

#include <QEvent>
#include <QKeyEvent>
#include <QWidget>

namespace {

// A shortcut would take Escape before the widget with the focus sees it, and a list's popup or a cell
// editor cannot refuse it there; a key the window receives has passed every widget below it.
class EscapeCloser : public QObject
{
public:
    explicit EscapeCloser(QWidget* window)
        : QObject(window)
        , m_window(window)
    {
        window->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != m_window || event->type() != QEvent::KeyPress)
            return false;
        if (!static_cast<QKeyEvent*>(event)->matches(QKeySequence::Cancel))
            return false;
        m_window->close();
        return true;
    }

private:
    QWidget* m_window;
};

} // namespace

void CloseOnEscape(QWidget* window)
{
    new EscapeCloser(window);
}
