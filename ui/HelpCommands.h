#pragma once

#include <QObject>

class QWidget;
class UpdateNotifier;
struct AppContext;
struct MainMenu;

// The Help menu: the online help, the update check with its menu item and popup, the
// language chooser, the feedback window and the About box. UI thread only.
class HelpCommands : public QObject
{
    Q_OBJECT
public:
    // The update check runs from now on; its first tick starts it.
    HelpCommands(const AppContext &app, const MainMenu &menu, QWidget *window);

    UpdateNotifier *updates() const { return m_updates; }

private:
    void openOnlineHelp();
    void openLanguageChooser();
    void openFeedback();
    void openAbout();

    const AppContext &m_app;
    QWidget *m_window;
    UpdateNotifier *m_updates;
};
