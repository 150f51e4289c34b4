/*
 * Turns the renderer's WAV into an MP3 with ffmpeg. encodeMp3 asks cutsFor for frame offsets at
 * pauses. With no inner cut it runs one encoder; otherwise encodeInShares runs one encoder thread
 * per span into scratch files and then joins them with the concat demuxer, copying the frames.
 * Each run goes through encode and is judged by Run, which counts any output as a failure. A
 * finished MP3 is then timed with mp3Seconds against the WAV's length, so a short one fails even
 * when ffmpeg said nothing.
 */
#include "render/Mp3Encoder.h"

#include "platform/RunCommand.h"
#include "platform/speech/SpeechError.h"
#include "platform/speech/WavHeader.h"
#include "render/Mp3Duration.h"
#include "render/QuietCuts.h"
#include "render/RenderScratch.h"

#include <QFile>
#include <QFileInfo>
#include <thread>
#include <vector>

namespace {

// Shorter parts are not worth an encoder's start.
constexpr int kShortestShareSeconds = 30;
// An MP3 holds whole frames (1152 samples at most) and a little more at its start: one
// that is short by more than a frame's worth lost some of the audio.
constexpr double kShortestGapSeconds = 0.1;

QString seconds(qint64 frames, int rate)
{
    // Nine decimals keep a cut on its own sample: 44100 frames at 22050 Hz give "2.000000000".
    return QString::number(double(frames) / rate, 'f', 9);
}

// One encoder run: only errors on its output, so whatever it prints is a failure.
struct Run
{
    CommandOutcome outcome;
    QString problem() const
    {
        // A run that never started has no exit status, so it is checked first; a nonzero status is
        // reported with at most the first three lines ffmpeg printed.
        if (!outcome.started)
            return QStringLiteral("ffmpeg could not be started.");
        if (outcome.exitCode != 0)
            return QStringLiteral("ffmpeg failed (exit status %1).").arg(outcome.exitCode) + said();
        return said().trimmed();
    }
    // A cancelled run is never a success, even when it printed nothing.
    bool succeeded() const { return !outcome.cancelled && problem().isEmpty(); }

private:
    QString said() const
    {
        const QString text = QString::fromLocal8Bit(outcome.output).trimmed();
        return text.isEmpty() ? QString()
                              : QStringLiteral(" ffmpeg: ") + text.section(QLatin1Char('\n'), 0, 2);
    }
};

Run encode(const QString &encoder, const QStringList &arguments, std::stop_token stop)
{
    // "-v error" keeps ffmpeg silent except for errors, which is why any output counts as a
    // failure, and "-y" lets it overwrite the target; the run's working folder is the encoder's
    // own.
    return {RunCommand(
        encoder, QStringList{QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y")} + arguments,
        QFileInfo(encoder).absolutePath(), stop)};
}

qint64 framesIn(const QString &wav, const PcmFormat &format)
{
    // Example: 16-bit stereo is 4 bytes a frame, so a file of the header plus 400 bytes holds 100
    // frames.
    const qint64 frameBytes = qint64(format.bitsPerSample / 8) * format.channels;
    return frameBytes > 0 ? std::max<qint64>(0, QFileInfo(wav).size() - kWavHeaderBytes) / frameBytes : 0;
}

std::vector<qint64> cutsFor(const QString &wav, const PcmFormat &format, int shares)
{
    QFile file(wav);
    if (format.sampleRate <= 0 || !file.open(QIODevice::ReadOnly))
        return {};
    const qint64 frames = framesIn(wav, format);
    // Each share gets at least 30 s, so 95 s of audio allows at most 3 shares, whatever number was
    // asked for.
    const qint64 longest = frames / (qint64(kShortestShareSeconds) * format.sampleRate);
    shares = int(std::min<qint64>(shares, longest));
    std::vector<qint64> cuts = quietCuts(file, kWavHeaderBytes, format, frames, shares);
    // Adding bounds at 0 and at the last frame makes consecutive pairs the spans; with no inner
    // cut the vector has two entries, and encodeMp3 runs a single encoder.
    cuts.insert(cuts.begin(), 0);
    cuts.push_back(frames);
    return cuts;
}

// Encodes the shares into hidden parts beside the MP3 and joins them into it.
Mp3Encoding encodeInShares(const QString &encoder, const QString &wav, const std::vector<qint64> &cuts,
                           int sampleRate, const QString &mp3, std::stop_token stop)
{
    RenderScratch scratch(QFileInfo(mp3).absolutePath(), mp3);
    QStringList parts;
    try {
        for (std::size_t i = 0; i + 1 < cuts.size(); ++i)
            parts << scratch.make(QStringLiteral(".mp3"));
    } catch (const SpeechError &e) {
        return {false, false, QString::fromUtf8(e.what())};
    }
    std::vector<Run> runs(std::size_t(parts.size()));
    {
        std::vector<std::jthread> encoders;
        for (std::size_t i = 0; i < runs.size(); ++i) {
            // "-ss" before "-i" seeks the input; the last span has no "-t", so it runs to the end
            // of the WAV.
            QStringList arguments{QStringLiteral("-ss"), seconds(cuts[i], sampleRate)};
            if (i + 2 < cuts.size())
                arguments << QStringLiteral("-t") << seconds(cuts[i + 1] - cuts[i], sampleRate);
            arguments << QStringLiteral("-i") << wav << parts.at(qsizetype(i));
            // Each thread writes only its own runs[i] and gets its own copy of arguments; the rest
            // is captured by reference and outlives the threads, which join when encoders leaves
            // the block.
            encoders.emplace_back([&, i, arguments] { runs[i] = encode(encoder, arguments, stop); });
        }
    } // the threads join here
    // What ffmpeg says of a part is said of the MP3: the parts are no one else's business.
    const auto aboutTheMp3 = [&](QString problem) {
        for (const QString &part : std::as_const(parts))
            problem.replace(part, mp3);
        return problem;
    };
    for (const Run &run : runs) {
        // Cancellation is checked before failure, so a run ended by stop is not reported as an
        // encoder error.
        if (run.outcome.cancelled || stop.stop_requested())
            return {true, false, {}};
        if (!run.succeeded())
            return {false, false, aboutTheMp3(run.problem())};
    }

    // The parts' own names, beside the list: nothing in it comes from the user.
    QByteArray lines("ffconcat version 1.0\n");
    for (const QString &part : std::as_const(parts))
        lines += "file '" + QFile::encodeName(QFileInfo(part).fileName()) + "'\n";
    QString list;
    try {
        list = scratch.make(QStringLiteral(".ffconcat"));
    } catch (const SpeechError &e) {
        return {false, false, QString::fromUtf8(e.what())};
    }
    QFile listFile(list);
    if (!listFile.open(QIODevice::WriteOnly) || listFile.write(lines) != lines.size() || !listFile.flush())
        return {false, false,
                QStringLiteral("Cannot write beside the MP3 file: %1").arg(listFile.errorString())};
    listFile.close();
    const Run joined =
        encode(encoder,
               {QStringLiteral("-f"), QStringLiteral("concat"), QStringLiteral("-safe"), QStringLiteral("0"),
                QStringLiteral("-i"), list, QStringLiteral("-c"), QStringLiteral("copy"), mp3},
               stop);
    // "-c copy" joins the parts' frames without encoding them again.
    return {joined.outcome.cancelled, joined.succeeded(), joined.problem()};
}

} // namespace

Mp3Encoding encodeMp3(const QString &encoder, const QString &wav, const PcmFormat &format, const QString &mp3,
                      int shares, std::stop_token stop)
{
    const std::vector<qint64> cuts = shares > 1 ? cutsFor(wav, format, shares) : std::vector<qint64>{};
    Mp3Encoding encoding;
    if (cuts.size() <= 2) {
        const Run run = encode(encoder, {QStringLiteral("-i"), wav, mp3}, stop);
        encoding = {run.outcome.cancelled, run.succeeded(), run.problem()};
    } else {
        encoding = encodeInShares(encoder, wav, cuts, format.sampleRate, mp3, stop);
    }
    if (!encoding.made || format.sampleRate <= 0)
        return encoding;
    // Example: 10 s of WAV and a 9.95 s MP3 pass, but a 9.8 s MP3 fails with "holds 9.8 of the
    // 10.0 seconds".
    const double wanted = double(framesIn(wav, format)) / format.sampleRate;
    const double made = mp3Seconds(mp3);
    if (made < wanted - kShortestGapSeconds)
        return {false, false,
                QStringLiteral("The MP3 file holds %1 of the %2 seconds of audio: is the disk full?")
                    .arg(made, 0, 'f', 1)
                    .arg(wanted, 0, 'f', 1)};
    return encoding;
}
