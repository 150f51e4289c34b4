// Live speech timing: how soon sound starts for a very long text, and how closely word
// events follow the audio they belong to. Run under scripts/with-audio.sh.
#include "platform/speech/EspeakEngine.h"
#include "platform/speech/LiveUtterance.h"
#include "platform/speech/SpVoice.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <future>
#include <vector>

namespace {

// Wraps text in volume, rate and pitch tags, the same markup for both the long and the short text.
QString markup(const QString &text)
{
    return QStringLiteral("<VOLUME LEVEL=\"+100\"><RATE SPEED=\"0\"><PITCH MIDDLE=\"0\">") + text +
           QStringLiteral("</PITCH></RATE></VOLUME>");
}

// Repeats the sentence until the text reaches at least 5 × 1024 × 1024 UTF-16 units, so the last
// append can pass that by less than one sentence. Reserving first avoids regrowing the string.
QString fiveMegabytes()
{
    const QString sentence =
        QStringLiteral("The quick brown fox jumps over the lazy dog near the river bank. ");
    QString text;
    text.reserve(5 * 1024 * 1024 + sentence.size());
    while (text.size() < 5 * 1024 * 1024)
        text += sentence;
    return text;
}

// Reference: the bare engine, same text, to its first audio callback.
double bareFirstCallbackMs(EspeakEngine &engine, const QString &text)
{
    // The posted work sets the value, and get() blocks the caller until it does.
    std::promise<double> result;
    engine.post([&](EspeakSynthesizer &synth) {
        const QByteArray utf8 = text.toUtf8();
        QElapsedTimer clock;
        clock.start();
        double ms = -1;
        synth.synthesize(utf8, engine.voices().front().identifier,
                         [&](const int16_t *, int count, const espeak_EVENT *) {
                             // Only the first callback with samples is timed.
                             if (count > 0 && ms < 0)
                                 ms = double(clock.nsecsElapsed()) / 1e6;
                             // The callback returns true until the first samples are timed and
                             // false from then on.
                             return ms < 0;
                         });
        result.set_value(ms);
    });
    return result.get_future().get();
}

// Processes events, waiting up to 10 ms per turn, until done holds or the timeout passes. It does
// not say which, so callers check their own state: a time left at -1 means nothing came.
void waitUntil(const std::function<bool()> &done, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < timeoutMs)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    EspeakEngine engine;
    // At least one voice is needed, since front() supplies the voice identifier.
    if (!engine.isReady() || engine.voices().empty()) {
        std::printf("speech engine not available\n");
        return 1;
    }
    const QString voiceId = engine.voices().front().identifier;
    const QString big = markup(fiveMegabytes());
    std::printf("text: %lld UTF-16 units (%.1f MB)\n", qlonglong(big.size()), big.size() / 1048576.0);

    // 1. Speak -> first samples handed to the sink, through a voice as the editor uses it.
    {
        SpVoice warmup(engine); // loads the voice data once, as the running program has
        warmup.Speak(QStringLiteral("warm"), SVSFDefault);
    }
    std::vector<double> firstMs;
    // Three runs. Each clock starts before the utterance is built, so building it counts, and each
    // utterance is cancelled once timed.
    for (int run = 0; run < 3; ++run) {
        QElapsedTimer clock;
        clock.start();
        LiveUtterance live(engine, UtteranceText{big, true, voiceId, {}});
        double ms = -1;
        QObject::connect(&live.feeder(), &AudioFeeder::firstSamplesWritten, &live,
                         [&] { ms = double(clock.nsecsElapsed()) / 1e6; });
        live.start(false);
        waitUntil([&] { return ms >= 0; }, 10000);
        firstMs.push_back(ms);
        live.cancel();
    }
    // The bare engine runs after the three live runs, so the voice is already loaded for it too.
    const double bare = bareFirstCallbackMs(engine, big);
    const double bestFirst = *std::min_element(firstMs.begin(), firstMs.end());
    std::printf("Speak -> first samples to the sink (5 MB text): %.1f / %.1f / %.1f ms (goal < 100 ms)\n",
                firstMs[0], firstMs[1], firstMs[2]);
    std::printf("reference, bare espeak_Synth -> first callback (same text): %.1f ms; "
                "first run %.1f ms over it, best run %.1f ms over it\n",
                bare, firstMs[0] - bare, bestFirst - bare);

