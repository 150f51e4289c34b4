#pragma once

#include <QObject>

class ClassicFrame;
class ClassicRendering;
class ClassicSpeech;
class ClassicVoiceList;
class EspeakEngine;
class FrameHost;
class SystemShell;
struct MainMenu;

// The Classic tabs' menu entries wired to their speaking (speech/ClassicSpeech), voice lists
// (speech/ClassicVoiceList) and rendering to files (speech/ClassicRendering), with the shared
// voice the window hands out. UI thread only.
class ClassicCommands : public QObject
{
    Q_OBJECT
public:
    ClassicCommands(FrameHost &host, EspeakEngine &engine, SystemShell &shell, const MainMenu &menu,
                    QObject *parent = nullptr);

    ClassicSpeech &speech() const { return *m_speech; }
    ClassicRendering &rendering() const { return *m_rendering; }
    // A new Classic tab speaks, lists voices and renders through these.
    void attach(ClassicFrame *frame);

private:
    void fitContextMenu();   // PopupMenu2Popup
    void pressSpeakButton(); // Speak1Click

    FrameHost &m_host;
    const MainMenu &m_menu;
    ClassicSpeech *m_speech;
    ClassicVoiceList *m_voiceList;
    ClassicRendering *m_rendering;
};
