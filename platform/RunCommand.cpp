#include "platform/RunCommand.h"

#include "platform/ChildLifetime.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace {

// How often a blocked read looks at the stop token.
constexpr int StopPollMs = 100;

class Fd
{
public:
    explicit Fd(int fd = -1) : m_fd(fd) {}
    ~Fd() { reset(); }
    Fd(const Fd &) = delete;
    Fd &operator=(const Fd &) = delete;
    int get() const { return m_fd; }
    void reset()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
    }

private:
    int m_fd;
};

QString resolveProgram(const QString &program)
{
    if (program.isEmpty())
        return {};
    if (QDir::isAbsolutePath(program)) {
        const QFileInfo info(program);
        return info.isFile() && info.isExecutable() ? program : QString();
    }
    if (program.contains(QLatin1Char('/')))
        return {};
    return QStandardPaths::findExecutable(program);
}

// Reads the pipe until every writer has closed it, keeping the end of what came; false
// when stop was triggered first.
bool drain(int fd, const std::stop_token &stop, QByteArray &kept)
{
    char buffer[65536];
    for (;;) {
        if (stop.stop_requested())
            return false;
        pollfd p{fd, POLLIN, 0};
        const int ready = ::poll(&p, 1, stop.stop_possible() ? StopPollMs : -1);
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            continue;
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return true;
        kept.append(buffer, qsizetype(n));
        if (kept.size() > OutputKept)
            kept.remove(0, kept.size() - OutputKept);
    }
}

int waitFor(pid_t pid)
{
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR)
            return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace

CommandOutcome RunCommand(const QString &program, const QStringList &arguments, const QString &workingFolder,
                          std::stop_token stop)
{
    CommandOutcome outcome;
    const QString path = resolveProgram(program);
    if (path.isEmpty() || !QFileInfo(workingFolder).isDir())
        return outcome;

    int ends[2];
    // Close-on-exec: no other program started meanwhile inherits the pipe and keeps it open.
    if (::pipe2(ends, O_CLOEXEC) != 0)
        return outcome;
    Fd readEnd(ends[0]);
    Fd writeEnd(ends[1]);

    const QByteArray pathBytes = QFile::encodeName(path);
    const QByteArray folderBytes = QFile::encodeName(workingFolder);
    std::vector<QByteArray> argBytes;
    argBytes.reserve(arguments.size() + 1);
    argBytes.push_back(pathBytes);
    for (const QString &a : arguments)
        argBytes.push_back(a.toLocal8Bit());
    std::vector<char *> argv;
    for (QByteArray &a : argBytes)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    const pid_t parent = ::getpid();
    const int devNull = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    int report[2]; // the child's errno when exec fails; closed by a successful exec
    if (devNull < 0 || ::pipe2(report, O_CLOEXEC) != 0) {
        if (devNull >= 0)
            ::close(devNull);
        return outcome;
    }
    Fd input(devNull);
    Fd reportRead(report[0]);
    Fd reportWrite(report[1]);
    const pid_t pid = ::fork();
    if (pid == 0) {
        // Only async-signal-safe calls from here to exec.
        ::setpgid(0, 0); // its own process group, so a cancel ends the helpers it started as well
        dieWithParent(parent);
        struct sigaction defaultAction
        {
        };
        defaultAction.sa_handler = SIG_DFL;
        ::sigaction(SIGPIPE, &defaultAction, nullptr);
        if (::dup2(input.get(), STDIN_FILENO) >= 0 && ::dup2(writeEnd.get(), STDOUT_FILENO) >= 0 &&
            ::dup2(writeEnd.get(), STDERR_FILENO) >= 0 && ::chdir(folderBytes.constData()) == 0)
            ::execve(pathBytes.constData(), argv.data(), environ);
        const int error = errno;
        [[maybe_unused]] const ssize_t sent = ::write(reportWrite.get(), &error, sizeof error);
        ::_exit(127);
    }
    // Only the program and what it starts write now: the pipe ends when they all have.
    writeEnd.reset();
    reportWrite.reset();
    input.reset();
    if (pid < 0)
        return outcome;
    ::setpgid(pid, pid); // as the child does, whichever runs first
    int error = 0;
    ssize_t got = 0;
    do
        got = ::read(reportRead.get(), &error, sizeof error);
    while (got < 0 && errno == EINTR);
    if (got > 0) { // exec failed: nothing ran
        waitFor(pid);
        return outcome;
    }

    outcome.started = true;
    if (!drain(readEnd.get(), stop, outcome.output)) {
        outcome.cancelled = true;
        ::kill(-pid, SIGKILL);
    }
    readEnd.reset();
    outcome.exitCode = waitFor(pid);
    if (outcome.cancelled)
        outcome.exitCode = -1;
    return outcome;
}

QString findCompanion(const QString &relativePath, const QString &programFolder)
{
    QString folder = programFolder.isEmpty() ? QCoreApplication::applicationDirPath() : programFolder;
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    const QFileInfo beside(folder + relativePath);
    if (beside.isFile() && beside.isExecutable())
        return beside.absoluteFilePath();
    return QStandardPaths::findExecutable(QFileInfo(relativePath).fileName());
}
