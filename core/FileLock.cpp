#include "core/FileLock.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QFile>
#include <QHash>
#include <QThread>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int retryMs = 20;

// A waiter polls every retryMs and cannot see the moment a holder lets go: a holder that takes
// the lock again at once (a run of writes) would keep it out until the wait runs out. So a
// waiter leaves a mark in the lock file, and a holder that finds one steps back for two polls
// before it takes that lock again. The time to step back until, by lock file, on this thread.
thread_local QHash<QString, qint64> t_stepBackUntil;

qint64 nowMs()
{
    return QDateTime::currentMSecsSinceEpoch();
}

bool sameFile(int fd, const QByteArray &path)
{
    struct stat open = {};
    struct stat named = {};
    return ::fstat(fd, &open) == 0 && ::lstat(path.constData(), &named) == 0 && open.st_dev == named.st_dev &&
           open.st_ino == named.st_ino;
}

} // namespace

bool FileLock::tryLock(int timeoutMs)
{
    if (m_fd >= 0)
        return true;
    if (const qint64 until = t_stepBackUntil.take(m_path); until > nowMs())
        QThread::msleep(static_cast<unsigned long>(std::min<qint64>(until - nowMs(), 2 * retryMs)));
    const QByteArray path = QFile::encodeName(m_path);
    const QDeadlineTimer deadline(timeoutMs);
    for (;;) {
        const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd < 0)
            return false;
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            // The holder before us removes the file as it lets go: a lock on a file no longer
            // under that name guards nothing.
            if (sameFile(fd, path)) {
                m_fd = fd;
                return true;
            }
            ::close(fd);
            continue;
        }
        const int error = errno;
        if (error == EWOULDBLOCK) {
            [[maybe_unused]] const ssize_t marked = ::pwrite(fd, "w", 1, 0); // the holder steps back
        }
        ::close(fd);
        if (error != EWOULDBLOCK || deadline.hasExpired())
            return false;
        QThread::msleep(retryMs);
    }
}

void FileLock::unlock()
{
    if (m_fd < 0)
        return;
    struct stat info = {};
    if (::fstat(m_fd, &info) == 0 && info.st_size > 0)
        t_stepBackUntil.insert(m_path, nowMs() + 2 * retryMs);
    ::unlink(QFile::encodeName(m_path).constData());
    ::close(m_fd);
    m_fd = -1;
}
