/*
 * Builds and runs the update popup. The constructor lays out the picture, bold title, link and
 * close button, places the window in its resting corner, and queues unfold so the opening
 * animation runs from the event loop. A one-second timer counts m_countdown down and folds and
 * closes the popup at zero, except while the focus is inside it. A 100 ms timer recolours the link
 * while the mouse is over it. A focusChanged listener records where the focus came from;
 * giveFocusBack returns it there on F6 and on close. A left or middle press on the background
 * starts a drag that follows the pointer until release.
 */
#include "services/TNewVer.h"

#include "core/AppIdentity.h"
#include "core/TextCatalogue.h"
#include "platform/SystemShell.h"
#include "services/ServiceIcons.h"
#include "shell/AccessibleRole.h"
#include "shell/AppIcon.h"
#include "shell/Contrast.h"
#include "shell/GeneralErrorHandler.h"
#include "shell/LinkButton.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPropertyAnimation>
#include <QScreen>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr int margin = 5;        // from the work area's top and right edges
constexpr int animationMs = 100; // unfolding and folding

// The popup's place: its client area in the top right corner of the work area.
QRect restingPlace(const QWidget *popup)
{
    // Before the popup is shown it may have no screen yet, so the primary screen is used. When
    // there is no screen at all, a fixed 1024x768 area is used.
    const QScreen *screen = popup->screen() ? popup->screen() : QGuiApplication::primaryScreen();
    const QRect work = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    // QRect::right() is left + width - 1, hence the + 1. For a work area 1920 wide at x 0: x =
    // 1920 - 5 - 320 = 1595, so the popup spans 1595..1914 and leaves five pixels free at the
    // right edge.
    return {work.right() + 1 - margin - TNewVer::clientWidth, work.top() + margin, TNewVer::clientWidth,
            TNewVer::clientHeight};
}

// A vertical line through the middle of rect: where the popup unfolds from and folds to.
QRect centreLine(const QRect &rect)
{
    // For a rect at x 1595 that is 320 wide, center().x() is (1595 + 1914) / 2 = 1754, so the line
    // is one pixel wide at x 1754 and keeps the full height.
    return {rect.center().x(), rect.top(), 1, rect.height()};
}

} // namespace

TNewVer::TNewVer(const TextCatalogue &catalogue, const QString &newVersion, QUrl address, SystemShell &shell,
                 QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      m_address(std::move(address)), m_shell(shell)
{
    setObjectName(QStringLiteral("NewVer"));
    AccessibleRole::set(this, QAccessible::Notification);
    setAttribute(Qt::WA_DeleteOnClose);
    // Together with delete-on-close, the popup frees itself and appears without taking activation
    // from the main window.
    setAttribute(Qt::WA_ShowWithoutActivating);
    const QString title = catalogue.translate("UPDATE AVAILABLE");
    const QString linkText =
        catalogue.translate("Click to download") + u' ' + AppIdentity::productName() + u' ' + newVersion;
    setAccessibleName(title);
    setAutoFillBackground(true);

    auto *icon = new QLabel(this);
    icon->setObjectName(QStringLiteral("Image1"));
    icon->setFixedSize(60, 60);
    icon->setAlignment(Qt::AlignCenter);
    icon->setPixmap(appIcon().pixmap(48, 48));
    auto *heading = new QLabel(title, this);
    heading->setObjectName(QStringLiteral("Label1"));
    heading->setAlignment(Qt::AlignCenter);
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);
    m_link = new LinkButton(linkText, this);
    m_link->setObjectName(QStringLiteral("Label2"));
    // With the WindowText role, the palette colour that updateLinkColour sets is the one the link
    // is drawn with.
    m_link->setForegroundRole(QPalette::WindowText); // coloured by updateLinkColour
    m_link->setAlignment(Qt::AlignCenter);
    m_link->setWordWrap(true);
    connectGuarded(m_link, &LinkButton::clicked, this, [this] { openDownload(); });
    // Presses on the picture and the title reach the popup, which drags.
    icon->setAttribute(Qt::WA_TransparentForMouseEvents);
    heading->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_close = new QToolButton(this);
    m_close->setObjectName(QStringLiteral("SpeedButton1"));
    m_close->setFixedSize(22, 22);
    m_close->setAutoRaise(true);
    // The close icon takes the window text colour, passed through Contrast::atLeast against the
    // window background at the forLines level.
    m_close->setIcon(ServiceIcons::icon("close", Contrast::atLeast(palette().color(QPalette::WindowText),
                                                                   palette().color(QPalette::Window),
                                                                   Contrast::forLines)));
    m_close->setAccessibleName(catalogue.translate("Close"));
    // With StrongFocus, Tab reaches the close button once the popup has the focus.
    m_close->setFocusPolicy(Qt::StrongFocus);
    connectGuarded(m_close, &QToolButton::clicked, this, [this] { close(); });

    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(heading);
    texts->addWidget(m_link, 1);
    auto *closeColumn = new QVBoxLayout;
    closeColumn->addWidget(m_close);
    closeColumn->addStretch();
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(2, 2, 2, 2);
    row->setSpacing(4);
    row->addWidget(icon);
    row->addLayout(texts, 1);
    row->addLayout(closeColumn);

    // Gives the widget its final size and corner before anything else. unfold recomputes the place
    // when it runs.
    setGeometry(restingPlace(this));
    m_animation = new QPropertyAnimation(this, "geometry", this);
    m_animation->setDuration(animationMs);

    m_countdownTimer = new QTimer(this);
    // m_countdown starts at seconds (11), so eleven unfocused ticks close the popup.
    m_countdownTimer->setInterval(1000);
    // A coarse timer may tick up to 5% early, and eleven early ticks close the popup well
    // before its eleven seconds are up.
    m_countdownTimer->setTimerType(Qt::PreciseTimer);
    connectGuarded(m_countdownTimer, &QTimer::timeout, this, [this] { countDown(); });
    m_countdownTimer->start();
    m_hoverTimer = new QTimer(this);
    m_hoverTimer->setInterval(100);
    connectGuarded(m_hoverTimer, &QTimer::timeout, this, [this] { updateLinkColour(); });
    // Polls underMouse every 100 ms to recolour the link.
    m_hoverTimer->start();
    updateLinkColour();
    // Remembers where the focus came from, to give it back.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *old, QWidget *now) {
        if (now && isAncestorOf(now) && old && !isAncestorOf(old) && old != this)
            m_focusBefore = old;
    });
    // unfold runs from the event loop after the constructor has returned, not inside it.
    QTimer::singleShot(1, this, [this] { guarded([this] { unfold(); }); });
}

