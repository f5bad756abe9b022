#include "LinkedDocsZipJob.h"

#include "TDatabase.h"

#include <QThread>

using namespace Qt::StringLiterals;
using DocumentActions::TLinkedDocsArchive;

TLinkedDocsZipJob::TLinkedDocsZipJob(const TDatabase& database, TDocumentStore::Hooks hooks, QObject* parent)
    : QObject(parent)
    , m_database(database.Params().database)
    , m_password(database.Params().password)
    , m_hooks(std::move(hooks))
{
}

TLinkedDocsZipJob::~TLinkedDocsZipJob()
{
    m_cancel = true;
    if (m_thread) {
        m_thread->wait();
        delete m_thread;
    }
}

bool TLinkedDocsZipJob::Start(Rows rows, const QString& target, const QString& workFolder, SignatureNames names)
{
    if (m_thread)
        return false;
    m_cancel = false;
    // The worker reports by signals of this object, queued to its thread; it touches nothing else here.
    m_thread = QThread::create([this, rows = std::move(rows), target, workFolder, names] {
        TDatabase source;
        source.SetFileName(m_database);
        source.SetAdminPassword(m_password);
        TDatabase db;
        QString error;
        if (!db.ConnectLike(source, error)) {
            emit exportFailed(error);
            return;
        }
        TDocumentStore store(db, m_hooks);
        TLinkedDocsArchive archive(store, rows, target, workFolder, names);
        while (!archive.AtEnd()) {
            if (m_cancel)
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
    });
    m_thread->setObjectName(u"LinkedDocsZip"_s);
    connect(m_thread, &QThread::finished, this, [this] {
        m_thread->deleteLater();
        m_thread = nullptr;
        emit finished();
    });
    m_thread->start();
    return true;
}
