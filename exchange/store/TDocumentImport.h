#pragma once

#include "TDocument.h"

#include <QDateTime>
#include <QList>
#include <QString>

class FbTransaction;
class TDocumentStore;

// The import of a delivered document into the store: its DOCS row, its FILES blob, the answer's effect
// on its parent and the removal of an older version of the same GUID in one transaction under the store
// lock, then the copy into the body cache. The store owns one and lends it its prepared statements, its
// row removal and its status change, so an import and the store's own changes run the same statements.
class TDocumentImport
{
public:
    explicit TDocumentImport(TDocumentStore& store);

    [[nodiscard]] bool DB_ImportFile(TDocument& doc, QString& error);
    // The same for a document with its detached signature (type 81) as one change: both or neither.
    [[nodiscard]] bool DB_ImportFile(TDocument& doc, TDocument& signature, QString& error);
    // The last import stored nothing because its GUID is stored with a different body: a refusal,
    // which reading the packet again cannot mend, rather than a failure.
    bool LastImportRefused() const { return m_lastRefused; }

private:
    [[nodiscard]] bool importDocuments(const QList<TDocument*>& docs, QString& error);
    [[nodiscard]] bool importRow(FbTransaction& tr, TDocument& doc, const QDateTime& statusTime, QString& error);
    [[nodiscard]] bool storedSha1(FbTransaction& tr, const QString& guid, bool& found, QString& sha1, QString& error);
    void copyToCache(const TDocument& doc);

    TDocumentStore& m_store;
    bool m_lastRefused = false;
};
