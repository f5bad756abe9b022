#pragma once

#include "TDocument.h"

#include <QString>

// The clarification-notice banner: when the document's answer file is a clarification notice with a
// text, its signer and text go at the top of the page (after every "<body>"). Any other answer leaves the
// page as it is.
void PathDoc(const TDocument& document, QString& page);

// The template of a service document: the templates folder's КНД + ".cpl". The КНД comes from the
// document, so only seven digits name a file; anything else, or a missing file, gives an empty text.
QString ServiceDocTemplate(const QString& knd);
