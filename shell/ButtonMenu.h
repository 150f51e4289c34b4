#pragma once

#include <QElapsedTimer>
#include <QPointer>

class QMenu;
class QWidget;

// Drops a popup menu just below a button. A second click on the button while its
// menu is open closes the menu instead of opening it again: the click that closed
// the menu reaches the button within a few milliseconds of the close.
class ButtonMenu
{
public:
    void popup(QWidget *button, QMenu *menu);

private:
    QPointer<QWidget> m_lastButton;
    QPointer<QMenu> m_lastMenu;
    QElapsedTimer m_sinceClose;
};
