#include "LegacyLookups.h"

#include "TReferenceTables.h"

namespace LegacyLookups {

namespace {

const TReferenceTables& Tables()
{
    // Compiled-in data, never changed after construction; kept to the end of the process on purpose, as
    // renderers may run until the very last window closes.
    static const TReferenceTables* tables = new TReferenceTables;
    return *tables;
}

} // namespace

QString Okei(int code, const QString& defaultName)
{
    QString name;
    Tables().Get_OKEIByID(code, defaultName, name);
    return name;
}

QString Country(int code, const QString& defaultName)
{
    QString name;
    Tables().Get_CountryByID(code, defaultName, name);
    return name;
}

} // namespace LegacyLookups
