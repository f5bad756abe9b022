/*
 * Forks a child that takes the run lock and reports over one pipe whether it succeeded, then
 * blocks on a second pipe. The constructor waits for that answer; when the destructor closes the
 * parent's write end, the child's read ends and it lets the lock go.
 */
#include "LockHolder.h"

#include "RunLock.h"

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

LockHolder::LockHolder(const QString& path)
{
    int ready[2], release[2];
    if (::pipe(ready) != 0 || ::pipe(release) != 0)
        return;
    m_pid = ::fork();
    if (m_pid == 0) {
        ::close(ready[0]);
        ::close(release[1]);
        TRunLock lock;
        const char answer = lock.Acquire(path) == TRunLock::Result::Acquired ? 'y' : 'n';
        [[maybe_unused]] ssize_t n = ::write(ready[1], &answer, 1);
        char c;
        n = ::read(release[0], &c, 1); // until the test lets go (or dies)
        lock.Release();
        ::_exit(0);
    }
    ::close(ready[1]);
    ::close(release[0]);
    m_release = release[1];
    char answer = 'n';
    m_holding = m_pid > 0 && ::read(ready[0], &answer, 1) == 1 && answer == 'y';
    ::close(ready[0]);
}

LockHolder::~LockHolder()
{
    if (m_release >= 0)
        ::close(m_release);
    if (m_pid > 0)
        ::waitpid(m_pid, nullptr, 0);
}

void LockHolder::crash()
{
    if (m_pid <= 0)
        return;
    ::kill(m_pid, SIGKILL);
    ::waitpid(m_pid, nullptr, 0);
    // With no pid left, the destructor does not wait for a process already reaped.
    m_pid = -1;
    m_holding = false;
}
