#include "shell/ScreenPlacement.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QWidget>

namespace {

// The room the window manager's frame takes around a window's client area: as the window
// has it when shown, else as near's (the program's windows share one decoration).
QMargins frameOf(const QWidget *window, const QWidget *near)
{
    for (const QWidget *w : {window, near ? static_cast<const QWidget *>(near->window()) : nullptr}) {
        if (w && w->isVisible()) {
            const QRect frame = w->frameGeometry(), client = w->geometry();
            return {client.left() - frame.left(), client.top() - frame.top(), frame.right() - client.right(),
                    frame.bottom() - client.bottom()};
        }
    }
    return {};
}

// Waits for the first show of its window, then fits the window into its screen.
class FitOnShow : public QObject
{
public:
    explicit FitOnShow(QWidget *window) : QObject(window), m_window(window)
    {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_window && event->type() == QEvent::Show) {
            m_window->removeEventFilter(this);
            // The frame is known once the show has been handled.
            QTimer::singleShot(0, m_window, [window = m_window] {
                ScreenPlacement::place(window, window->frameGeometry().topLeft(), window);
            });
            deleteLater();
        }
        return false;
    }

private:
    QWidget *m_window;
};

} // namespace

namespace ScreenPlacement {

QRect workArea(const QWidget *near, QPoint at)
{
    const QScreen *screen =
        near && near->window()->isVisible() ? near->screen() : QGuiApplication::screenAt(at);
    if (!screen)
        screen = near ? near->screen() : QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect(0, 0, 800, 600);
}

QSize fitted(QSize wanted, const QWidget *window, const QWidget *near)
{
    const QMargins frame = frameOf(window, near);
    const QRect area = workArea(near).marginsRemoved(frame);
    return wanted.boundedTo(area.size()).expandedTo(window->minimumSizeHint().boundedTo(area.size()));
}

void place(QWidget *window, QPoint wished, const QWidget *near)
{
    const QMargins frame = frameOf(window, near);
    const QRect area = workArea(near, wished);
    window->resize(window->size().boundedTo(area.marginsRemoved(frame).size()));
    const QSize outer = window->size().grownBy(frame);
    const int x =
        std::clamp(wished.x(), area.left(), std::max(area.left(), area.right() + 1 - outer.width()));
    const int y =
        std::clamp(wished.y(), area.top(), std::max(area.top(), area.bottom() + 1 - outer.height()));
    window->move(x, y);
}

void keepInsideWhenShown(QWidget *window)
{
    new FitOnShow(window);
}

void centre(QWidget *window, const QWidget *near)
{
    const QRect area = workArea(near);
    const QSize outer = window->size().grownBy(frameOf(window, near));
    place(window, area.center() - QPoint(outer.width() / 2, outer.height() / 2), near);
}

} // namespace ScreenPlacement
