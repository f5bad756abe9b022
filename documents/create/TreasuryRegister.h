#pragma once

#include <QHash>
#include <QString>

// The territorial bodies of the Federal Treasury by their four-digit code, for the state-procurement
// page. The register ships with the program; a file "ufk.csv" of the same columns (code, full_name,
// short_name, address) in the program folder replaces it, so a fuller register needs no new build.
class TTreasuryRegister
{
public:
    TTreasuryRegister();
    static QString OverrideFileName();
    // The full name of the body with exactly this code, empty when the register has none.
    QString FullName(const QString& code) const;
    int Count() const { return int(m_names.size()); }

private:
    QHash<QString, QString> m_names;
};
