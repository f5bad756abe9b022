/*
 * Guards a window's closing by comparing two snapshots of its content, each a flat list of
 * strings. The event filter takes the kept snapshot at the first show unless MarkKept has already
 * run, and at each close event it builds a fresh one. Only when they differ is the user asked, and
 * a refusal stops the close.
 */
#include "CloseQuestion.h"

#include "Unit_Dialogs.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

using namespace Qt::StringLiterals;

namespace {

void AddModel(const QAbstractItemModel& model, QStringList& content)
{
    const int rows = model.rowCount();
    const int columns = model.columnCount();
    // With the row count in the list, the same cells spread over another number of rows count as a
    // change.
    content << QString::number(rows);
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column)
            content << model.index(row, column).data(Qt::EditRole).toString();
    }
}

} // namespace

TCloseQuestion::TCloseQuestion(QWidget* window)
    : QObject(window)
    , m_window(window)
{
    // The window is also the parent, so this object is deleted with it.
    window->installEventFilter(this);
}

void TCloseQuestion::AddContent(std::function<QStringList()> content)
{
    // Called anew for every snapshot, so whatever the function captures must stay valid as long as
    // the window can close.
    m_content.push_back(std::move(content));
}

void TCloseQuestion::Leave(const QWidget* widget)
{
    // The pointer is only compared, never followed.
    m_left.insert(widget);
}

void TCloseQuestion::MarkKept()
{
    m_kept = Content();
    // Keeps the first show from replacing a snapshot taken earlier, and later shows from taking
    // another.
    m_marked = true;
}

bool TCloseQuestion::HoldsChanges() const
{
    return Content() != m_kept;
}

QString TCloseQuestion::Question()
{
    return u"Закрыть окно? Введенные данные будут потеряны."_s;
}

QStringList TCloseQuestion::Content() const
{
    QStringList content;
    // The edit inside an editable drop-down is listed besides the drop-down itself; both snapshots
    // do the same, so the comparison holds.
    for (const QWidget* w : m_window->findChildren<QWidget*>()) {
        // A drop-down's list or a completion is a window of its own, its rows no content of this one.
        if (w->window() != m_window || m_left.contains(w))
            continue;
        if (const auto* e = qobject_cast<const QLineEdit*>(w))
            content << e->text();
        else if (const auto* p = qobject_cast<const QPlainTextEdit*>(w))
            content << p->toPlainText();
        else if (const auto* t = qobject_cast<const QTextEdit*>(w))
            content << t->toPlainText();
        else if (const auto* c = qobject_cast<const QComboBox*>(w))
            content << c->currentText();
        else if (const auto* s = qobject_cast<const QAbstractSpinBox*>(w))
            content << s->text();
        else if (const auto* b = qobject_cast<const QAbstractButton*>(w); b && b->isCheckable())
            content << (b->isChecked() ? u"1"_s : u"0"_s);
        else if (const auto* v = qobject_cast<const QAbstractItemView*>(w); v && v->model())
            AddModel(*v->model(), content);
    }
    for (const auto& extra : m_content)
        content << extra();
    return content;
}

bool TCloseQuestion::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_window)
        return false;
    if (event->type() == QEvent::Show && !m_marked)
        MarkKept();
    if (event->type() != QEvent::Close)
        return false;
    if (!HoldsChanges() || Dialogs::Confirm(m_window, Question()))
        return false;
    // Ignoring the event tells Qt the close was refused, and returning true keeps it from the
    // window's own handler.
    event->ignore();
    return true;
}
