/*
 * Hands each line to one shared writer under a read-write lock, so threads can log at the same
 * time while a change of writer waits for running calls.
 */
#include "DbLog.h"

#include <QReadWriteLock>

namespace DbLog {

namespace {
QReadWriteLock& guard()
{
    static QReadWriteLock lock;
    return lock;
}
Writer& writer()
{
    static Writer instance;
    return instance;
}
void write(const QString& text, const QString& channel, bool dated)
{
    // Held during the call: a writer must not call SetWriter.
    QReadLocker lock(&guard());
    if (writer())
        writer()(text, channel, dated);
}
} // namespace

void SetWriter(Writer w)
{
    QWriteLocker lock(&guard());
    writer() = std::move(w);
}

void XLog(const QString& text, const QString& channel)
{
    write(text, channel, true);
}

void Log(const QString& text, const QString& channel)
{
    write(text, channel, false);
}

} // namespace DbLog
