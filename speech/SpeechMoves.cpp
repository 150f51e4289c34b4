#include "speech/SpeechMoves.h"

#include "platform/speech/SpVoice.h"
#include "shell/FrameHost.h"
#include "shell/GeneralErrorHandler.h"
#include "shell/MemoEditor.h"
#include "speech/ClassicFrame.h"
#include "speech/ClassicSpeech.h"
#include "speech/TextUnits.h"

#include <QMouseEvent>
#include <climits>

SpeechMoves::SpeechMoves(FrameHost &host, ClassicSpeech &speech, QObject *parent)
    : QObject(parent), m_host(host), m_speech(speech), m_voice(host.sharedVoice())
{
}

void SpeechMoves::attach(ClassicFrame *frame)
{
    frame->memo()->viewport()->installEventFilter(this);
}

bool SpeechMoves::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::MouseButtonDblClick || !m_voice.isSpeaking())
        return false;
    const FrameBase *frame = m_host.currentFrame();
    MemoEditor *memo = frame ? frame->memo() : nullptr;
    if (!memo || memo->viewport() != watched)
        return false;
    // The editor goes on to select the word; the voice is already there.
    const int position =
        memo->cursorForPosition(static_cast<QMouseEvent *>(event)->position().toPoint()).position();
    guarded([&] { m_speech.speakFrom(position); });
    return false;
}

void SpeechMoves::bySentences(int count)
{
    if (!m_voice.isSpeaking())
        return;
    m_voice.Skip(QStringLiteral("Sentence"), count);
    m_speech.showVoicePlace();
}

void SpeechMoves::byParagraph(int direction)
{
    const MemoEditor *memo = m_speech.spokenEditor();
    if (!m_voice.isSpeaking() || !memo)
        return;
    const QTextDocument &document = *memo->document();
    // The word being heard; before the first one, the start of what is spoken.
    const int heard = std::max(m_voice.Status().InputWordPosition, m_speech.markupPrefixLength());
    const int here = m_speech.editorPosition(heard);
    const int target = direction > 0 ? TextUnits::nextParagraphStart(document, here)
                                     : TextUnits::previousParagraphStart(document, here);
    // Past the last paragraph speech ends; before the spoken text it starts that again.
    m_voice.moveTo(target < 0 ? INT_MAX
                              : std::max(m_speech.markupPosition(target), m_speech.markupPrefixLength()));
    m_speech.showVoicePlace();
}
