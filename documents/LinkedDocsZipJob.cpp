#include "LinkedDocsZipJob.h"

#include "TDatabase.h"

#include <QMutexLocker>

using namespace Qt::StringLiterals;
using DocumentActions::TLinkedDocsArchive;

TLinkedDocsZipJob::TLinkedDocsZipJob(const TDatabase& database, TDocumentStore::Hooks hooks, QObject* parent)
    : QObject(parent)
    , m_database(database.Params())
    , m_hooks(std::move(hooks))
    , m_worker(u"LinkedDocsZip"_s)
{
}

TLinkedDocsZipJob::~TLinkedDocsZipJob()
{
    {
        // A worker waiting for the page would otherwise never end.
        QMutexLocker lock(&m_pageLock);
        m_stopping = true;
        m_pageGiven.wakeAll();
    }
    // The worker emits this object's signals: it ends before any of this object goes.
    m_worker.Stop();
}

void TLinkedDocsZipJob::AddPage(const QString& file, const QString& name)
{
    QMutexLocker lock(&m_pageLock);
    m_page = Page {file, name};
    m_pageGiven.wakeAll();
}

std::optional<TLinkedDocsZipJob::Page> TLinkedDocsZipJob::WaitForPage()
{
    QMutexLocker lock(&m_pageLock);
    while (!m_page && !m_stopping)
        m_pageGiven.wait(&m_pageLock);
    if (m_stopping)
        return std::nullopt;
    return m_page;
}

bool TLinkedDocsZipJob::Start(
    Rows rows, const QString& target, const QString& workFolder, SignatureNames names, std::optional<TDocument> shown)
{
    if (m_worker.Running())
        return false;
    {
        QMutexLocker lock(&m_pageLock);
        m_page.reset();
    }
    // The worker reports by signals of this object, queued to its thread; it touches nothing else here.
    return m_worker.Start(
        [this, rows = std::move(rows), target, workFolder, names, shown = std::move(shown)]() mutable {
            TDatabase db;
            QString error;
            if (!db.ConnectLike(m_database, error)) {
                emit exportFailed(error);
                return;
            }
            TDocumentStore store(db, m_hooks);
            TLinkedDocsArchive archive(store, rows, target, workFolder, names);
            // A run that ends without an archive leaves none of its rows behind; only a zip that could not
            // be written keeps them, for the user to see.
            while (!archive.AtEnd()) {
                if (m_worker.Cancelled())
                    return archive.Discard();
                if (!archive.ExportNext(error)) {
                    archive.Discard();
                    emit exportFailed(error);
                    return;
                }
                emit progress(archive.Done(), archive.Count());
            }
            if (shown) {
                emit pageWanted();
                const std::optional<Page> page = WaitForPage();
                if (!page)
                    return archive.Discard();
                if (!page->file.isEmpty())
                    archive.Add(page->file, page->name);
                if (!archive.AddDocument(*shown, error))
                    emit documentFailed(error);
            }
            // Closed while the shown document was exported: no archive the user would not be told of.
            if (m_worker.Cancelled())
                return archive.Discard();
            QString message;
            if (archive.Write(message))
                emit written(target);
            else
                emit zipFailed(message, workFolder);
        },
        [this] { emit finished(); });
}
