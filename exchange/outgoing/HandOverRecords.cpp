#include "HandOverRecords.h"

#include "DocKinds.h"
#include "UNIT_XML.h"

#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace HandOverRecords {

namespace {

TCF1Document Linked(const QString& name, const QString& guid, DocKind type, const THandOverLink& link)
{
    TCF1Document record;
    record.FileGUID = guid;
    record.FileName = name;
    record.PrimeDocType = type;
    record.RequestSig = link.requestSig;
    record.IdAuthor = link.author;
    record.IdRecipient = link.recipient;
    record.ParentType = link.parentType;
    record.ParentGUID = link.parentGuid;
    return record;
}

} // namespace

TCF1Document OwnFile(const QString& fileId, const QString& guid, DocKind type, const THandOverLink& link)
{
    return Linked(fileId + u".xml"_s, guid, type, link);
}

TCF1Document AsIs(const QString& file, const QString& guid, DocKind type, const THandOverLink& link)
{
    TCF1Document record = Linked(QFileInfo(file).fileName(), guid, type, link);
    record.FileAddress = file;
    return record;
}

TCF1Document MadeHere(const TDocument& document)
{
    QString ident;
    Get_IdentFileName(document.FilePath, ident);
    QString author, recipient, date, guid;
    // The file name was checked when the document was taken in; what it gives goes into the record.
    (void)Get_USERS_FromFileName(document.FilePath, author, recipient, date, guid);
    // A preview of a file just made carries no type of its own (the correction document's is 0).
    const DocKind type
        = document.FILETYPE != DocKinds::None ? document.FILETYPE : Get_PrimeDocType(document.FilePath, DocKinds::None);
    // A document made as the answer or correction to another goes out linked to it.
    TCF1Document record
        = OwnFile(ident, guid, type, {author, recipient, document.PARENTFILETYPE, document.PARENTFILEGUID, 1});
    record.FileAddress = document.FilePath;
    return record;
}

TCF1Document Again(const TDocument& document)
{
    TCF1Document record = Linked(document.FILENAME, document.FILEGUID, document.FILETYPE,
        {document.ID_AUTHOR, document.ID_RECIPIENT, document.PARENTFILETYPE, document.PARENTFILEGUID, 1});
    record.FileAddress = document.FilePath;
    return record;
}

QString ReturnedSignatureName(const QString& fileName, const QDateTime& moment)
{
    return fileName + u" ["_s + moment.toUTC().toString(u"yyyy.MM.dd hhmmss"_s) + u"].p7s"_s;
}

TCF1Document SignBack(const TDocument& document, const QString& newGuid, const QDateTime& moment)
{
    TCF1Document record
        = Linked(ReturnedSignatureName(document.FILENAME, moment), newGuid, DocKinds::SignatureContainer,
            {document.ID_RECIPIENT, document.ID_AUTHOR, document.FILETYPE, document.FILEGUID, 0});
    record.FileAddress = document.FilePath;
    return record;
}

} // namespace HandOverRecords
