/*
 * Speaks a text sentence by sentence through a voice host, asking for one sentence at a time and
 * only while less than a few seconds of sound wait to be heard. The audio of each sentence is
 * scaled by the gain and queued in the AudioFeeder; at the same time, Sentence and mouth events
 * are recorded at sample positions, and each feeder tick sends on those that have been played.
 * m_limit (every sentence at first, lowered by endBefore) bounds what is asked for and heard. The
 * end comes when every sentence before the limit is made and playback has reached its end.
 */
#include "platform/neural/NeuralUtterance.h"

#include "platform/speech/Respelling.h"

#include "platform/neural/LoudnessMouth.h"
#include "platform/neural/VoiceHostProcess.h"
#include "platform/speech/AudioBuffer.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace {

// Ask for the next sentence once less than this much audio waits to be heard.
constexpr int kAheadMs = 6000;
// The mouth follows the loudness in steps this long.
constexpr int kMouthMs = 50;

} // namespace

// m_placed has one entry per sentence, so that each Sentence event is recorded only once.
NeuralUtterance::NeuralUtterance(VoiceHostProcess &host, const QString &text, Settings settings,
                                 QObject *parent)
    : SpeechStream(parent), m_host(&host), m_settings(settings), m_sentences(splitSentences(text)),
      m_feeder(host.sampleRate()), m_playbackEnd(host.sampleRate()), m_placed(m_sentences.size(), false),
      m_limit(m_sentences.size())
{
    connect(&m_feeder, &AudioFeeder::ticked, this, &NeuralUtterance::onTick);
    connect(&host, &VoiceHostProcess::audio, this, &NeuralUtterance::onAudio);
    connect(&host, &VoiceHostProcess::sentenceDone, this, &NeuralUtterance::onSentenceDone);
    // Any failure of the host fails the utterance, whichever request it came from.
    connect(&host, &VoiceHostProcess::failed, this, [this](const QString &message) { fail(message); });
}

NeuralUtterance::~NeuralUtterance() = default;

void NeuralUtterance::start(bool paused)
{
    m_started = true;
    requestMore(); // the voice makes the first sentence while the sink connects
    m_feeder.start(paused);
}

void NeuralUtterance::pause()
{
    if (m_started && !m_over)
        m_feeder.suspend();
}

void NeuralUtterance::resume()
{
    if (!m_started || m_over)
        return;
    m_playbackEnd.resumed();
    m_feeder.resume();
}

void NeuralUtterance::cancel()
{
    m_over = true;
    if (m_host)
        disconnect(m_host, nullptr, this, nullptr); // what it still makes for us goes nowhere
    m_feeder.stop();
}

void NeuralUtterance::requestMore()
{
    // Only one sentence is in flight at a time: the next is asked for after the host reports the
    // current one done.
    if (m_over || !m_host || !m_asked.isEmpty() || m_next >= m_limit)
        return;
    const std::int64_t ahead = m_feeder.samplesQueued() - m_feeder.samplesPlayed();
    // Example: at 22050 samples a second, no new sentence is asked for while 132300 or more
    // samples wait to be played.
    if (ahead >= std::int64_t(m_host->sampleRate()) * kAheadMs / 1000)
        return;
    const TextSentence &sentence = m_sentences[m_next];
    try {
        // The ticket returned by the host is mapped to the sentence index, so that audio and done
        // signals can be matched back to the sentence.
        m_asked.insert(m_host->speak({Pronunciation::respelled(m_settings.dictionary, sentence.text),
                                      m_settings.speed, 0}),
                       m_next);
    } catch (const std::exception &e) {
        fail(QString::fromUtf8(e.what()));
        return;
    }
    // m_next advances only once the request succeeded.
    ++m_next;
}

void NeuralUtterance::placeSentence(std::size_t index)
{
    if (m_placed[index])
        return;
    m_placed[index] = true;
    const TextSentence &s = m_sentences[index];
    SpeechEvent event;
    event.kind = SpeechEvent::Kind::Sentence;
    event.position = s.position;
    event.length = s.length;
    // Placed at the current end of the queue, which is where the next appended sample goes, so the
    // event is sent when playback reaches the sentence's first sound.
    m_events.add(m_feeder.samplesQueued(), {event});
}

void NeuralUtterance::onAudio(int ticket, const std::vector<int16_t> &samples)
{
    const auto asked = m_asked.constFind(ticket);
    // Audio for a sentence at or beyond a lowered limit is dropped.
    if (m_over || asked == m_asked.constEnd() || *asked >= m_limit)
        return;
    placeSentence(*asked); // at its first sound
    // Placed before the append, because it reads the end of the queue as the chunk's first sample.
    placeMouth(samples);
    const float gain = std::clamp(m_settings.gain, 0.0f, 1.0f);
    if (gain >= 1.0f) {
        m_feeder.append(samples);
        return;
    }
    std::vector<int16_t> quieter(samples.size());
    std::transform(samples.begin(), samples.end(), quieter.begin(),
                   [gain](int16_t s) { return int16_t(std::lround(float(s) * gain)); });
    m_feeder.append(quieter);
}

