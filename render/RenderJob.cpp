/*
 * Drives one rendering from its checks through speech, optional MP3 encoding and the final rename,
 * and reports through progress, stageChanged and finished. start() checks the format and voice,
 * resolves the target and its working files, and opens a temporary WAV stream. It then hands the
 * markup to one of three speakers: a voice on the shared engine, parallel worker processes, or
 * neural voice hosts. Each speaker's end goes through onSpeechEnded, which waits for the engine to
 * go idle before it closes the stream and then either encodes on a background thread or renames.
 * Every outcome, cancel and failure included, goes through end(), and m_ended lets it emit
 * finished at most once.
 */
#include "render/RenderJob.h"

#include "platform/FileSystemName.h"
#include "platform/RenameOver.h"
#include "platform/RunCommand.h"
#include "platform/neural/NeuralVoice.h"
#include "platform/speech/EspeakEngine.h"
#include "platform/speech/FileRendering.h"
#include "platform/speech/SpFileStream.h"
#include "platform/speech/SpVoice.h"
#include "platform/speech/SpeechError.h"
#include "render/Mp3Encoder.h"
#include "render/NeuralRendering.h"
#include "render/ParallelRendering.h"
#include "render/RenderScratch.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <cstring>
#include <sys/stat.h>
#include <thread>

namespace {

// Turns an errno value into the platform's localized text, for messages about a failed rename.
QString systemError(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

} // namespace

// A std::jthread requests stop and joins when it is destroyed, so resetting m_encoding blocks
// until encodeMp3 returns.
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
    // Set first, so any signal a speaker emits while it is being destroyed is dropped by the
    // m_ended check in onSpeechEnded.
    m_ended = true;
    m_encoding.reset(); // stops ffmpeg and waits for it
    m_parallel.reset();
    m_neural.reset();
    m_voice.reset();
    // The posted job holds its own shared_ptr to the stream, so the stream outlives the job.
    // handOver keeps the scratch reset below from deleting the WAV under the engine; the posted
    // job removes the WAV once the stream is closed.
    if (m_stream && m_stream->isOpen()) {
        // The engine may still be writing a piece: the stream goes when it is done.
        if (m_scratch)
            m_scratch->handOver(m_temporaryWav);
        m_engine.post([stream = m_stream, wav = m_temporaryWav](EspeakSynthesizer &) mutable {
            try {
                stream->close();
            } catch (const SpeechError &) {
            }
            QFile::remove(wav);
        });
    }
    m_scratch.reset(); // removes the working files
}

void RenderJob::prepareTarget()
{
    const QString &given = m_request.outputPath;
    // A relative name is joined to the working folder, e.g. "out.wav" in /home/u gives
    // "/home/u/out.wav".
    m_target = QDir::isAbsolutePath(given) ? given : QDir::currentPath() + QLatin1Char('/') + given;
    // The folder is everything before the last slash: "/home/u/out.wav" gives "/home/u". The
    // minimum of 1 keeps "/" for a name such as "/out.wav", whose slash is at index 0.
    const QString folder = m_target.left(std::max<qsizetype>(1, m_target.lastIndexOf(QLatin1Char('/'))));
    struct stat info
    {
    };
    // stat uses the file system bytes, so a target whose name is not UTF-8 is still checked
    // correctly.
    if (m_target.endsWith(QLatin1Char('/')) ||
        (::stat(fileSystemBytes(m_target).constData(), &info) == 0 && S_ISDIR(info.st_mode)))
        throw SpeechError(QStringLiteral("\"%1\" is a folder: the audio needs a file name.")
                              .arg(QDir::toNativeSeparators(given))
                              .toStdString());
    if (!isTextName(folder))
        throw SpeechError(QStringLiteral("Cannot write into the folder \"%1\": its name is not UTF-8.")
                              .arg(QDir::toNativeSeparators(folder))
                              .toStdString());
    // Leftovers are swept before this job makes its own working files, and the sweep never takes
    // files newer than this process.
    sweepStaleRenderingFiles(folder);
    m_scratch = std::make_unique<RenderScratch>(folder, m_target);
}

