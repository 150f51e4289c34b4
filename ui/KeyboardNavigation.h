#pragma once

#include <QObject>
#include <functional>

class QMainWindow;
class QWidget;
class TabStrip;
class Workspace;

// The window's keys for moving about: F10 opens the first menu, Ctrl+Tab and Ctrl+PageDown
// (with Shift, or Ctrl+PageUp, backwards) step through the tabs, F6 and Shift+F6 move the
// focus between the parts of the window (the key page shown, the tab strip, the editor and
// the controls below it, and a notification open beside the window), and Shift+F10 opens the
// focused control's context menu. UI thread only.
class KeyboardNavigation : public QObject
{
    Q_OBJECT
public:
    struct Context
    {
        QMainWindow *window;
        TabStrip *strip;
        Workspace &workspace;
        std::function<QList<QWidget *>()> keyPages; // the service key pages, shown or not
        std::function<bool()> tabsHeld;             // a batch run works in the current tab
        std::function<QWidget *()> notification;    // the update popup while it is open
    };

    explicit KeyboardNavigation(Context context);

    void stepTab(int step);
    void stepPane(int step);

private:
    // The parts F6 moves between, in order: each a widget and, for the controls below the
    // editor, the editor they leave out.
    struct Pane
    {
        QWidget *root;
        QWidget *without = nullptr;
    };
    QList<Pane> panes() const;

    Context m_ctx;
};
