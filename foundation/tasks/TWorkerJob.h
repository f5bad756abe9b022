#pragma once

#include <QDeadlineTimer>
#include <QObject>
#include <QString>

#include <atomic>
#include <functional>

class QThread;

// The shape of a job with a worker of its own: `work` runs once on a thread of its own and reports out
// only through what it was given (signals of its job, queued to the owner, or a result read in `done`);
// `done` follows on the owner's thread once the work has ended. Deleting the job asks the work to stop
// (`Cancelled()` turns true) and waits for it, so nothing the work touches goes before it.
class TWorkerJob : public QObject
{
public:
    explicit TWorkerJob(QString name, QObject* parent = nullptr);
    ~TWorkerJob() override;

    // False while a run is under way.
    [[nodiscard]] bool Start(std::function<void()> work, std::function<void()> done = {});
    bool Running() const { return m_thread != nullptr; }
    // Read by the work between its steps.
    void Cancel() { m_cancel = true; }
    // Cancels and waits for the work to end (what the deletion does); `done` still follows.
    void Stop();
    bool Cancelled() const { return m_cancel; }
    // Waits for the work to end without asking it to stop; false when the deadline came first.
    [[nodiscard]] bool Wait(QDeadlineTimer deadline);

private:
    QString m_name;
    QThread* m_thread = nullptr;
    std::atomic<bool> m_cancel {false};
};
