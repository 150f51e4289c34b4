/*
 * Loads the pronunciation dictionaries and shares them with Classic speech, with cloud respelling
 * and with the dictionary window. Each lookup is keyed by the document file that the editor holds,
 * as reported by the opener.
 */
#include "ui/PronunciationCommands.h"

#include "opener/DocumentOpener.h"
#include "platform/speech/Respelling.h"
#include "shell/FrameBase.h"
#include "shell/FrameHost.h"
#include "shell/GeneralErrorHandler.h"
#include "shell/MemoEditor.h"
#include "speech/ClassicSpeech.h"
#include "speech/DictionaryWindow.h"
#include "speech/PronunciationDictionaries.h"
#include "ui/MainMenu.h"

#include <QAction>

// m_ctx is declared before m_dictionaries, so its settingsFolder is already moved in when the
// dictionaries are created. The dictionaries are parented to this object.
PronunciationCommands::PronunciationCommands(Context context, const MainMenu &menu, QObject *parent)
    : QObject(parent), m_ctx(std::move(context)),
      m_dictionaries(new PronunciationDictionaries(m_ctx.settingsFolder, this))
{
    // The callback looks up the editor's document every time it runs, so a document opened later
    // still gets its own matcher.
    m_ctx.speech.setPronunciation([this](const QPlainTextEdit *editor) {
        return m_dictionaries->matcherFor(m_ctx.opener.documentFile(editor));
    });
    connectGuarded(menu.dictionary, &QAction::triggered, this, [this] { showWindow(); });
}

PronunciationCommands::~PronunciationCommands() = default;

QString PronunciationCommands::currentDocument() const
{
    const FrameBase *frame = m_ctx.host.currentFrame();
    return frame ? m_ctx.opener.documentFile(frame->memo()) : QString();
}

QString PronunciationCommands::respelled(const QPlainTextEdit *editor, const QString &text) const
{
    return Pronunciation::respelled(m_dictionaries->matcherFor(m_ctx.opener.documentFile(editor)), text);
}

void PronunciationCommands::showWindow()
{
    // The window is built on first use. Its lambda asks for the current document on every call
    // instead of keeping a fixed one.
    if (!m_window)
        m_window = std::make_unique<DictionaryWindow>(
            DictionaryWindow::Context{m_ctx.host, m_ctx.engine, m_ctx.speech, *m_dictionaries,
                                      [this] { return currentDocument(); }},
            m_ctx.host.dialogParent());
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
}
