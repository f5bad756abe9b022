#pragma once

#include "CloseOnEscape.h"

#include <QBoxLayout>
#include <QPushButton>

#include <initializer_list>
#include <utility>
#include <vector>

// A button of the creation windows: Return in an edit never presses it.
inline QPushButton* PlainButton(const QString& text, QWidget* parent)
{
    auto* b = new QPushButton(text, parent);
    b->setAutoDefault(false);
    return b;
}

// A row of buttons at the right under `layout`, as a window's closing buttons stand: each made of its text and
// object name, handed back in the order given.
inline std::vector<QPushButton*> AddButtonsRight(
    QBoxLayout* layout, QWidget* parent, std::initializer_list<std::pair<QString, QString>> buttons)
{
    auto* row = new QHBoxLayout();
    row->addStretch(1);
    std::vector<QPushButton*> made;
    for (const auto& [text, name] : buttons) {
        auto* button = new QPushButton(text, parent);
        button->setObjectName(name);
        row->addWidget(button);
        made.push_back(button);
    }
    layout->addLayout(row);
    return made;
}

// A window of its own: its object name and title, Escape closing it, the size it opens in.
inline void SetUpWindow(QWidget* window, const QString& name, const QString& title, int width, int height)
{
    window->setObjectName(name);
    window->setWindowTitle(title);
    CloseOnEscape(window);
    window->resize(width, height);
}
