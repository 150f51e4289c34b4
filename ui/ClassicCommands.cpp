/*
 * Builds the Classic-tab helpers once and wires the menu entries to them: speaking, moving through
 * the text, stopping early, resume places, voice lists and rendering to files. All of them share
 * one ClassicSpeech, and every helper is a child of this object. attach hands each new Classic
 * frame to the speech, moves, voice list and rendering helpers. The editor menu's Speak item and
 * its separator are shown only while the current tab is a Classic one.
 */
#include "ui/ClassicCommands.h"

#include "shell/FrameHost.h"
#include "shell/GeneralErrorHandler.h"
#include "speech/ClassicFrame.h"
#include "speech/ClassicRendering.h"
#include "speech/ClassicSpeech.h"
#include "speech/ClassicVoiceList.h"
#include "speech/ResumePlaces.h"
#include "speech/SpeechMoves.h"
#include "speech/StopAfter.h"
#include "ui/MainMenu.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>
#include <QPushButton>

using namespace std::chrono_literals;

// The helpers are built in the header's declaration order. m_speech comes first because the moves,
// stop-after, resume places and rendering helpers each take it by reference.
ClassicCommands::ClassicCommands(FrameHost &host, EspeakEngine &engine, SystemShell &shell,
                                 const MainMenu &menu, const QString &settingsFolder, QObject *parent)
    : QObject(parent), m_host(host), m_menu(menu), m_speech(new ClassicSpeech(host, this)),
      m_moves(new SpeechMoves(host, *m_speech, this)),
      m_stopAfter(new StopAfter(*m_speech, host.sharedVoice(), this)),
      m_places(new ResumePlaces(host, *m_speech, settingsFolder, this)),
      m_voiceList(new ClassicVoiceList(host, shell, this)),
      m_rendering(new ClassicRendering(host, engine, *m_speech, this))
{
    connectGuarded(menu.speak, &QAction::triggered, this, [this] { m_speech->speakAll(); });
    connectGuarded(menu.silence, &QAction::triggered, this, [this] { m_speech->insertSilence(); });
    // File > "Save as MP3..." (SaveasMP32) and "Save as WAV..." (SaveasWAV2) invoke the Save
    // button's items.
    connectGuarded(menu.saveMp3, &QAction::triggered, this,
                   [this] { m_rendering->saveMp3Action()->trigger(); });
    connectGuarded(menu.saveWav, &QAction::triggered, this,
                   [this] { m_rendering->saveWavAction()->trigger(); });
    // The editor menu's Speak clicks the current tab's own Speak button, so it does exactly what
    // that button does. It does nothing when the current tab is not Classic.
    connectGuarded(menu.contextSpeak, &QAction::triggered, this, [this] { pressSpeakButton(); });
    // Refitted each time the editor menu is about to open, since the current tab may have changed
    // kind since it last opened.
    connectGuarded(menu.editorMenu, &QMenu::aboutToShow, this, [this] { fitContextMenu(); });
    connectSpeechMenu(menu);
}

void ClassicCommands::connectSpeechMenu(const MainMenu &menu)
{
    // Lets each speech menu item below be connected through connectGuarded in one line.
    const auto command = [this](QAction *item, auto handler) {
        connectGuarded(item, &QAction::triggered, this, handler);
    };
    command(menu.speakFromCursor, [this] { m_speech->speakFromCursor(); });
    command(menu.previousSentence, [this] { m_moves->previousSentence(); });
    command(menu.nextSentence, [this] { m_moves->nextSentence(); });
    command(menu.previousParagraph, [this] { m_moves->previousParagraph(); });
    command(menu.nextParagraph, [this] { m_moves->nextParagraph(); });
    command(menu.stopAtEndOfText, [this] { m_stopAfter->setPoint(StopAfter::Point::EndOfText); });
    command(menu.stopAtEndOfSentence, [this] { m_stopAfter->setPoint(StopAfter::Point::Sentence); });
    command(menu.stopAtEndOfParagraph, [this] { m_stopAfter->setPoint(StopAfter::Point::Paragraph); });
    // 15min is a std::chrono minutes literal, handed to StopAfter as a duration.
    command(menu.stopAfter15, [this] { m_stopAfter->stopAfter(15min); });
    command(menu.stopAfter30, [this] { m_stopAfter->stopAfter(30min); });
    command(menu.stopAfter60, [this] { m_stopAfter->stopAfter(60min); });
    // Once the choice has stopped a speech, the menu shows speech running to the end again.
    connect(m_stopAfter, &StopAfter::reset, this, [item = menu.stopAtEndOfText] { item->setChecked(true); });
}

// The stop-after and resume-place helpers are not attached per frame; they work through the speech
// and the host given at construction.
void ClassicCommands::attach(ClassicFrame *frame)
{
    m_speech->attach(frame);
    m_moves->attach(frame);
    m_voiceList->attach(frame);
    m_rendering->attach(frame);
}

void ClassicCommands::fitContextMenu()
{
    // qobject_cast gives null when there is no current frame or the tab is of another kind, and
    // then the item and its separator are both hidden.
    const bool classic = qobject_cast<ClassicFrame *>(m_host.currentFrame()) != nullptr;
    m_menu.contextSpeak->setVisible(classic);
    m_menu.contextSpeakSeparator->setVisible(classic);
}

void ClassicCommands::pressSpeakButton()
{
    if (auto *frame = qobject_cast<ClassicFrame *>(m_host.currentFrame()))
        frame->speakButton()->click();
}
