#pragma once

#include "FbConnection.h"
#include "TDocument.h"
#include "TDocumentStore.h"

#include <QDateTime>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>

#include <functional>

// The list packed into a zip archive without print forms, each document in a folder of its own with its
// signatures and its answer. Runs in the zip task's worker on the rows copied when it was started.
namespace ZipExport {

struct Job
{
    QList<TDocument> rows; // the list as it was when the export started
    QString archive;
    QString stagingDir; // with a trailing '/'
    FbConnection::Params database; // the worker opens an attachment of its own on it
    TDocumentStore::Hooks hooks;
    QString supportEmail;
    QString errorDir; // where the error list is kept (the per-run folder)
    const TClock* clock = nullptr; // names the error list (the machine's when null)
};

struct Result
{
    bool packed = false;
    QString error; // of the packing
    QString archive;
    QString stagingDir;
    QString errorFile; // the error list, when a document failed
    bool cancelled = false;
};

// The entry lines of one failed document.
QString ErrorEntry(const TDocument& doc, const QString& error);

// The export of every row (stopped early when `terminated` says so), the packing and the error list.
Result Run(const Job& job, TDocumentStore& store, const std::function<bool()>& terminated);

} // namespace ZipExport

Q_DECLARE_METATYPE(ZipExport::Job)
Q_DECLARE_METATYPE(ZipExport::Result)
