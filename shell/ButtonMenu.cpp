/*
 * Opens a menu below a button, and ignores a click on the same button that arrives within 100 ms
 * of that menu closing.
 */
#include "shell/ButtonMenu.h"

#include <QMenu>
#include <QWidget>

void ButtonMenu::popup(QWidget *button, QMenu *menu)
{
    if (button == m_lastButton && menu == m_lastMenu && m_sinceClose.isValid() &&
        m_sinceClose.elapsed() < 100) {
        m_lastButton = nullptr;
        m_lastMenu = nullptr;
        m_sinceClose.invalidate();
        return;
    }
    // exec blocks until the menu closes, so the timer below starts at the close.
    menu->exec(button->mapToGlobal(QPoint(0, button->height())));
    m_lastButton = button;
    m_lastMenu = menu;
    m_sinceClose.start();
}
