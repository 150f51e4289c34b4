// Classic speech on the main window: the shared voice and the menu entries wired to the
// Classic tabs' speaking (speech/ClassicSpeech), voice lists (speech/ClassicVoiceList) and
// rendering to files (speech/ClassicRendering).
#include "platform/speech/SpVoice.h"
#include "shell/GeneralErrorHandler.h"
#include "speech/ClassicFrame.h"
#include "speech/ClassicRendering.h"
#include "speech/ClassicSpeech.h"
#include "speech/ClassicVoiceList.h"
#include "ui/TAppForm.h"

#include <QAction>
#include <QMenu>
#include <QPushButton>

void TAppForm::setUpSpeech()
{
    SpVoice1 = new SpVoice(m_ctx.engine, this);
    SpVoice1->setObjectName(QStringLiteral("SpVoice1"));
    m_speech = new ClassicSpeech(*this, this);
    m_voiceList = new ClassicVoiceList(*this, m_ctx.shell, this);
    m_rendering = new ClassicRendering(*this, m_ctx.engine, *m_speech, this);

    for (QAction *a : {m_menu.speak, m_menu.silence, m_menu.contextSpeak, m_menu.saveMp3, m_menu.saveWav})
        m_unbuilt.remove(a);
    m_menu.contextSpeak->setEnabled(true);
    connectGuarded(m_menu.speak, &QAction::triggered, this, [this] { m_speech->speakAll(); });
    connectGuarded(m_menu.silence, &QAction::triggered, this, [this] { m_speech->insertSilence(); });
    // File > "Save as MP3..." (SaveasMP32) and "Save as WAV..." (SaveasWAV2) invoke the Save
    // button's items.
    connectGuarded(m_menu.saveMp3, &QAction::triggered, this,
                   [this] { m_rendering->saveMp3Action()->trigger(); });
    connectGuarded(m_menu.saveWav, &QAction::triggered, this,
                   [this] { m_rendering->saveWavAction()->trigger(); });
    connectGuarded(m_menu.contextSpeak, &QAction::triggered, this, [this] { pressSpeakButton(); });
    connectGuarded(m_menu.editorMenu, &QMenu::aboutToShow, this, [this] { fitContextMenu(); });
}

void TAppForm::connectClassicSpeech(ClassicFrame *frame)
{
    m_speech->attach(frame);
    m_voiceList->attach(frame);
    m_rendering->attach(frame);
}

void TAppForm::fitContextMenu()
{
    const bool classic = qobject_cast<ClassicFrame *>(currentFrame()) != nullptr;
    m_menu.contextSpeak->setVisible(classic);
    m_menu.contextSpeakSeparator->setVisible(classic);
}

void TAppForm::pressSpeakButton()
{
    if (auto *frame = qobject_cast<ClassicFrame *>(currentFrame()))
        frame->speakButton()->click();
}
