#include "platform/RunCommand.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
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

// Reads the pipe until every writer has closed it; false when stop was triggered first.
bool drain(int fd, const std::stop_token &stop)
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

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, writeEnd.get(), STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, writeEnd.get(), STDERR_FILENO);
    posix_spawn_file_actions_addchdir_np(&actions, folderBytes.constData());
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // Its own process group, so a cancel ends the helpers it started as well.
    posix_spawnattr_setpgroup(&attributes, 0);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGDEF);

    pid_t pid = 0;
    const int spawned =
        ::posix_spawn(&pid, pathBytes.constData(), &actions, &attributes, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    // Only the program and what it starts write now: the pipe ends when they all have.
    writeEnd.reset();
    if (spawned != 0)
        return outcome;

    outcome.started = true;
    if (!drain(readEnd.get(), stop)) {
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