void TNewVer::unfold()
{
    const QRect place = restingPlace(this);
    // The popup is shown already as the one-pixel line, so its first frame is not the full
    // rectangle.
    setGeometry(centreLine(place));
    show();
    // Stops any running animation before its start and end values are replaced.
    m_animation->stop();
    m_animation->setStartValue(centreLine(place));
    m_animation->setEndValue(place);
    m_animation->start();
}

void TNewVer::foldAndClose()
{
    m_countdownTimer->stop();
    m_animation->stop();
    // Folds from the current geometry, so a popup that was dragged away folds where it stands.
    m_animation->setStartValue(geometry());
    m_animation->setEndValue(centreLine(geometry()));
    // close runs only when the fold has finished; close then frees the popup.
    connectGuarded(m_animation, &QPropertyAnimation::finished, this, [this] { close(); });
    m_animation->start();
}

void TNewVer::countDown()
{
    // Someone reading it by keyboard or screen reader gets all the time they need.
    if (holdsFocus())
        return;
    // The decrement comes first: from 11, the eleventh unfocused tick reaches 0 and folds the
    // popup.
    if (--m_countdown <= 0)
        foldAndClose();
}

bool TNewVer::holdsFocus() const
{
    const QWidget *focus = QApplication::focusWidget();
    // Also true when the popup itself holds the focus.
    return focus && (focus == this || isAncestorOf(focus));
}

void TNewVer::giveFocusBack()
{
    // When the focus is elsewhere it is left where it is. The QPointer is null when the recorded
    // widget has been deleted.
    if (!holdsFocus() || !m_focusBefore)
        return;
    // The popup is its own top-level window, so the other window is activated first; setFocus
    // alone moves no keyboard focus into an inactive window.
    m_focusBefore->window()->activateWindow();
    m_focusBefore->setFocus(Qt::OtherFocusReason);
}

void TNewVer::updateLinkColour()
{
    QPalette p = m_link->palette();
    // Highlight colour while hovered; otherwise the popup's own text colour.
    p.setColor(QPalette::WindowText,
               palette().color(m_link->underMouse() ? QPalette::Highlight : QPalette::WindowText));
    m_link->setPalette(p);
}

void TNewVer::openDownload()
{
    m_shell.openUrl(m_address); // a browser that does not start is not the popup's business
    // The popup closes whether or not the browser opened.
    close();
}

bool TNewVer::event(QEvent *event)
{
    // Escape and F6 are the popup's own while it has the focus, not the window's keys.
    if (event->type() == QEvent::ShortcutOverride) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Escape || key == Qt::Key_F6) {
            // Accepting the ShortcutOverride makes Qt deliver the key to keyPressEvent instead of
            // firing a shortcut of the same key.
            event->accept();
            return true;
        }
    }
    return QWidget::event(event);
}

void TNewVer::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Escape:
        close();
        return;
    case Qt::Key_F6:
        giveFocusBack();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // The close button takes Space as any button does; Enter too, as the link does.
        if (m_close->hasFocus()) {
            // click emits clicked, which closes the popup through the connection in the
            // constructor.
            m_close->click();
            return;
        }
        break;
    default:
        break;
    }
    // Tab, Space and all other keys take the default handling.
    QWidget::keyPressEvent(event);
}

void TNewVer::closeEvent(QCloseEvent *event)
{
    // Runs before the base close handling, while the focus is still inside the popup.
    giveFocusBack();
    QWidget::closeEvent(event);
}

void TNewVer::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton || event->button() == Qt::MiddleButton) {
        m_dragging = true;
        // Example: with the pointer at 1700,30 and the popup at 1595,5, the offset is 105,25.
        // Moving the pointer to 1600,200 then puts the popup at 1495,175.
        m_dragOffset = event->globalPosition().toPoint() - pos();
    }
    event->accept();
}

void TNewVer::mouseMoveEvent(QMouseEvent *event)
{
    if (m_dragging)
        move(event->globalPosition().toPoint() - m_dragOffset);
    event->accept();
}

void TNewVer::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton || event->button() == Qt::MiddleButton)
        m_dragging = false;
    event->accept();
}
