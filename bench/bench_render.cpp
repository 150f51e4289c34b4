// Rendering speed: 100,000 characters of English through the bare espeak-ng API, through
// the SAPI markup reader and file stream (22 kHz mono, 48 kHz stereo), and through the
// espeak-ng command line. Usage: bench_render [characters [output folder]]; a folder on
// tmpfs (/dev/shm) takes the disk out of the figures.
#include "bench/EspeakSink.h"
#include "platform/speech/SapiMarkup.h"
#include "platform/speech/SpFileStream.h"
#include "tests/support/Prose.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>
#include <espeak-ng/speak_lib.h>
#include <functional>
#include <sndfile.h>

namespace {

// The best of three runs: the machine is shared, and the best run is the one least disturbed.
template <typename F> double seconds(F &&work)
{
    // Starts far above any real time so the first run always replaces it; the result is the
    // minimum over three runs.
    double best = 1e30;
    for (int run = 0; run < 3; ++run) {
        const auto start = std::chrono::steady_clock::now();
        work();
        best =
            std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    return best;
}

// Duration comes from the file header alone, frames divided by sample rate: 441000 frames at 22050
// Hz give 20 s. A file that cannot be opened gives 0.
double audioSeconds(const QString &path)
{
    SF_INFO info{};
    SNDFILE *file = sf_open(QFile::encodeName(path).constData(), SFM_READ, &info);
    if (!file)
        return 0;
    sf_close(file);
    return double(info.frames) / info.samplerate;
}

// Each of the three runs creates and overwrites the same file, so file creation is inside the
// timing. The WAV is mono 16-bit at the engine's rate.
double bareToWav(const QByteArray &text, const QString &path, int rate)
{
    return seconds([&] {
        SF_INFO info{};
        info.samplerate = rate;
        info.channels = 1;
        info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
        SNDFILE *file = sf_open(QFile::encodeName(path).constData(), SFM_WRITE, &info);
        // With one channel, the sample count equals the frame count that sf_write_short expects.
        Sink sink = [&](const short *wav, int count) { sf_write_short(file, wav, count); };
        synth(text, 0, sink);
        sf_close(file);
    });
}

// The reader hands out pieces with 4000 as the size argument, and each piece's SSML is synthesized
// with the espeakSSML flag. Reader construction, piece splitting and stream writes are all timed
// together.
double throughReader(const QString &markup, const QString &path, int formatType, int rate)
{
    return seconds([&] {
        SpFileStream stream;
        stream.setFormatType(formatType);
        stream.open(path);
        Sink sink = [&](const short *wav, int count) { stream.write(wav, std::size_t(count), rate); };
        SapiMarkupReader reader(markup, true);
        while (!reader.atEnd())
            synth(reader.next(4000).ssml, espeakSSML, sink);
        stream.close();
    });
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // A missing argument gives 100000, and anything below 1000 is raised to 1000, including a
    // non-numeric argument that atoi turns into 0.
    const int size = argc > 1 ? std::max(1000, std::atoi(argv[1])) : 100000;
    // espeak_Initialize returns the engine's sample rate in Hz, or a value of 0 or below on
    // failure. With synchronous output the callback runs inside each synthesis call, so every
    // timing below covers the whole synthesis.
    const int rate = espeak_Initialize(AUDIO_OUTPUT_SYNCHRONOUS, 0, nullptr, espeakINITIALIZE_DONT_EXIT);
    if (rate <= 0 || espeak_SetVoiceByName("en") != EE_OK) {
        std::fprintf(stderr, "espeak-ng does not start\n");
        return 1;
    }
    // The callback must be installed before the first synth call, or no samples reach any sink.
    espeak_SetSynthCallback(deliver);
    // QTemporaryDir replaces XXXXXX with a unique name and deletes the folder and its files when
    // main returns.
    QTemporaryDir dir(argc > 2 ? QString::fromLocal8Bit(argv[2]) + QStringLiteral("/bench_render-XXXXXX")
                               : QDir::tempPath() + QStringLiteral("/bench_render-XXXXXX"));
    if (!dir.isValid()) {
        std::fprintf(stderr, "cannot make a folder for the output\n");
        return 1;
    }
    const QString text = prose(size);
    const QByteArray utf8 = text.toUtf8();
    // The same text in VOLUME, RATE and PITCH tags, so the reader path has markup to parse while
    // the bare path gets plain UTF-8.
    const QString markup = QStringLiteral(R"(<VOLUME LEVEL="+100"><RATE SPEED="0"><PITCH MIDDLE="0">)") +
                           text + QStringLiteral("</PITCH></RATE></VOLUME>");
    std::printf("text: %d characters of English, engine rate %d Hz\n", size, rate);

    // Times parsing only, so its share of the rendered figures below can be judged.
    const double readOnly = seconds([&] {
        SapiMarkupReader reader(markup, true);
        while (!reader.atEnd())
            reader.next(4000);
    });
    std::printf("markup reader alone: %.4f s\n", readOnly);

    // Dropping the samples times synthesis with no file writing at all.
    Sink discard = [](const short *, int) {};
    const double bareDiscard = seconds([&] { synth(utf8, 0, discard); });
    std::printf("bare API, samples discarded: %.2f s\n", bareDiscard);
    const double bare = bareToWav(utf8, dir.filePath(QStringLiteral("bare.wav")), rate);
    std::printf("bare API to 22k mono WAV: %.2f s  (%.0f s of audio)\n", bare,
                audioSeconds(dir.filePath(QStringLiteral("bare.wav"))));

    const QString textFile = dir.filePath(QStringLiteral("text.txt"));
    QFile f(textFile);
    if (!f.open(QIODevice::WriteOnly) || f.write(utf8) != utf8.size())
        return 1;
    f.close();
    double commandLine = 0;
    // When espeak-ng is not on the PATH, commandLine stays 0 and the ratios print 0.0 instead of
    // dividing by zero.
    const QString espeakProgram = QStandardPaths::findExecutable(QStringLiteral("espeak-ng"));
    if (!espeakProgram.isEmpty()) {
        commandLine = seconds([&] {
            QProcess p;
            p.start(espeakProgram, {QStringLiteral("-v"), QStringLiteral("en"), QStringLiteral("-w"),
                                    dir.filePath(QStringLiteral("cli.wav")), QStringLiteral("-f"), textFile});
            // Waits with no timeout; process start-up and voice loading count in every run.
            p.waitForFinished(-1);
        });
        std::printf("espeak-ng -w: %.2f s\n", commandLine);
    }

    // Both ratios divide best-of-three times, so they compare the least disturbed runs.
    const double mono = throughReader(markup, dir.filePath(QStringLiteral("mono22.wav")), 22, rate);
    std::printf(
        "render 22k mono: %.2f s  ratio to bare API %.2f  ratio to espeak-ng -w %.2f  (%.0f s of audio)\n",
        mono, mono / bare, commandLine > 0 ? mono / commandLine : 0.0,
        audioSeconds(dir.filePath(QStringLiteral("mono22.wav"))));
    const double stereo = throughReader(markup, dir.filePath(QStringLiteral("stereo48.wav")), 39, rate);
    std::printf(
        "render 48k stereo: %.2f s  ratio to bare API %.2f  ratio to 22k render %.2f  ratio to espeak-ng -w "
        "%.2f\n",
        stereo, stereo / bare, stereo / mono, commandLine > 0 ? stereo / commandLine : 0.0);
    espeak_Terminate();
    return 0;
}
