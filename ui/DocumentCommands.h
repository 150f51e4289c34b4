#pragma once

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <functional>

class DocumentOpener;
class FrameBase;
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
    // newTab makes a tab of the default kind current; tabHeld tells while a batch run keeps the
    // current tab (no tab is made or shown then).
    DocumentCommands(const AppContext &app, const MainMenu &menu, Workspace &workspace, QWidget *window,
                     std::function<void()> newTab, std::function<bool()> tabHeld);

    DocumentOpener &opener() const { return *m_opener; }
    // Files named on the command line: once the first tab exists, each opens in a tab of
    // the default kind, in order (the first in the tab made at start).
    void openAtStart(const QStringList &files) { m_startFiles = files; }
    void openStartFiles();
    // Opens each file in turn into the current tab, as a drop does.
    void openFilesIntoCurrentTab(const QStringList &files);
    // File > "Open...": the first file into the current tab, each other one into a new tab of
    // the default kind. A file that another tab holds offers to go to that tab instead.
    void openFilesInTabs(const QStringList &files);

private:
    void openDocumentCommand();
    void openIntoCurrentTab(const QString &file);
    // True when the file is open in another tab and the user chose to go there.
    bool wentToTabHolding(const QString &file);

    const AppContext &m_app;
    Workspace &m_workspace;
    QWidget *m_window;
    std::function<void()> m_newTab;
    std::function<bool()> m_tabHeld;
    DocumentOpener *m_opener;
    QStringList m_startFiles;
    // The file each tab last opened (its canonical path).
    QList<QPair<QPointer<FrameBase>, QString>> m_openDocuments;
};
