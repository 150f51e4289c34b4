#pragma once

#include <QObject>
#include <QPointer>
#include <memory>

class QAction;
class QTimer;
class QWidget;
class SystemShell;
class TChecker;
class TextCatalogue;
class TNewVer;
class UpdateCheckerStore;

// The start-up update check as the main window sees it: the window's timer (TimerChecker)
// starts the check on its first tick and polls it once a second after; when it is done,
// the menu item "Update Notifications" becomes usable and, when a newer version was
// announced, the popup opens. Nothing of the check delays the window or is shown
// except the popup. UI thread only.
class UpdateNotifier : public QObject
{
    Q_OBJECT
public:
    // menuItem: checkable, checked and disabled until the check has finished.
    UpdateNotifier(QAction *menuItem, const TextCatalogue &catalogue, SystemShell &shell,
                   const QString &storePath, QWidget *window);
    ~UpdateNotifier() override;

    QTimer *timer() const { return m_timer; }
    // The popup while it is open.
    TNewVer *popup() const;
    bool checkFinished() const { return m_finished; }

private:
    void TimerCheckerTimer();
    void UpdateNotifications1Click(bool checked);

    QAction *m_menuItem;
    const TextCatalogue &m_catalogue;
    SystemShell &m_shell;
    QWidget *m_window;
    std::unique_ptr<UpdateCheckerStore> m_store;
    std::unique_ptr<TChecker> m_checker;
    QTimer *m_timer = nullptr; // TimerChecker
    QPointer<TNewVer> m_popup;
    int m_ticks = 0;
    bool m_finished = false;
};
