#pragma once

#include "DocKind.h"

#include <QString>
#include <QStringList>

struct TDocument;

// A document or its answer of a revision of the format (ВерсФорм) that its reader does not read opens all
// the same, with what the reader could take from it, and the page says which revision that is: empty
// fields are then not mistaken for an empty document.
namespace FormatRevision {

// The ВерсФорм of the file when the reader of `type` does not read it; empty when it does, when the file
// states none or when it cannot be read.
QString UnreadVersion(const QString& file, DocKind type);

// The lines the page of a document shows about the revisions of the document and of its answer; empty when
// both are read.
QStringList Notices(const TDocument& document);

// A page that could not be built: the reason, after the revision lines when there are any, so the user
// learns that the revision is the likely cause.
QString Explained(const QString& error, const TDocument& document);

// Puts the lines at the top of the page, after its "<body>" (before everything when the page has none).
void AddNotices(QString& page, const QStringList& notices);

} // namespace FormatRevision
