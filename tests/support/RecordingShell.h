#pragma once

#include "platform/SystemShell.h"

#include <QList>
#include <QUrl>

// The desktop shell for window tests: records what the program asked to open or
// start and whether it asked to end, instead of starting browsers or ending the test.
class RecordingShell : public SystemShell
{
public:
    struct Start
    {
        QString program;
        QStringList arguments;
        QString workingDirectory;
    };

    QList<QUrl> openedUrls;
    QList<Start> started;
    int quitRequests = 0;
    bool administrator = false;
    QString pkexecPath = QStringLiteral("/usr/bin/pkexec");

    bool openUrl(const QUrl &url) override
    {
        openedUrls.append(url);
        return true;
    }
    bool startDetached(const QString &program, const QStringList &arguments,
                       const QString &workingDirectory) override
    {
        started.append({program, arguments, workingDirectory});
        return true;
    }
    // The elevated start: recorded, and answered at once as the test says.
    QStringList elevated;
    bool elevationSucceeds = true;
    void startElevated(const QString &program, std::function<void()> started,
                       std::function<void()> failed) override
    {
        elevated.append(program);
        elevationSucceeds ? started() : failed();
    }
    void quit() override { ++quitRequests; }
    bool isAdministrator() const override { return administrator; }
    QString findProgram(const QString &name) const override
    {
        return name == QLatin1String("pkexec") ? pkexecPath : SystemShell::findProgram(name);
    }
};
