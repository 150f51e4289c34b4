#include "ui/TabStrip.h"

#include <QApplication>
#include <QMouseEvent>
#include <QToolButton>
#include <QWindow>
#include <functional>

namespace {

// Tabs whose right click activates them, sized between 25 and 200 pixels.
class StripBar : public QTabBar
{
public:
    using QTabBar::QTabBar;
    std::function<void()> onLayoutChange;

    // The width every tab asks for, whatever room the bar has now.
    int wantedWidth() const
    {
        int width = 0;
        for (int i = 0; i < count(); ++i)
            width += tabSizeHint(i).width();
        return width;
    }

protected:
    void mousePressEvent(QMouseEvent *event) override
    {
        if (event->button() == Qt::RightButton) {
            const int index = tabAt(event->position().toPoint());
            if (index >= 0)
                setCurrentIndex(index);
        }
        QTabBar::mousePressEvent(event);
    }
    void tabLayoutChange() override
    {
        QTabBar::tabLayoutChange();
        // The close button only where the tab keeps more than 20 pixels for its content.
        for (int i = 0; i < count(); ++i) {
            if (QWidget *close = tabButton(i, QTabBar::RightSide)) {
                const bool room = tabRect(i).width() - close->sizeHint().width() > 20;
                if (close->isVisibleTo(this) != room)
                    close->setVisible(room);
            }
        }
        if (onLayoutChange)
            onLayoutChange();
    }
    QSize tabSizeHint(int index) const override
    {
        QSize size = QTabBar::tabSizeHint(index);
        size.setWidth(std::clamp(size.width(), 25, 200));
        return size;
    }
};

} // namespace

TabStrip::TabStrip(QWidget *parent) : QWidget(parent), m_bar(new StripBar(this)), m_add(new QToolButton(this))
{
    setObjectName(QStringLiteral("ChromeTabs1"));
    startWindowMove = [this] {
        if (QWindow *handle = window()->windowHandle())
            handle->startSystemMove();
    };
    setFixedHeight(30);
    m_bar->setObjectName(QStringLiteral("TabBar"));
    m_bar->setTabsClosable(true);
    m_bar->setMovable(true);
    m_bar->setUsesScrollButtons(true);
    m_bar->setExpanding(false);
    m_bar->setElideMode(Qt::ElideRight);
    m_bar->setDocumentMode(true);

    m_add->setObjectName(QStringLiteral("AddTabButton"));
    m_add->setText(QStringLiteral("+"));
    setAddCaption(QStringLiteral("New tab"));
    m_add->setAutoRaise(true);
    connect(m_add, &QToolButton::clicked, this, &TabStrip::addClicked);

    static_cast<StripBar *>(m_bar)->onLayoutChange = [this] { placeAddButton(); };
    placeAddButton();
}

void TabStrip::setAddCaption(const QString &caption)
{
    m_add->setAccessibleName(caption);
    m_add->setToolTip(caption);
}

void TabStrip::placeAddButton()
{
    // The bar is as wide as its tabs, up to the room left for the add button; beyond
    // that it scrolls. The add button follows the last tab.
    const int addWidth = m_add->sizeHint().width();
    const int tabsWidth = static_cast<StripBar *>(m_bar)->wantedWidth();
    const int barWidth = std::max(0, std::min(tabsWidth, width() - addWidth - 4));
    const int barHeight = std::min(height(), m_bar->sizeHint().height());
    m_bar->setGeometry(0, height() - barHeight, barWidth, barHeight);
    m_add->setGeometry(barWidth + 2, (height() - m_add->sizeHint().height()) / 2, addWidth,
                       m_add->sizeHint().height());
}

void TabStrip::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeAddButton();
}

int TabStrip::addTab(const QString &caption, int frameIndex)
{
    // The tag is set before the tab exists as far as the current-tab signal is concerned.
    const QSignalBlocker blocker(m_bar);
    const int index = m_bar->addTab(caption);
    m_bar->setTabData(index, frameIndex);
    m_bar->setTabToolTip(index, caption);
    return index;
}

int TabStrip::frameIndexAt(int tabIndex) const
{
    return m_bar->tabData(tabIndex).toInt();
}

int TabStrip::indexOfFrame(int frameIndex) const
{
    for (int i = 0; i < m_bar->count(); ++i)
        if (frameIndexAt(i) == frameIndex)
            return i;
    return -1;
}

void TabStrip::mouseDoubleClickEvent(QMouseEvent *event)
{
    QWidget *top = window();
    if (top->isMaximized())
        top->showNormal();
    else
        top->showMaximized();
    event->accept();
}

void TabStrip::mousePressEvent(QMouseEvent *event)
{
    // Dragging the empty strip moves the window, as a title bar would. The move starts
    // only once the pointer has moved: handed over at the press, the window manager
    // would take the clicks and a double click could never reach us.
    if (event->button() == Qt::LeftButton)
        m_pressedAt = event->position().toPoint();
    QWidget::mousePressEvent(event);
}

void TabStrip::mouseMoveEvent(QMouseEvent *event)
{
    if (m_pressedAt && (event->buttons() & Qt::LeftButton) &&
        (event->position().toPoint() - *m_pressedAt).manhattanLength() >= QApplication::startDragDistance()) {
        m_pressedAt.reset();
        if (startWindowMove)
            startWindowMove();
    }
    QWidget::mouseMoveEvent(event);
}

void TabStrip::mouseReleaseEvent(QMouseEvent *event)
{
    m_pressedAt.reset();
    QWidget::mouseReleaseEvent(event);
}
