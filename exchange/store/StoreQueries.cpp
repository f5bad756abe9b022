// The statements other parts run through the store: lists, reports and the health check.
#include "ClientDataSet.h"
#include "FbConnection.h"
#include "FbStatement.h"
#include "FbTransaction.h"
#include "TDatabase.h"
#include "TDocumentStore.h"
#include "TQueryDataSet.h"

#include <QMutexLocker>
#include <vector>

using namespace Qt::StringLiterals;

namespace {
// Needs a prepared statement. An invalid date is how a caller says its SQL has no such parameter,
// so it is skipped and not bound as NULL.
void bindDates(FbStatement& st, const QDateTime& dt1, const QDateTime& dt2)
{
    if (dt1.isValid())
        st.bind(u"DT1"_s, dt1);
    if (dt2.isValid())
        st.bind(u"DT2"_s, dt2);
}

// The dates as the parameters ":DT1" and ":DT2", each where it is valid.
QVariantMap datesParams(const QDateTime& dt1, const QDateTime& dt2)
{
    QVariantMap params;
    if (dt1.isValid())
        params.insert(u"DT1"_s, dt1);
    if (dt2.isValid())
        params.insert(u"DT2"_s, dt2);
    return params;
}
} // namespace

// Runs one statement and commits it at once, so a series of calls is not atomic. The lock is
// declared before the transaction and is therefore released only after the transaction object is
// gone.
bool TDocumentStore::ExecuteQuery(const QString& sql, QString& error, const QDateTime& dt1, const QDateTime& dt2)
{
    error.clear();
    QMutexLocker lock(&StoreLock());
    FbTransaction tr(m_db.dbMain());
    FbStatement st(m_db.dbMain());
    if (!tr.start(error) || !st.prepare(tr, sql, error))
        return false;
    bindDates(st, dt1, dt2);
    return st.execute(tr, error) && tr.commit(error);
}

bool TDocumentStore::QueryRows(
    const QString& sql, QList<QVariantMap>& rows, QString& error, const QDateTime& dt1, const QDateTime& dt2)
{
    return QueryRows(sql, datesParams(dt1, dt2), rows, error);
}

// Adds to `rows` without clearing it, and rows read before a failure stay there. Each row is a map
// keyed by column name: the SELECT's column order is lost, and of two columns with one name the
// later value remains.
bool TDocumentStore::QueryRows(const QString& sql, const QVariantMap& params, QList<QVariantMap>& rows, QString& error)
{
    error.clear();
    FbTransaction tr(m_db.dbRead(), FbTransaction::Mode::ReadOnly);
    FbStatement st(m_db.dbRead());
    if (!OpenQuery(tr, st, sql, params, error))
        return false;
    // `next` returns false both at the end and on a failure; only `error` tells the two apart,
    // which is why the result is taken from it.
    while (st.next(error)) {
        QVariantMap row;
        for (int i = 0; i < st.columnCount(); ++i)
            row.insert(st.columnName(i), st.value(i));
        rows << row;
    }
    return error.isEmpty();
}

// Appends to a dataset that must already have its fields, matching them to the result by name.
// Columns without a field are ignored. Rows posted before a failure are kept.
bool TDocumentStore::QueryToCDS(
    const QString& sql, ClientDataSet& dataset, QString& error, const QDateTime& dt1, const QDateTime& dt2)
{
    error.clear();
    FbTransaction tr(m_db.dbRead(), FbTransaction::Mode::ReadOnly);
    FbStatement st(m_db.dbRead());
    if (!OpenQuery(tr, st, sql, datesParams(dt1, dt2), error))
        return false;
    try {
        // Which result column feeds which field, settled once.
        std::vector<std::pair<int, int>> map;
        // With fields ID, NAME, NOTE and a result of NAME, ID the pairs are (0,1) and (1,0); NOTE
        // finds no column and gets no pair.
        for (int f = 0; f < dataset.FieldCount(); ++f) {
            const int column = st.columnIndex(dataset.FieldDefs()[f].name);
            if (column >= 0)
                map.emplace_back(f, column);
        }
        while (st.next(error)) {
            dataset.Append();
            for (const auto& [field, column] : map) {
                // A NULL is not written, so the field stays as Append left it.
                if (!st.isNull(column))
                    dataset.Field(field).SetValue(st.value(column));
            }
            dataset.Post();
        }
    } catch (const DataSetError& e) {
        // An exception between Append and Post leaves a half-filled record open; Cancel drops it,
        // so the dataset is usable again and holds complete rows.
        if (dataset.DataSetState() != ClientDataSet::State::Browse)
            dataset.Cancel();
        error = e.message();
        return false;
    }
    return error.isEmpty();
}

// Builds a list of quoted SQL literals from one column, ready to stand inside IN (...). The values
// A and O'Neil become 'A','O''Neil'; doubling the quote keeps a value from ending its literal
// early.
bool TDocumentStore::GetValuesFromSQLRequest(
    const QString& fieldName, const QString& sql, QString& values, QString& error)
{
    error.clear();
    values.clear();
    FbTransaction tr(m_db.dbRead(), FbTransaction::Mode::ReadOnly);
    FbStatement st(m_db.dbRead());
    if (!tr.start(error) || !st.prepare(tr, sql, error) || !st.open(tr, error))
        return false;
    const int column = st.columnIndex(fieldName);
    QStringList list;
    while (st.next(error)) {
        if (column >= 0)
            list << u'\'' + st.value(column).toString().replace(u'\'', u"''"_s) + u'\'';
    }
    if (!error.isEmpty())
        return false;
    // IN () is not valid SQL, so an empty result gives one empty literal. The same comes out when
    // the result has no column `fieldName`, since its rows are then skipped.
    values = list.isEmpty() ? u"''"_s : list.join(u',');
    return true;
}

// Prepares and opens the query but fetches nothing, so a query that finds no rows passes, and an
// error that would arise only while fetching goes unseen.
bool TDocumentStore::TEST_Query(const QString& sql, QString& error)
{
    error.clear();
    FbTransaction tr(m_db.dbRead(), FbTransaction::Mode::ReadOnly);
    FbStatement st(m_db.dbRead());
    return tr.start(error) && st.prepare(tr, sql, error) && st.open(tr, error);
}
