/*
 * Draws a button as underlined text inset by textInset on every side, with the style's focus frame
 * over it while it has the focus. The first LinkButton made registers an accessibility factory, so
 * a screen reader gets an AccessibleLink for each one. Size hints come from the font's measure of
 * the text plus the padding on both sides. With word wrap on, the height follows the width through
 * heightForWidth, which lays the text out with the same flags paintEvent draws with.
 */
#include "shell/LinkButton.h"

#include "shell/Contrast.h"

#include <QAccessibleWidget>
#include <QKeyEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFocusRect>

namespace {

constexpr int padding = LinkButton::textInset;

// A link to a screen reader: its text as name, pressed like a button.
class AccessibleLink : public QAccessibleWidget
{
public:
    explicit AccessibleLink(LinkButton *link) : QAccessibleWidget(link, QAccessible::Link) {}

    QString text(QAccessible::Text t) const override
    {
        const QString own = QAccessibleWidget::text(t);
        // A name set with setAccessibleName wins; only when it is empty does the button's text
        // stand in.
        if (t == QAccessible::Name && own.isEmpty())
            return button()->text();
        return own;
    }
    QStringList actionNames() const override
    {
        // The press action comes first, ahead of any actions the widget interface already offers.
        return QStringList{pressAction()} + QAccessibleWidget::actionNames();
    }
    void doAction(const QString &name) override
    {
        // Goes through click(), so clicked() fires just as it does for a mouse press.
        if (name == pressAction())
            button()->click();
        else
            QAccessibleWidget::doAction(name);
    }

private:
    LinkButton *button() const { return static_cast<LinkButton *>(widget()); }
};

// Qt asks this factory about each accessible object; null for anything but a LinkButton leaves
// Qt's own interface in place.
QAccessibleInterface *linkInterface(const QString &, QObject *object)
{
    if (auto *link = qobject_cast<LinkButton *>(object))
        return new AccessibleLink(link);
    return nullptr;
}

} // namespace

LinkButton::LinkButton(const QString &text, QWidget *parent) : QAbstractButton(parent)
{
    // A function-local static runs the lambda once per process, so the factory is installed by the
    // first button and never again.
    static const bool installed = [] {
        QAccessible::installFactory(&linkInterface);
        return true;
    }();
    Q_UNUSED(installed);
    setText(text);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setForegroundRole(QPalette::Link);
    setBackgroundRole(QPalette::Window);
    // The underline lives in the widget's font, so fontMetrics() in the size hints measures the
    // same font that paintEvent draws with.
    QFont underlined = font();
    underlined.setUnderline(true);
    setFont(underlined);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void LinkButton::setAlignment(Qt::Alignment alignment)
{
    m_alignment = alignment;
    update();
}

void LinkButton::setWordWrap(bool on)
{
    m_wordWrap = on;
    // Wrapped text takes the height its lines need, and what room there is around them.
    QSizePolicy policy(QSizePolicy::Preferred, on ? QSizePolicy::Preferred : QSizePolicy::Fixed);
    policy.setHeightForWidth(on);
    setSizePolicy(policy);
    updateGeometry();
}

QColor LinkButton::textColour() const
{
    return Contrast::atLeast(palette().color(foregroundRole()), palette().color(backgroundRole()),
                             Contrast::forText);
}

int LinkButton::textFlags() const
{
    // Drawing and heightForWidth share these flags, so the measured height matches the painted
    // text.
    return int(m_alignment) | Qt::TextShowMnemonic | (m_wordWrap ? Qt::TextWordWrap : 0);
}

QRect LinkButton::textRect() const
{
    return rect().adjusted(padding, padding, -padding, -padding);
}

QSize LinkButton::sizeHint() const
{
    // TextShowMnemonic keeps the & marker from being measured as a character; with padding 3, text
    // measuring 60×16 gives a hint of 66×22.
    const QSize text = fontMetrics().size(Qt::TextShowMnemonic, this->text());
    return text + QSize(2 * padding, 2 * padding);
}

QSize LinkButton::minimumSizeHint() const
{
    if (!m_wordWrap)
        return sizeHint();
    // Wrapped text may shrink to about eight average characters wide and one line tall.
    return {fontMetrics().averageCharWidth() * 8 + 2 * padding, fontMetrics().height() + 2 * padding};
}

bool LinkButton::hasHeightForWidth() const
{
    return m_wordWrap;
}

int LinkButton::heightForWidth(int width) const
{
    // The max keeps the layout width positive when the button is narrower than its padding; the
    // 10000-pixel rectangle leaves the height unbounded.
    const int inner = std::max(1, width - 2 * padding);
    const QRect bounds = fontMetrics().boundingRect(QRect(0, 0, inner, 10000), textFlags(), text());
    return bounds.height() + 2 * padding;
}

void LinkButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // A disabled link drops the contrast-adjusted link colour for the palette's disabled window
    // text.
    painter.setPen(isEnabled() ? textColour() : palette().color(QPalette::Disabled, QPalette::WindowText));
    painter.drawText(textRect(), textFlags(), text());
    if (hasFocus()) {
        QStyleOptionFocusRect frame;
        frame.initFrom(this);
        // The frame covers the whole widget; the padding keeps the text clear of it.
        frame.backgroundColor = palette().color(backgroundRole());
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &frame, &painter, this);
    }
}

void LinkButton::keyPressEvent(QKeyEvent *event)
{
    // Space is a button's own key; a link opens with Enter too.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        click();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}
