#pragma once

#include "DocKind.h"

#include <QDate>
#include <QString>

// What a hand-over tells the workstation program about one outgoing file.
struct TCF1Document
{
    QString FileAddress; // full path of the file to send
    QString FileGUID; // the document's GUID; empty for files without one
    QString FileName; // the name the file carries in the exchange
    DocKind PrimeDocType; // document type code
    int RequestSig = 0; // ask the recipient for a reply signature
    QString IdAuthor; // sender's participant ID, may be empty
    QString IdRecipient; // recipient's participant ID, may be empty
    DocKind ParentType; // type code of the parent document, 0 for none
    QString ParentGUID; // GUID of the parent document, empty for none
    QString DocNumber; // may be empty
    QString DocSum; // may be empty; a decimal comma is written as a point
    QDate DocDate; // invalid for none
    bool Private = false; // the copy is its owner's alone (0600), as for the diagnostic report and its logs
};
