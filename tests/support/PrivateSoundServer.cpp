/*
 * Runs a PulseAudio daemon of the object's own in a temporary runtime folder, and points this
 * process's PULSE_SERVER at its socket for as long as the object lives. start() launches the
 * daemon, waits for its socket and pid file, and reads the pid from that file. kill() sends
 * SIGKILL, waits until the process is gone or only a zombie is left, then removes the socket and
 * pid file so a later start() comes up at the same address. The destructor kills the daemon and
 * puts back the PULSE_SERVER value found at construction.
 */
#include "support/PrivateSoundServer.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QThread>

#include <csignal>
#include <sys/types.h>

PrivateSoundServer::PrivateSoundServer() : m_oldServer(qgetenv("PULSE_SERVER"))
{
    // Set in the constructor, before any start(), so the address stays the same through every
    // restart.
    qputenv("PULSE_SERVER", "unix:" + QFile::encodeName(m_runtime.path()) + "/pulse/native");
}

PrivateSoundServer::~PrivateSoundServer()
{
    kill();
    qputenv("PULSE_SERVER", m_oldServer);
}

bool PrivateSoundServer::start()
{
    QProcess daemon;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_runtime.path());
    daemon.setProcessEnvironment(env);
    daemon.start(QStringLiteral("pulseaudio"),
                 {QStringLiteral("--daemonize=yes"), QStringLiteral("--exit-idle-time=-1"),
                  QStringLiteral("--disallow-exit=yes"), QStringLiteral("-n"),
                  QStringLiteral("--load=module-native-protocol-unix auth-anonymous=1"),
                  QStringLiteral("--load=module-null-sink sink_name=nullsink"),
                  QStringLiteral("--load=module-always-sink")});
    // A zero exit from the launcher is not enough: the loop below waits up to 20 s for both the
    // socket and the pid file.
    if (!daemon.waitForFinished(20000) || daemon.exitCode() != 0)
        return false;
    const QString socket = m_runtime.path() + QStringLiteral("/pulse/native");
    QFile pidFile(m_runtime.path() + QStringLiteral("/pulse/pid"));
    const QDeadlineTimer deadline(20000);
    while (!QFile::exists(socket) || !pidFile.exists()) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(20);
    }
    if (!pidFile.open(QIODevice::ReadOnly))
        return false;
    // A pid file that is empty or holds no number gives 0, and so counts as a failed start.
    m_pid = pidFile.readAll().trimmed().toLongLong();
    return m_pid > 0;
}

void PrivateSoundServer::kill()
{
    // m_pid is 0 after a kill and 0 or negative after a failed start, so there is nothing to kill.
    if (m_pid <= 0)
        return;
    ::kill(pid_t(m_pid), SIGKILL);
    // Gone when no process has the number, or only its zombie is left for init to reap.
    const auto alive = [pid = m_pid] {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        // Signal 0 only tests whether the number exists; in the stat line the state follows the
        // command name's closing parenthesis, and Z there marks a zombie.
        return ::kill(pid_t(pid), 0) == 0 && stat.open(QIODevice::ReadOnly) &&
               !stat.readAll().contains(") Z ");
    };
    const QDeadlineTimer deadline(20000);
    while (alive() && !deadline.hasExpired())
        QThread::msleep(20);
    // A daemon killed leaves its socket and pid file: the next one starts afresh.
    QFile::remove(m_runtime.path() + QStringLiteral("/pulse/native"));
    QFile::remove(m_runtime.path() + QStringLiteral("/pulse/pid"));
    m_pid = 0;
}
