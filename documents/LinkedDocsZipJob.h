#pragma once

#include "DocumentActions.h"
#include "FbConnection.h"
#include "TDocumentStore.h"
#include "TWorkerJob.h"

#include <QObject>
#include <QString>

class TDatabase;

// Packs the linked documents into one zip on a worker thread of its own, on connections of that thread,
// so the window only shows the progress. Every row is exported first; one that cannot be ends it
// without an archive.
class TLinkedDocsZipJob : public QObject
{
    Q_OBJECT
public:
    using Rows = QList<DocumentActions::TLinkedDocsArchive::Row>;
    using SignatureNames = DocumentActions::TLinkedDocsArchive::SignatureNames;

    // `database` gives the file and password the worker connects to; nothing of it is used later.
    TLinkedDocsZipJob(const TDatabase& database, TDocumentStore::Hooks hooks, QObject* parent = nullptr);
    // Stops before the next row and waits for the worker.
    ~TLinkedDocsZipJob() override;

    // False while a run is under way.
    bool Start(Rows rows, const QString& target, const QString& workFolder, SignatureNames names);
    bool Running() const { return m_worker.Running(); }

signals:
    // `done` of `count` rows are in the work folder.
    void progress(int done, int count);
    // A row could not be exported: no archive.
    void exportFailed(const QString& error);
    // The zip could not be written; the work folder is kept.
    void zipFailed(const QString& message, const QString& workFolder);
    void written(const QString& target);
    // After any of the three above; Running() is false from here on.
    void finished();

private:
    FbConnection::Params m_database;
    TDocumentStore::Hooks m_hooks;
    TWorkerJob m_worker;
};
