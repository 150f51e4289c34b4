#pragma once

class QWidget;

// Shift+F10 opens the focused control's context menu in this window, as the Menu key does.
namespace KeyboardContextMenu {

void install(QWidget *window);
// What both keys do: a keyboard context-menu request to the focused control, at its text
// cursor when it has one, else at its middle.
void openForFocus(QWidget *window);

} // namespace KeyboardContextMenu
