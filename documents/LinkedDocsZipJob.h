#pragma once

#include "DocumentActions.h"
#include "FbParams.h"
#include "TDocument.h"
#include "TDocumentStore.h"
#include "TWorkerJob.h"

#include <QMutex>
#include <QObject>
#include <QString>
#include <QWaitCondition>

#include <optional>

class TDatabase;

// Packs the linked documents into one zip on a worker thread of its own, on connections of that thread,
// so the window only shows the progress. Every row is exported first; one that cannot be ends it
// without an archive. The viewer's archive also holds the page it shows and the document itself: once
// the rows are in, the worker asks for the page (which only the window's thread can print) and waits for
// it, then exports the document and writes the zip. Deleting the job ends the run before the next row,
// while the page is awaited or before the zip is begun; no archive is written then, and the rows exported
// so far are removed, as they are when a row cannot be exported.
class TLinkedDocsZipJob : public QObject
{
    Q_OBJECT
public:
    using Rows = QList<DocumentActions::TLinkedDocsArchive::Row>;
    using SignatureNames = DocumentActions::TLinkedDocsArchive::SignatureNames;

    // `database` gives the file and password the worker connects to; nothing of it is used later.
    TLinkedDocsZipJob(const TDatabase& database, TDocumentStore::Hooks hooks, QObject* parent = nullptr);
    // Stops before the next row, or the wait for the page, and waits for the worker.
    ~TLinkedDocsZipJob() override;

    // False while a run is under way. With `shown`, the page and that document follow the rows.
    bool Start(Rows rows, const QString& target, const QString& workFolder, SignatureNames names,
        std::optional<TDocument> shown = {});
    bool Running() const { return m_worker.Running(); }

    // The answer to pageWanted: the page's PDF under `name` in the archive; an empty `file` when the page
    // could not be made (the archive goes on without it).
    void AddPage(const QString& file, const QString& name);

signals:
    // `done` of `count` rows are in the work folder.
    void progress(int done, int count);
    // Every row is in: the owner prints the page and answers with AddPage.
    void pageWanted();
    // A row or one of its signatures could not be exported: no archive.
    void exportFailed(const QString& error);
    // The document shown or one of its signatures could not be exported: the archive is written without it.
    void documentFailed(const QString& error);
    // The zip could not be written; the work folder is kept.
    void zipFailed(const QString& message, const QString& workFolder);
    void written(const QString& target);
    // After the run has ended in any way; Running() is false from here on.
    void finished();

private:
    struct Page
    {
        QString file;
        QString name;
    };
    // Worker: the page once handed in; nothing when the job is being deleted.
    std::optional<Page> WaitForPage();

    FbParams m_database;
    TDocumentStore::Hooks m_hooks;
    TWorkerJob m_worker;
    QMutex m_pageLock;
    QWaitCondition m_pageGiven;
    std::optional<Page> m_page;
    bool m_stopping = false;
};
