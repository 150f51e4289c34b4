#include "platform/SystemShell.h"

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

void SystemShell::quit()
{
    QCoreApplication::exit(0);
}

bool SystemShell::isAdministrator() const
{
    return geteuid() == 0;
}

QString SystemShell::findProgram(const QString &name) const
{
    return QStandardPaths::findExecutable(name);
}
