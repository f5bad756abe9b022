#pragma once

#include <QPushButton>

// A button of the creation windows: Return in an edit never presses it.
inline QPushButton* PlainButton(const QString& text, QWidget* parent)
{
    auto* b = new QPushButton(text, parent);
    b->setAutoDefault(false);
    return b;
}

#include <QKeySequence>
#include <QShortcut>

// Escape closes a window of its own as it closes a dialog; a popup or an open editor inside takes the key first.
inline void CloseOnEscape(QWidget* window)
{
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), window);
    QObject::connect(escape, &QShortcut::activated, window, &QWidget::close);
}
