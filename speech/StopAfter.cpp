/*
 * Keeps the stopping point chosen for Classic speech and applies it by calling the voice's
 * endBefore with a markup position: again at every Sentence event, and at once for the sentence
 * under way when the point is set. EndStream resets the choice only if it was applied; m_cutOff
 * lets the EndStream of speech replaced by a new one pass without a reset.
 */
#include "speech/StopAfter.h"

#include "platform/speech/SpVoice.h"
#include "shell/GeneralErrorHandler.h"
#include "shell/MemoEditor.h"
#include "speech/ClassicSpeech.h"
#include "speech/TextUnits.h"

StopAfter::StopAfter(ClassicSpeech &speech, SpVoice &voice, QObject *parent)
    : QObject(parent), m_speech(speech), m_voice(voice)
{
    m_timer.setSingleShot(true);
    connectGuarded(&m_timer, &QTimer::timeout, this, [this] { timeUp(); });
    connectGuarded(&voice, &SpVoice::Sentence, this,
                   [this](int position, int length) { apply(position, length); });
    connectGuarded(&voice, &SpVoice::EndStream, this, [this] { speechEnded(); });
    connect(&speech, &ClassicSpeech::speechStarting, this, [this] {
        if (m_voice.isSpeaking())
            ++m_cutOff;
    });
}

void StopAfter::setPoint(Point point)
{
    m_timer.stop();
    m_point = point;
    const SpVoiceStatus status = m_voice.Status();
    if (point != Point::EndOfText && status.speaking)
        apply(status.InputSentencePosition, status.InputSentenceLength);
}

void StopAfter::stopAfter(std::chrono::milliseconds delay)
{
    // setPoint stops the timer, so the timer must start after it.
    setPoint(Point::EndOfText);
    m_timer.start(delay);
}

void StopAfter::timeUp()
{
    // Still speaking: end after the current sentence; otherwise there is nothing to cut, so the
    // choice resets.
    if (m_voice.isSpeaking())
        setPoint(Point::Sentence);
    else
        backToEndOfText();
}

void StopAfter::apply(int sentencePosition, int sentenceLength)
{
    int end = sentencePosition + sentenceLength;
    if (m_point == Point::Paragraph) {
        const MemoEditor *memo = m_speech.spokenEditor();
        if (!memo)
            return;
        const int paragraphEnd =
            TextUnits::paragraphEnd(*memo->document(), m_speech.editorPosition(sentencePosition));
        end = m_speech.markupPosition(paragraphEnd);
    } else if (m_point != Point::Sentence) {
        return;
    }
    m_voice.endBefore(end);
    m_applied = true;
}

void StopAfter::speechEnded()
{
    // Example: speech A runs and B starts, so m_cutOff becomes 1; A's EndStream brings it back to
    // 0, and B's EndStream resets the choice.
    if (m_cutOff > 0) {
        --m_cutOff; // a new speech took its place and goes on with the choice
        return;
    }
    if (m_applied)
        backToEndOfText();
}

void StopAfter::backToEndOfText()
{
    m_applied = false;
    m_point = Point::EndOfText;
    Q_EMIT reset();
}
