#pragma once

#include <QProxyStyle>

class QStyleOptionSlider;

// The desktop's own style with what it can leave hard to see drawn plainly: the control
// with the keyboard focus (push and tool buttons, check boxes, links, combo boxes, text
// boxes) gets a frame in the highlight colour at 3:1 contrast at least, so a default
// button with the focus differs from one without, and slider ticks stand out from the
// background at 3:1 on light and dark themes alike. UI thread only.
class ReadableStyle : public QProxyStyle
{
    Q_OBJECT
public:
    // Wraps the application's current style and makes it the application's style.
    static void install();

    explicit ReadableStyle(QStyle *base);

    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                       const QWidget *widget = nullptr) const override;
    int pixelMetric(PixelMetric metric, const QStyleOption *option = nullptr,
                    const QWidget *widget = nullptr) const override;
    void drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                     const QWidget *widget = nullptr) const override;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex *option, QPainter *painter,
                            const QWidget *widget = nullptr) const override;

    // The colours it draws with, for a palette.
    static QColor focusColour(const QPalette &palette);
    static QColor tickColour(const QPalette &palette);

private:
    void drawTicks(const QStyleOptionSlider *slider, QPainter *painter, const QWidget *widget) const;
};
