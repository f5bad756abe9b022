#pragma once

#include <QObject>

// SIGTERM (as at logout), SIGINT and SIGHUP turned into a queued call on the main thread, so that the
// program closes the way closing its window does: the per-run folder goes and the database closes cleanly.
class TerminationSignals : public QObject
{
    Q_OBJECT
public:
    // Installs the handlers; one instance per process, on the main thread.
    explicit TerminationSignals(QObject* parent = nullptr);
    ~TerminationSignals() override;

    // Async-signal-safe: for code that receives the signal by another route (the database engine's own
    // shutdown callback) and wants the same orderly close.
    // False when no instance listens, so the caller can fall back to its own handling.
    static bool RequestTermination(int signalNumber);

signals:
    void terminationRequested(int signalNumber);
};
