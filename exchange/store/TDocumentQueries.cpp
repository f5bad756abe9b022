/*
 * Sends status writes through the store and reads straight from the database, choosing the
 * connection for linked documents by the calling thread.
 */
#include "TDocumentQueries.h"

#include "TDatabase.h"
#include "TDocumentStore.h"
#include "TLinkedDocs.h"
#include "TQueryDataSet.h"

#include <QThread>

using namespace Qt::StringLiterals;

TDocumentQueries::TDocumentQueries(TDatabase& database, TDocumentStore& store)
    : m_database(database)
    , m_store(store)
{
}

void TDocumentQueries::UpdateStatus(const TDocument& document)
{
    QString error;
    // The store logs a failure and counts a GUID matching no row as one, so the signal follows
    // only a real write.
    if (m_store.UpdateStatus(document, error))
        emit statusWritten();
}

bool TDocumentQueries::Get_LinkedDocs(const QString& guid, ClientDataSet& linked, QString& error)
{
    if (QThread::currentThread() == thread())
        return LinkedDocs::Get_LinkedDocs(m_database.dbRead(), guid, linked, error);
    // The main thread's read connection is never used by two threads at once.
    FbConnection own;
    // Opened anew for each such call; if that fails, linked is left untouched.
    if (!own.open(m_database.Params(), error))
        return false;
    return LinkedDocs::Get_LinkedDocs(own, guid, linked, error);
}

bool TDocumentQueries::Open_Organizations(ClientDataSet& organizations, QString& error)
{
    // The KPP test also drops NULLs; an INN with two KPPs gives two rows.
    return QueryToDataSet(m_database.dbRead(),
        u"SELECT distinct r.INN, r.KPP, r.ORGANIZATION FROM USERS  r \nwhere r.KPP<>''\norder by r.ORGANIZATION "_s, {},
        organizations, error);
}
