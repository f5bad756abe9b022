#pragma once

class QWidget;

// Escape closes a window of its own as it closes a dialog: only once nothing inside took the key. An open
// list (a drop-down, a calendar, a completion), a cell editor of a grid or any widget that answers Escape
// itself gets it first, as the key reaches the window only when the widget with the focus leaves it.
void CloseOnEscape(QWidget* window);

// Escape pressed in `part` of `window` (the part itself or any widget inside it) closes the window, for a
// part that takes every key it is given and hands none on to its window, as a web page does.
void CloseOnEscapeIn(QWidget* window, QWidget* part);
