#include "platform/ElevatedStart.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace {

// What a window of the elevated program needs to reach the user's display.
const char *const displayVariables[] = {"DISPLAY", "XAUTHORITY", "WAYLAND_DISPLAY", "XDG_RUNTIME_DIR",
                                        "QT_QPA_PLATFORM"};

} // namespace

ElevatedStart::ElevatedStart(QString launcher, QObject *parent)
    : QObject(parent), m_launcher(std::move(launcher))
{
}

void ElevatedStart::start(const QString &program)
{
    QStringList arguments{QStringLiteral("/usr/bin/env")};
    const QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char *name : displayVariables) {
        const QString key = QString::fromLatin1(name);
        if (environment.contains(key))
            arguments << key + u'=' + environment.value(key);
    }
    arguments << program << QString::fromLatin1(announceArgument);

    // No parent: once the program is up, this process ends and the child must not be
    // taken down with a QProcess destructor.
    m_process = new QProcess;
    m_process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    connect(m_process, &QProcess::readyReadStandardOutput, this, [this] {
        m_output += m_process->readAllStandardOutput();
        if (m_output.contains(announcement))
            finish(true);
    });
    connect(m_process, &QProcess::finished, this, [this] { finish(false); });
    connect(m_process, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            finish(false);
    });
    m_process->start(m_launcher, arguments);
}

void ElevatedStart::finish(bool ok)
{
    if (std::exchange(m_done, true))
        return;
    if (ok) {
        Q_EMIT started();
        return;
    }
    m_process->deleteLater();
    m_process = nullptr;
    Q_EMIT failed();
}

void ElevatedStart::announceIfAsked(const QStringList &arguments)
{
    if (!arguments.contains(QString::fromLatin1(announceArgument)))
        return;
    std::fputs(announcement, stdout);
    std::fflush(stdout);
    // The starter ends soon: later writes must not meet a closed pipe.
    const int devNull = ::open("/dev/null", O_WRONLY);
    if (devNull >= 0) {
        ::dup2(devNull, STDOUT_FILENO);
        ::close(devNull);
    }
}
