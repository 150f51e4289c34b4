#pragma once

#include <QObject>

class ClassicFrame;
class ClassicRendering;
class ClassicSpeech;
class ClassicVoiceList;
class EspeakEngine;
class FrameHost;
class ResumePlaces;
class SpeechMoves;
class StopAfter;
class SystemShell;
struct MainMenu;

// The Classic tabs' menu entries wired to their speaking (speech/ClassicSpeech), moving it
// about and stopping it early (SpeechMoves, StopAfter), the places where it stopped
// (ResumePlaces), voice lists (speech/ClassicVoiceList) and rendering to files
// (speech/ClassicRendering), with the shared voice the window hands out. UI thread only.
class ClassicCommands : public QObject
{
    Q_OBJECT
public:
    ClassicCommands(FrameHost &host, EspeakEngine &engine, SystemShell &shell, const MainMenu &menu,
                    const QString &settingsFolder, QObject *parent = nullptr);

    ClassicSpeech &speech() const { return *m_speech; }
    ClassicRendering &rendering() const { return *m_rendering; }
    ResumePlaces &resumePlaces() const { return *m_places; }
    // A new Classic tab speaks, lists voices and renders through these.
    void attach(ClassicFrame *frame);

private:
    void fitContextMenu();   // PopupMenu2Popup
    void pressSpeakButton(); // Speak1Click
    void connectSpeechMenu(const MainMenu &menu);

    FrameHost &m_host;
    const MainMenu &m_menu;
    ClassicSpeech *m_speech;
    SpeechMoves *m_moves;
    StopAfter *m_stopAfter;
    ResumePlaces *m_places;
    ClassicVoiceList *m_voiceList;
    ClassicRendering *m_rendering;
};
