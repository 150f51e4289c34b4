/*
 * Serves the voice-host mode. runVoiceHost() limits its own process, moves the audio descriptor
 * off standard output, then serve() reads the setup (a magic number, the voice folder and a thread
 * count), loads the voice and answers with its sample rate. After that it reads one sentence at a
 * time and speaks it. The library hands its chunks to Sink, which turns them into 16-bit samples
 * and writes them at once; a piece-done message follows. Every failure travels as an exception up
 * to runVoiceHost(), which reports it on the channel when it can and chooses the exit status.
 */
#include "platform/neural/VoiceHost.h"

#include "platform/neural/NeuralVoice.h"
#include "platform/neural/SherpaLibrary.h"
#include "platform/neural/VoiceHostWire.h"
#include "platform/speech/AudioWire.h"
#include "platform/speech/WorkerChannel.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <sys/resource.h>
#include <vector>

namespace {

// The reason given for an order whose fields break the wire's limits.
constexpr const char *kDamaged = "The program sent a damaged order to a voice host.";
// The requested thread count is clamped to 1..kMostThreads.
constexpr int kMostThreads = 16;

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TALVARO_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define TALVARO_ASAN 1
#endif

// No core file from a model that makes the library abort, and a bound on its memory.
void limitThisProcess()
{
    // Both the soft and the hard limit are 0, so the process cannot raise them again.
    const rlimit noCore{0, 0};
    setrlimit(RLIMIT_CORE, &noCore);
#ifndef TALVARO_ASAN // the address sanitizer reserves terabytes of address space
    // Real voices use up to about a gigabyte; the runtime's threads and arenas reserve
    // much more address space than they use.
    constexpr rlim_t addressSpace = rlim_t(16) << 30;
    const rlimit memory{addressSpace, addressSpace};
    setrlimit(RLIMIT_AS, &memory);
#endif
}

// The descriptor the audio goes out on; standard output becomes standard error, so what
// the library prints never mixes with the audio.
int takeStandardOutput()
{
    // Takes the lowest free descriptor from 3 up, so the copy never lands on 0, 1 or 2, and
    // close-on-exec keeps it out of any program that is started. If the copy fails, the audio
    // stays on standard output.
    const int wire = fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 3);
    if (wire < 0)
        return STDOUT_FILENO;
    // Descriptor 1 now points at standard error, and only the copy keeps the original output.
    dup2(STDERR_FILENO, STDOUT_FILENO);
    return wire;
}

QByteArray pathBytes(const QString &path)
{
    // The byte form of the path as the local file system takes it.
    return QFile::encodeName(path);
}

class Voice
{
public:
    Voice(const SherpaLibrary &library, const NeuralVoice &voice, int threads) : m_library(library)
    {
        // An empty dataDir falls back to the folder fixed at build time.
        const QString dataDir =
            voice.dataDir.isEmpty() ? QStringLiteral(TALVARO_ESPEAK_DATA_DIR) : voice.dataDir;
        if (!QFileInfo(dataDir).isDir())
            throw SpeechError(QStringLiteral("espeak-ng's data folder %1 is missing.")
                                  .arg(QDir::toNativeSeparators(dataDir))
                                  .toStdString());
        // config only holds pointers into these arrays; keeping them as members keeps those
        // pointers valid for the Voice's whole life.
        m_model = pathBytes(voice.model);
        m_tokens = pathBytes(voice.tokens);
        m_voices = pathBytes(voice.voices);
        m_lexicons = pathBytes(voice.lexicons);
        m_dataDir = pathBytes(dataDir);

        sherpa::TtsConfig config;
        // Zeroing first leaves every field not set below as null or 0.
        std::memset(&config, 0, sizeof config);
        config.model.numThreads = std::clamp(threads, 1, kMostThreads);
        config.model.provider = "cpu";
        config.maxNumSentences = 1;
        // Any engine other than Piper is set up as Kokoro, which also takes a voices file and an
        // optional lexicon.
        if (voice.engine == NeuralVoice::Engine::Piper) {
            config.model.vits.model = m_model.constData();
            config.model.vits.tokens = m_tokens.constData();
            config.model.vits.dataDir = m_dataDir.constData();
            config.model.vits.noiseScale = 0.667f;
            config.model.vits.noiseScaleW = 0.8f;
            config.model.vits.lengthScale = 1.0f;
        } else {
            config.model.kokoro.model = m_model.constData();
            config.model.kokoro.voices = m_voices.constData();
            config.model.kokoro.tokens = m_tokens.constData();
            config.model.kokoro.dataDir = m_dataDir.constData();
            config.model.kokoro.lengthScale = 1.0f;
            // With no lexicons, the field stays null from the memset.
            if (!m_lexicons.isEmpty())
                config.model.kokoro.lexicon = m_lexicons.constData();
        }
        // A null handle means the library could not load these files.
        m_tts = library.createOfflineTts(&config);
        if (!m_tts)
            throw SpeechError("The neural voice engine could not read the voice's files.");
        m_sampleRate = library.sampleRate(m_tts);
        m_speakers = library.numSpeakers(m_tts);
        // Only rates from 8000 to 192000 reach the program.
        if (m_sampleRate < 8000 || m_sampleRate > 192000)
            throw SpeechError(QStringLiteral("The voice gives an unusable sample rate (%1).")
                                  .arg(m_sampleRate)
                                  .toStdString());
    }
    ~Voice() { m_library.destroyOfflineTts(m_tts); }
    Voice(const Voice &) = delete;
    Voice &operator=(const Voice &) = delete;

