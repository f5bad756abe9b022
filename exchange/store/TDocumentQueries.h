#pragma once

#include "IDocumentQueries.h"

#include <QObject>

class TDatabase;
class TDocumentStore;

// The document queries of the windows that show documents, on the main thread's connections: a status
// written once an answer has been handed over (statusWritten: the list is reloaded), the documents linked to
// one, the participants' organisations.
class TDocumentQueries : public QObject, public IDocumentQueries
{
    Q_OBJECT
public:
    TDocumentQueries(TDatabase& database, TDocumentStore& store);

    void UpdateStatus(const TDocument& document) override;
    [[nodiscard]] bool Get_LinkedDocs(const QString& guid, ClientDataSet& linked, QString& error) override;
    [[nodiscard]] bool Open_Organizations(ClientDataSet& organizations, QString& error) override;

signals:
    void statusWritten();

private:
    TDatabase& m_database;
    TDocumentStore& m_store;
};
