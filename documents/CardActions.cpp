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

} // namespace CardActions
