#pragma once

#include <QObject>

class KeyKeeper;
class QWidget;
struct AppContext;
struct MainMenu;

// The two commands that end this instance for a new one: Settings > "Reset to Defaults" (the
// settings, the keys and the batch list gone) and File > "Run as Administrator". Each asks
// first. UI thread only.
class Restarts : public QObject
{
    Q_OBJECT
public:
    // "Run as Administrator" shows only where it can work: not for root, nor where nothing
    // can raise the rights.
    Restarts(const AppContext &app, const MainMenu &menu, KeyKeeper &keys, QWidget *window);

    void resetToDefaults();
    void runAsAdministrator();

private:
    const AppContext &m_app;
    KeyKeeper &m_keys;
    QWidget *m_window;
};