    // 2. How far word events land from the audio position they belong to.
    QString text;
    for (int i = 0; i < 6; ++i)
        text +=
            QStringLiteral("Every word here is timed against the sound card clock, round %1. ").arg(i + 1);
    LiveUtterance live(engine, UtteranceText{markup(text), true, voiceId, {}});
    std::vector<double> lateMs, rawLateMs;
    bool finished = false;
    QElapsedTimer wall;
    // Lateness is played position minus the word's own position. With a word at sample 22050 of
    // 22050 Hz (1,000 ms) and 1,020 ms played, it is 20 ms late.
    QObject::connect(&live, &SpeechStream::progress, &live, [&](const SpeechEvent &e) {
        if (e.kind != SpeechEvent::Kind::Word)
            return;
        const double atMs = double(e.sample) * 1000.0 / engine.sampleRate();
        lateMs.push_back(double(live.feeder().samplesPlayed()) * 1000.0 / engine.sampleRate() - atMs);
        rawLateMs.push_back(double(live.feeder().sinkPlayedUSecs()) / 1000.0 - atMs);
    });
    QObject::connect(&live, &SpeechStream::finished, &live, [&] { finished = true; });
    // The sound runs at a steady rate once it has started, so a good clock keeps a
    // constant distance to the wall clock: measure the spread of that distance.
    struct Spread
    {
        // Both start beyond any real value, so the first add sets lo and hi.
        double lo = 1e9, hi = -1e9;
        void add(double v) { lo = std::min(lo, v), hi = std::max(hi, v); }
        double width() const { return hi - lo; }
    } rawSpread, smoothSpread;
    QTimer probe;
    probe.setTimerType(Qt::PreciseTimer);
    // Samples both clocks every 2 ms on a precise timer.
    QObject::connect(&probe, &QTimer::timeout, [&] {
        const double rawMs = double(live.feeder().sinkPlayedUSecs()) / 1000.0;
        const double smoothMs = double(live.feeder().samplesPlayed()) * 1000.0 / engine.sampleRate();
        // Skips readings from the first 500 ms of sound, after the end, and within 500 ms of the
        // last queued sample.
        if (rawMs < 500 || finished ||
            smoothMs >= double(live.feeder().samplesQueued()) * 1000.0 / engine.sampleRate() - 500)
            return; // leave out the start and the end
        const double nowMs = double(wall.nsecsElapsed()) / 1e6;
        // Wall time minus audio position should stay constant while sound plays, so the width of
        // its range measures a clock's steadiness.
        rawSpread.add(nowMs - rawMs);
        smoothSpread.add(nowMs - smoothMs);
    });
    wall.start();
    probe.start(2);
    live.start(false);
    // Waits at most two minutes for the utterance to finish.
    waitUntil([&] { return finished; }, 120000);
    probe.stop();
    // Exits before report, which divides by the count of events.
    if (lateMs.empty()) {
        std::printf("no word events\n");
        return 1;
    }
    // The mean keeps the sign, so early and late cancel out; the maximum is of absolute values.
    const auto report = [](const char *what, const std::vector<double> &ms) {
        double sum = 0, worst = 0;
        for (double v : ms) {
            sum += v;
            worst = std::max(worst, std::abs(v));
        }
        std::printf("word events: %zu, lateness against %s: mean %.1f ms, max %.1f ms (goal <= 30 ms)\n",
                    ms.size(), what, sum / double(ms.size()), worst);
    };
    report("the playback clock that times them", lateMs);
    report("the sink's own reading (reference)", rawLateMs);
    // A sink reading of zero width is replaced by 0.001 ms so the ratio never divides by zero.
    std::printf("clock steadiness (spread of wall clock minus audio position): sink's own reading %.1f ms, "
                "smoothed clock used for events %.1f ms; ratio %.2f\n",
                rawSpread.width(), smoothSpread.width(),
                smoothSpread.width() / std::max(rawSpread.width(), 0.001));
    return 0;
}
