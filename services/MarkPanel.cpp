/*
 * Draws a checkable button as a panel with an icon and a wrapped caption. Every user toggle is
 * routed to toggleRequested instead of changing the button's own checked state, so the feedback
 * window alone sets that state.
 */
#include "services/MarkPanel.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionFocusRect>
#include <qdrawutil.h>

namespace {

constexpr int pictureSize = 32;
constexpr int padding = 6;

} // namespace

MarkPanel::MarkPanel(const QIcon &icon, const QString &caption, QWidget *parent) : QAbstractButton(parent)
{
    setIcon(icon);
    setText(caption);
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(caption);
}

QSize MarkPanel::sizeHint() const
{
    const QFontMetrics fm(font());
    // Width is padding, picture, padding, caption, padding; height is the picture with padding
    // above and below. A caption 100 pixels wide gives 150 by 44.
    return {pictureSize + 3 * padding + fm.horizontalAdvance(text()), pictureSize + 2 * padding};
}

void MarkPanel::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const bool selected = isChecked();
    const QPalette &pal = palette();
    p.fillRect(rect(), pal.color(selected ? QPalette::Highlight : QPalette::Button));
    // The shade panel's sunken flag is the checked state, which gives the raised and sunken looks.
    qDrawShadePanel(&p, rect(), pal, selected, 1);
    const QRect iconRect(padding, (height() - pictureSize) / 2, pictureSize, pictureSize);
    icon().paint(&p, iconRect);
    p.setPen(pal.color(selected ? QPalette::HighlightedText : QPalette::WindowText));
    // The caption starts one padding to the right of the icon and keeps one padding from the right
    // edge.
    const QRect textRect = rect().adjusted(iconRect.right() + padding, 0, -padding, 0);
    p.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextWordWrap, text());
    if (hasFocus()) {
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        // The focus frame is inset 3 pixels, so it sits inside the 1-pixel shade line.
        focus.rect = rect().adjusted(3, 3, -3, -3);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &p, this);
    }
}

void MarkPanel::mousePressEvent(QMouseEvent *event)
{
    // Only the left button counts, on the press.
    if (event->button() == Qt::LeftButton)
        Q_EMIT toggleRequested();
    // The base class is not called, so QAbstractButton never presses, clicks or checks the button
    // itself.
    event->accept();
}

void MarkPanel::mouseReleaseEvent(QMouseEvent *event)
{
    // The release is swallowed as well, so no clicked signal follows a press.
    event->accept();
}

void MarkPanel::nextCheckState()
{
    // The base is not called, so a keyboard or screen-reader click never flips the checked state;
    // only the window's setChecked does.
    Q_EMIT toggleRequested();
}
