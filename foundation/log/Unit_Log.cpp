#include "Unit_Log.h"

#include "AppPaths.h"
#include "Unit_FS.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <cxxabi.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <typeinfo>
#include <utility>
#include <vector>

#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace {

// Writes `value` as `width` digits (more when it has more), then `after` unless that is 0. The time of a log
// line and the date of its file are written so rather than through a format, which is read anew at every call.
void putDigits(char*& out, int value, int width, char after)
{
    char digits[12];
    int n = 0;
    unsigned v = value < 0 ? 0u : unsigned(value);
    do {
        digits[n++] = char('0' + v % 10);
        v /= 10;
    } while (v > 0 && n < 10);
    for (int i = n; i < width; ++i)
        *out++ = '0';
    while (n > 0)
        *out++ = digits[--n];
    if (after)
        *out++ = after;
}

// Held while a file is opened or appended to, whichever writer and thread writes.
std::mutex g_fileLock;
// Set while this thread writes a line: an exception report raised from inside a write (an allocation that
// fails) must not wait for the lock its own thread holds.
thread_local bool t_writing = false;

} // namespace

// The files a writer has open, by name, with the program folder and the day they belong to.
struct TLogWriter::OpenFiles
{
    QString programDir;
    QString folder; // the program's log folder of `programDir`
    QDate day;
    std::map<QString, std::unique_ptr<QFile>> files;
};

TLogWriter::TLogWriter(const TClock& clock)
    : m_clock(clock)
    , m_files(std::make_unique<OpenFiles>())
{
}

TLogWriter::~TLogWriter() = default;

void TLogWriter::Start()
{
    m_started = true;
}

void TLogWriter::Stop()
{
    m_started = false;
    std::lock_guard lock(g_fileLock);
    m_files->files.clear();
}

bool TLogWriter::Started() const
{
    return m_started.load();
}

void TLogWriter::XLog(const QString& text, const QString& channel)
{
    write(text, channel, true);
}

void TLogWriter::Log(const QString& text, const QString& channel)
{
    write(text, channel, false);
}

void TLogWriter::Log(const QString& text, const std::exception& error, const QString& channel)
{
    write(text + u" Exception! "_s + ExceptionClassName(error) + u": "_s + ExceptionMessage(error), channel, false);
}

void TLogWriter::AddSecret(const QString& secret)
{
    if (secret.isEmpty())
        return;
    std::lock_guard lock(m_stateLock);
    if (!m_secrets.contains(secret))
        m_secrets.append(secret);
}

QStringList TLogWriter::Secrets() const
{
    std::lock_guard lock(m_stateLock);
    return m_secrets;
}

QString TLogWriter::mask(QString text) const
{
    std::lock_guard lock(m_stateLock);
    for (const QString& secret : m_secrets)
        text.replace(secret, u"***"_s);
    return text;
}

QString TLogWriter::ProgramLogFolder()
{
    return AppPaths::ProgramSubdir(u"LOG"_s);
}

QString TLogWriter::FallbackLogFolder()
{
    return WithTrailingSlash(QDir::tempPath()) + u"LOG/"_s;
}

QString TLogWriter::Folder() const
{
    const QString own = ProgramLogFolder();
    if ((QFileInfo(own).isDir() || QDir().mkpath(own)) && QFileInfo(own).isWritable())
        return own;
    return FallbackLogFolder();
}

QString TLogWriter::FileName(const QString& channel, const QDate& date, bool dated)
{
    QString name = QString::fromUtf16(AppPaths::ExeBaseName);
    if (dated) {
        char text[16];
        char* out = text;
        *out++ = '.';
        putDigits(out, date.year(), 4, '_');
        putDigits(out, date.month(), 2, '_');
        putDigits(out, date.day(), 2, 0);
        name += QLatin1StringView(text, out - text);
    }
    if (!channel.isEmpty())
        name += u'.' + channel;
    return name + u".log"_s;
}

namespace {
thread_local TLogHold* t_hold = nullptr;
} // namespace

TLogHold::TLogHold(QString channel)
    : m_channel(std::move(channel))
    , m_outer(t_hold)
{
    t_hold = this;
}

TLogHold::~TLogHold()
{
    const QStringList rest = Take();
    Write(rest, m_channel);
}

QStringList TLogHold::Take()
{
    if (m_active) {
        m_active = false;
        // Holds are nested by scope: the innermost one is the thread's.
        if (t_hold == this)
            t_hold = m_outer;
    }
    return std::exchange(m_lines, {});
}

void TLogHold::Write(const QStringList& lines, const QString& channel)
{
    for (const QString& line : lines)
        LogWriter().XLog(line, channel);
}

