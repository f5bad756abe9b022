#pragma once

#include <QString>

// What the card of a document without a print form does apart from the window.
namespace CardActions {

// True for a file that would run rather than open: a program, a script or a desktop entry, told by its
// content as well as by its name. Such a received file is never handed to the desktop.
bool IsRunnableFile(const QString& file);
// Takes the execute bits off a file exported for the user.
void DropExecuteBits(const QString& file);

} // namespace CardActions
