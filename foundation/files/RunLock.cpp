#include "RunLock.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

TRunLock::~TRunLock()
{
    Release();
}

TRunLock::TRunLock(TRunLock&& other) noexcept
    : m_fd(other.m_fd)
    , m_path(std::move(other.m_path))
{
    other.m_fd = -1;
}

TRunLock& TRunLock::operator=(TRunLock&& other) noexcept
{
    if (this != &other) {
        Release();
        m_fd = other.m_fd;
        m_path = std::move(other.m_path);
        other.m_fd = -1;
    }
    return *this;
}

TRunLock::Result TRunLock::Acquire(const QString& path, QString* error)
{
    Release();
    const QByteArray native = QFile::encodeName(path);
    // A few rounds: the holder may remove the file between our open and our lock, and a lock on a file
    // that no longer has that name protects nothing.
    for (int attempt = 0; attempt < 5; ++attempt) {
        const int fd = ::open(native.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (fd < 0) {
            if (error)
                *error = QString::fromLocal8Bit(std::strerror(errno));
            return Result::Failed;
        }
        int code = 0;
        // Another client sharing the exchange folders may test the lock for a moment (IsLocked): a lock
        // that stays taken for a while is a running instance, one that goes at once was such a test.
        for (int tries = 0; tries < 10; ++tries) {
            code = ::flock(fd, LOCK_EX | LOCK_NB) == 0 ? 0 : errno;
            if (code != EWOULDBLOCK)
                break;
            ::usleep(20000);
        }
        if (code != 0) {
            ::close(fd);
            if (code == EWOULDBLOCK)
                return Result::Busy;
            if (error)
                *error = QString::fromLocal8Bit(std::strerror(code));
            return Result::Failed;
        }
        struct stat held
        {
        }, named {};
        if (::fstat(fd, &held) == 0 && ::stat(native.constData(), &named) == 0 && held.st_dev == named.st_dev
            && held.st_ino == named.st_ino) {
            ::ftruncate(fd, 0);
            const QByteArray pid = QByteArray::number(qint64(::getpid())) + '\n';
            if (::write(fd, pid.constData(), size_t(pid.size())) < 0) {
                // The pid is a courtesy for whoever looks at the file; the lock holds without it.
            }
            m_fd = fd;
            m_path = path;
            return Result::Acquired;
        }
        ::close(fd);
    }
    if (error)
        *error = QStringLiteral("файл блокировки непрерывно пересоздается");
    return Result::Failed;
}

bool TRunLock::IsLocked(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return errno != ENOENT;
    struct stat st
    {
    };
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return true;
    }
    // A shared lock conflicts only with the holder's exclusive one and is let go at once.
    const bool held = ::flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(fd);
    return held;
}

void TRunLock::Release()
{
    if (m_fd < 0)
        return;
    // Removed while still locked, so that nobody can lock the old file after we let go of it.
    ::unlink(QFile::encodeName(m_path).constData());
    ::close(m_fd);
    m_fd = -1;
    m_path.clear();
}
