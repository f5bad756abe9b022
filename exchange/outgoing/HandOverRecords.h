#pragma once

#include "TCF1Document.h"
#include "TDocument.h"

#include <QDateTime>
#include <QString>

// Every hand-over record of the program is composed here, so what the workstation program is told about a
// file that leaves (its name in the exchange, GUID, type, parties, parent) is read in one place.

// Who a file goes from and to, what it answers or accompanies, and whether the recipient is asked to sign
// it back.
struct THandOverLink
{
    QString author = {};
    QString recipient = {};
    DocKind parentType = {};
    QString parentGuid = {};
    int requestSig = 0;
};

namespace HandOverRecords {

// A file written here under its ИдФайл: it travels as "<ИдФайл>.xml" under `guid`.
TCF1Document OwnFile(const QString& fileId, const QString& guid, DocKind type, const THandOverLink& link);
// A file handed over as it is, under its own file name and `guid`.
TCF1Document AsIs(const QString& file, const QString& guid, DocKind type, const THandOverLink& link);

// A file made here and previewed (document.FilePath): its ИдФайл + ".xml" as the exchange name, the GUID,
// author and recipient its file name gives, its type (the file's own when the card has none), the parent
// the card names, and the recipient's signature asked for.
TCF1Document MadeHere(const TDocument& document);
// A stored document sent again from its exported file (document.FilePath): its stored name, GUID, type,
// parties and parent, the recipient's signature asked for.
TCF1Document Again(const TDocument& document);

// The name of the signature container sent back for a document: its file name followed by
// " [" + the moment in UTC as "yyyy.MM.dd hhmmss" + "].p7s".
QString ReturnedSignatureName(const QString& fileName, const QDateTime& moment);
// The hand-over of that container: the document's file, type 90, from the document's recipient back to
// its author, the document as its parent.
TCF1Document SignBack(const TDocument& document, const QString& newGuid, const QDateTime& moment);

} // namespace HandOverRecords
