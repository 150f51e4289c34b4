#include "platform/ProcessOutputPipe.h"

#include "platform/ChildLifetime.h"

#include <QProcess>
#include <QSocketNotifier>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace {

// Room for a few of the blocks a child writes at once, so it seldom waits for us.
constexpr int PipeBytes = 1 << 20;

// A copy numbered above the standard descriptors, which QProcess sets up in the child
// before it hands us the child (a pipe numbered 0 to 2 would be overwritten there).
int aboveStandard(int fd)
{
    if (fd < 0 || fd > STDERR_FILENO)
        return fd;
    const int copy = ::fcntl(fd, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
    const int error = errno;
    ::close(fd);
    errno = error;
    return copy;
}

} // namespace

ProcessOutputPipe::ProcessOutputPipe(QObject *parent) : QObject(parent)
{
    int ends[2];
    // Close-on-exec: no other child started meanwhile inherits the pipe and keeps it open.
    if (::pipe2(ends, O_CLOEXEC) != 0)
        return;
    const int readEnd = aboveStandard(ends[0]);
    const int writeEnd = aboveStandard(ends[1]);
    if (readEnd < 0 || writeEnd < 0 || ::fcntl(readEnd, F_SETFL, O_NONBLOCK) != 0) {
        const int error = errno;
        if (readEnd >= 0)
            ::close(readEnd);
        if (writeEnd >= 0)
            ::close(writeEnd);
        errno = error;
        return;
    }
    ::fcntl(readEnd, F_SETPIPE_SZ, PipeBytes); // a smaller pipe only costs more wake-ups
    m_readEnd = readEnd;
    m_writeEnd = writeEnd;
    m_notifier = std::make_unique<QSocketNotifier>(m_readEnd, QSocketNotifier::Read);
    connect(m_notifier.get(), &QSocketNotifier::activated, this, &ProcessOutputPipe::readyRead);
}

ProcessOutputPipe::~ProcessOutputPipe()
{
    close();
}

void ProcessOutputPipe::close()
{
    if (m_notifier)
        m_notifier->setEnabled(false); // before its descriptor goes
    if (m_writeEnd >= 0)
        ::close(m_writeEnd);
    if (m_readEnd >= 0)
        ::close(m_readEnd);
    m_writeEnd = m_readEnd = -1;
}

void ProcessOutputPipe::setPaused(bool paused)
{
    if (m_notifier && m_readEnd >= 0 && !m_atEnd)
        m_notifier->setEnabled(!paused);
}

void ProcessOutputPipe::start(QProcess &process)
{
    const int childEnd = m_writeEnd;
    const pid_t parent = ::getpid();
    process.setStandardOutputFile(QProcess::nullDevice()); // no pipe of Qt's for it
    // In the child, after QProcess has set its standard channels; dup2 leaves the copy
    // open across exec.
    process.setChildProcessModifier([childEnd, parent] {
        ::dup2(childEnd, STDOUT_FILENO);
        dieWithParent(parent);
    });
    process.start();
    ::close(m_writeEnd); // the child's copy is its own now
    m_writeEnd = -1;
}

qint64 ProcessOutputPipe::read(char *data, qint64 size)
{
    if (m_readEnd < 0)
        return 0;
    for (;;) {
        const ssize_t got = ::read(m_readEnd, data, std::size_t(size));
        if (got > 0)
            return got;
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return -1;
        m_atEnd = true;
        m_notifier->setEnabled(false); // the end: the notifier would fire for ever
        return 0;
    }
}
