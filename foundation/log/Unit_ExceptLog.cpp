/*
 * Puts a hook in front of the C++ runtime's __cxa_throw that logs the stack, type and message of
 * an exception before the real throw goes on, and installs signal handlers that report a crash.
 * The hook writes through XLog; the signal handler bypasses it and appends to the log file by
 * descriptor. Starting installs the signal handlers and then switches the hook on with g_tracking;
 * stopping goes the other way round. Two thread-local values serve the hook: t_inHook stops it
 * from reporting its own throws, and t_lastStack keeps the stack for LastExceptionStack.
 */
#include "Unit_ExceptLog.h"

#include "AppPaths.h"
#include "Unit_Log.h"

#include <QFile>
#include <QFileInfo>

#include <boost/stacktrace.hpp>

#include <cxxabi.h>
#include <dlfcn.h>
#include <execinfo.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <typeinfo>

using namespace Qt::StringLiterals;

namespace {

std::atomic<bool> g_tracking {false};
std::atomic<ForeignModuleFilter> g_selfHandling {nullptr};

// True when the code at `from` lies in a library that catches its own exceptions.
bool raisedInSelfHandlingModule(const void* from)
{
    const ForeignModuleFilter filter = g_selfHandling.load(std::memory_order_relaxed);
    if (!filter)
        return false;
    // dladdr names the module that holds the address. When it finds none, the answer is false and
    // the throw is reported.
    Dl_info info {};
    return dladdr(from, &info) && info.dli_fname && filter(info.dli_fname);
}
thread_local bool t_inHook = false;
thread_local boost::stacktrace::stacktrace t_lastStack {0, 0};

// Frames of the hook itself above the place that raised: reportThrow and __cxa_throw.
constexpr std::size_t kHookFrames = 2;

QString moduleOf(const void* address)
{
    Dl_info info {};
    if (dladdr(address, &info) && info.dli_fname)
        return QFileInfo(QString::fromLocal8Bit(info.dli_fname)).fileName();
    return {};
}

QString frameLine(const boost::stacktrace::frame& frame)
{
    QString line = QString::asprintf("[%p] ", frame.address()) + moduleOf(frame.address()) + u' '
        + QString::fromStdString(frame.name());
    const std::string file = frame.source_file();
    if (!file.empty())
        line += u' ' + QString::fromStdString(file) + u':' + QString::number(frame.source_line());
    return line;
}

QStringList lines(const boost::stacktrace::stacktrace& stack)
{
    QStringList result;
    for (const boost::stacktrace::frame& frame : stack)
        result << frameLine(frame);
    return result;
}

QString typeName(const std::type_info& type)
{
    int status = 0;
    // The demangled name is allocated with malloc, hence std::free, which accepts null. When
    // demangling fails the raw name is used.
    char* demangled = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    const QString name = QString::fromUtf8(status == 0 && demangled ? demangled : type.name());
    std::free(demangled);
    return name;
}

// The report for one raised exception, written while it is being raised.
[[gnu::noinline]] void reportThrow(void* object, std::type_info* type)
{
    // Skipping the hook's frames makes stack[0] the code that threw. This count relies on
    // reportThrow having a frame of its own, so it must not be inlined.
    boost::stacktrace::stacktrace stack(kHookFrames, 128);
    // Kept before the check of the log, so LastExceptionStack works even while the log is off.
    t_lastStack = stack;
    if (!LogWriter().Started())
        return;

    const QStringList frames = lines(stack);
    XLog(u"StackInfo: start\r\n"_s + frames.join(u"\r\n"_s) + u"\r\n"_s + u"StackInfo: end"_s, u"Exception"_s);

    QString text = u"Exception "_s + typeName(*type);
    // Only an exception object has a message; a thrown int or text has none.
    void* adjusted = object;
    // The runtime's own test for whether a catch clause matches. It also moves `adjusted` to the
    // std::exception part of the object, which need not lie at its start under multiple
    // inheritance.
    if (typeid(std::exception).__do_catch(type, &adjusted, 1))
        text += u": "_s + QString::fromUtf8(static_cast<const std::exception*>(adjusted)->what());
    text += u"\r\n"_s;
    if (!stack.empty()) {
        const boost::stacktrace::frame& at = stack[0];
        const std::string procedure = at.name();
        const std::string unit = at.source_file();
        text += QString::asprintf("  Exception occured at $%p (Module \"%s\", Procedure \"%s\", Unit \"%s\", Line %d)",
                    at.address(), moduleOf(at.address()).toUtf8().constData(), procedure.c_str(),
                    QFileInfo(QString::fromStdString(unit)).fileName().toUtf8().constData(), int(at.source_line()))
            + u"\r\n"_s;
    }
    XLog(text, u"Exception"_s);
}

// ------------------------------------------------------------------------------------------- fatal signals

constexpr int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
// Entry i holds the earlier action of kFatalSignals[i]; both loops below rely on the same order.
struct sigaction g_previous[std::size(kFatalSignals)];
bool g_signalsInstalled = false;
char g_fatalPrefix[4096]; // log folder + executable name, ready before any crash
std::atomic<bool> g_inFatal {false};
// A separate stack for the handler: after a stack overflow the ordinary one has no room left to
// run it.
alignas(16) char g_altStack[64 * 1024];

const char* signalName(int sig)
{
    switch (sig) {
    case SIGSEGV:
        return "SIGSEGV";
    case SIGBUS:
        return "SIGBUS";
    case SIGFPE:
        return "SIGFPE";
    case SIGILL:
        return "SIGILL";
    case SIGABRT:
        return "SIGABRT";
    default:
        return "SIGNAL";
    }
}

// Runs on a broken process: only plain system calls, no locks and no allocation besides what backtrace()
// set up when tracking started.
void fatalHandler(int sig, siginfo_t*, void*)
{
    // Only the first fatal signal writes a report. A second one, from another thread or from the
    // report itself, goes straight to the default action below.
    if (!g_inFatal.exchange(true) && LogWriter().Started()) {
        timespec now {};
        clock_gettime(CLOCK_REALTIME, &now);
        tm local {};
        localtime_r(&now.tv_sec, &local);
        char path[sizeof g_fatalPrefix + 64];
        // Same pattern as TLogWriter::FileName for a dated channel, for example
        // ".2024_03_05.Exception.log" after the prefix, so the crash joins that day's exception
        // reports.
        std::snprintf(path, sizeof path, "%s.%04d_%02d_%02d.Exception.log", g_fatalPrefix, local.tm_year + 1900,
            local.tm_mon + 1, local.tm_mday);
        const int fd = ::open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
        if (fd >= 0) {
            char head[160];
            const int n = std::snprintf(head, sizeof head,
                "%04d-%02d-%02d %02d:%02d:%02d.%03ld; Exception %s (OS Exception)\r\n", local.tm_year + 1900,
                local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec, now.tv_nsec / 1000000,
                signalName(sig));
            if (n > 0 && ::write(fd, head, std::size_t(n)) < 0) { }
            void* frames[128];
            const int count = backtrace(frames, 128);
            // Writes straight to the descriptor; backtrace_symbols would have to allocate its
            // result.
            backtrace_symbols_fd(frames, count, fd);
            if (::write(fd, "\r\n", 2) < 0) { }
            ::close(fd);
        }
    }
    // With the default action back, raising the signal again ends the process by that same signal,
    // so whoever started it sees the true cause.
    signal(sig, SIG_DFL);
    raise(sig);
}

void installFatalSignals()
{
    const QByteArray prefix = QFile::encodeName(LogWriter().Folder() + QString::fromUtf16(AppPaths::ExeBaseName));
    // Refreshed at each start, even with the handlers already in place, since the log folder may
    // have changed.
    std::snprintf(g_fatalPrefix, sizeof g_fatalPrefix, "%s", prefix.constData());
    if (g_signalsInstalled)
        return;
    // Loads what backtrace() needs now, not inside a crash.
    void* warm[4];
    backtrace(warm, 4);
    stack_t alt {};
    alt.ss_sp = g_altStack;
    alt.ss_size = sizeof g_altStack;
    sigaltstack(&alt, nullptr);
    for (std::size_t i = 0; i < std::size(kFatalSignals); ++i) {
        struct sigaction action
        {
        };
        action.sa_sigaction = fatalHandler;
        // SA_ONSTACK selects the separate stack. SA_NODEFER lets the raise() in the handler act at
        // once instead of staying blocked until the handler returns.
        action.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_RESETHAND | SA_NODEFER;
        sigemptyset(&action.sa_mask);
        sigaction(kFatalSignals[i], &action, &g_previous[i]);
    }
    g_signalsInstalled = true;
}

void removeFatalSignals()
{
    // Stopping also happens at exit, so a second call must not put old actions over handlers
    // installed since.
    if (!g_signalsInstalled)
        return;
    for (std::size_t i = 0; i < std::size(kFatalSignals); ++i)
        sigaction(kFatalSignals[i], &g_previous[i], nullptr);
    g_signalsInstalled = false;
}

} // namespace

