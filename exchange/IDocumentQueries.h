#pragma once

#include "TDocument.h"

#include <QString>

// What the data module writes and looks up for the windows that show documents: a document's status
// written once its answer has been handed over (the list is reloaded), the documents linked to one loaded
// into the linked-documents table, the participants' organisations loaded for the search dialog. A test
// answers in its place.
class IDocumentQueries
{
public:
    virtual ~IDocumentQueries() = default;

    // Writes the status text and code of the document and reloads the list.
    virtual void UpdateStatus(const TDocument& document) = 0;
    // Fills the linked-documents table (Q_LinkedDocs) with the documents linked to this one; from a thread
    // other than the data module's, on a connection of its own.
    [[nodiscard]] virtual bool Get_LinkedDocs(const QString& guid, QString& error) = 0;
    // Fills the organisations table (ADQ_Organizations): INN, KPP and organisation of the participants.
    [[nodiscard]] virtual bool Open_Organizations(QString& error) = 0;

protected:
    IDocumentQueries() = default;
    IDocumentQueries(const IDocumentQueries&) = default;
    IDocumentQueries& operator=(const IDocumentQueries&) = default;
};