void NeuralUtterance::placeMouth(const std::vector<int16_t> &samples)
{
    // Example: at 22050 samples a second, one mouth shape per 1102 samples.
    const std::size_t window = std::size_t(m_host->sampleRate()) * kMouthMs / 1000;
    const std::int64_t first = m_feeder.samplesQueued();
    std::vector<SpeechEvent> events;
    // m_mouth carries the last shape over from chunk to chunk, so no change is reported at a
    // boundary where the shape stays the same.
    for (const LoudnessMouth::Change &change :
         LoudnessMouth::follow(samples.data(), samples.size(), window, m_mouth)) {
        SpeechEvent event;
        event.kind = SpeechEvent::Kind::Viseme;
        event.viseme = change.viseme;
        event.sample = std::int64_t(change.sample);
        events.push_back(event);
        m_mouth = change.viseme;
    }
    // The offsets from follow() count from the start of this chunk; first is where that chunk
    // starts in the queue.
    m_events.add(first, events);
}

void NeuralUtterance::onSentenceDone(int ticket)
{
    const auto asked = m_asked.constFind(ticket);
    if (m_over || asked == m_asked.constEnd())
        return;
    if (*asked < m_limit)
        placeSentence(*asked); // a sentence without sound is heard where it would have begun
    m_asked.erase(asked);
    // m_made is compared with m_limit in onTick to tell whether anything more can come.
    ++m_made; // sentences are made in order: all before the limit are made once it is reached
    requestMore();
    // Checked at once, in case this was the last sentence and playback already ended.
    onTick();
}

void NeuralUtterance::onTick()
{
    // No events are sent while paused, so none run ahead of what is heard.
    if (m_over || !m_started || m_feeder.isSuspended())
        return;
    if (const QString failure = m_feeder.failure(); !failure.isEmpty()) {
        fail(failure);
        return;
    }
    m_events.dispatchUpTo(m_feeder.samplesPlayed(), [this](const SpeechEvent &e) {
        if (e.kind == SpeechEvent::Kind::Sentence)
            m_lastHeardPosition = e.position;
        Q_EMIT progress(e);
        return !m_over; // a receiver may have cut us off
    });
    if (m_over)
        return;
    requestMore();
    if (m_playbackEnd.reached(m_feeder, m_made >= m_limit))
        finish();
}

void NeuralUtterance::endBefore(int position)
{
    // The limit only ever moves earlier: an index at or past the current limit changes nothing.
    const auto first = std::find_if(m_sentences.begin(), m_sentences.end(),
                                    [position](const TextSentence &s) { return s.position >= position; });
    const std::size_t index = std::size_t(first - m_sentences.begin());
    if (m_over || index >= m_limit)
        return;
    m_limit = index;
    // A sentence not yet placed needs nothing more, because the lower limit keeps its audio out.
    if (m_placed[index]) {
        // Its sound is queued already: it goes, and what follows it, from its start on (or
        // from now, when it is being heard).
        const std::optional<std::int64_t> start = m_events.firstSampleAt(m_sentences[index].position);
        const std::int64_t end =
            m_lastHeardPosition >= m_sentences[index].position || !start ? m_feeder.samplesPlayed() : *start;
        m_events.dropFrom(end);
        SpeechEvent closed;
        closed.kind = SpeechEvent::Kind::Viseme;
        m_events.add(end, {closed});
        m_mouth = LoudnessMouth::Closed;
        // The audio queued after the cut is dropped, where the events were dropped, and a closed
        // mouth is placed at the cut.
        m_feeder.buffer()->endAt(end);
    }
    // Checked at once, so an utterance cut at the current point can finish now.
    onTick();
}

void NeuralUtterance::fail(const QString &message)
{
    // Fails at most once, and never after a cancel or a finish.
    if (m_over)
        return;
    cancel();
    Q_EMIT failed(message);
}

void NeuralUtterance::finish()
{
    // Every recorded event is sent, even ones past the last played sample; a receiver that cancels
    // stops it.
    m_events.dispatchUpTo(INT64_MAX, [this](const SpeechEvent &e) {
        Q_EMIT progress(e);
        return !m_over;
    });
    if (m_over)
        return;
    if (m_mouth != LoudnessMouth::Closed) {
        // The mouth closes with the last sound, however loud that was.
        SpeechEvent closed;
        closed.kind = SpeechEvent::Kind::Viseme;
        closed.viseme = LoudnessMouth::Closed;
        m_mouth = LoudnessMouth::Closed;
        // Sent directly rather than recorded, because playback is over; a receiver may cancel here
        // too, so m_over is checked again.
        Q_EMIT progress(closed);
        if (m_over)
            return;
    }
    m_over = true;
    if (m_host)
        disconnect(m_host, nullptr, this, nullptr);
    m_feeder.stop();
    Q_EMIT finished();
}
