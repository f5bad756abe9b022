#pragma once

#include "TCF1HandOver.h"
#include "TDocument.h"

#include <QDateTime>
#include <QString>

// What the card of a document without a print form does apart from the window.
namespace CardActions {

// True for a file that would run rather than open: a program, a script or a desktop entry, told by its
// content as well as by its name. Such a received file is never handed to the desktop.
bool IsRunnableFile(const QString& file);
// Takes the execute bits off a file exported for the user.
void DropExecuteBits(const QString& file);

// The name of the signature container sent back for the document: its file name followed by
// " [" + the moment in UTC as "yyyy.MM.dd hhmmss" + "].p7s".
QString ReturnedSignatureName(const QString& fileName, const QDateTime& moment);
// The hand-over of that container: the document's file, type 90, from the document's recipient back to
// its author, the document as its parent.
TCF1Document SignBackRecord(const TDocument& document, const QString& newGuid, const QDateTime& moment);

} // namespace CardActions
