/*
 * Loads a table of names by code at construction, from a CSV file in the program folder or, when
 * that is missing or empty, from the built-in resource.
 */
#include "TreasuryRegister.h"

#include "AppPaths.h"
#include "CsvText.h"

#include <QFile>

using namespace Qt::StringLiterals;

// Stands outside any namespace because Q_INIT_RESOURCE cannot be used inside one.
static void initTreasuryResources()
{
    Q_INIT_RESOURCE(treasury);
}

namespace {

QString fileText(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

} // namespace

TTreasuryRegister::TTreasuryRegister()
{
    initTreasuryResources();
    QString text = fileText(OverrideFileName());
    if (text.isEmpty())
        text = fileText(u":/treasury/ufk.csv"_s);
    const QList<QStringList> rows = ParseCsv(text);
    // Starts at 1 to skip the heading row.
    for (int i = 1; i < rows.size(); ++i) {
        if (rows[i].size() >= 2 && !rows[i][0].isEmpty())
            m_names.insert(rows[i][0], rows[i][1]);
    }
}

QString TTreasuryRegister::OverrideFileName()
{
    return AppPaths::ProgramDir() + u"ufk.csv"_s;
}

QString TTreasuryRegister::FullName(const QString& code) const
{
    return m_names.value(code);
}
