#pragma once

#include <QObject>
#include <QStringList>
#include <functional>

class DocumentOpener;
class FrameHost;
class QWidget;
class Workspace;
struct AppContext;
struct MainMenu;

// Opening documents into the window's editors: File > "Open...", the PDF engine choice, files
// dropped on the window and those named on the command line. UI thread only.
class DocumentCommands : public QObject
{
    Q_OBJECT
public:
    // newTab makes a tab of the default kind current.
    DocumentCommands(const AppContext &app, const MainMenu &menu, Workspace &workspace, QWidget *window,
                     std::function<void()> newTab);

    DocumentOpener &opener() const { return *m_opener; }
    // Files named on the command line: once the first tab exists, each opens in a tab of
    // the default kind, in order (the first in the tab made at start).
    void openAtStart(const QStringList &files) { m_startFiles = files; }
    void openStartFiles();
    // Opens each file in turn into the current tab, as a drop does.
    void openFilesIntoCurrentTab(const QStringList &files);

private:
    void openDocumentCommand();

    const AppContext &m_app;
    Workspace &m_workspace;
    QWidget *m_window;
    std::function<void()> m_newTab;
    DocumentOpener *m_opener;
    QStringList m_startFiles;
};
