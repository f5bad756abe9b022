#include "FbDamage.h"

#include <QMutex>

#include <atomic>
#include <cerrno>
#include <ibase.h>

namespace FbDamage {

namespace {

std::atomic<quint64> s_damage {0};
std::atomic<quint64> s_noSpace {0};
thread_local Fault t_last = Fault::None;

QMutex& listenerLock()
{
    static QMutex mutex;
    return mutex;
}

std::function<void(Fault, const QString&)>& listener()
{
    static std::function<void(Fault, const QString&)> function;
    return function;
}

} // namespace

quint64 Count()
{
    return s_damage.load() + s_noSpace.load();
}

quint64 Count(Fault fault)
{
    if (fault == Fault::Damage)
        return s_damage.load();
    if (fault == Fault::NoSpace)
        return s_noSpace.load();
    return 0;
}

void SetListener(std::function<void(Fault fault, const QString& engineText)> function)
{
    QMutexLocker lock(&listenerLock());
    listener() = std::move(function);
}

void Note(const QString& engineText, Fault fault)
{
    if (fault == Fault::NoSpace)
        ++s_noSpace;
    else if (fault == Fault::Damage)
        ++s_damage;
    else
        return;
    QMutexLocker lock(&listenerLock());
    if (listener())
        listener()(fault, engineText);
}

Fault Classify(const std::vector<long>& codes, const std::vector<long>& systemErrors)
{
    if (codes.empty())
        return Fault::None;
    for (const long error : systemErrors) {
        // The write itself would have worked: the room for it was missing.
        if (error == ENOSPC || error == EDQUOT)
            return Fault::NoSpace;
    }
    bool damage = false;
    for (const long code : codes) {
        switch (code) {
        case isc_already_opened:
            return Fault::InUse;
        case isc_io_open_err:
        case isc_io_create_err:
        case isc_io_access_err:
        case isc_io_close_err:
        case isc_io_delete_err:
            for (const long error : systemErrors) {
                if (error == EACCES || error == EPERM || error == EROFS)
                    return Fault::NoAccess;
            }
            return Fault::Other;
        // The file cannot be read as a database: its header, or a page the engine has just read, is not what
        // the engine wrote. Met at the attach, the start-up tells it; met later, only a read of that page
        // finds it, and every statement that needs the page fails the same way.
        case isc_bad_db_format:
        case isc_wrong_ods:
        case isc_db_corrupt:
        case isc_corrupt:
        case isc_badrelation:
        case isc_metadata_corrupt:
        case isc_badpage:
        case isc_badpagtyp:
        case isc_badblk:
        case isc_buf_invalid:
        case isc_bad_checksum:
        case isc_page_type_err:
        case isc_bug_check:
        // This program never encrypts its database: a page or header that says it is encrypted (random bytes
        // over a page set that flag half the time) is a damaged one.
        case isc_decrypt_error:
        case isc_encrypt_error:
        case isc_no_crypt_plugin:
        case isc_io_error: // a read or write of the file ("File size is less than expected" comes so)
        case isc_io_read_err:
        case isc_io_write_err:
            damage = true;
            break;
        default:
            break;
        }
    }
    return damage ? Fault::Damage : Fault::Other;
}

bool IsDamage(const std::vector<long>& codes, const std::vector<long>& systemErrors)
{
    return Classify(codes, systemErrors) == Fault::Damage;
}

Fault LastFault()
{
    return t_last;
}

void ClearLast()
{
    t_last = Fault::None;
}

void SetLast(Fault fault)
{
    t_last = fault;
}

} // namespace FbDamage
