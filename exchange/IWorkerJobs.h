#pragma once

#include <atomic>

class TThreadWork;

// The data module's one-shot worker jobs as a window starts them (backup, restore, validation, the
// database report), and the mark that keeps the incoming check away while one of them holds the database.
class IWorkerJobs
{
public:
    virtual ~IWorkerJobs() = default;

    // A new job on the data module, not started yet; it frees itself when it has ended.
    virtual TThreadWork* NewThreadWork() = 0;
    // Set while a maintenance job runs (the data module's MaintenanceActive).
    virtual std::atomic<bool>& MaintenanceFlag() = 0;

protected:
    IWorkerJobs() = default;
    IWorkerJobs(const IWorkerJobs&) = default;
    IWorkerJobs& operator=(const IWorkerJobs&) = default;
};