void RenderJob::start()
{
    // Called only for its throw: this rejects a bad format before any file is made.
    pcmFormatOfType(m_request.formatType); // throws for a format outside 4..39
    const auto &voices = m_engine.voices();
    // A neural voice must be the voice the request names. Any other voice must match one of the
    // engine's voice identifiers.
    const bool known = m_request.neuralVoice
                           ? m_request.neuralVoice->tokenId() == m_request.voiceId
                           : std::any_of(voices.begin(), voices.end(), [&](const EspeakVoiceInfo &v) {
                                 return v.identifier == m_request.voiceId;
                             });
    if (!known)
        throw SpeechError(
            QStringLiteral("The voice \"%1\" is not installed.").arg(m_request.voiceId).toStdString());
    prepareTarget();
    if (m_request.mp3) {
        m_encoder = m_request.encoder.isEmpty() ? findCompanion(QStringLiteral("ffmpeg")) : m_request.encoder;
        if (m_encoder.isEmpty() || !QFileInfo(m_encoder).isExecutable()) {
            // Reported through the event loop rather than at once. run() enters its loop only
            // after start() returns, so a finished emitted here would be lost.
            QTimer::singleShot(0, this, [this] { end(RenderOutcome::Status::EncoderMissing); });
            return;
        }
    }
    // The WAV is created only after every check has passed. open may throw, and the file stays in
    // the scratch and is removed with it.
    m_temporaryWav = m_scratch->make(QStringLiteral(".wav"));
    m_stream = std::make_shared<SpFileStream>();
    m_stream->setFormatType(m_request.formatType);
    m_stream->open(m_temporaryWav, SSFMCreateForWrite);
    Q_EMIT stageChanged(Stage::Speech);
    const int engines = engineCount();
    // A neural voice always uses hosts. Otherwise workers are used only for more than one engine
    // and markup longer than two pieces: 4 engines and 3 pieces' worth of markup go to workers,
    // while 1 engine always speaks alone.
    if (m_request.neuralVoice)
        startNeuralHosts();
    else if (engines > 1 && m_request.markup.size() > 2 * FileRendering::PieceChars)
        startWorkers();
    else
        startSingleEngine();
}

void RenderJob::startSingleEngine()
{
    m_voice = std::make_unique<SpVoice>(m_engine);
    m_voice->setVoice(SpObjectToken(m_request.voiceId, m_request.voiceId));
    m_voice->setDictionary(m_request.dictionary);
    // Word events drive progress; the end of the input stream drives completion.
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
    // An empty program or argument list falls back to this executable in its worker mode.
    workers.program =
        m_request.workerProgram.isEmpty() ? QCoreApplication::applicationFilePath() : m_request.workerProgram;
    workers.arguments = m_request.workerArguments.isEmpty() ? QStringList{QStringLiteral("--render-worker")}
                                                            : m_request.workerArguments;
    workers.count = engineCount();
    workers.stallLimitMs = m_request.workerStallLimitMs;
    m_parallel = std::make_unique<ParallelRendering>(
        workers, UtteranceText{m_request.markup, true, m_request.voiceId, m_request.dictionary},
        FileRendering::PieceChars, *m_stream);
    connect(m_parallel.get(), &ParallelRendering::progress, this, &RenderJob::progress);
    connect(m_parallel.get(), &ParallelRendering::finished, this, [this] { onSpeechEnded({}); });
    connect(m_parallel.get(), &ParallelRendering::failed, this,
            [this](const QString &message) { onSpeechEnded(message); });
    m_parallel->start();
}

void RenderJob::startNeuralHosts()
{
    NeuralRendering::Hosts hosts;
    hosts.options.program =
        m_request.workerProgram.isEmpty() ? QCoreApplication::applicationFilePath() : m_request.workerProgram;
    // With no arguments given, the hosts keep the defaults that NeuralRendering's options hold.
    if (!m_request.workerArguments.isEmpty())
        hosts.options.arguments = m_request.workerArguments;
    hosts.options.stallLimitMs = m_request.workerStallLimitMs;
    hosts.count = engineCount();
    m_neural = std::make_unique<NeuralRendering>(*m_request.neuralVoice, hosts, m_request.markup,
                                                 m_request.dictionary, *m_stream);
    connect(m_neural.get(), &NeuralRendering::progress, this, &RenderJob::progress);
    connect(m_neural.get(), &NeuralRendering::finished, this, [this] { onSpeechEnded({}); });
    connect(m_neural.get(), &NeuralRendering::failed, this,
            [this](const QString &message) { onSpeechEnded(message); });
    m_neural->start();
}

int RenderJob::engineCount() const
{
    // A count of 0 or less means one per processor, as QThread reports it.
    return m_request.engines > 0 ? m_request.engines : QThread::idealThreadCount();
}

