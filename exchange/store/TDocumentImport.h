#pragma once

#include "TDocument.h"

#include <QDateTime>
#include <QList>
#include <QString>

class FbTransaction;
class TDocumentStore;

// The import of a delivered document into the store: its DOCS row, its FILES blob and the answer's effect
// on its parent in one transaction under the store lock, then the copy into the body cache. The store owns
// one and lends it its prepared statements and its status change, so an import and the store's own changes
// run the same statements.
//
// A GUID names one body. A document whose GUID is stored with the same body is passed over: its row and
// everything the user did with it (status, folder, viewed mark, answers) stay, and only a signature it did
// not have is added. A different body under a stored GUID is refused.
class TDocumentImport
{
public:
    explicit TDocumentImport(TDocumentStore& store);
    ~TDocumentImport();

    [[nodiscard]] bool DB_ImportFile(TDocument& doc, QString& error);
    // The same for a document with its detached signature (type 81) as one change: both or neither.
    [[nodiscard]] bool DB_ImportFile(TDocument& doc, TDocument& signature, QString& error);
    // The last import stored nothing because its GUID is stored with a different body: a refusal,
    // which reading the packet again cannot mend, rather than a failure.
    bool LastImportRefused() const { return m_lastRefused; }
    // The last import (true) found its document stored with the same body and left it as it was; only a
    // signature given with it that it did not have was stored. The record keeps what the caller gave, with
    // its GUIDs upper-cased and FILESHA1 the file's.
    bool LastImportPassedOver() const { return m_lastPassedOver; }

private:
    struct Incoming;

    [[nodiscard]] bool importDocuments(const QList<TDocument*>& docs, QString& error);
    [[nodiscard]] bool takeRow(FbTransaction& tr, Incoming& row, const Incoming& first, QString& error);
    [[nodiscard]] bool insertRow(FbTransaction& tr, Incoming& row, QString& error);
    [[nodiscard]] bool storedSha1(FbTransaction& tr, const QString& guid, bool& found, QString& sha1, QString& error);
    [[nodiscard]] bool hasSignature(
        FbTransaction& tr, const QString& parentGuid, const QString& sha1, bool& found, QString& error);

    TDocumentStore& m_store;
    bool m_lastRefused = false;
    bool m_lastPassedOver = false;
};
