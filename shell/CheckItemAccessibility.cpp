/*
 * Gives menu check items an accessible interface of their own. describe stores the two state texts
 * on the action as a property. On its first call it also installs a factory that answers only for
 * actions carrying that property. The interface reports a menu item whose geometry, visibility,
 * focus and parent come from the first menu the action belongs to, and whose description is the
 * text for its current state.
 */
#include "shell/CheckItemAccessibility.h"

#include "core/Mnemonics.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QPointer>
#include <QStringList>

namespace {

const char *const TextsProperty = "talvaroCheckStateTexts";

// Returns the first QMenu among the objects the action was added to, or null when it is in none; a
// null menu makes the interface invalid.
QMenu *menuOf(const QAction *item)
{
    for (QObject *o : item->associatedObjects())
        if (auto *menu = qobject_cast<QMenu *>(o))
            return menu;
    return nullptr;
}

// A check item as Qt's own menu item is, with its state in the description.
class CheckItemInterface : public QAccessibleInterface, public QAccessibleActionInterface
{
public:
    explicit CheckItemInterface(QAction *item) : m_item(item) {}

    bool isValid() const override { return m_item && menuOf(m_item); }
    QObject *object() const override { return m_item; }
    QWindow *window() const override
    {
        QMenu *menu = menuOf(m_item);
        return menu ? menu->windowHandle() : nullptr;
    }
    QAccessibleInterface *parent() const override
    {
        return QAccessible::queryAccessibleInterface(menuOf(m_item));
    }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    QAccessible::Role role() const override { return QAccessible::MenuItem; }
    QRect rect() const override
    {
        QMenu *menu = menuOf(m_item);
        if (!menu)
            return {};
        const QRect r = menu->actionGeometry(m_item);
        // actionGeometry is in the menu's coordinates; shifting it by the menu's screen origin
        // gives screen coordinates.
        return r.translated(menu->mapToGlobal(QPoint(0, 0)));
    }
    QAccessible::State state() const override
    {
        QAccessible::State s;
        const QMenu *menu = menuOf(m_item);
        // The item counts as hidden whenever its menu is gone or closed, even if the action itself
        // is visible.
        s.invisible = !menu || !menu->isVisible() || !m_item->isVisible();
        s.focused = menu && menu->activeAction() == m_item;
        s.focusable = true;
        s.disabled = !m_item->isEnabled();
        s.checkable = true;
        s.checked = m_item->isChecked();
        return s;
    }
    QString text(QAccessible::Text t) const override
    {
        switch (t) {
        case QAccessible::Name:
            return Mnemonics::withoutMark(m_item->text());
        case QAccessible::Description: {
            const QStringList texts = m_item->property(TextsProperty).toStringList();
            // Index 0 holds the checked text and index 1 the unchecked one, in the order describe
            // stores them; value() gives an empty text when the property is missing or short.
            return texts.value(m_item->isChecked() ? 0 : 1);
        }
        case QAccessible::Accelerator:
            return m_item->shortcut().toString(QKeySequence::NativeText);
        default:
            return {};
        }
    }
    void setText(QAccessible::Text, const QString &) override {}
    void *interface_cast(QAccessible::InterfaceType type) override
    {
        // Only the action interface is offered, which is what lets a screen reader press the item.
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface *>(this)
                                                    : nullptr;
    }

    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString &name) override
    {
        // A disabled item ignores the press; trigger toggles a checkable action.
        if (name == pressAction() && m_item->isEnabled())
            m_item->trigger();
    }
    QStringList keyBindingsForAction(const QString &) const override { return {}; }

private:
    QPointer<QAction> m_item;
};

QAccessibleInterface *checkItemInterface(const QString &, QObject *object)
{
    auto *item = qobject_cast<QAction *>(object);
    // Any other object gets null and is left to Qt's own interfaces.
    if (!item || !item->property(TextsProperty).isValid())
        return nullptr;
    return new CheckItemInterface(item);
}

} // namespace

namespace CheckItemAccessibility {

void describe(QAction *item, const QString &checked, const QString &notChecked)
{
    // The function-local static runs the install once, however many items are described.
    static const bool installed = [] {
        QAccessible::installFactory(&checkItemInterface);
        return true;
    }();
    Q_UNUSED(installed);
    item->setProperty(TextsProperty, QStringList{checked, notChecked});
}

} // namespace CheckItemAccessibility
