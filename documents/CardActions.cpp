#include "CardActions.h"

#include "DocKinds.h"
#include "SenderFileNames.h"

#include <QFile>

using namespace Qt::StringLiterals;

namespace CardActions {

bool IsRunnableFile(const QString& file)
{
    return SenderFileNames::IsRunnableFile(file);
}

void DropExecuteBits(const QString& file)
{
    QFile::setPermissions(
        file, QFile::permissions(file) & ~(QFile::ExeOwner | QFile::ExeUser | QFile::ExeGroup | QFile::ExeOther));
}

QString ReturnedSignatureName(const QString& fileName, const QDateTime& moment)
{
    return fileName + u" ["_s + moment.toUTC().toString(u"yyyy.MM.dd hhmmss"_s) + u"].p7s"_s;
}

TCF1Document SignBackRecord(const TDocument& document, const QString& newGuid, const QDateTime& moment)
{
    TCF1Document record;
    record.FileAddress = document.FilePath;
    record.FileGUID = newGuid;
    record.FileName = ReturnedSignatureName(document.FILENAME, moment);
    record.PrimeDocType = DocKinds::SignatureContainer;
    record.RequestSig = 0;
    record.IdAuthor = document.ID_RECIPIENT;
    record.IdRecipient = document.ID_AUTHOR;
    record.ParentType = document.FILETYPE;
    record.ParentGUID = document.FILEGUID;
    return record;
}

} // namespace CardActions
