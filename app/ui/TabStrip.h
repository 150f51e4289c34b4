#pragma once

#include <QTabBar>
#include <QWidget>

class QToolButton;

// The tab strip ("ChromeTabs1"): closable, movable tabs with scroll buttons, and an
// add button just right of the last tab. A right click makes a tab active; a double
// click on the empty strip maximises or restores the window.
class TabStrip : public QWidget
{
    Q_OBJECT
public:
    explicit TabStrip(QWidget *parent = nullptr);

    QTabBar *tabBar() const { return m_bar; }
    QToolButton *addButton() const { return m_add; }

    // Appends a tab with a caption and the frame index it shows.
    int addTab(const QString &caption, int frameIndex);
    int frameIndexAt(int tabIndex) const;
    int indexOfFrame(int frameIndex) const;

Q_SIGNALS:
    void addClicked();

protected:
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void placeAddButton();

    QTabBar *m_bar;
    QToolButton *m_add;
};
