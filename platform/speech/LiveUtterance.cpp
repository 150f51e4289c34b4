#include "platform/speech/LiveUtterance.h"

#include "platform/speech/EspeakEngine.h"
#include "platform/speech/SapiMarkup.h"

#include <QCoreApplication>
#include <QPointer>

namespace {
// Synthesize the next piece once less than this much audio is waiting to be heard. The
// audio goes straight from the engine to the audio thread, so this also is how long the
// UI thread may be busy without the sound running dry.
constexpr int kAheadMs = 3000;
} // namespace

struct LiveUtterance::Shared
{
    Shared(UtteranceText t, std::shared_ptr<AudioBuffer> b, const std::vector<EspeakVoiceInfo> &installed)
        : text(std::move(t)), buffer(std::move(b)), voices{text.voiceId, installed}, synthesis(text)
    {
    }
    const UtteranceText text;
    const std::shared_ptr<AudioBuffer> buffer;
    MarkupVoices voices;                      // for the reader
    std::unique_ptr<SapiMarkupReader> reader; // made and used on the worker only
    PieceSynthesis synthesis;
    std::atomic<bool> cancelled{false};
};

LiveUtterance::LiveUtterance(EspeakEngine &engine, UtteranceText text, int startPosition, QObject *parent)
    : SpeechStream(parent), m_engine(engine), m_startPosition(std::max(startPosition, 0)),
      m_feeder(engine.sampleRate()), m_playbackEnd(engine.sampleRate()),
      m_shared(std::make_shared<Shared>(std::move(text), m_feeder.buffer(), engine.voices()))
{
    connect(&m_feeder, &AudioFeeder::ticked, this, &LiveUtterance::onTick);
}

LiveUtterance::~LiveUtterance()
{
    m_shared->cancelled = true;
}

const UtteranceText &LiveUtterance::text() const
{
    return m_shared->text;
}

void LiveUtterance::start(bool paused)
{
    m_started = true;
    requestPiece(); // the synthesis overlaps the sink's connection
    m_feeder.start(paused);
}

void LiveUtterance::pause()
{
    if (m_started && !m_over)
        m_feeder.suspend();
}

void LiveUtterance::resume()
{
    if (!m_started || m_over)
        return;
    m_playbackEnd.resumed();
    m_feeder.resume();
}

void LiveUtterance::cancel()
{
    m_over = true;
    m_shared->cancelled = true;
    m_feeder.stop();
}

void LiveUtterance::requestPiece()
{
    if (m_requested || m_synthDone || m_over)
        return;
    m_requested = true;
    const int chars = m_feeder.samplesQueued() == 0 ? kFirstPieceChars : kPieceChars;
    m_engine.post([shared = m_shared, self = QPointer<LiveUtterance>(this), chars,
                   start = m_startPosition](EspeakSynthesizer &synth) {
        if (shared->cancelled)
            return;
        if (!shared->reader) {
            shared->reader = std::make_unique<SapiMarkupReader>(
                shared->text.text, shared->text.isXml, std::move(shared->voices), shared->text.dictionary);
            shared->reader->skipTo(start);
        }
        auto piece = std::make_shared<SynthesizedPiece>();
        if (!shared->reader->atEnd())
            *piece = shared->synthesis.synthesize(synth, shared->reader->next(chars), shared->cancelled);
        if (shared->cancelled)
            return;
        const bool last = shared->reader->atEnd() || piece->failed;
        // The sound goes on from here even while the UI thread is busy; the events wait for it.
        const std::int64_t first = shared->buffer->append(piece->samples.data(), piece->samples.size());
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, piece, first, last] {
                if (self)
                    self->onPiece(*piece, first, last);
            },
            Qt::QueuedConnection);
    });
}

void LiveUtterance::onPiece(const SynthesizedPiece &piece, std::int64_t first, bool last)
{
    if (m_over)
        return;
    m_requested = false;
    if (m_endPlaced) {
        onTick(); // what was made after the end is not heard
        return;
    }
    m_synthDone = last;
    m_events.add(first, piece.events);
    for (const SpeechEvent &e : piece.events) {
        if (e.kind == SpeechEvent::Kind::Viseme)
            m_lastViseme = e.viseme;
    }
    if (last && m_lastViseme != 0) // the mouth closes when the voice falls silent
        m_events.add(first + std::int64_t(piece.samples.size()),
                     {{SpeechEvent::Kind::Viseme, 0, 0, 0, 0, {}}});
    placeEnd();
    onTick();
}

void LiveUtterance::endBefore(int position)
{
    if (m_over || m_endPlaced)
        return;
    m_endBefore = position;
    placeEnd();
    onTick();
}

void LiveUtterance::placeEnd()
{
    if (m_endBefore < 0)
        return;
    std::optional<std::int64_t> end;
    if (m_lastHeardPosition >= m_endBefore)
        end = m_feeder.samplesPlayed();
    else
        end = m_events.firstSampleAt(m_endBefore);
    if (!end)
        return; // its audio is not made yet
    m_endBefore = -1;
    m_endPlaced = true;
    m_synthDone = true;
    m_events.dropFrom(*end);
    m_events.add(*end, {{SpeechEvent::Kind::Viseme, 0, 0, 0, 0, {}}}); // the mouth closes
    m_feeder.buffer()->endAt(*end);
}

void LiveUtterance::onTick()
{
    if (m_over || m_feeder.isSuspended())
        return;
    if (const QString failure = m_feeder.failure(); !failure.isEmpty()) {
        cancel();
        Q_EMIT failed(failure);
        return;
    }
    const std::int64_t played = m_feeder.samplesPlayed();
    m_events.dispatchUpTo(played, [this](const SpeechEvent &e) { return send(e); });
    if (m_over)
        return;
    const std::int64_t ahead = m_feeder.samplesQueued() - played;
    if (ahead < std::int64_t(m_engine.sampleRate()) * kAheadMs / 1000)
        requestPiece();
    if (m_playbackEnd.reached(m_feeder, m_synthDone && !m_requested))
        finish();
}

bool LiveUtterance::send(const SpeechEvent &e)
{
    if (e.kind != SpeechEvent::Kind::Viseme)
        m_lastHeardPosition = std::max(m_lastHeardPosition, e.position);
    Q_EMIT progress(e);
    return !m_over; // a receiver may have cut us off
}

void LiveUtterance::finish()
{
    m_events.dispatchUpTo(INT64_MAX, [this](const SpeechEvent &e) { return send(e); });
    if (m_over)
        return;
    m_over = true;
    m_feeder.stop();
    Q_EMIT finished();
}
