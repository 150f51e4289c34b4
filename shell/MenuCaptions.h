#pragma once

#include "platform/UiText.h"

#include <QString>

class QAction;
class QMenu;
class QMenuBar;
class QWidget;
class TextCatalogue;

// Menu items with a mnemonic in every language. An item's English caption marks its
// mnemonic ("Save as &MP3..."); translate() shows each caption in the interface language
// and gives every item of a menu a mnemonic of its own, taking the first free letter where
// a language file marks none or marks one twice.
namespace MenuCaptions {

// An item, or a submenu, whose caption translate() puts through the catalogue.
QAction *addItem(QMenu *menu, const char *name, UiText caption);
QMenu *addMenu(QMenu *menu, const char *name, UiText caption);
QMenu *addMenu(QMenuBar *bar, const char *name, UiText caption);
// An item named after a product: the same in every language, its mark as written.
QAction *addFixedItem(QMenu *menu, const char *name, const char *caption);

// Every caption of the menu (or bar) and its submenus in the interface language, each
// with a mnemonic no other item of its menu has. Items added another way keep their text
// and only gain a free mark. A check item's state is told to a screen reader in the same
// language (CheckItemAccessibility).
void translate(QWidget *menuOrBar, const TextCatalogue &catalogue);

// The marked English caption an item was made with; empty for other items.
QString englishCaption(const QAction *item);
// Whether the item keeps its caption in every language.
bool isFixed(const QAction *item);

} // namespace MenuCaptions