// Every throw in the program passes here first; with tracking off it costs one atomic read.
namespace __cxxabiv1 {
// A plain `throw;` goes through __cxa_rethrow, so passing an exception on is not reported again.
extern "C" void __cxa_throw(void* object, std::type_info* type, void(_GLIBCXX_CDTOR_CALLABI* destroy)(void*))
{
    using Throw = void (*)(void*, std::type_info*, void(_GLIBCXX_CDTOR_CALLABI*)(void*));
    // RTLD_NEXT finds the definition after this one; an ordinary lookup could return this function
    // and recurse without end.
    static const Throw real = reinterpret_cast<Throw>(dlsym(RTLD_NEXT, "__cxa_throw"));
    // The return address has to be taken here, where it still points into the code that threw.
    if (g_tracking.load(std::memory_order_relaxed) && !t_inHook
        && !raisedInSelfHandlingModule(__builtin_return_address(0))) {
        t_inHook = true;
        try {
            reportThrow(object, type);
        } catch (...) {
            // The report must never replace the exception being raised.
        }
        // Reached after a failed report too, because the catch above swallows everything;
        // otherwise this thread would report nothing more.
        t_inHook = false;
    }
    // Does not return: it unwinds to a handler or terminates the process.
    real(object, type, destroy);
    std::abort();
}
} // namespace __cxxabiv1

