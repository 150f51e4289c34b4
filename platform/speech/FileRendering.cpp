#include "platform/speech/FileRendering.h"

#include "platform/speech/EspeakEngine.h"
#include "platform/speech/SapiMarkup.h"
#include "platform/speech/SpFileStream.h"
#include "platform/speech/SpeechError.h"

#include <QCoreApplication>
#include <QPointer>

struct FileRendering::Shared
{
    Shared(EspeakEngine &e, UtteranceText t, SpFileStream &o)
        : engine(e), text(std::move(t)), output(o), synthesis(text)
    {
    }
    EspeakEngine &engine;
    const UtteranceText text;
    SpFileStream &output;
    std::unique_ptr<SapiMarkupReader> reader; // worker only
    PieceSynthesis synthesis;
    std::atomic<bool> cancelled{false};
    QPointer<FileRendering> owner;
};

FileRendering::FileRendering(EspeakEngine &engine, UtteranceText text, SpFileStream &output, QObject *parent)
    : SpeechStream(parent), m_engine(engine),
      m_shared(std::make_shared<Shared>(engine, std::move(text), output))
{
    m_shared->owner = this;
}

FileRendering::~FileRendering()
{
    m_shared->cancelled = true;
}

void FileRendering::start(bool)
{
    m_engine.post([shared = m_shared](EspeakSynthesizer &synth) { step(shared, synth); });
}

void FileRendering::cancel()
{
    m_over = true;
    m_shared->cancelled = true;
}

void FileRendering::onPiece(const std::vector<SpeechEvent> &events, bool last, const QString &error)
{
    for (const SpeechEvent &e : events) {
        if (m_over)
            return;
        Q_EMIT progress(e);
    }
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
    QString error;
    std::vector<SpeechEvent> events;
    try {
        if (!shared->reader)
            shared->reader = std::make_unique<SapiMarkupReader>(shared->text.text, shared->text.isXml);
        if (!shared->reader->atEnd()) {
            SynthesizedPiece piece =
                shared->synthesis.synthesize(synth, shared->reader->next(PieceChars), shared->cancelled);
            if (piece.failed)
                throw SpeechError("The speech engine could not synthesize the text.");
            shared->output.write(piece.samples.data(), piece.samples.size(), synth.sampleRate());
            events = std::move(piece.events);
        }
    } catch (const std::exception &e) {
        error = QString::fromUtf8(e.what());
    }
    const bool last = !error.isEmpty() || !shared->reader || shared->reader->atEnd();
    if (!events.empty() || last) {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [owner = shared->owner, events = std::move(events), last, error] {
                if (owner)
                    owner->onPiece(events, last, error);
            },
            Qt::QueuedConnection);
    }
    if (!last)
        shared->engine.post([shared](EspeakSynthesizer &s) { step(shared, s); });
}
