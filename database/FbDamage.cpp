#include "FbDamage.h"

#include <QMutex>

#include <atomic>
#include <ibase.h>

namespace FbDamage {

namespace {

std::atomic<quint64> s_count {0};

QMutex& listenerLock()
{
    static QMutex mutex;
    return mutex;
}

std::function<void(const QString&)>& listener()
{
    static std::function<void(const QString&)> function;
    return function;
}

} // namespace

quint64 Count()
{
    return s_count.load();
}

void SetListener(std::function<void(const QString& engineText)> function)
{
    QMutexLocker lock(&listenerLock());
    listener() = std::move(function);
}

void Note(const QString& engineText)
{
    ++s_count;
    QMutexLocker lock(&listenerLock());
    if (listener())
        listener()(engineText);
}

bool IsDamage(const std::vector<long>& codes)
{
    bool damage = false;
    for (const long code : codes) {
        switch (code) {
        case isc_io_open_err:
        case isc_io_create_err:
        case isc_io_access_err:
        case isc_io_close_err:
        case isc_io_delete_err:
        case isc_bad_db_format: // no database at all: the attach fails, and the start-up tells it
            return false;
        case isc_db_corrupt:
        case isc_badpage:
        case isc_badblk:
        case isc_bad_checksum:
        case isc_page_type_err:
        case isc_bug_check:
        case isc_io_error: // a read or write of the file ("File size is less than expected" comes so)
        case isc_io_read_err:
        case isc_io_write_err:
            damage = true;
            break;
        default:
            break;
        }
    }
    return damage;
}

} // namespace FbDamage
