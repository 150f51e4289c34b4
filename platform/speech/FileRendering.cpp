/*
 * Renders an utterance into a WavWriter through engine jobs. start() posts the first step. Each
 * step synthesizes one piece read from the markup, writes its samples, and posts the next step at
 * the back of the engine queue. Everything the worker touches lives in Shared, which every queued
 * job holds, so the FileRendering can be destroyed while jobs wait. Cancellation is an atomic flag
 * checked at each step. Results cross to the UI thread in a queued call, where onPiece emits
 * progress, then finished or failed once.
 */
#include "platform/speech/FileRendering.h"

#include "platform/speech/EspeakEngine.h"
#include "platform/speech/SapiMarkup.h"
#include "platform/speech/SpFileStream.h"
#include "platform/speech/SpeechError.h"
#include "platform/speech/WavWriter.h"

#include <QCoreApplication>
#include <QPointer>

struct FileRendering::Shared
{
    Shared(EspeakEngine &e, UtteranceText t, std::shared_ptr<WavWriter> o)
        : engine(e), text(std::move(t)), output(std::move(o)), synthesis(text)
    {
    }
    EspeakEngine &engine;
    const UtteranceText text;
    const std::shared_ptr<WavWriter> output;  // lives as long as the last job that writes
    std::unique_ptr<SapiMarkupReader> reader; // worker only
    PieceSynthesis synthesis;
    // Set on the UI thread and read on the worker.
    std::atomic<bool> cancelled{false};
    // Cleared when the rendering is destroyed, so reports that arrive later are dropped.
    QPointer<FileRendering> owner;
};

FileRendering::FileRendering(EspeakEngine &engine, UtteranceText text, SpFileStream &output, QObject *parent)
    : SpeechStream(parent), m_engine(engine),
      m_shared(std::make_shared<Shared>(engine, std::move(text), output.writer()))
{
    m_shared->owner = this;
}

FileRendering::~FileRendering()
{
    // Only the flag is set here; queued jobs still hold Shared and return at their next check.
    m_shared->cancelled = true;
}

void FileRendering::start(bool)
{
    // paused is ignored: a file has no playback to hold.
    m_engine.post([shared = m_shared](EspeakSynthesizer &synth) { step(shared, synth); });
}

void FileRendering::cancel()
{
    // Reports already queued will emit nothing from now on.
    m_over = true;
    m_shared->cancelled = true;
}

void FileRendering::onPiece(const std::vector<SpeechEvent> &events, bool last, const QString &error)
{
    for (const SpeechEvent &e : events) {
        // A slot connected to progress may cancel the rendering; emitting stops at once when it
        // does.
        if (m_over)
            return;
        Q_EMIT progress(e);
    }
    // A piece that is neither last nor failed yields only progress, so finished or failed is
    // emitted once.
    if (m_over || (!last && error.isEmpty()))
        return;
    m_over = true;
    if (error.isEmpty())
        Q_EMIT finished();
    else
        Q_EMIT failed(error);
}

void FileRendering::step(const std::shared_ptr<Shared> &shared, EspeakSynthesizer &synth)
{
    if (shared->cancelled)
        return;
    // A slow disk: come back when the file has caught up, and leave the engine to others.
    const std::weak_ptr<Shared> waiting = shared;
    // If the file has no room, the callback reposts this step later and this job ends without
    // using the engine. The weak_ptr lets Shared be freed if the rendering is gone by then.
    // Without an output, the check is skipped and the error below is raised.
    const bool room = !shared->output || shared->output->hasRoomOrNotify([waiting] {
        if (const auto s = waiting.lock())
            s->engine.post([s](EspeakSynthesizer &synth) { step(s, synth); });
    });
    if (!room)
        return;
    QString error;
    std::vector<SpeechEvent> events;
    try {
        // The reader is made lazily on the worker, at the first step.
        if (!shared->reader)
            shared->reader = std::make_unique<SapiMarkupReader>(
                shared->text.text, shared->text.isXml,
                MarkupVoices{shared->text.voiceId, shared->engine.voices()}, shared->text.dictionary);
        if (!shared->reader->atEnd()) {
            const auto write = [&](const int16_t *samples, std::size_t count) {
                if (shared->output)
                    shared->output->write(samples, count, synth.sampleRate());
            };
            SynthesizedPiece piece = shared->synthesis.synthesize(synth, shared->reader->next(PieceChars),
                                                                  shared->cancelled, write);
            // Thrown so the catch below turns it into the rendering's error and makes this the
            // last step.
            if (piece.failed)
                throw SpeechError("The speech engine could not synthesize the text.");
            // A cancelled piece ends the rendering quietly: no report, no further step.
            if (shared->cancelled)
                return;
            if (!shared->output)
                throw SpeechError("The audio file to speak into is not open.");
            shared->output->write(std::move(piece.samples), synth.sampleRate());
            events = std::move(piece.events);
        }
    } catch (const std::exception &e) {
        error = QString::fromUtf8(e.what());
    }
    // Text whose reader is at its end from the start finishes in the first step, with no events.
    const bool last = !error.isEmpty() || !shared->reader || shared->reader->atEnd();
    // A middle piece without events sends nothing to the UI thread.
    if (!events.empty() || last) {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [owner = shared->owner, events = std::move(events), last, error] {
                if (owner)
                    owner->onPiece(events, last, error);
            },
            Qt::QueuedConnection);
    }
    // Posted at the back, so other voices' jobs run between pieces.
    if (!last)
        shared->engine.post([shared](EspeakSynthesizer &s) { step(shared, s); });
}
