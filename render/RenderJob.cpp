#include "render/RenderJob.h"

#include "platform/RunCommand.h"
#include "platform/speech/EspeakEngine.h"
#include "platform/speech/FileRendering.h"
#include "platform/speech/SpFileStream.h"
#include "platform/speech/SpVoice.h"
#include "platform/speech/SpeechError.h"
#include "render/Mp3Encoder.h"
#include "render/ParallelRendering.h"
#include "render/UniqueFileName.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <filesystem>
#include <thread>

namespace {

// File names hold at most 255 bytes; the hidden name keeps room for the " (n)" of a clash.
constexpr qsizetype kLongestHiddenName = 255 - 8;

// A hidden name beside the target for the file while it is made: ".song.part.wav", its
// stem shortened when the target's name is already near the longest a folder holds.
QString temporaryNameFor(const QString &target)
{
    const QFileInfo info(target);
    const QString suffix = info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix();
    QString stem = info.completeBaseName();
    const auto name = [&]() -> QString { return QLatin1Char('.') + stem + QStringLiteral(".part") + suffix; };
    while (!stem.isEmpty() && QFile::encodeName(name()).size() > kLongestHiddenName)
        stem.chop(stem.size() >= 2 && stem.back().isLowSurrogate() ? 2 : 1);
    return UniqueFileName(info.dir().filePath(name()));
}

// Replaces the target in one step: it is either the old file or the whole new one.
QString moveIntoPlace(const QString &from, const QString &to)
{
    std::error_code error;
    std::filesystem::rename(std::filesystem::path(QFile::encodeName(from).toStdString()),
                            std::filesystem::path(QFile::encodeName(to).toStdString()), error);
    if (!error)
        return {};
    return QStringLiteral("Cannot write the file \"%1\": %2")
        .arg(to, QString::fromLocal8Bit(error.message()));
}

} // namespace

struct RenderJob::Encoding
{
    std::jthread thread;
};

RenderJob::RenderJob(EspeakEngine &engine, RenderRequest request, QObject *parent)
    : QObject(parent), m_engine(engine), m_request(std::move(request))
{
}

RenderJob::~RenderJob()
{
    m_ended = true;
    m_encoding.reset(); // stops ffmpeg and waits for it
    m_parallel.reset();
    m_voice.reset();
    if (m_stream && m_stream->isOpen()) {
        // The engine may still be writing a piece: the stream goes when it is done.
        m_engine.post([stream = m_stream, wav = m_temporaryWav](EspeakSynthesizer &) mutable {
            try {
                stream->close();
            } catch (const SpeechError &) {
            }
            QFile::remove(wav);
        });
        m_temporaryWav.clear();
    }
    removeTemporaries();
}

void RenderJob::start()
{
    pcmFormatOfType(m_request.formatType); // throws for a format outside 4..39
    const auto &voices = m_engine.voices();
    if (std::none_of(voices.begin(), voices.end(),
                     [&](const EspeakVoiceInfo &v) { return v.identifier == m_request.voiceId; }))
        throw SpeechError(
            QStringLiteral("The voice \"%1\" is not installed.").arg(m_request.voiceId).toStdString());
    if (m_request.mp3) {
        m_encoder = m_request.encoder.isEmpty() ? findCompanion(QStringLiteral("ffmpeg")) : m_request.encoder;
        if (m_encoder.isEmpty() || !QFileInfo(m_encoder).isExecutable()) {
            QTimer::singleShot(0, this, [this] { end(RenderOutcome::Status::EncoderMissing); });
            return;
        }
        const QFileInfo target(m_request.outputPath);
        m_temporaryWav =
            UniqueFileName(target.dir().filePath(target.completeBaseName() + QStringLiteral(".wav")));
    } else {
        m_temporaryWav = temporaryNameFor(m_request.outputPath);
    }
    m_stream = std::make_shared<SpFileStream>();
    m_stream->setFormatType(m_request.formatType);
    m_stream->open(m_temporaryWav, SSFMCreateForWrite);
    Q_EMIT stageChanged(Stage::Speech);
    const int engines = engineCount();
    if (engines > 1 && m_request.markup.size() > 2 * FileRendering::PieceChars)
        startWorkers();
    else
        startSingleEngine();
}

void RenderJob::startSingleEngine()
{
    m_voice = std::make_unique<SpVoice>(m_engine);
    m_voice->setVoice(SpObjectToken(m_request.voiceId, m_request.voiceId));
    m_voice->setEventInterests(SVEWordBoundary | SVEEndInputStream);
    m_voice->setAudioOutputStream(m_stream.get());
    const int total = int(m_request.markup.size());
    connect(m_voice.get(), &SpVoice::Word, this,
            [this, total](int position, int) { Q_EMIT progress(position, total); });
    connect(m_voice.get(), &SpVoice::audioOutputFailed, this,
            [this](const QString &message) { m_engineError = message; });
    connect(m_voice.get(), &SpVoice::EndStream, this, [this] { onSpeechEnded(m_engineError); });
    m_voice->Speak(m_request.markup, SVSFlagsAsync | SVSFIsXML);
}

