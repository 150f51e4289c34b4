#pragma once

#include <QString>
#include <QStringList>
#include <functional>

class QUrl;

// The desktop services the program asks for: opening addresses in the browser,
// starting programs (never through a shell), ending itself, and who it runs as.
// Called on the UI thread only.
class SystemShell
{
public:
    virtual ~SystemShell() = default;

    virtual bool openUrl(const QUrl &url);
    // Starts a program with an argument list and does not wait for it.
    virtual bool startDetached(const QString &program, const QStringList &arguments,
                               const QString &workingDirectory = {});
    // Starts a program with administrator rights (the user is asked to authenticate).
    // started runs once the program is up, failed when it could not be started (refused,
    // cancelled, no way to raise the rights); the caller keeps running until then.
    virtual void startElevated(const QString &program, std::function<void()> started,
                               std::function<void()> failed);
    // Ends the program at once: nothing is asked, nothing saved.
    virtual void quit();
    // Running with administrator rights: the effective user is root.
    virtual bool isAdministrator() const;
    // The full path of a program on PATH, or empty.
    virtual QString findProgram(const QString &name) const;
};
