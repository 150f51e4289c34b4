/*
 * Installs the window's shortcuts for the menu, for stepping through tabs and for cycling the
 * focus between the window's parts, and adds the keyboard context menu. stepTab wraps around the
 * tab bar and does nothing while a batch run holds the tabs. stepPane rebuilds the list of parts
 * on each press, takes the first control of each part that Tab can reach, finds the part that
 * holds the focus, and moves to the next or previous one.
 */
#include "ui/KeyboardNavigation.h"

#include "shell/FrameBase.h"
#include "shell/KeyboardContextMenu.h"
#include "shell/MemoEditor.h"
#include "ui/TabStrip.h"
#include "ui/Workspace.h"

#include <QApplication>
#include <QMainWindow>
#include <QMenuBar>
#include <QShortcut>

namespace {

// A null root or widget is never inside, so a null "without" excludes nothing.
bool inside(const QWidget *root, const QWidget *w)
{
    return root && w && (w == root || root->isAncestorOf(w));
}

// The first control of root, in Tab order, that takes the focus by Tab now.
QWidget *firstControl(QWidget *root, const QWidget *without)
{
    // Follows the focus chain from root all the way round. A widget with a focus proxy is skipped,
    // but the proxy itself can be reached.
    QWidget *w = root;
    do {
        if (inside(root, w) && !inside(without, w) && (w->focusPolicy() & Qt::TabFocus) && w->isVisible() &&
            w->isEnabled() && !w->focusProxy())
            return w;
        // The chain is circular; the walk ends when it comes back to root or hits a null.
        w = w->nextInFocusChain();
    } while (w && w != root);
    return nullptr;
}

} // namespace

KeyboardNavigation::KeyboardNavigation(Context context) : QObject(context.window), m_ctx(std::move(context))
{
    QMainWindow *window = m_ctx.window;
    // Each shortcut is a child of the window with QShortcut's default window context, so it fires
    // only while the main window is active.
    const auto bind = [this, window](QKeySequence keys, auto handler) {
        auto *shortcut = new QShortcut(keys, window);
        connect(shortcut, &QShortcut::activated, this, handler);
    };
    bind(QKeySequence(Qt::Key_F10), [window] {
        QMenuBar *bar = window->menuBar();
        // With no menus in the bar, F10 does nothing.
        if (!bar->actions().isEmpty())
            bar->setActiveAction(bar->actions().constFirst());
    });
    for (const auto &[keys, step] : {std::pair{QKeySequence(Qt::CTRL | Qt::Key_PageDown), 1},
                                     std::pair{QKeySequence(Qt::CTRL | Qt::Key_Tab), 1},
                                     std::pair{QKeySequence(Qt::CTRL | Qt::Key_PageUp), -1},
                                     std::pair{QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Tab), -1},
                                     std::pair{QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab), -1}})
        bind(keys, [this, step = step] { stepTab(step); });
    bind(QKeySequence(Qt::Key_F6), [this] { stepPane(1); });
    bind(QKeySequence(Qt::SHIFT | Qt::Key_F6), [this] { stepPane(-1); });
    KeyboardContextMenu::install(window);
}

void KeyboardNavigation::stepTab(int step)
{
    QTabBar *bar = m_ctx.strip->tabBar();
    // This needs more than one tab and no batch run. For example, with 3 tabs, current 0 and step
    // -1: (0 - 1 + 3) % 3 = 2, the last tab.
    if (bar->count() > 1 && !m_ctx.tabsHeld())
        bar->setCurrentIndex((bar->currentIndex() + step + bar->count()) % bar->count());
}

QList<KeyboardNavigation::Pane> KeyboardNavigation::panes() const
{
    QList<Pane> out;
    for (QWidget *page : m_ctx.keyPages())
        out.append({page});
    out.append({m_ctx.strip});
    // The editor is one part and the frame without its editor is the next, so F6 goes from the
    // editor to the controls below it.
    if (FrameBase *frame = m_ctx.workspace.currentFrame()) {
        out.append({frame->memo()});
        out.append({frame, frame->memo()});
    }
    if (QWidget *popup = m_ctx.notification())
        out.append({popup});
    return out;
}

void KeyboardNavigation::stepPane(int step)
{
    QList<QWidget *> targets;
    int current = -1;
    int editor = 0; // from outside every part (the menu bar, nothing), F6 goes to the editor
    const QWidget *focus = QApplication::focusWidget();
    for (const Pane &pane : panes()) {
        // Parts with nothing focusable are dropped, so indices count targets, not panes.
        QWidget *target = firstControl(pane.root, pane.without);
        if (!target)
            continue;
        if (inside(pane.root, focus) && !inside(pane.without, focus))
            current = int(targets.size());
        if (qobject_cast<MemoEditor *>(pane.root))
            editor = int(targets.size());
        targets.append(target);
    }
    if (targets.isEmpty())
        return;
    const int count = int(targets.size());
    // For example, with 4 targets, current 3 and step 1, the next is 0. When the focus is outside
    // every part, the editor's target is chosen, or the first target if there is no editor.
    const int next = current < 0 ? editor : (current + step + count) % count;
    QWidget *target = targets[next];
    // A part in a window of its own (the popup) takes the keyboard with its window.
    if (!target->isActiveWindow())
        target->window()->activateWindow();
    // The reason tells the target it was reached as if by Tab or Shift+Tab.
    target->setFocus(step > 0 ? Qt::TabFocusReason : Qt::BacktabFocusReason);
}
