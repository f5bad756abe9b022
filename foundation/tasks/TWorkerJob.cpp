/*
 * Runs one piece of work at a time on its own thread, with m_thread doubling as the running flag.
 * The finished handler is queued to the job's thread, which therefore needs an event loop before
 * Start succeeds again. Deleting the job drops a pending done call.
 */
#include "TWorkerJob.h"

#include <QThread>

TWorkerJob::TWorkerJob(QString name, QObject* parent)
    : QObject(parent)
    , m_name(std::move(name))
{
}

TWorkerJob::~TWorkerJob()
{
    Stop();
    delete m_thread;
}

void TWorkerJob::Stop()
{
    m_cancel = true;
    if (m_thread)
        m_thread->wait();
}

bool TWorkerJob::Wait(QDeadlineTimer deadline)
{
    return m_thread == nullptr || m_thread->wait(deadline);
}

bool TWorkerJob::Start(std::function<void()> work, std::function<void()> done)
{
    if (m_thread)
        return false;
    m_cancel = false;
    m_thread = QThread::create(std::move(work));
    m_thread->setObjectName(m_name);
    connect(m_thread, &QThread::finished, this, [this, done = std::move(done)] {
        // The pointer is cleared before done runs, so done may call Start again.
        m_thread->deleteLater();
        m_thread = nullptr;
        if (done)
            done();
    });
    m_thread->start();
    return true;
}
