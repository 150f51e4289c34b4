#include "shell/FitLabelFont.h"

#include <QFontMetrics>
#include <QLabel>

void FitLabelFont(QLabel *label)
{
    // A font given in pixels shrinks by pixels, one given in points by points.
    QFont font = label->font();
    const bool pixels = font.pointSize() <= 0;
    int size = pixels ? font.pixelSize() : font.pointSize();
    const auto apply = [&](int s) {
        if (pixels)
            font.setPixelSize(s);
        else
            font.setPointSize(s);
    };
    while (size > 1) {
        apply(size);
        if (QFontMetrics(font).horizontalAdvance(label->text()) <= label->width())
            break;
        --size;
    }
    apply(std::max(size, 1));
    label->setFont(font);
}
