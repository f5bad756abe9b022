/*
 * Copies the result of a SELECT into a ClientDataSet. OpenQuery() starts the transaction, prepares
 * the statement and opens its cursor; QueryToDataSet() then fetches all rows, derives the field
 * definitions from the values found and fills the table row by row. Statement errors come back as
 * text, and the table's DataSetError exceptions are turned into the same form.
 */
#include "TQueryDataSet.h"

#include "ClientDataSet.h"
#include "FbStatement.h"
#include "FbTransaction.h"

#include <vector>

using namespace Qt::StringLiterals;

namespace {

// Types without a case of their own become text, among them scaled numerics, which the statement
// delivers as exact decimal strings.
FieldType fieldTypeOf(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::LongLong:
    case QMetaType::Int:
        return FieldType::LargeInt;
    case QMetaType::Double:
        return FieldType::Float;
    case QMetaType::Bool:
        return FieldType::Boolean;
    case QMetaType::QDateTime:
        return FieldType::DateTime;
    case QMetaType::QDate:
        return FieldType::Date;
    case QMetaType::QTime:
        return FieldType::Time;
    case QMetaType::QByteArray:
        return FieldType::Blob;
    default:
        return FieldType::String;
    }
}

} // namespace

bool OpenQuery(FbTransaction& tr, FbStatement& st, const QString& sql, const QVariantMap& params, QString& error)
{
    if (!tr.start(error) || !st.prepare(tr, sql, error))
        return false;
    for (auto it = params.cbegin(); it != params.cend(); ++it)
        st.bind(it.key(), it.value());
    return st.open(tr, error);
}

bool QueryToDataSet(
    FbConnection& connection, const QString& sql, const QVariantMap& params, ClientDataSet& dataset, QString& error)
{
    error.clear();
    // tr is declared before st, so on return the statement is destroyed first and the transaction,
    // which is not committed here, is rolled back after it.
    FbTransaction tr(connection, FbTransaction::Mode::ReadOnly);
    FbStatement st(connection);
    if (!OpenQuery(tr, st, sql, params, error))
        return false;

    const int columns = st.columnCount();
    std::vector<std::vector<QVariant>> rows;
    // Everything is fetched before the table is touched, so a fetch that fails halfway leaves the
    // old rows in place.
    if (!st.fetchAll(rows, error))
        return false;

    try {
        dataset.Close();
        dataset.ClearFieldDefs();
        for (int c = 0; c < columns; ++c) {
            FieldType type = FieldType::String;
            int width = 0;
            // The first non-null value decides the type for the whole column.
            for (const auto& row : rows) {
                if (row[c].isValid()) {
                    type = fieldTypeOf(row[c]);
                    break;
                }
            }
            // The width is that of the longest text: "AB", null and "ABCDE" give 5. A column of
            // nulls or empty texts gives 0, which is raised to 1 below.
            if (type == FieldType::String) {
                for (const auto& row : rows)
                    width = qMax(width, int(row[c].toString().size()));
            }
            dataset.AddFieldDef(st.columnName(c), type, qMax(width, 1));
        }
        dataset.CreateDataSet();
        dataset.DisableControls();
        for (const auto& row : rows) {
            dataset.Append();
            for (int c = 0; c < columns; ++c) {
                if (row[c].isValid())
                    dataset.Field(c).SetValue(row[c]);
            }
            dataset.Post();
        }
        dataset.First();
        dataset.EnableControls();
    } catch (const DataSetError& e) {
        // The exception may come before DisableControls() or after it; only the second case needs
        // the matching call.
        if (dataset.ControlsDisabled())
            dataset.EnableControls();
        error = e.message();
        return false;
    }
    return true;
}
