/*
 * Carries a signal out of its handler into Qt's event loop through a process-wide socket pair.
 * RequestTermination writes the signal number as one byte to one end; the notifier on the other
 * end reads it and emits terminationRequested. The pair exists before the handlers are installed
 * and is closed only after they are removed.
 */
#include "TerminationSignals.h"

#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {
int g_pipe[2] = {-1, -1};
constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};

void onSignal(int signalNumber)
{
    TerminationSignals::RequestTermination(signalNumber);
}
} // namespace

TerminationSignals::TerminationSignals(QObject* parent)
    : QObject(parent)
{
    // On failure no handler is installed, so the signals keep the action they had.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, g_pipe) != 0)
        return;
    auto* notifier = new QSocketNotifier(g_pipe[1], QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, [this] {
        unsigned char sig = 0;
        // Several signals may be waiting; the non-blocking socket ends the loop once it is
        // drained.
        while (::read(g_pipe[1], &sig, 1) == 1)
            emit terminationRequested(int(sig));
    });
    struct sigaction action
    {
    };
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int sig : kSignals)
        ::sigaction(sig, &action, nullptr);
}

TerminationSignals::~TerminationSignals()
{
    struct sigaction action
    {
    };
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    for (const int sig : kSignals)
        ::sigaction(sig, &action, nullptr);
    ::close(g_pipe[0]);
    ::close(g_pipe[1]);
    g_pipe[0] = g_pipe[1] = -1;
}

bool TerminationSignals::RequestTermination(int signalNumber)
{
    // A handler can interrupt code that is about to read errno, so the value is put back.
    const int saved = errno;
    const bool listening = g_pipe[0] >= 0;
    if (listening) {
        const unsigned char sig = static_cast<unsigned char>(signalNumber);
        [[maybe_unused]] const ssize_t n = ::write(g_pipe[0], &sig, 1);
    }
    errno = saved;
    return listening;
}
