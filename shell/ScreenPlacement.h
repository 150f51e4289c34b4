#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

class QWidget;

// Windows open inside the screen they belong to: the work area (the screen less its panels)
// of the screen that shows the window they open from, else of the screen under the place
// they are wished at. UI thread only.
namespace ScreenPlacement {

// The work area of the screen that shows near, or that holds at when near is null.
QRect workArea(const QWidget *near, QPoint at = {});
// A window's client size no larger than the work area leaves room for, its frame counted.
QSize fitted(QSize wanted, const QWidget *window, const QWidget *near);
// Puts a top-level window at wished (its frame's top left corner), or as near to it as the
// work area allows, shrinking it first when it is larger than the work area.
void place(QWidget *window, QPoint wished, const QWidget *near);
// Centres a top-level window on the work area of near's screen.
void centre(QWidget *window, const QWidget *near);
// Once the window is first shown and its frame is known, moves it inside its screen's work
// area and shrinks it to fit there.
void keepInsideWhenShown(QWidget *window);

} // namespace ScreenPlacement
