#pragma once

#include "TDocument.h"

#include <QString>

class ClientDataSet;

// What the program writes and looks up for the windows that show documents: a document's status written
// once its answer has been handed over (the list is reloaded), the documents linked to one and the
// participants' organisations, each loaded into a table of the window that shows them. A test answers in
// its place.
class IDocumentQueries
{
public:
    virtual ~IDocumentQueries() = default;

    // Writes the status text and code of the document and reloads the list.
    virtual void UpdateStatus(const TDocument& document) = 0;
    // Fills `linked` (a Q_LinkedDocs) with the documents linked to this one; from a thread other than the
    // main one, on a connection of its own.
    [[nodiscard]] virtual bool Get_LinkedDocs(const QString& guid, ClientDataSet& linked, QString& error) = 0;
    // Fills `organizations` (an ADQ_Organizations): INN, KPP and organisation of the participants.
    [[nodiscard]] virtual bool Open_Organizations(ClientDataSet& organizations, QString& error) = 0;

protected:
    IDocumentQueries() = default;
    IDocumentQueries(const IDocumentQueries&) = default;
    IDocumentQueries& operator=(const IDocumentQueries&) = default;
};
