/*
 * Measures colour contrast with the WCAG relative-luminance formula. atLeast raises a colour's
 * contrast by blending it towards white or black in 2% steps until the minimum ratio is met.
 */
#include "shell/Contrast.h"

#include <algorithm>
#include <cmath>

namespace {

double channel(int value)
{
    const double c = value / 255.0;
    // Converts an sRGB channel to linear light before the luminance weights are applied.
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double luminance(const QColor &colour)
{
    const QColor rgb = colour.toRgb();
    return 0.2126 * channel(rgb.red()) + 0.7152 * channel(rgb.green()) + 0.0722 * channel(rgb.blue());
}

QColor mixed(const QColor &from, const QColor &to, double share)
{
    // Blends each channel linearly and rounds: share 0.5 between 0 and 255 gives lround(127.5) =
    // 128. The result is always opaque.
    const auto part = [share](int a, int b) { return int(std::lround(a + (b - a) * share)); };
    const QColor f = from.toRgb();
    const QColor t = to.toRgb();
    return QColor(part(f.red(), t.red()), part(f.green(), t.green()), part(f.blue(), t.blue()));
}

// Below this luminance white stands out more than black does.
constexpr double darkBelow = 0.179;

} // namespace

namespace Contrast {

double ratio(const QColor &a, const QColor &b)
{
    const double la = luminance(a);
    const double lb = luminance(b);
    // Black on white gives (1 + 0.05) / (0 + 0.05) = 21.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor atLeast(const QColor &colour, const QColor &background, double minimum)
{
    const QColor towards = luminance(background) < darkBelow ? QColor(Qt::white) : QColor(Qt::black);
    constexpr int steps = 50;
    for (int step = 0; step < steps; ++step) {
        const QColor candidate = mixed(colour, towards, double(step) / steps);
        if (ratio(candidate, background) >= minimum)
            return candidate;
    }
    // Step 49 blends only 98%, so a colour that no blend lifted far enough falls back to pure
    // white or black.
    return towards;
}

} // namespace Contrast
