#pragma once

#include <QString>

class QAction;

// A menu's check item tells a screen reader whether it is checked: its description says
// "checked" or "not checked" in the interface language, as Qt 6.4 does not tell AT-SPI that
// a menu item can be checked (its state alone goes unheard while unchecked). UI thread only.
namespace CheckItemAccessibility {

// The texts item's description takes; set again when the language's texts are.
void describe(QAction *item, const QString &checked, const QString &notChecked);

} // namespace CheckItemAccessibility
