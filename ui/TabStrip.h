#pragma once

#include <QTabBar>
#include <QWidget>
#include <functional>
#include <optional>

class QToolButton;

// The tab strip ("ChromeTabs1"): closable, movable tabs with scroll buttons, and an
// add button just right of the last tab. A right click makes a tab active; a double
// click on the empty strip maximises or restores the window, and dragging it moves the
// window. A tab too narrow for its caption hides its close button.
class TabStrip : public QWidget
{
    Q_OBJECT
public:
    explicit TabStrip(QWidget *parent = nullptr);

    // The add button's tooltip and accessible name, in the interface language. (A screen
    // reader names the tabs by the current tab's caption.)
    void setAddCaption(const QString &caption);

    QTabBar *tabBar() const { return m_bar; }
    QToolButton *addButton() const { return m_add; }

    // Appends a tab with a caption and the frame index it shows.
    int addTab(const QString &caption, int frameIndex);
    int frameIndexAt(int tabIndex) const;
    int indexOfFrame(int frameIndex) const;

    // Hands the window to the window manager's move; tests watch it here.
    std::function<void()> startWindowMove;

Q_SIGNALS:
    void addClicked();

protected:
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void placeAddButton();

    QTabBar *m_bar;
    QToolButton *m_add;
    std::optional<QPoint> m_pressedAt; // a left press on the empty strip, not yet a move
};
