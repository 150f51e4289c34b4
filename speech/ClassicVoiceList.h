#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

class ClassicFrame;
class FrameHost;
class QTimer;
class SystemShell;

// The Classic tabs' voice lists (cbVoices): a new tab's list is filled once the tab is on
// screen, with the remembered "Engine" chosen; a pick by the user is remembered; the
// "Add" button offers the page about installing more voices. When the shared voice's
// list changes (neural voices checked, added or removed), the filled lists are filled
// again, each keeping its choice, or taking the remembered voice once it is there.
// UI thread only.
class ClassicVoiceList : public QObject
{
    Q_OBJECT
public:
    ClassicVoiceList(FrameHost &host, SystemShell &shell, QObject *parent = nullptr);

    // Wires a new Classic tab's voice list and "Add" button; its list fills shortly.
    void attach(ClassicFrame *frame);

private:
    void fillCurrentList(); // TimerVoicesInitializeTimer
    void fillAgain();
    void showPitchFor(ClassicFrame *frame);
    void remember(ClassicFrame *frame); // cbVoicesChange
    void offerMoreVoices();             // Button4Click

    FrameHost &m_host;
    SystemShell &m_shell;
    QTimer *TimerVoicesInitialize;
    QList<QPointer<ClassicFrame>> m_frames;
};
