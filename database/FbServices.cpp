/*
 * Runs backup, restore, validation and sweep through the Firebird service manager, and reads two
 * facts straight from files: whether one looks like a database and when a backup was made. The
 * public operations only choose an action and its options; one shared routine attaches to the
 * service, starts the action, reads its output to the end and detaches. It blocks the caller
 * meanwhile and calls the line handler in the same thread. The file checks need neither the engine
 * nor a password.
 */
#include "FbServices.h"
#include "FbInternal.h"

#include <QFile>
#include <vector>

using namespace Qt::StringLiterals;
using namespace Firebird;

static_assert(FbServices::ReplyBufferSize < 65536);

FbServices::FbServices(const QString& user, const QString& password)
    : m_user(user)
    , m_password(password)
{
}

bool FbServices::backup(const QString& database, const QString& backupFile, QString& error, const LineHandler& onLine)
{
    return run(Action::Backup, database, backupFile, 0, error, onLine);
}

bool FbServices::restore(
    const QString& backupFile, const QString& database, bool replace, QString& error, const LineHandler& onLine)
{
    // The database comes before the backup file here, the reverse of this method's own order. With
    // the create option the engine refuses an existing database; with replace it overwrites it.
    return run(
        Action::Restore, database, backupFile, replace ? isc_spb_res_replace : isc_spb_res_create, error, onLine);
}

bool FbServices::validate(const QString& database, ValidateMode mode, QString& error, const LineHandler& onLine)
{
    unsigned options = 0;
    switch (mode) {
    case ValidateMode::Analyse:
        // check_db keeps the validation from changing the file; full adds the records to the check
        // of the pages, so Analyse looks deeper than CheckOnly.
        options = isc_spb_rpr_validate_db | isc_spb_rpr_full | isc_spb_rpr_check_db;
        break;
    case ValidateMode::CheckOnly:
        options = isc_spb_rpr_validate_db | isc_spb_rpr_check_db;
        break;
    case ValidateMode::Repair:
        // Mending changes the database: damaged records are marked as unavailable so that a later
        // backup can pass over them.
        options = isc_spb_rpr_mend_db | isc_spb_rpr_full;
        break;
    case ValidateMode::Sweep:
        options = isc_spb_rpr_sweep_db;
        break;
    }
    return run(Action::Repair, database, {}, options, error, onLine);
}

bool FbServices::IsDatabaseFile(const QString& file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    // The header page: its type (1) first; the page size at 16 and the on-disk structure's version at 18,
    // which the engine's own versions mark with the high bit.
    const QByteArray head = f.read(20);
    if (head.size() < 20 || quint8(head[0]) != 1)
        return false;
    // Both numbers are stored low byte first: the bytes 00 20 give 0x2000, a page size of 8192.
    const int pageSize = quint8(head[16]) | (quint8(head[17]) << 8);
    const int version = quint8(head[18]) | (quint8(head[19]) << 8);
    // Only a power of two shares no bit with the number below it: 8192 & 8191 is 0, but 3072 &
    // 3071 is 2048.
    const bool knownSize = pageSize >= 1024 && pageSize <= 32768 && (pageSize & (pageSize - 1)) == 0;
    // For example, 0x800D has the high bit and version 13 and is accepted; 0x000D and 0x800E are
    // not.
    return knownSize && (version & 0x8000) != 0 && (version & 0x7fff) >= 8 && (version & 0x7fff) <= 13;
}

QDateTime FbServices::BackupDate(const QString& backupFile)
{
    // The file opens with the backup's own record: its type (0), then attributes of one byte each for the
    // kind and the length, ended by 0; the date (kind 1) is the text of C's ctime(), such as
    // "Thu Dec 17 04:09:53 2026".
    QFile f(backupFile);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray head = f.read(1024);
    if (head.isEmpty() || head.at(0) != 0)
        return {};
    constexpr char kDate = 1;
    qsizetype at = 1;
    // Needs two bytes left, since the kind and the length are read together.
    while (at + 1 < head.size() && head.at(at) != 0) {
        const char kind = head.at(at);
        const int length = quint8(head.at(at + 1));
        at += 2;
        // The value runs past what was read, so nothing after it can be trusted to be an
        // attribute.
        if (at + length > head.size())
            return {};
        if (kind == kDate) {
            // ctime() pads a one-digit day with a second space; simplified() folds it, so the
            // parts are still five: weekday, month, day, time, year.
            const QStringList parts = QString::fromLatin1(head.mid(at, length)).simplified().split(u' ');
            static const QStringList months {u"Jan"_s, u"Feb"_s, u"Mar"_s, u"Apr"_s, u"May"_s, u"Jun"_s, u"Jul"_s,
                u"Aug"_s, u"Sep"_s, u"Oct"_s, u"Nov"_s, u"Dec"_s};
            if (parts.size() != 5)
                return {};
            // "Dec" is found at 11 and gives month 12. An unknown name gives -1 + 1 = 0, which
            // makes the date invalid and is caught below.
            const QDate date(parts[4].toInt(), int(months.indexOf(parts[1])) + 1, parts[2].toInt());
            const QTime time = QTime::fromString(parts[3], u"hh:mm:ss"_s);
            if (!date.isValid() || !time.isValid())
                return {};
            // The text names no time zone, so it is taken as local time.
            return QDateTime(date, time);
        }
        at += length;
    }
    return {};
}

