/*
 * Implements the shell services with Qt and POSIX calls: most methods forward to one call, and
 * startElevated drives a heap-allocated ElevatedStart whose outcome signal runs the matching
 * callback.
 */
#include "platform/SystemShell.h"

#include "platform/ElevatedStart.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>
#include <unistd.h>

bool SystemShell::openUrl(const QUrl &url)
{
    return QDesktopServices::openUrl(url);
}

bool SystemShell::startDetached(const QString &program, const QStringList &arguments,
                                const QString &workingDirectory)
{
    return QProcess::startDetached(program, arguments, workingDirectory);
}

void SystemShell::startElevated(const QString &program, std::function<void()> started,
                                std::function<void()> failed)
{
    // Freed by deleteLater() in whichever outcome handler runs, so it outlives this call until
    // then.
    auto *start = new ElevatedStart;
    QObject::connect(start, &ElevatedStart::started, start, [start, started] {
        start->deleteLater();
        started();
    });
    QObject::connect(start, &ElevatedStart::failed, start, [start, failed] {
        start->deleteLater();
        failed();
    });
    start->start(program);
}

void SystemShell::quit()
{
    QCoreApplication::exit(0);
}

bool SystemShell::isAdministrator() const
{
    // Checks the effective user id, not the real one, so a setuid-root run also counts.
    return geteuid() == 0;
}

QString SystemShell::findProgram(const QString &name) const
{
    return QStandardPaths::findExecutable(name);
}
