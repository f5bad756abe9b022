/*
 * Passes both questions on to the XML unit, so that callers need not include its header.
 */
#include "FileIdentity.h"

#include "UNIT_XML.h"

namespace FileIdentity {

QString Identifier(const QString& file)
{
    QString ident;
    Get_IdentFileName(file, ident);
    return ident;
}

DocKind DocType(const QString& file, DocKind defaultCode)
{
    return Get_PrimeDocType(file, defaultCode);
}

} // namespace FileIdentity
