#pragma once

#include <QObject>
#include <QSet>
#include <QStringList>

#include <functional>
#include <vector>

class QWidget;

// A window of typed work asks before it closes, however it is closed (Escape, its close button, a button
// of its own), while it holds what was neither sent nor saved: closed, that is lost. What it holds is read
// from its edits, check boxes, spin boxes, lists and grids, and from what the window adds of its own; what
// it held at the last `MarkKept` (when it was filled, sent or saved; else when it was first shown) is what
// closing loses nothing of. A window with nothing changed since closes at once.
class TCloseQuestion : public QObject
{
public:
    explicit TCloseQuestion(QWidget* window);

    // Content the window keeps outside its widgets (the rows behind an edit that shows one of them).
    void AddContent(std::function<QStringList()> content);
    // A widget whose content that content stands for (an edit of the current row shows another row when
    // another is chosen, which changes nothing).
    void Leave(const QWidget* widget);
    // What the window holds now is kept: filled, sent or saved.
    void MarkKept();
    [[nodiscard]] bool HoldsChanges() const;

    static QString Question();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QStringList Content() const;

    QWidget* m_window;
    std::vector<std::function<QStringList()>> m_content;
    QSet<const QWidget*> m_left;
    QStringList m_kept;
    bool m_marked = false;
};
