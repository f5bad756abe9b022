#pragma once

#include <QString>

#include <functional>

struct TDocument;

// The roads a creation window takes to the program's other windows, given to it when it is made by the one
// that keeps the document windows; a road left empty is not taken. Tests give their own to look instead.
struct TCreationRoads
{
    // Shows the goods catalogue in a mode (the program's document windows keep the one catalogue).
    std::function<void(const QString& mode)> OpenCatalog;
    // Opens a saved file in the viewer (the viewing dispatch).
    std::function<bool(const QString& file, TDocument& document, QString& info)> DocumentView;
};