// `file` matters only to Backup and Restore, `options` only to Restore and Repair; `onLine` may be
// empty.
bool FbServices::run(Action action, const QString& database, const QString& file, unsigned options, QString& error,
    const LineHandler& onLine)
{
    error.clear();
    FbInternal::Status status;
    IUtil* util = FbInternal::util();

    IXpbBuilder* attach = util->getXpbBuilder(&status, IXpbBuilder::SPB_ATTACH, nullptr, 0);
    if (status.failed()) {
        error = status.text();
        return false;
    }
    attach->insertString(&status, isc_spb_user_name, FbInternal::toEngineText(m_user).constData());
    attach->insertString(&status, isc_spb_password, FbInternal::toEngineText(m_password).constData());
    IProvider* provider = FbInternal::master()->getDispatcher();
    IService* service = nullptr;
    if (!status.failed())
        service = provider->attachServiceManager(
            &status, "service_mgr", attach->getBufferLength(&status), attach->getBuffer(&status));
    attach->dispose();
    provider->release();
    if (!FbInternal::Obtained(status, service, error))
        return false;

    IXpbBuilder* start = util->getXpbBuilder(&status, IXpbBuilder::SPB_START, nullptr, 0);
    const QByteArray dbPath = QFile::encodeName(database);
    const QByteArray filePath = QFile::encodeName(file);
    switch (action) {
    case Action::Backup:
        start->insertTag(&status, isc_action_svc_backup);
        start->insertString(&status, isc_spb_dbname, dbPath.constData());
        start->insertString(&status, isc_spb_bkp_file, filePath.constData());
        // Asks for progress lines, which are what `onLine` receives.
        start->insertTag(&status, isc_spb_verbose);
        break;
    case Action::Restore:
        start->insertTag(&status, isc_action_svc_restore);
        start->insertString(&status, isc_spb_bkp_file, filePath.constData());
        start->insertString(&status, isc_spb_dbname, dbPath.constData());
        start->insertInt(&status, isc_spb_options, int(options));
        start->insertTag(&status, isc_spb_verbose);
        break;
    case Action::Repair:
        start->insertTag(&status, isc_action_svc_repair);
        start->insertString(&status, isc_spb_dbname, dbPath.constData());
        start->insertInt(&status, isc_spb_options, int(options));
        break;
    }
    if (!status.failed())
        service->start(&status, start->getBufferLength(&status), start->getBuffer(&status));
    start->dispose();

    // Read the service's output line by line until it reports an empty line, which ends the run; a
    // failure of the run itself arrives as an error of one of these queries.
    const unsigned char receive[] = {isc_info_svc_line};
    std::vector<unsigned char> reply(ReplyBufferSize);
    // After a failed start there is no output to read; the loop is skipped and the error is taken
    // from `status` below.
    bool finished = status.failed();
    while (!finished) {
        service->query(&status, 0, nullptr, sizeof receive, receive, unsigned(reply.size()), reply.data());
        if (status.failed())
            break;
        const unsigned char* p = reply.data();
        const unsigned char* end = p + reply.size();
        bool gotLine = false;
        while (p < end && *p != isc_info_end) {
            const unsigned char tag = *p++;
            if (tag == isc_info_svc_line) {
                if (p + 2 > end)
                    break;
                // The length is low byte first: 05 01 means 5 + 256 = 261 bytes.
                const unsigned length = unsigned(p[0]) | (unsigned(p[1]) << 8);
                p += 2;
                if (length == 0) {
                    finished = true;
                    break;
                }
                if (p + length > end)
                    break;
                gotLine = true;
                if (onLine)
                    onLine(QString::fromUtf8(reinterpret_cast<const char*>(p), int(length)));
                p += length;
            } else if (tag == isc_info_truncated || tag == isc_info_data_not_ready || tag == isc_info_svc_timeout) {
                // None of these tags ends the run, so they count as progress and the outer loop
                // asks again.
                gotLine = true;
            } else {
                break;
            }
        }
        if (!gotLine)
            finished = true;
    }
    bool ok = !status.failed();
    // text() also counts a damage or disk-full error and tells its listener, so it is called once
    // for a failure.
    if (!ok)
        error = status.text();
    // A status of its own keeps a failed detach from changing the result of the run.
    FbInternal::Status closing;
    service->detach(&closing);
    if (closing.failed())
        service->release();
    return ok;
}
