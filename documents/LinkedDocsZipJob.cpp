#include "LinkedDocsZipJob.h"

#include "TDatabase.h"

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
    // The worker emits this object's signals: it ends before any of this object goes.
    m_worker.Stop();
}

bool TLinkedDocsZipJob::Start(Rows rows, const QString& target, const QString& workFolder, SignatureNames names)
{
    // The worker reports by signals of this object, queued to its thread; it touches nothing else here.
    return m_worker.Start(
        [this, rows = std::move(rows), target, workFolder, names] {
            TDatabase db;
            QString error;
            if (!db.ConnectLike(m_database, error)) {
                emit exportFailed(error);
                return;
            }
            TDocumentStore store(db, m_hooks);
            TLinkedDocsArchive archive(store, rows, target, workFolder, names);
            while (!archive.AtEnd()) {
                if (m_worker.Cancelled())
                    return;
                if (!archive.ExportNext(error)) {
                    emit exportFailed(error);
                    return;
                }
                emit progress(archive.Done(), archive.Count());
            }
            QString message;
            if (archive.Write(message))
                emit written(target);
            else
                emit zipFailed(message, workFolder);
        },
        [this] { emit finished(); });
}
