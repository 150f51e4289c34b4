#pragma once

#include <QPixmap>
#include <QWidget>

// The Classic frame's talking microphone ("pbMic"). Pictures are drawn over what the
// box shows, as a mouth or eye overlay over the figure, so the box keeps a canvas of
// what was drawn last. A repaint the box did not ask for itself (the window uncovered,
// the tab shown again) starts over from the resting figure, like a paint box that
// forgets its drawing; a viseme's drawing shows the canvas.
class MicPaintBox : public QWidget
{
    Q_OBJECT
public:
    explicit MicPaintBox(QWidget *parent = nullptr);

    // Draws picture `index` over the canvas at (0, 0) and shows it.
    void drawPicture(int index);
    // What the box shows now, at its pixel ratio.
    QImage canvasImage() const { return m_canvas.toImage(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void resetCanvas();

    QPixmap m_canvas;
    bool m_ownPaintPending = false;
};