    int sampleRate() const { return m_sampleRate; }

    // Speaks the sentence, handing its audio to the channel as the library makes it.
    void speak(WorkerChannel &channel, const VoiceHostWire::Sentence &sentence)
    {
        // The max with 1 makes a voice that reports 0 speakers still accept speaker 0.
        if (sentence.speaker < 0 || sentence.speaker >= std::max(1, m_speakers))
            throw SpeechError(
                QStringLiteral("The voice has no speaker %1.").arg(sentence.speaker).toStdString());
        sherpa::GenerationConfig config;
        std::memset(&config, 0, sizeof config);
        // The speed is kept within 0.1 to 10, so an extreme value speaks at the nearer end of that
        // range.
        config.speed = std::clamp(sentence.speed, 0.1f, 10.0f);
        config.sid = sentence.speaker;
        config.silenceScale = 0.2f;
        const QByteArray text = sentence.text.toUtf8();
        // pcm starts empty and is reused for every chunk; ended starts false.
        Sink sink{channel, {}, false};
        const sherpa::GeneratedAudio *audio =
            m_library.generate(m_tts, text.constData(), &config, &Sink::take, &sink);
        // The returned audio is only freed, because its samples already went out through Sink.
        if (audio)
            m_library.destroyGeneratedAudio(audio);
        // A closed channel is checked before a missing result, so the host ends quietly instead of
        // reporting a failure that nobody can read.
        if (sink.ended)
            throw WorkerChannel::Ended{};
        if (!audio)
            throw SpeechError("The neural voice engine could not speak the text.");
        // Follows the sentence's last samples, so the reader knows where the sentence ends.
        channel.write(AudioWire::encodePieceDone());
    }

private:
    // Where the library's chunks go: converted and written at once. No exception may
    // cross the library, so a closed channel is noted and stops the generation.
    struct Sink
    {
        WorkerChannel &channel;
        std::vector<int16_t> pcm;
        bool ended;

        // Returns 1 to let the library go on and 0 to make it stop; an empty chunk is skipped.
        static int32_t take(const float *samples, int32_t count, float, void *arg)
        {
            auto &self = *static_cast<Sink *>(arg);
            if (count <= 0 || !samples)
                return 1;
            self.pcm.resize(std::size_t(count));
            for (int32_t i = 0; i < count; ++i) {
                // Samples that are not finite become silence, and the rest are clipped to -1..1
                // and then scaled: 0.5 gives lround(16383.5) = 16384, and -1 gives -32767.
                const float s = std::isfinite(samples[i]) ? std::clamp(samples[i], -1.0f, 1.0f) : 0.0f;
                self.pcm[std::size_t(i)] = int16_t(std::lround(s * 32767.0f));
            }
            try {
                self.channel.writeSamples(self.pcm.data(), self.pcm.size());
            } catch (const WorkerChannel::Ended &) {
                self.ended = true;
                return 0;
            }
            return 1;
        }
    };

    const SherpaLibrary &m_library;
    const sherpa::OfflineTts *m_tts = nullptr;
    QByteArray m_model, m_tokens, m_voices, m_lexicons, m_dataDir;
    int m_sampleRate = 0;
    int m_speakers = 1;
};

// Reads speed, speaker and text in the wire's order. A text over MaxSentenceBytes or a speed that
// is not finite is a damaged order; the speaker is checked later, in speak().
VoiceHostWire::Sentence readSentence(WorkerChannel &channel)
{
    VoiceHostWire::Sentence sentence;
    sentence.speed = channel.readFloat();
    sentence.speaker = channel.readInt();
    sentence.text = QString::fromUtf8(channel.readBytes(VoiceHostWire::MaxSentenceBytes, kDamaged));
    if (!std::isfinite(sentence.speed))
        throw SpeechError(kDamaged);
    return sentence;
}

void serve(WorkerChannel &channel)
{
    // The magic number comes first, so a run in this mode without the program's setup stops before
    // anything is loaded.
    if (channel.readInt() != VoiceHostWire::SetupMagic)
        throw SpeechError("The voice-host mode is for the program's own neural voices.");
    const QString folder = QString::fromUtf8(channel.readBytes(VoiceHostWire::MaxFolderBytes, kDamaged));
    const int threads = channel.readInt();
    const SherpaLibrary library; // first: an engine that cannot work here fails every voice alike
    std::variant<NeuralVoice, QString> described = describeVoiceFolder(folder);
    if (const auto *problem = std::get_if<QString>(&described))
        throw SpeechError(problem->toStdString());
    Voice voice(library, std::get<NeuralVoice>(described), threads);
    // The first message, which tells the program that the voice has loaded.
    channel.write(AudioWire::encodeSampleRate(voice.sampleRate()));
    // The loop ends only through an exception: Ended when the channel closes, or an error while
    // speaking a sentence.
    for (;;)
        voice.speak(channel, readSentence(channel));
}

} // namespace

int runVoiceHost()
{
    limitThisProcess();
    WorkerChannel channel(takeStandardOutput());
    try {
        serve(channel);
    } catch (const WorkerChannel::Ended &) {
        return 0;
    } catch (const SherpaLibrary::Unusable &e) {
        // writeIfOpen is used because the channel may be what broke; true marks the failure as the
        // engine's, whatever the voice.
        channel.writeIfOpen(AudioWire::encodeFailure(QString::fromUtf8(e.what()), true));
        return 3;
    } catch (const std::exception &e) {
        channel.writeIfOpen(AudioWire::encodeFailure(QString::fromUtf8(e.what())));
        return 1;
    }
    return 0;
}
