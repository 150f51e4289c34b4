/*
 * Turns Shift+F10 in a window into a keyboard context-menu event, sent straight to that window's
 * focused control.
 */
#include "shell/KeyboardContextMenu.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QShortcut>
#include <QWidget>

namespace KeyboardContextMenu {

void install(QWidget *window)
{
    auto *shortcut = new QShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F10), window);
    QObject::connect(shortcut, &QShortcut::activated, window, [window] { openForFocus(window); });
}

void openForFocus(QWidget *window)
{
    QWidget *focus = QApplication::focusWidget();
    // When no control has focus, or focus is in another window, the key does nothing.
    if (!focus || focus->window() != window)
        return;
    // The rectangle is in the control's own coordinates; a control without a text cursor gives an
    // invalid one.
    const QRect cursor = focus->inputMethodQuery(Qt::ImCursorRectangle).toRect();
    const QPoint at = cursor.isValid() ? cursor.center() : focus->rect().center();
    QContextMenuEvent event(QContextMenuEvent::Keyboard, at, focus->mapToGlobal(at));
    QApplication::sendEvent(focus, &event);
}

} // namespace KeyboardContextMenu
