#pragma once

#include <QString>

// What the card of a document without a print form does apart from the window.
namespace CardActions {

// Takes the execute bits off a file exported for the user.
void DropExecuteBits(const QString& file);

} // namespace CardActions
