#pragma once

#include <QColor>

// Contrast between two colours as the Web Content Accessibility Guidelines measure it, from 1
// (the same colour) to 21 (black on white). Text needs 4.5 against its background; lines a
// user must see (a focus frame, slider ticks) need 3.
namespace Contrast {

inline constexpr double forText = 4.5;
inline constexpr double forLines = 3.0;

double ratio(const QColor &a, const QColor &b);

// colour when it already has minimum against background; else colour moved step by step
// towards white on a dark background (towards black on a light one) until it has, so a
// theme's hue is kept as far as it can be.
QColor atLeast(const QColor &colour, const QColor &background, double minimum);

} // namespace Contrast
