// Classic speech on the main window: the shared voice and the menu entries wired to the
// Classic tabs' speaking (speech/ClassicSpeech) and voice lists (speech/ClassicVoiceList).
#include "app/shell/GeneralErrorHandler.h"
#include "app/ui/TAppForm.h"
#include "platform/speech/SpVoice.h"
#include "speech/ClassicFrame.h"
#include "speech/ClassicSpeech.h"
#include "speech/ClassicVoiceList.h"

#include <QAction>
#include <QMenu>
#include <QPushButton>

// Creates the program's single voice and the two helpers for Classic tabs, all parented to the
// window. Each frame is then joined to the helpers through connectClassicSpeech.
void TAppForm::setUpSpeech()
{
    SpVoice1 = new SpVoice(m_ctx.engine, this);
    SpVoice1->setObjectName(QStringLiteral("SpVoice1"));
    m_speech = new ClassicSpeech(*this, this);
    m_voiceList = new ClassicVoiceList(*this, m_ctx.shell, this);

    // Taking these actions out of m_unbuilt marks them as having real handlers.
    for (QAction *a : {m_menu.speak, m_menu.silence, m_menu.contextSpeak})
        m_unbuilt.remove(a);
    m_menu.contextSpeak->setEnabled(true);
    connectGuarded(m_menu.speak, &QAction::triggered, this, [this] { m_speech->speakAll(); });
    connectGuarded(m_menu.silence, &QAction::triggered, this, [this] { m_speech->insertSilence(); });
    connectGuarded(m_menu.contextSpeak, &QAction::triggered, this, [this] { pressSpeakButton(); });
    // The menu is refitted each time it opens, because the current tab may have changed kind.
    connectGuarded(m_menu.editorMenu, &QMenu::aboutToShow, this, [this] { fitContextMenu(); });
}

void TAppForm::connectClassicSpeech(ClassicFrame *frame)
{
    // Both helpers must be attached for a frame to speak and to list voices.
    m_speech->attach(frame);
    m_voiceList->attach(frame);
}

void TAppForm::fitContextMenu()
{
    // Speak and its separator show only while the current frame is a Classic tab.
    const bool classic = qobject_cast<ClassicFrame *>(currentFrame()) != nullptr;
    m_menu.contextSpeak->setVisible(classic);
    m_menu.contextSpeakSeparator->setVisible(classic);
}

void TAppForm::pressSpeakButton()
{
    // Clicking the frame's own button takes the same path as the button. Nothing happens on other
    // tabs.
    if (auto *frame = qobject_cast<ClassicFrame *>(currentFrame()))
        frame->speakButton()->click();
}
