#pragma once

#include <QAccessible>

class QWidget;

// The role a screen reader is told for a widget Qt would call a mere part of a window: a
// window of our own is a window (a frame), the update popup a notification. Set it before
// anything asks the widget's accessibility. UI thread only.
namespace AccessibleRole {

void set(QWidget *widget, QAccessible::Role role);

} // namespace AccessibleRole
