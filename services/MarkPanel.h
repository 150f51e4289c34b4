#pragma once

#include <QAbstractButton>

// One of the feedback window's two marks ("I like it!", "I dislike it!"): a picture and a
// caption on a panel, raised while plain and sunken in the highlight colours while
// selected. A left-button press toggles it (the window keeps the two exclusive); the
// keyboard reaches it and Space toggles it, and screen readers hear its state.
class MarkPanel : public QAbstractButton
{
    Q_OBJECT
public:
    MarkPanel(const QIcon &icon, const QString &caption, QWidget *parent = nullptr);

    QSize sizeHint() const override;

Q_SIGNALS:
    // The user asked to toggle the mark.
    void toggleRequested();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    // Keyboard and screen-reader clicks ask too; the window decides the state.
    void nextCheckState() override;
};
