#pragma once

#include "FbParams.h"
#include "TDocument.h"
#include "TDocumentStore.h"
#include "TWorkerJob.h"

#include <QObject>
#include <QString>

#include <vector>

class ClientDataSet;
class TDatabase;

// Whether a document file holds the text, letters compared without regard to case, line by line. Files
// over 40 KB are never searched (and never found).
bool FoundText(const QString& file, const QString& text);

// The hits table of a full-text search (the data module's CdsFTSearch): the exported file and the list
// fields of each document found.
void DefineFullTextSearchFields(ClientDataSet& table);
// Appends one hit: the document's list fields and the path of its exported copy.
void AppendFullTextHit(ClientDataSet& table, const TDocument& document, const QString& exportedFile);

// The search through a list: each document's body is exported into the staging folder and searched. It
// runs in a thread of its own on a connection of its own, over a copy of the rows made when it starts, so
// the window stays responsive and the list may be reloaded meanwhile. Results come as signals on the
// creating thread; a cancel stops it before the next document.
class TFullTextSearchJob : public QObject
{
    Q_OBJECT
public:
    TFullTextSearchJob(std::vector<TDocument> rows, QString text, QString stagingFolder, FbParams database,
        TDocumentStore::Hooks hooks, QObject* parent = nullptr);
    // Cancels and waits for the thread.
    ~TFullTextSearchJob() override;

    // False while the search runs.
    bool Start();
    void Cancel() { m_worker.Cancel(); }
    bool Cancelled() const { return m_worker.Cancelled(); }
    const std::vector<TDocument>& Rows() const { return m_rows; }

signals:
    // The row at `index` has been searched.
    void progress(int index);
    // The row at `index` holds the text; `file` is its exported copy.
    void found(int index, const QString& file);
    // The export of a row failed: the search ends with this text.
    void failed(const QString& error);
    // The search has ended: every row searched, cancelled, or failed.
    void done(bool completed);

private:
    void run();

    std::vector<TDocument> m_rows;
    QString m_text;
    QString m_folder;
    FbParams m_database;
    TDocumentStore::Hooks m_hooks;
    TWorkerJob m_worker;
};

// The opening of one hit: answers and notices through the document they answer, whose row is read first;
// the body is exported into the temporary folder. It runs on a thread of its own on a pair of its own, so
// the results window neither waits on the database nor opens a connection; `opened` comes on the creating
// thread.
class TFullTextHitOpenJob : public QObject
{
    Q_OBJECT
public:
    // Each opening's pair is opened with the parameters `database` has now.
    TFullTextHitOpenJob(
        const TDatabase& database, TDocumentStore::Hooks hooks, QString tempDir, QObject* parent = nullptr);
    // Waits for the thread.
    ~TFullTextHitOpenJob() override;

    // False while an opening is under way.
    bool Start(const TDocument& hit);
    bool Running() const { return m_worker.Running(); }

signals:
    // `document` is the one to show (the parent for an answer), its FilePath the exported copy. A non-empty
    // `error` tells why not: the document is not in the database, or (`exportFailed`) its body could not
    // be exported.
    void opened(const TDocument& document, const QString& error, bool exportFailed);

private:
    FbParams m_database;
    TDocumentStore::Hooks m_hooks;
    QString m_tempDir;
    TWorkerJob m_worker;
};
