/*
 * Clears permission bits on a file already on disk.
 */
#include "CardActions.h"

#include "DocKinds.h"

#include <QFile>

using namespace Qt::StringLiterals;

namespace CardActions {

void DropExecuteBits(const QString& file)
{
    // Read and write bits stay: 0755 becomes 0644.
    QFile::setPermissions(
        file, QFile::permissions(file) & ~(QFile::ExeOwner | QFile::ExeUser | QFile::ExeGroup | QFile::ExeOther));
}

} // namespace CardActions