void RenderJob::afterEngineIdle(std::function<void()> then)
{
    // Jobs run in order: once this one runs, no piece of ours is being written.
    QPointer<RenderJob> self(this);
    // The empty job runs only after every job posted before it, so no piece is still being
    // written. It then hops back to the application thread. The QPointer and m_ended drop it if
    // the job was deleted or has ended meanwhile.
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
        // Checked before the error: a cancelled single voice still ends through EndStream, and
        // that must report Cancelled.
        if (m_cancelled)
            return end(RenderOutcome::Status::Cancelled);
        if (!error.isEmpty())
            return end(RenderOutcome::Status::Failed, error);
        try {
            // Closing completes the WAV file; a failure here means the audio is not whole.
            m_stream->close();
        } catch (const SpeechError &e) {
            return end(RenderOutcome::Status::Failed, QString::fromUtf8(e.what()));
        }
        if (m_request.mp3)
            startEncoding();
        else
            moveIntoPlace(m_temporaryWav);
    });
}

void RenderJob::startEncoding()
{
    Q_EMIT stageChanged(Stage::Encoding);
    try {
        m_temporaryMp3 = m_scratch->make(QStringLiteral(".mp3"));
    } catch (const SpeechError &e) {
        return end(RenderOutcome::Status::Failed, QString::fromUtf8(e.what()));
    }
    // Copies taken so the thread never touches the job, which may be deleted while the thread
    // runs.
    const QString encoder = m_encoder;
    const QString wav = m_temporaryWav;
    const PcmFormat format = pcmFormatOfType(m_request.formatType);
    const QString output = m_temporaryMp3;
    // The engine count is reused as the number of encoders that run side by side.
    const int shares = engineCount();
    QPointer<RenderJob> self(this);
    m_encoding = std::make_unique<Encoding>();
    m_encoding->thread = std::jthread([self, encoder, wav, format, output, shares](std::stop_token stop) {
        const Mp3Encoding encoding = encodeMp3(encoder, wav, format, output, shares, stop);
        // The result goes back to the application thread. A null QPointer there means the job is
        // gone.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, encoding] {
                if (self)
                    self->onEncoded(encoding.cancelled, encoding.made, encoding.problem);
            },
            Qt::QueuedConnection);
    });
}

void RenderJob::onEncoded(bool cancelled, bool succeeded, const QString &problem)
{
    if (m_ended)
        return;
    // A stop request makes encodeMp3 report cancelled, but m_cancelled is also checked in case
    // encoding finished anyway.
    if (cancelled || m_cancelled)
        return end(RenderOutcome::Status::Cancelled);
    if (!succeeded)
        return end(RenderOutcome::Status::EncoderFailed, problem);
    moveIntoPlace(m_temporaryMp3);
}

// Replaces the target in one step: it is either the old file or the whole new one.
void RenderJob::moveIntoPlace(const QString &from)
{
    const QByteArray target = fileSystemBytes(m_target);
    // The temporary name is made by RenderScratch from ASCII, so encodeName suffices. The target
    // uses its file system bytes, which may not be UTF-8.
    if (const int error = renameOver(QFile::encodeName(from), target); error != 0)
        return end(RenderOutcome::Status::Failed,
                   QStringLiteral("Cannot write the file \"%1\": %2").arg(m_target, systemError(error)));
    m_scratch->handOver(from); // its name is free again: nothing removes it now
    struct stat info
    {
    };
    // The target is checked again after the rename: anything but a regular file there counts as a
    // failure.
    if (::stat(target.constData(), &info) != 0 || !S_ISREG(info.st_mode))
        return end(RenderOutcome::Status::Failed,
                   QStringLiteral("The file \"%1\" is not there after it was written.").arg(m_target));
    end(RenderOutcome::Status::Completed);
}

void RenderJob::cancel()
{
    if (m_ended || m_cancelled)
        return;
    m_cancelled = true;
    // The stage decides the cancel. An encoder thread, and a single voice through its EndStream,
    // end the job themselves. Workers and hosts are stopped and end at once. Before any speaker
    // has started, the job ends here.
    if (m_encoding) {
        m_encoding->thread.request_stop(); // onEncoded ends the job
    } else if (m_parallel) {
        m_parallel->cancel();
        end(RenderOutcome::Status::Cancelled);
    } else if (m_neural) {
        m_neural->cancel();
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
    // Deletes every working file not handed over, which includes the WAV left after an MP3 was
    // made.
    m_scratch.reset(); // removes what is left of the working files
    RenderOutcome outcome{status, message, {}};
    // The working files are this job's business: the person knows the file they asked for.
    for (const QString &working : {m_temporaryWav, m_temporaryMp3}) {
        if (!working.isEmpty())
            outcome.message.replace(working, m_target);
    }
    if (status == RenderOutcome::Status::Completed)
        outcome.outputPath = m_target;
    Q_EMIT finished(outcome);
}

RenderOutcome RenderJob::run(EspeakEngine &engine, RenderRequest request)
{
    // The job lives on this stack frame. If start() throws, the exception leaves run() before the
    // loop starts.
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