void RenderJob::startWorkers()
{
    ParallelRendering::Workers workers;
    workers.program =
        m_request.workerProgram.isEmpty() ? QCoreApplication::applicationFilePath() : m_request.workerProgram;
    workers.arguments = m_request.workerArguments.isEmpty() ? QStringList{QStringLiteral("--render-worker")}
                                                            : m_request.workerArguments;
    workers.count = engineCount();
    m_parallel =
        std::make_unique<ParallelRendering>(workers, UtteranceText{m_request.markup, true, m_request.voiceId},
                                            FileRendering::PieceChars, *m_stream);
    connect(m_parallel.get(), &ParallelRendering::progress, this, &RenderJob::progress);
    connect(m_parallel.get(), &ParallelRendering::finished, this, [this] { onSpeechEnded({}); });
    connect(m_parallel.get(), &ParallelRendering::failed, this,
            [this](const QString &message) { onSpeechEnded(message); });
    m_parallel->start();
}

int RenderJob::engineCount() const
{
    return m_request.engines > 0 ? m_request.engines : QThread::idealThreadCount();
}

void RenderJob::afterEngineIdle(std::function<void()> then)
{
    // Jobs run in order: once this one runs, no piece of ours is being written.
    QPointer<RenderJob> self(this);
    m_engine.post([self, then = std::move(then)](EspeakSynthesizer &) {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, then] {
                if (self && !self->m_ended)
                    then();
            },
            Qt::QueuedConnection);
    });
}

void RenderJob::onSpeechEnded(const QString &error)
{
    if (m_ended)
        return;
    afterEngineIdle([this, error] {
        if (m_cancelled)
            return end(RenderOutcome::Status::Cancelled);
        if (!error.isEmpty())
            return end(RenderOutcome::Status::Failed, error);
        try {
            m_stream->close();
        } catch (const SpeechError &e) {
            return end(RenderOutcome::Status::Failed, QString::fromUtf8(e.what()));
        }
        if (m_request.mp3)
            startEncoding();
        else
            finishWav();
    });
}

void RenderJob::finishWav()
{
    const QString error = moveIntoPlace(m_temporaryWav, m_request.outputPath);
    if (error.isEmpty()) {
        m_temporaryWav.clear();
        end(RenderOutcome::Status::Completed);
    } else {
        end(RenderOutcome::Status::Failed, error);
    }
}

void RenderJob::startEncoding()
{
    Q_EMIT stageChanged(Stage::Encoding);
    m_temporaryMp3 = temporaryNameFor(m_request.outputPath);
    const QString encoder = m_encoder;
    const QString wav = m_temporaryWav;
    const PcmFormat format = pcmFormatOfType(m_request.formatType);
    const QString output = m_temporaryMp3;
    const int shares = engineCount();
    QPointer<RenderJob> self(this);
    m_encoding = std::make_unique<Encoding>();
    m_encoding->thread = std::jthread([self, encoder, wav, format, output, shares](std::stop_token stop) {
        const Mp3Encoding encoding = encodeMp3(encoder, wav, format, output, shares, stop);
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, encoding] {
                if (self)
                    self->onEncoded(encoding.cancelled, encoding.made);
            },
            Qt::QueuedConnection);
    });
}

void RenderJob::onEncoded(bool cancelled, bool succeeded)
{
    if (m_ended)
        return;
    if (cancelled || m_cancelled)
        return end(RenderOutcome::Status::Cancelled);
    if (!succeeded)
        return end(RenderOutcome::Status::EncoderFailed);
    const QString error = moveIntoPlace(m_temporaryMp3, m_request.outputPath);
    if (!error.isEmpty())
        return end(RenderOutcome::Status::Failed, error);
    m_temporaryMp3.clear();
    end(RenderOutcome::Status::Completed);
}

void RenderJob::cancel()
{
    if (m_ended || m_cancelled)
        return;
    m_cancelled = true;
    if (m_encoding) {
        m_encoding->thread.request_stop(); // onEncoded ends the job
    } else if (m_parallel) {
        m_parallel->cancel();
        end(RenderOutcome::Status::Cancelled);
    } else if (m_voice) {
        m_voice->Skip(QStringLiteral("Sentence"), 2147483647); // EndStream follows
    } else {
        end(RenderOutcome::Status::Cancelled);
    }
}

void RenderJob::end(RenderOutcome::Status status, const QString &message)
{
    if (m_ended)
        return;
    m_ended = true;
    // Every path here comes after the engine is done with the stream.
    if (m_stream && m_stream->isOpen()) {
        try {
            m_stream->close();
        } catch (const SpeechError &) {
        }
    }
    removeTemporaries();
    Q_EMIT finished(RenderOutcome{status, message});
}

void RenderJob::removeTemporaries()
{
    for (QString *path : {&m_temporaryWav, &m_temporaryMp3}) {
        if (!path->isEmpty())
            QFile::remove(*path);
        path->clear();
    }
}

RenderOutcome RenderJob::run(EspeakEngine &engine, RenderRequest request)
{
    RenderJob job(engine, std::move(request));
    RenderOutcome outcome;
    QEventLoop loop;
    connect(&job, &RenderJob::finished, &loop, [&](const RenderOutcome &o) {
        outcome = o;
        loop.quit();
    });
    job.start();
    loop.exec();
    return outcome;
}
