/*
 * Ties the tab strip to the stacked panel of frames. Each new frame gets the next index, is stored
 * in FrameTable and is shown in a new tab tagged with that index. Switching tabs raises the tagged
 * frame and restarts a 10 ms single-shot timer, whose timeout focuses the frame's memo and emits
 * tabChanged. Closing a tab deletes its frame before removing the tab, and closing the only tab
 * just emits lastTabClosing.
 */
#include "ui/Workspace.h"

#include "shell/FrameBase.h"
#include "shell/MemoEditor.h"
#include "ui/TabStrip.h"

#include <QStackedWidget>
#include <QTimer>
#include <memory>

Workspace::Workspace(TabStrip *strip, QStackedWidget *panelFrames, QObject *parent)
    : QObject(parent), m_strip(strip), m_panel(panelFrames), m_tabChangedTimer(new QTimer(this))
{
    m_tabChangedTimer->setObjectName(QStringLiteral("TimerTabChanged"));
    m_tabChangedTimer->setSingleShot(true);
    m_tabChangedTimer->setInterval(10);
    connect(m_tabChangedTimer, &QTimer::timeout, this, [this] {
        if (FrameBase *f = currentFrame())
            f->memo()->setFocus();
        Q_EMIT tabChanged();
    });
    connect(m_strip->tabBar(), &QTabBar::currentChanged, this, &Workspace::activateTab);
    connect(m_strip->tabBar(), &QTabBar::tabCloseRequested, this, &Workspace::closeRequested);
}

void Workspace::addFrame(FrameBase *frame, const QString &newCaption)
{
    // Indices only grow, so a closed frame's slot stays empty for the rest of the run. For
    // example, after frames 1 to 3 exist and 2 is closed, the next frame gets 4.
    const int index = ++LastFrameIndex;
    m_currentFrameIndex = index;
    ++NewTabNumber;
    frame->setTag(index);
    FrameTable[index] = frame;
    m_panel->addWidget(frame);
    m_panel->setCurrentWidget(frame);
    const int tab = m_strip->addTab(newCaption + QLatin1Char(' ') + QString::number(NewTabNumber), index);
    m_strip->tabBar()->setCurrentIndex(tab);
    // Started here as well because the first tab becomes current while the strip's signals are
    // blocked, so activateTab never runs for it.
    m_tabChangedTimer->start();
}

FrameBase *Workspace::frame(int index) const
{
    // Slot 0 and out-of-range tags give null; a QPointer slot also reads null once its frame is
    // deleted.
    if (index <= 0 || index >= FrameTableSize)
        return nullptr;
    return FrameTable[index];
}

int Workspace::tabCount() const
{
    return m_strip->tabBar()->count();
}

QList<FrameBase *> Workspace::frames() const
{
    QList<FrameBase *> out;
    for (int i = 1; i <= LastFrameIndex; ++i)
        if (FrameTable[i])
            out.append(FrameTable[i]);
    return out;
}

void Workspace::showFrame(const FrameBase *shown)
{
    for (int index = 1; index <= LastFrameIndex; ++index) {
        if (shown && frame(index) == shown) {
            m_strip->tabBar()->setCurrentIndex(m_strip->indexOfFrame(index));
            return;
        }
    }
}

void Workspace::activateTab(int tabIndex)
{
    if (tabIndex < 0)
        return;
    const int tag = m_strip->frameIndexAt(tabIndex);
    if (tag <= 0 || !frame(tag))
        return;
    m_panel->setCurrentWidget(frame(tag));
    m_currentFrameIndex = tag;
    m_tabChangedTimer->start();
}

void Workspace::releaseFrame(int index)
{
    if (FrameBase *f = frame(index)) {
        m_panel->removeWidget(f);
        FrameTable[index] = nullptr;
        // Deletes the frame at the end of this scope, after it has left both the panel and the
        // table.
        std::unique_ptr<FrameBase> released(f);
    }
}

void Workspace::closeRequested(int tabIndex)
{
    if (tabCount() <= 1) {
        Q_EMIT lastTabClosing();
        return;
    }
    releaseFrame(m_strip->frameIndexAt(tabIndex));
    // The strip then activates the neighbour (right, or left for the last tab).
    m_strip->tabBar()->setSelectionBehaviorOnRemove(QTabBar::SelectRightTab);
    m_strip->tabBar()->removeTab(tabIndex);
}

bool Workspace::closeCurrentTab()
{
    if (tabCount() < 2)
        return false;
    const int tab = m_strip->indexOfFrame(m_currentFrameIndex);
    // If no tab carries the current index, nothing is closed, yet true is still returned.
    if (tab >= 0)
        closeRequested(tab);
    return true;
}
