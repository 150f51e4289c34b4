#include "ui/ClassicCommands.h"

#include "shell/FrameHost.h"
#include "shell/GeneralErrorHandler.h"
#include "speech/ClassicFrame.h"
#include "speech/ClassicRendering.h"
#include "speech/ClassicSpeech.h"
#include "speech/ClassicVoiceList.h"
#include "ui/MainMenu.h"

#include <QAction>
#include <QMenu>
#include <QPushButton>

ClassicCommands::ClassicCommands(FrameHost &host, EspeakEngine &engine, SystemShell &shell,
                                 const MainMenu &menu, QObject *parent)
    : QObject(parent), m_host(host), m_menu(menu), m_speech(new ClassicSpeech(host, this)),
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
    connectGuarded(menu.contextSpeak, &QAction::triggered, this, [this] { pressSpeakButton(); });
    connectGuarded(menu.editorMenu, &QMenu::aboutToShow, this, [this] { fitContextMenu(); });
}

void ClassicCommands::attach(ClassicFrame *frame)
{
    m_speech->attach(frame);
    m_voiceList->attach(frame);
    m_rendering->attach(frame);
}

void ClassicCommands::fitContextMenu()
{
    const bool classic = qobject_cast<ClassicFrame *>(m_host.currentFrame()) != nullptr;
    m_menu.contextSpeak->setVisible(classic);
    m_menu.contextSpeakSeparator->setVisible(classic);
}

void ClassicCommands::pressSpeakButton()
{
    if (auto *frame = qobject_cast<ClassicFrame *>(m_host.currentFrame()))
        frame->speakButton()->click();
}
