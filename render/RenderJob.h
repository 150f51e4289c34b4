#pragma once

#include "platform/neural/NeuralVoice.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

class EspeakEngine;
class QThread;
class RenderScratch;
class SpFileStream;
class SpVoice;
class NeuralRendering;
class ParallelRendering;
class PronunciationMatcher;

// What to render: a Classic tab's text, voice and format, or the same from the command line.
struct RenderRequest
{
    QString markup;  // the text in the voice's markup (SpeakXML of the joined text)
    QString voiceId; // the voice token's Id()
    // Set for a neural voice (voiceId is its token's): it speaks in voice hosts, one per
    // engine, started from workerProgram in its voice-host mode. The dictionary is not used.
    std::optional<NeuralVoice> neuralVoice;
    // The pronunciation dictionary the text is read with; none: the text as it stands.
    std::shared_ptr<const PronunciationMatcher> dictionary;
    int formatType = 38; // the stream format (HangiSesFormati), 4 .. 39
    // The file to make. A relative path is taken from the working folder; its file name
    // may hold bytes that are not UTF-8 (platform/FileSystemName).
    QString outputPath;
    bool mp3 = false; // an MP3 made from a temporary WAV by ffmpeg; else the WAV itself

    // Engines for a long text: 0 one per processor, 1 this process's engine alone.
    int engines = 0;
    // The program whose worker mode speaks parts of a long text: empty for this program.
    QString workerProgram;
    QStringList workerArguments; // empty for {"--render-worker"} (a neural voice: {"--voice-host"})
    // How long a worker may send nothing before the rendering fails.
    int workerStallLimitMs = 60000;
    // The MP3 encoder: empty to find "ffmpeg" beside the program, else on PATH.
    QString encoder;
};

struct RenderOutcome
{
    enum class Status {
        Completed,      // the file is in place
        Cancelled,      // by cancel(); nothing was written or replaced
        Failed,         // the engine or the disk failed: message says how
        EncoderMissing, // no ffmpeg to make the MP3
        EncoderFailed   // ffmpeg ran and made no whole MP3: message says why when known
    };
    Status status = Status::Failed;
    QString message;
    QString outputPath; // Completed: the absolute path of the file made
};

// Renders a text into a WAV or MP3 file off the UI thread, with progress and Cancel.
// The audio goes to hidden working files in the target's folder (RenderScratch, never a
// name the target can have) and the finished file is renamed into place only when it is
// whole (an MP3: as long as the audio), so a failed, cancelled or killed rendering never
// destroys the file it was to replace. Working files left by a killed rendering are swept
// when the next rendering into that folder starts. Messages name the target, never a
// working file.
//
// A text of more than two engine pieces is spoken by worker processes, one per
// processor, unless `engines` is 1; a shorter one by a voice of its own on the shared
// engine, taking turns with live speech. A neural voice speaks in voice hosts, as many as
// there would be workers. UI thread. After start(): progress(), then
// exactly one finished(). Deleting the job cancels it.
class RenderJob : public QObject
{
    Q_OBJECT
public:
    enum class Stage { Speech, Encoding };

    RenderJob(EspeakEngine &engine, RenderRequest request, QObject *parent = nullptr);
    ~RenderJob() override;

    // Throws SpeechError when the rendering cannot be prepared: an unknown format or
    // voice, a target that is a folder, a file that cannot be created.
    void start();
    void cancel();

    // Starts the job and waits for it, running the event loop meanwhile.
    static RenderOutcome run(EspeakEngine &engine, RenderRequest request);

Q_SIGNALS:
    // Characters of the markup spoken so far, of total.
    void progress(int done, int total);
    void stageChanged(RenderJob::Stage stage);
    void finished(const RenderOutcome &outcome);

private:
    void prepareTarget();
    void startSingleEngine();
    void startWorkers();
    void startNeuralHosts();
    void onSpeechEnded(const QString &error);
    int engineCount() const; // also the MP3 encoders run side by side
    void afterEngineIdle(std::function<void()> then);
    void startEncoding();
    void onEncoded(bool cancelled, bool succeeded, const QString &problem);
    void moveIntoPlace(const QString &from);
    void end(RenderOutcome::Status status, const QString &message = {});

    EspeakEngine &m_engine;
    RenderRequest m_request;
    QString m_target; // absolute
    std::unique_ptr<RenderScratch> m_scratch;
    QString m_temporaryWav;
    QString m_temporaryMp3;
    QString m_encoder;
    std::shared_ptr<SpFileStream> m_stream;
    std::unique_ptr<SpVoice> m_voice;
    std::unique_ptr<ParallelRendering> m_parallel;
    std::unique_ptr<NeuralRendering> m_neural;
    QString m_engineError;
    struct Encoding;
    std::unique_ptr<Encoding> m_encoding;
    bool m_cancelled = false;
    bool m_ended = false;
};
