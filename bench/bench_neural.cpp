// Neural voices: the program's path (a voice host, sentences over a pipe) against calling
// the library directly in this process on the same model and text; the time from Speak to
// the first audio handed to the sink with the voice already loaded; the memory a loaded
// voice's host holds; a rendering into a WAV on two hosts against one (loading included).
// The voice is the tests' stand-in (made with python3-onnx): the figures show the
// program's own costs, real voices add their compute to both sides.
// Run under scripts/with-audio.sh.
#include "platform/neural/NeuralUtterance.h"
#include "platform/neural/NeuralVoice.h"
#include "platform/neural/SentenceSplit.h"
#include "platform/neural/SherpaLibrary.h"
#include "platform/neural/VoiceHostProcess.h"
#include "platform/speech/SpFileStream.h"
#include "render/NeuralRendering.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

constexpr int kRounds = 7;

struct Spread
{
    double median, low, high;
};

Spread spread(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return {v[v.size() / 2], v.front(), v.back()};
}

void print(const char *what, const Spread &s, const char *unit)
{
    std::printf("%-44s median %8.2f %s (%.2f .. %.2f)\n", what, s.median, unit, s.low, s.high);
}

QString makeVoice(const QString &folder)
{
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral(TALVARO_BENCH_SOURCE_DIR "/tests/support/make_stand_in_voice.py"), folder,
                  QStringLiteral("en_US-bench-low")});
    python.waitForFinished(60000);
    return python.exitCode() == 0 ? folder : QString();
}

QStringList sentences()
{
    QStringList out;
    for (const TextSentence &s : splitSentences(QStringLiteral(
             "The quick brown fox jumps over the lazy dog near the river bank. A second sentence follows the "
             "first one. Numbers like 42 and 1999 are read as words. Short. And a last one, with a comma.")))
        out << s.text;
    return out;
}

// The reference: the library in this process, one sentence after another.
double directMs(const SherpaLibrary &library, const NeuralVoice &voice, const QStringList &texts)
{
    const QByteArray model = QFile::encodeName(voice.model), tokens = QFile::encodeName(voice.tokens);
    sherpa::TtsConfig config;
    std::memset(&config, 0, sizeof config);
    config.model.vits.model = model.constData();
    config.model.vits.tokens = tokens.constData();
    config.model.vits.dataDir = TALVARO_BENCH_ESPEAK_DATA;
    config.model.vits.noiseScale = 0.667f;
    config.model.vits.noiseScaleW = 0.8f;
    config.model.vits.lengthScale = 1.0f;
    config.model.numThreads = 1;
    config.model.provider = "cpu";
    config.maxNumSentences = 1;
    static const sherpa::OfflineTts *tts = library.createOfflineTts(&config); // loaded once, as a host has it
    QElapsedTimer clock;
    clock.start();
    for (const QString &text : texts) {
        sherpa::GenerationConfig g;
        std::memset(&g, 0, sizeof g);
        g.speed = 1.0f;
        g.silenceScale = 0.2f;
        const QByteArray utf8 = text.toUtf8();
        const sherpa::GeneratedAudio *audio = library.generate(tts, utf8.constData(), &g, nullptr, nullptr);
        library.destroyGeneratedAudio(audio);
    }
    return double(clock.nsecsElapsed()) / 1e6;
}

double hostMs(VoiceHostProcess &host, const QStringList &texts)
{
    int done = 0;
    const auto connection = QObject::connect(&host, &VoiceHostProcess::sentenceDone, [&] { ++done; });
    QElapsedTimer clock;
    clock.start();
    for (const QString &text : texts)
        host.speak({text, 1.0f, 0});
    if (!QTest::qWaitFor([&] { return done == texts.size(); }, 60000))
        std::printf("the voice host did not finish\n");
    const double ms = double(clock.nsecsElapsed()) / 1e6;
    QObject::disconnect(connection);
    return ms;
}

