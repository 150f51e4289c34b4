#include "platform/speech/LiveUtterance.h"

#include "platform/speech/EspeakEngine.h"
#include "platform/speech/SapiMarkup.h"

#include <QCoreApplication>
#include <QPointer>

namespace {
// Small first piece: sound starts quickly however long the text is.
constexpr int kFirstPieceChars = 60;
constexpr int kPieceChars = 120;
// Synthesize the next piece once less than this much audio is waiting to be heard.
constexpr int kAheadMs = 1500;
// When the sink's position stops moving although everything was handed over, the end
// has been heard. The first second of a new sink may stand still while it connects.
constexpr int kStuckAfterProgressMs = 600;
constexpr int kStuckAtStartMs = 4000;
} // namespace

struct LiveUtterance::Shared
{
    explicit Shared(UtteranceText t) : text(std::move(t)), synthesis(text) {}
    const UtteranceText text;
    std::unique_ptr<SapiMarkupReader> reader; // made and used on the worker only
    PieceSynthesis synthesis;
    std::atomic<bool> cancelled{false};
};

LiveUtterance::LiveUtterance(EspeakEngine &engine, UtteranceText text, QObject *parent)
    : SpeechStream(parent), m_engine(engine), m_shared(std::make_shared<Shared>(std::move(text))),
      m_feeder(engine.sampleRate())
{
    connect(&m_feeder, &AudioFeeder::ticked, this, &LiveUtterance::onTick);
}

LiveUtterance::~LiveUtterance()
{
    m_shared->cancelled = true;
}

void LiveUtterance::start(bool paused)
{
    m_started = true;
    requestPiece(); // the synthesis overlaps the sink's connection
    if (!m_feeder.start()) {
        m_over = true;
        m_shared->cancelled = true;
        Q_EMIT failed(m_feeder.errorString());
        return;
    }
    if (paused)
        m_feeder.suspend();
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
    m_sinceProgress.start(); // a resumed sink may need a moment before its position moves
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
    m_engine.post([shared = m_shared, self = QPointer<LiveUtterance>(this), chars](EspeakSynthesizer &synth) {
        if (shared->cancelled)
            return;
        if (!shared->reader)
            shared->reader = std::make_unique<SapiMarkupReader>(shared->text.text, shared->text.isXml);
        auto piece = std::make_shared<SynthesizedPiece>();
        if (!shared->reader->atEnd())
            *piece = shared->synthesis.synthesize(synth, shared->reader->next(chars), shared->cancelled);
        const bool last = shared->reader->atEnd() || piece->failed;
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, piece, last] {
                if (self)
                    self->onPiece(*piece, last);
            },
            Qt::QueuedConnection);
    });
}

void LiveUtterance::onPiece(const SynthesizedPiece &piece, bool last)
{
    if (m_over)
        return;
    m_requested = false;
    m_synthDone = last;
    m_events.add(m_feeder.samplesQueued(), piece.events);
    m_feeder.append(piece.samples);
    for (const SpeechEvent &e : piece.events) {
        if (e.kind == SpeechEvent::Kind::Viseme)
            m_lastViseme = e.viseme;
    }
    if (last && m_lastViseme != 0) // the mouth closes when the voice falls silent
        m_events.add(m_feeder.samplesQueued(), {{SpeechEvent::Kind::Viseme, 0, 0, 0, 0}});
    onTick();
}

void LiveUtterance::onTick()
{
    if (m_over || m_feeder.isSuspended())
        return;
    const std::int64_t played = m_feeder.samplesPlayed();
    m_events.dispatchUpTo(played, [this](const SpeechEvent &e) {
        Q_EMIT progress(e);
        return !m_over; // a receiver may have cut us off
    });
    if (m_over)
        return;
    const std::int64_t ahead = m_feeder.samplesQueued() - played;
    if (ahead < std::int64_t(m_engine.sampleRate()) * kAheadMs / 1000)
        requestPiece();
    if (allHeard())
        finish();
}

bool LiveUtterance::allHeard()
{
    const std::int64_t played = m_feeder.samplesPlayed();
    if (played != m_lastPlayed) {
        m_lastPlayed = played;
        m_sinceProgress.start();
    }
    if (!m_synthDone || m_requested || m_feeder.samplesWritten() < m_feeder.samplesQueued())
        return false;
    if (played >= m_feeder.samplesQueued())
        return true;
    const int stuckLimit = played > 0 ? kStuckAfterProgressMs : kStuckAtStartMs;
    return m_sinceProgress.isValid() && m_sinceProgress.elapsed() > stuckLimit;
}

void LiveUtterance::finish()
{
    m_events.dispatchUpTo(INT64_MAX, [this](const SpeechEvent &e) {
        Q_EMIT progress(e);
        return !m_over;
    });
    if (m_over)
        return;
    m_over = true;
    m_feeder.stop();
    Q_EMIT finished();
}
