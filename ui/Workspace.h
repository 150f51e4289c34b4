#pragma once

#include <QObject>
#include <QPointer>
#include <array>

class FrameBase;
class QStackedWidget;
class QTimer;
class TabStrip;

// The tabs and their frames. Each tab shows one frame, kept in FrameTable under the
// tab's tag; indices are handed out once per run and never reused. Commands act on
// the frame at CurrentFrameIndex.
class Workspace : public QObject
{
    Q_OBJECT
public:
    static constexpr int FrameTableSize = 10000;

    Workspace(TabStrip *strip, QStackedWidget *panelFrames, QObject *parent = nullptr);

    // Whether another tab can be created this run (slot 0 is never used).
    bool canCreateFrame() const { return LastFrameIndex < FrameTableSize - 1; }
    // Takes the next index, shows the frame in a new active tab captioned
    // caption + " " + the next tab number. The caller checks canCreateFrame().
    void addFrame(FrameBase *frame, const QString &newCaption);

    FrameBase *frame(int index) const;
    // The index of the active tab's frame; 0 before the first tab.
    int CurrentFrameIndex() const { return m_currentFrameIndex; }
    FrameBase *currentFrame() const { return frame(m_currentFrameIndex); }
    int tabCount() const;
    // Every frame in the table, in index order.
    QList<FrameBase *> frames() const;

    // Makes the frame's tab the current one.
    void showFrame(const FrameBase *frame);

    // Releases the current tab's frame; false when fewer than two tabs exist (the
    // caller then ends the program).
    bool closeCurrentTab();

    int LastFrameIndex = 0;
    int NewTabNumber = 0;

Q_SIGNALS:
    // After every tab change or creation, once the tab-change timer has run.
    void tabChanged();
    // The only tab's close button was pressed: the program ends.
    void lastTabClosing();

private:
    void activateTab(int tabIndex);
    void closeRequested(int tabIndex);
    void releaseFrame(int index);

    int m_currentFrameIndex = 0;
    TabStrip *m_strip;
    QStackedWidget *m_panel;
    QTimer *m_tabChangedTimer; // TimerTabChanged
    std::array<QPointer<FrameBase>, FrameTableSize> FrameTable;
};
