#include "speech/MicPaintBox.h"

#include "speech/MicAnimation.h"
#include "speech/MicPictures.h"

#include <QPainter>

MicPaintBox::MicPaintBox(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("pbMic"));
    setFixedSize(MicPictures::Size, MicPictures::Size);
    resetCanvas();
}

void MicPaintBox::resetCanvas()
{
    const qreal dpr = devicePixelRatioF();
    m_canvas = QPixmap(QSize(MicPictures::Size, MicPictures::Size) * dpr);
    m_canvas.setDevicePixelRatio(dpr);
    m_canvas.fill(Qt::transparent);
    QPainter painter(&m_canvas);
    painter.drawPixmap(0, 0, MicPictures::picture(MicAnimation::RestingPicture, dpr));
}

void MicPaintBox::drawPicture(int index)
{
    const qreal dpr = devicePixelRatioF();
    if (index == MicAnimation::RestingPicture || m_canvas.devicePixelRatio() != dpr) {
        resetCanvas();
    } else {
        QPainter painter(&m_canvas);
        painter.drawPixmap(0, 0, MicPictures::picture(index, dpr));
    }
    m_ownPaintPending = true;
    update();
}

void MicPaintBox::paintEvent(QPaintEvent *)
{
    // Qt merges update requests, so a repaint from outside that comes together with
    // ours shows the drawing; the next viseme follows within a few milliseconds anyway.
    if (!m_ownPaintPending)
        resetCanvas();
    m_ownPaintPending = false;
    QPainter painter(this);
    painter.drawPixmap(0, 0, m_canvas);
}