void StartExceptionTracking()
{
    // The writer must outlive the hook: made first, it is destroyed after the exit handler below has run.
    LogWriter();
    // A static initializer runs once, so repeated starts register a single exit handler.
    static const bool registered = [] {
        std::atexit(StopExceptionTracking);
        return true;
    }();
    (void)registered;
    installFatalSignals();
    g_tracking = true;
}

void SetSelfHandlingModules(ForeignModuleFilter filter)
{
    g_selfHandling = filter;
}

void StopExceptionTracking()
{
    g_tracking = false;
    removeFatalSignals();
}

bool ExceptionTrackingActive()
{
    return g_tracking.load();
}

QStringList StackInfo(int skip)
{
    // The 1 is this routine's own frame, and a negative `skip` counts as 0: StackInfo(2) leaves
    // out three frames, StackInfo(-3) just one.
    return lines(boost::stacktrace::stacktrace(std::size_t(1 + qMax(skip, 0)), 128));
}

QStringList LastExceptionStack()
{
    // Names and source lines are looked up now, from the addresses kept at the throw.
    return lines(t_lastStack);
}

void ApplicationEventsException(const std::exception& error)
{
    ApplicationEventsException(ExceptionClassName(error), ExceptionMessage(error));
}

void ApplicationEventsException(const QString& className, const QString& message)
{
    XLog(className + u" : "_s + message);
}
