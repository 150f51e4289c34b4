#include "shell/ReadableStyle.h"

#include "shell/Contrast.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QPainter>
#include <QSlider>
#include <QStyleFactory>
#include <QStyleOption>
#include <algorithm>

namespace {

constexpr int frameWidth = 2;

// A frame just inside rect, frameWidth wide.
void drawFrame(QPainter *painter, const QRect &rect, const QColor &colour)
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, false);
    QPen pen(colour, frameWidth);
    pen.setJoinStyle(Qt::MiterJoin);
    painter->setPen(pen);
    painter->setBrush(Qt::NoBrush);
    // A pen of even width is centred between pixels: half of it inside the rectangle.
    painter->drawRect(
        QRectF(rect).adjusted(frameWidth / 2.0, frameWidth / 2.0, -frameWidth / 2.0, -frameWidth / 2.0));
    painter->restore();
}

} // namespace

void ReadableStyle::install()
{
    QStyle *current = QApplication::style();
    if (qobject_cast<ReadableStyle *>(current))
        return;
    QApplication::setStyle(new ReadableStyle(QStyleFactory::create(current->name())));
}

ReadableStyle::ReadableStyle(QStyle *base) : QProxyStyle(base) {}

int ReadableStyle::pixelMetric(PixelMetric metric, const QStyleOption *option, const QWidget *widget) const
{
    const int base = QProxyStyle::pixelMetric(metric, option, widget);
    // A text box's frame has room for the focus frame inside its outline.
    if (metric == PM_DefaultFrameWidth && qobject_cast<const QAbstractScrollArea *>(widget))
        return std::max(base, 1 + frameWidth);
    return base;
}

QColor ReadableStyle::focusColour(const QPalette &palette)
{
    // A frame lies on a button, a window or beside a text box's base: it stands out from each.
    // Styles shade a button's face between the palette's button colour and its light ones, so
    // the frame has the contrast text has against each of them: 3:1 is left against any shade
    // between.
    QColor colour = palette.color(QPalette::Highlight);
    for (const QPalette::ColorRole under :
         {QPalette::Button, QPalette::Window, QPalette::Base, QPalette::Midlight, QPalette::Light})
        colour = Contrast::atLeast(colour, palette.color(under), Contrast::forText);
    return colour;
}

QColor ReadableStyle::tickColour(const QPalette &palette)
{
    const QColor text = palette.color(QPalette::WindowText);
    const QColor window = palette.color(QPalette::Window);
    // Half way between the text and the window: quieter than the text, yet seen.
    const QColor between((text.red() + window.red()) / 2, (text.green() + window.green()) / 2,
                         (text.blue() + window.blue()) / 2);
    return Contrast::atLeast(between, window, Contrast::forLines);
}

void ReadableStyle::drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                                  const QWidget *widget) const
{
    switch (element) {
    case PE_FrameFocusRect:
        // Drawn only where the focus is; some styles draw it faintly or only after a key.
        drawFrame(painter, option->rect, focusColour(option->palette));
        return;
    case PE_Frame:
        QProxyStyle::drawPrimitive(element, option, painter, widget);
        // A text box's frame tells that the focus is in it.
        if ((option->state & State_HasFocus) && qobject_cast<const QAbstractScrollArea *>(widget))
            drawFrame(painter, option->rect.adjusted(1, 1, -1, -1), focusColour(option->palette));
        return;
    default:
        QProxyStyle::drawPrimitive(element, option, painter, widget);
    }
}

void ReadableStyle::drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                                const QWidget *widget) const
{
    QProxyStyle::drawControl(element, option, painter, widget);
    // Some styles mark a focused push button only by the outline a default button has too:
    // the frame lies on the button's face, inside that outline.
    if (element == CE_PushButton && (option->state & State_HasFocus))
        drawFrame(painter, option->rect.adjusted(3, 3, -3, -3), focusColour(option->palette));
}

void ReadableStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex *option,
                                       QPainter *painter, const QWidget *widget) const
{
    if (control == CC_Slider) {
        if (const auto *slider = qstyleoption_cast<const QStyleOptionSlider *>(option)) {
            QStyleOptionSlider without = *slider;
            without.subControls &= ~SC_SliderTickmarks;
            QProxyStyle::drawComplexControl(control, &without, painter, widget);
            if ((slider->subControls & SC_SliderTickmarks) && slider->tickPosition != QSlider::NoTicks)
                drawTicks(slider, painter, widget);
            return;
        }
    }
    QProxyStyle::drawComplexControl(control, option, painter, widget);
    if (control == CC_ComboBox && (option->state & State_HasFocus))
        drawFrame(painter, option->rect.adjusted(2, 2, -2, -2), focusColour(option->palette));
}

void ReadableStyle::drawTicks(const QStyleOptionSlider *slider, QPainter *painter,
                              const QWidget *widget) const
{
    const bool horizontal = slider->orientation == Qt::Horizontal;
    const int handle = proxy()->pixelMetric(PM_SliderLength, slider, widget);
    const int available = proxy()->pixelMetric(PM_SliderSpaceAvailable, slider, widget);
    const int length = std::max(3, proxy()->pixelMetric(PM_SliderTickmarkOffset, slider, widget) - 1);
    int interval = slider->tickInterval > 0 ? slider->tickInterval : slider->singleStep;
    if (interval <= 0)
        interval = 1;
    const QRect r = slider->rect;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, false);
    painter->setPen(QPen(tickColour(slider->palette), 1));
    for (qint64 value = slider->minimum; value <= slider->maximum; value += interval) {
        const int at = QStyle::sliderPositionFromValue(slider->minimum, slider->maximum, int(value),
                                                       available, slider->upsideDown) +
                       handle / 2;
        if (horizontal) {
            const int x = r.left() + at;
            if (slider->tickPosition & QSlider::TicksAbove)
                painter->drawLine(x, r.top(), x, r.top() + length - 1);
            if (slider->tickPosition & QSlider::TicksBelow)
                painter->drawLine(x, r.bottom() - length + 1, x, r.bottom());
        } else {
            const int y = r.top() + at;
            if (slider->tickPosition & QSlider::TicksLeft)
                painter->drawLine(r.left(), y, r.left() + length - 1, y);
            if (slider->tickPosition & QSlider::TicksRight)
                painter->drawLine(r.right() - length + 1, y, r.right(), y);
        }
    }
    painter->restore();
}
