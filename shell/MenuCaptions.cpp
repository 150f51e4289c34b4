/*
 * Tags each menu action with its object name and two dynamic properties: its marked English
 * caption and whether it stays fixed. translate reads the tags back for each action of a menu, in
 * order, and builds one caption per action, with an empty one for each separator. It passes the
 * list to Mnemonics::unique, sets each action's text from the result at the same index, and then
 * recurses into submenus. Each menu is made unique on its own, so two menus may share a mnemonic.
 */
#include "shell/MenuCaptions.h"

#include "core/Mnemonics.h"
#include "core/TextCatalogue.h"
#include "shell/CheckItemAccessibility.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

namespace {

// Names of dynamic QObject properties set on each tagged action.
const char *const EnglishProperty = "englishCaption";
const char *const FixedProperty = "fixedCaption";

void mark(QAction *item, const char *name, const QString &caption, bool fixed)
{
    item->setObjectName(QString::fromLatin1(name));
    item->setProperty(EnglishProperty, caption);
    item->setProperty(FixedProperty, fixed);
}

} // namespace

namespace MenuCaptions {

QAction *addItem(QMenu *menu, const char *name, UiText caption)
{
    const QString english = QString::fromUtf8(caption.english);
    QAction *item = menu->addAction(english);
    mark(item, name, english, false);
    return item;
}

QMenu *addMenu(QMenu *menu, const char *name, UiText caption)
{
    const QString english = QString::fromUtf8(caption.english);
    QMenu *sub = menu->addMenu(english);
    // The submenu and its menu action both carry the name.
    sub->setObjectName(QString::fromLatin1(name));
    mark(sub->menuAction(), name, english, false);
    return sub;
}

QMenu *addMenu(QMenuBar *bar, const char *name, UiText caption)
{
    const QString english = QString::fromUtf8(caption.english);
    QMenu *menu = bar->addMenu(english);
    menu->setObjectName(QString::fromLatin1(name));
    mark(menu->menuAction(), name, english, false);
    return menu;
}

QAction *addFixedItem(QMenu *menu, const char *name, const char *caption)
{
    const QString text = QString::fromUtf8(caption);
    QAction *item = menu->addAction(text);
    mark(item, name, text, true);
    return item;
}

// Gives an empty string for an action that was never tagged, because the property is unset.
QString englishCaption(const QAction *item)
{
    return item->property(EnglishProperty).toString();
}

bool isFixed(const QAction *item)
{
    // Gives false for an untagged action.
    return item->property(FixedProperty).toBool();
}

void translate(QWidget *menuOrBar, const TextCatalogue &catalogue)
{
    const QList<QAction *> items = menuOrBar->actions();
    QStringList captions;
    captions.reserve(items.size());
    for (const QAction *item : items) {
        const QString english = englishCaption(item);
        // Separators hold an empty place so that captions stays aligned by index with items.
        if (item->isSeparator())
            captions.append(QString());
        else if (english.isEmpty())
            captions.append(item->text());
        else
            captions.append(isFixed(item) ? english : Mnemonics::translated(catalogue, english));
    }
    // unique[i] is read below for each non-separator index, so this relies on one result per
    // caption, in the same order.
    const QStringList unique = Mnemonics::unique(captions);
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (items[i]->isSeparator())
            continue;
        items[i]->setText(unique[i]);
        // The spoken states "checked" and "not checked" come from the same catalogue as the
        // captions.
        if (items[i]->isCheckable())
            CheckItemAccessibility::describe(items[i], catalogue.translate("checked"),
                                             catalogue.translate("not checked"));
        // Each submenu gets its own pass, so its mnemonics are unique only among its own items.
        if (QMenu *sub = items[i]->menu())
            translate(sub, catalogue);
    }
}

} // namespace MenuCaptions
