#pragma once

#include <QPushButton>

// A button of the creation windows: Return in an edit never presses it.
inline QPushButton* PlainButton(const QString& text, QWidget* parent)
{
    auto* b = new QPushButton(text, parent);
    b->setAutoDefault(false);
    return b;
}