void TLogWriter::write(const QString& text, const QString& channel, bool dated)
{
    if (dated && t_hold && t_hold->m_channel.compare(channel, Qt::CaseInsensitive) == 0) {
        t_hold->m_lines << text;
        return;
    }
    if (!Started())
        return;
    // One moment for the line and its file, so a line written at midnight lands in the file of its own date.
    const QDateTime now = Now();
    const QDate day = now.date();
    const QTime time = now.time();
    // "yyyy-MM-dd hh:mm:ss.zzz; "
    char stamp[32];
    char* out = stamp;
    putDigits(out, day.year(), 4, '-');
    putDigits(out, day.month(), 2, '-');
    putDigits(out, day.day(), 2, ' ');
    putDigits(out, time.hour(), 2, ':');
    putDigits(out, time.minute(), 2, ':');
    putDigits(out, time.second(), 2, '.');
    putDigits(out, time.msec(), 3, ';');
    *out++ = ' ';
    const QByteArray bytes = QByteArray(stamp, out - stamp) + mask(text).toUtf8() + "\r\n";
    const QString name = FileName(channel, day, dated);

    if (t_writing)
        return;
    struct Writing
    {
        Writing() { t_writing = true; }
        ~Writing() { t_writing = false; }
    } writing;
    std::lock_guard lock(g_fileLock);
    append(name, day, bytes);
}

bool TLogWriter::append(const QString& name, const QDate& day, const QByteArray& line)
{
    OpenFiles& open = *m_files;
    // Another program folder (a test's), or another day: what is open belongs to the one before.
    const QString programDir = AppPaths::ProgramDir();
    if (programDir != open.programDir || day != open.day) {
        open.files.clear();
        open.programDir = programDir;
        open.folder = ProgramLogFolder();
        open.day = day;
    }
    std::unique_ptr<QFile>& file = open.files[name];
    if (file) {
        // Removed since it was opened: a line written to it would be lost with it.
        struct stat st
        {
        };
        if (::fstat(file->handle(), &st) == 0 && st.st_nlink > 0 && file->write(line) == line.size())
            return true;
        file.reset();
    }
    for (const QString& folder : {open.folder, FallbackLogFolder()}) {
        if (!QFileInfo(folder).isDir() && !QDir().mkpath(folder))
            continue;
        auto made = std::make_unique<QFile>(folder + name);
        if (made->open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered)
            && made->write(line) == line.size()) {
            file = std::move(made);
            return true;
        }
    }
    open.files.erase(name);
    return false;
}

void TLogWriter::DeleteOldFiles(int days) const
{
    const QDateTime limit = Now().addDays(-days);
    QDirIterator it(Folder(), QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo info(it.next());
        if (info.lastModified() < limit)
            QFile::remove(info.filePath());
    }
}

namespace {
TLogWriter& machineWriter()
{
    static TLogWriter writer;
    return writer;
}
std::atomic<TLogWriter*> g_inUse {nullptr};
} // namespace

TLogWriter& LogWriter()
{
    TLogWriter* inUse = g_inUse.load(std::memory_order_acquire);
    return inUse ? *inUse : machineWriter();
}

namespace {
// The writers put in use, the last one in use; one that goes out of turn (a test's services made again before
// the old ones go) leaves the others as they are.
std::mutex g_inUseLock;
std::vector<TLogWriter*>& writersInUse()
{
    static std::vector<TLogWriter*> writers;
    return writers;
}
} // namespace

TLogInUse::TLogInUse(TLogWriter& writer)
    : m_writer(writer)
{
    std::lock_guard lock(g_inUseLock);
    TLogWriter& before = LogWriter();
    for (const QString& secret : before.Secrets())
        m_writer.AddSecret(secret);
    const bool started = before.Started();
    if (started)
        m_writer.Start();
    else
        m_writer.Stop();
    writersInUse().push_back(&m_writer);
    g_inUse.store(&m_writer, std::memory_order_release);
    // Its open files are left to the writer in use.
    before.Stop();
    if (started)
        before.Start();
}

TLogInUse::~TLogInUse()
{
    std::lock_guard lock(g_inUseLock);
    std::vector<TLogWriter*>& writers = writersInUse();
    const bool wasInUse = !writers.empty() && writers.back() == &m_writer;
    std::erase(writers, &m_writer);
    TLogWriter* next = writers.empty() ? nullptr : writers.back();
    TLogWriter& after = next ? *next : machineWriter();
    for (const QString& secret : m_writer.Secrets())
        after.AddSecret(secret);
    if (wasInUse) {
        if (m_writer.Started())
            after.Start();
        else
            after.Stop();
        g_inUse.store(next, std::memory_order_release);
    }
    m_writer.Stop();
}

void StartLog()
{
    LogWriter().Start();
}

void XLog(const QString& text, const QString& channel)
{
    LogWriter().XLog(text, channel);
}

void Log(const QString& text, const QString& channel)
{
    LogWriter().Log(text, channel);
}

void Log(const QString& text, const std::exception& error, const QString& channel)
{
    LogWriter().Log(text, error, channel);
}

QString ExceptionClassName(const std::exception& error)
{
    const char* mangled = typeid(error).name();
    int status = 0;
    std::unique_ptr<char, decltype(&std::free)> demangled(
        abi::__cxa_demangle(mangled, nullptr, nullptr, &status), &std::free);
    return QString::fromUtf8(status == 0 && demangled ? demangled.get() : mangled);
}

QString ExceptionMessage(const std::exception& error)
{
    return QString::fromUtf8(error.what());
}
