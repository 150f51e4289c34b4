#pragma once

#include <QObject>

class QWidget;
class Workspace;
struct AppContext;
struct MainMenu;

// The Edit menu and the same items of the editors' context menu, run on the current tab's
// editor, and File > "Save as TXT...". UI thread only.
class EditCommands : public QObject
{
    Q_OBJECT
public:
    EditCommands(const AppContext &app, const MainMenu &menu, Workspace &workspace, QWidget *window);

private:
    void saveAsTxt();

    const AppContext &m_app;
    Workspace &m_workspace;
    QWidget *m_window;
};