// A text of many sentences rendered into a WAV file by `hosts` voice hosts, from their start.
double renderMs(const NeuralVoice &voice, const VoiceHostProcess::Options &options, int hosts,
                const QString &text, const QString &wav)
{
    SpFileStream stream;
    stream.open(wav);
    NeuralRendering rendering(voice, {options, hosts}, text, nullptr, stream);
    bool over = false;
    QObject::connect(&rendering, &NeuralRendering::finished, [&] { over = true; });
    QObject::connect(&rendering, &NeuralRendering::failed, [&](const QString &m) {
        std::printf("the rendering failed: %s\n", qPrintable(m));
        over = true;
    });
    QElapsedTimer clock;
    clock.start();
    rendering.start();
    if (!QTest::qWaitFor([&] { return over; }, 300000))
        std::printf("the rendering did not finish\n");
    const double ms = double(clock.nsecsElapsed()) / 1e6;
    stream.close();
    return ms;
}

double residentMb(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').front().toDouble() / 1024.0;
    }
    return -1;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QString folder = makeVoice(dir.filePath(QStringLiteral("bench")));
    if (folder.isEmpty()) {
        std::printf("no stand-in voice (python3-onnx missing?)\n");
        return 1;
    }
    const NeuralVoice voice = std::get<NeuralVoice>(describeVoiceFolder(folder));
    VoiceHostProcess::Options options;
    options.program = QCoreApplication::applicationDirPath() + QStringLiteral("/talvaro");
    VoiceHostProcess host(voice, options);
    QElapsedTimer loadClock;
    loadClock.start();
    host.start();
    if (!QTest::qWaitFor([&] { return host.isReady(); }, 60000)) {
        std::printf("the voice host did not load the voice\n");
        return 1;
    }
    std::printf("voice host loaded the stand-in in %.1f ms\n", double(loadClock.nsecsElapsed()) / 1e6);
    const SherpaLibrary library;
    const QStringList texts = sentences();

    // 1. The same sentences: host path against the library called directly, alternating.
    std::vector<double> direct, hosted, ratios;
    for (int round = 0; round < kRounds; ++round) {
        direct.push_back(directMs(library, voice, texts));
        hosted.push_back(hostMs(host, texts));
        ratios.push_back(hosted.back() / direct.back());
    }
    std::printf("%lld sentences, %d rounds\n", qlonglong(texts.size()), kRounds);
    print("library called directly", spread(direct), "ms");
    print("through the voice host", spread(hosted), "ms");
    print("ratio host / direct", spread(ratios), "x");

    // 2. Speak to the first audio handed to the sink, the voice loaded.
    std::vector<double> first;
    for (int round = 0; round < kRounds; ++round) {
        NeuralUtterance u(host, texts.front(), {});
        bool started = false;
        QObject::connect(&u.feeder(), &AudioFeeder::firstSamplesWritten, [&] { started = true; });
        QElapsedTimer clock;
        clock.start();
        u.start(false);
        if (!QTest::qWaitFor([&] { return started; }, 60000))
            std::printf("no audio reached the sink\n");
        first.push_back(double(clock.nsecsElapsed()) / 1e6);
        u.cancel();
    }
    print("Speak to first audio at the sink", spread(first), "ms");

    // 3. Memory of the loaded voice's host.
    std::printf("%-44s %8.1f MB\n", "resident memory of a loaded voice's host", residentMb(host.processId()));

    // 4. A rendering on two hosts against one, alternating.
    const QString manySentences = QString(texts.join(u' ') + u' ').repeated(12);
    std::vector<double> one, two, speedup;
    for (int round = 0; round < kRounds; ++round) {
        one.push_back(renderMs(voice, options, 1, manySentences, dir.filePath(QStringLiteral("one.wav"))));
        two.push_back(renderMs(voice, options, 2, manySentences, dir.filePath(QStringLiteral("two.wav"))));
        speedup.push_back(two.back() / one.back());
    }
    std::printf("%lld sentences rendered into a WAV\n", qlonglong(texts.size() * 12));
    print("rendering on one host", spread(one), "ms");
    print("rendering on two hosts", spread(two), "ms");
    print("ratio two hosts / one host", spread(speedup), "x");
    return 0;
}
