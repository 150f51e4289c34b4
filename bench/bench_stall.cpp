// Live speech while the UI thread is busy: a long text is spoken while the UI thread is
// blocked for 1 s every 3 s. Measured against a clock the program does not use: the null
// sink's monitor is recorded with parec, so each Word event's arrival is compared with
// the moment its audio is rendered, and gaps in the audio show as pauses in the recording
// that the synthesized audio does not have. A run without stalls is the reference.
// Run under scripts/with-audio.sh.
#include "platform/speech/EspeakEngine.h"
#include "platform/speech/LiveUtterance.h"
#include "platform/speech/PieceSynthesis.h"
#include "platform/speech/SapiMarkup.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

std::int64_t nowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
}

QString longText()
{
    static const char *const sentences[] = {
        "The committee members argued for hours and then they finally voted on the proposal.",
        "Outside, the rest of the staff waited without knowing what would happen to their jobs.",
        "A delivery van stopped at the corner while two cyclists raced past the bakery.",
        "Nobody remembered who had left the window open during the storm last winter.",
        "Seven small boats drifted slowly toward the harbour as the evening light faded.",
        "Her grandfather kept a notebook full of recipes, maps and forgotten telephone numbers.",
        "The museum will close early on Thursday because the heating system needs repairs.",
        "Quietly, the old cat climbed onto the piano and fell asleep among the sheet music.",
        "Engineers measured the bridge twice before they allowed the heavy trucks across.",
        "If the train is late again, we will miss the opening of the exhibition downtown.",
        "Bright green parrots had escaped from the zoo and settled in the city park.",
        "My neighbour insists that his tomatoes grow faster when he plays them jazz.",
        "During the interview the candidate described a journey across three deserts.",
        "The library now lends umbrellas, bicycles and even a telescope to its members.",
        "After midnight the streets were empty except for a lonely saxophone player.",
        "Forty volunteers planted trees along the river to protect the banks from floods.",
    };
    QString text;
    for (const char *sentence : sentences)
        text += QString::fromLatin1(sentence) + u' ';
    return QStringLiteral("<VOLUME LEVEL=\"+100\"><RATE SPEED=\"0\"><PITCH MIDDLE=\"0\">") + text +
           QStringLiteral("</PITCH></RATE></VOLUME>");
}

// The utterance's audio exactly as live speech makes it: the same pieces, the same engine.
std::vector<int16_t> expectedAudio(EspeakEngine &engine, const UtteranceText &text)
{
    std::promise<std::vector<int16_t>> result;
    engine.post([&](EspeakSynthesizer &synth) {
        SapiMarkupReader reader(text.text, text.isXml);
        PieceSynthesis synthesis(text);
        const std::atomic<bool> never{false};
        std::vector<int16_t> all;
        int chars = LiveUtterance::kFirstPieceChars;
        while (!reader.atEnd()) {
            const SynthesizedPiece piece = synthesis.synthesize(synth, reader.next(chars), never);
            all.insert(all.end(), piece.samples.begin(), piece.samples.end());
            if (!all.empty())
                chars = LiveUtterance::kPieceChars;
        }
        result.set_value(std::move(all));
    });
    return result.get_future().get();
}

// Records the null sink's monitor on a thread of its own, with the arrival time of each
// chunk: the earliest (arrival - duration so far) is when the first recorded sample was
// rendered.
class MonitorRecorder
{
public:
    explicit MonitorRecorder(int rate) : m_rate(rate)
    {
        m_thread = std::thread([this] { run(); });
        while (!m_started)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ~MonitorRecorder() { stop(); }

    void stop()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
    }
    bool ok() const { return m_ok; }
    const std::vector<int16_t> &samples() const { return m_samples; }
    // When recorded sample k was rendered, in steady-clock nanoseconds.
    double renderedNs(double k) const { return double(m_startNs) + k * 1e9 / m_rate; }

private:
    void run()
    {
        QProcess parec;
        parec.start(QStringLiteral("parec"),
                    {QStringLiteral("--device=nullsink.monitor"), QStringLiteral("--rate=%1").arg(m_rate),
                     QStringLiteral("--channels=1"), QStringLiteral("--format=s16le"),
                     QStringLiteral("--raw"), QStringLiteral("--latency-msec=5")});
        m_ok = parec.waitForStarted(5000);
        m_started = true;
        QByteArray bytes;
        while (m_ok && !m_stop) {
            parec.waitForReadyRead(20);
            const QByteArray chunk = parec.readAll();
            if (chunk.isEmpty())
                continue;
            const std::int64_t at = nowNs();
            bytes += chunk;
            const std::int64_t start = at - std::int64_t(double(bytes.size() / 2) * 1e9 / m_rate);
            if (m_startNs == 0 || start < m_startNs)
                m_startNs = start;
        }
        parec.kill();
        parec.waitForFinished(3000);
        m_samples.assign(reinterpret_cast<const int16_t *>(bytes.constData()),
                         reinterpret_cast<const int16_t *>(bytes.constData()) + bytes.size() / 2);
    }

    const int m_rate;
    std::thread m_thread;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_started{false};
    bool m_ok = false;
    std::int64_t m_startNs = 0;
    std::vector<int16_t> m_samples;
};

constexpr int kLoud = 300;

struct Quiet
{
    std::size_t start;
    std::size_t length;
};

// Runs of at least minMs whose samples all stay within +-threshold, from `from` on.
std::vector<Quiet> quietRuns(const std::vector<int16_t> &s, std::size_t from, int rate, int threshold,
                             int minMs)
{
    std::vector<Quiet> runs;
    const std::size_t minimum = std::size_t(rate * minMs / 1000);
    std::size_t start = from;
    for (std::size_t i = from; i < s.size(); ++i) {
        if (std::abs(s[i]) <= threshold)
            continue;
        if (i - start >= minimum)
            runs.push_back({start, i - start});
        start = i + 1;
    }
    return runs;
}

std::size_t firstLoud(const std::vector<int16_t> &s)
{
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (std::abs(s[i]) > kLoud)
            return i;
    }
    return s.size();
}

struct Word
{
    std::int64_t arrivalNs;
    std::int64_t sample;
};

struct RunResult
{
    bool ok = false;
    std::vector<double> latenessMs;   // of every word heard while the UI thread was free
    std::vector<double> afterStallMs; // of the first word heard after each stall
    int heardDuringStalls = 0;        // their events can only come once the stall is over
    int dropouts = 0;
    double gapMs = 0;
};

// Where each stretch of the expected audio ended up in the recording. Every clear pause of
// the recording must lie within a (generously measured) quiet stretch of the expected
// audio; what does not is sound that ran dry: a gap, after which the rest comes later.
// Returns (expected sample, shift) steps.
std::vector<std::pair<std::int64_t, std::int64_t>> shifts(const std::vector<int16_t> &expected,
                                                          std::size_t eFirst,
                                                          const std::vector<int16_t> &recorded,
                                                          std::size_t rFirst, int rate, RunResult &r)
{
    const auto eq = quietRuns(expected, eFirst, rate, 2 * kLoud, 5);
    const auto rq = quietRuns(recorded, rFirst, rate, kLoud / 2, 30);
    const std::int64_t tolerance = rate * 10 / 1000;
    std::vector<std::pair<std::int64_t, std::int64_t>> steps{{0, 0}};
    std::int64_t shift = 0;
    std::size_t e = 0;
    for (const Quiet &q : rq) {
        // The recorded run, in the expected audio's samples.
        const std::int64_t from = std::int64_t(q.start) - std::int64_t(rFirst) - shift + std::int64_t(eFirst);
        const std::int64_t to = from + std::int64_t(q.length);
        while (e < eq.size() && std::int64_t(eq[e].start + eq[e].length) + tolerance < from)
            ++e;
        std::int64_t covered = 0;
        for (std::size_t k = e; k < eq.size() && std::int64_t(eq[k].start) - tolerance < to; ++k) {
            const std::int64_t a = std::max(from, std::int64_t(eq[k].start) - tolerance);
            const std::int64_t b = std::min(to, std::int64_t(eq[k].start + eq[k].length) + tolerance);
            covered += std::max<std::int64_t>(0, b - a);
        }
        const std::int64_t extra = std::int64_t(q.length) - covered;
        if (extra > tolerance) {
            ++r.dropouts;
            shift += extra;
            steps.emplace_back(from, shift);
        }
    }
    r.gapMs = double(shift) * 1000.0 / rate;
    return steps;
}

RunResult speakOnce(EspeakEngine &engine, const UtteranceText &text, const std::vector<int16_t> &expected,
                    bool stall)
{
    RunResult r;
    const int rate = engine.sampleRate();
    MonitorRecorder recorder(rate);
    if (!recorder.ok()) {
        std::printf("parec could not record the null sink's monitor\n");
        return r;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(300)); // silence before the speech
    std::vector<Word> words;
    std::vector<std::int64_t> stallEnds;
    bool finished = false;
    LiveUtterance live(engine, text);
    QObject::connect(&live, &SpeechStream::progress, &live, [&](const SpeechEvent &e) {
        if (e.kind == SpeechEvent::Kind::Word)
            words.push_back({nowNs(), e.sample});
    });
    QObject::connect(&live, &SpeechStream::finished, &live, [&] { finished = true; });
    QObject::connect(&live, &SpeechStream::failed, &live, [&] { finished = true; });
    QTimer stalls;
    QObject::connect(&stalls, &QTimer::timeout, [&] {
        std::this_thread::sleep_for(std::chrono::seconds(1)); // the UI thread is busy
        stallEnds.push_back(nowNs());
    });
    live.start(false);
    if (stall)
        stalls.start(3000);
    QElapsedTimer limit;
    limit.start();
    while (!finished && limit.elapsed() < 180000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
    stalls.stop();
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    recorder.stop();

    const std::vector<int16_t> &rec = recorder.samples();
    const std::size_t eFirst = firstLoud(expected);
    const std::size_t rFirst = firstLoud(rec);
    if (words.empty() || eFirst >= expected.size() || rFirst >= rec.size()) {
        std::printf("no speech was recorded\n");
        return r;
    }
    const auto steps = shifts(expected, eFirst, rec, rFirst, rate, r);
    const auto soundsAtNs = [&](std::int64_t sample) {
        std::int64_t shift = 0;
        for (const auto &[from, s] : steps) {
            if (sample >= from)
                shift = s;
        }
        return recorder.renderedNs(double(rFirst) + double(sample - std::int64_t(eFirst) + shift));
    };
    std::vector<std::int64_t> stallStarts;
    for (std::int64_t end : stallEnds)
        stallStarts.push_back(end - 1000000000);
    std::size_t nextStall = 0;
    for (const Word &w : words) {
        const double sounds = soundsAtNs(w.sample);
        const auto during = std::find_if(stallStarts.begin(), stallStarts.end(), [&](std::int64_t start) {
            return sounds >= double(start) && sounds < double(start) + 1e9;
        });
        if (during != stallStarts.end()) {
            ++r.heardDuringStalls;
            continue;
        }
        const double late = (double(w.arrivalNs) - sounds) / 1e6;
        r.latenessMs.push_back(late);
        if (nextStall < stallEnds.size() && sounds >= double(stallEnds[nextStall])) {
            r.afterStallMs.push_back(late);
            while (nextStall < stallEnds.size() && sounds >= double(stallEnds[nextStall]))
                ++nextStall;
        }
    }
    r.ok = true;
    return r;
}

double quantile(std::vector<double> v, double q)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, std::size_t(q * double(v.size() - 1) + 0.5))];
}

double worst(const std::vector<double> &v)
{
    double w = 0;
    for (double x : v)
        w = std::max(w, std::abs(x));
    return w;
}

void printRun(const char *name, const RunResult &r)
{
    std::printf(
        "%s: %zu words timed (%d more sounded during a stall), lateness median %.1f ms, 95%% %.1f ms, "
        "earliest %.1f ms, worst |%.1f| ms; first word after each stall worst |%.1f| ms (%zu stalls); "
        "dropouts %d (%.0f ms of gaps)\n",
        name, r.latenessMs.size(), r.heardDuringStalls, quantile(r.latenessMs, 0.5),
        quantile(r.latenessMs, 0.95), quantile(r.latenessMs, 0.0), worst(r.latenessMs), worst(r.afterStallMs),
        r.afterStallMs.size(), r.dropouts, r.gapMs);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    EspeakEngine engine;
    if (!engine.isReady() || engine.voices().empty()) {
        std::printf("speech engine not available\n");
        return 1;
    }
    const UtteranceText text{longText(), true, engine.voices().front().identifier};
    const std::vector<int16_t> expected = expectedAudio(engine, text);
    std::printf("text: %.1f s of speech; the UI thread is blocked for 1 s every 3 s\n",
                double(expected.size()) / engine.sampleRate());

    const RunResult reference = speakOnce(engine, text, expected, false);
    if (!reference.ok)
        return 1;
    printRun("reference (no stalls)", reference);
    std::vector<double> worstAfter, p95, medians;
    int dropouts = 0;
    constexpr int kRuns = 3;
    for (int run = 0; run < kRuns; ++run) {
        const RunResult r = speakOnce(engine, text, expected, true);
        if (!r.ok)
            return 1;
        printRun(qPrintable(QStringLiteral("stalled run %1").arg(run + 1)), r);
        worstAfter.push_back(worst(r.afterStallMs));
        p95.push_back(quantile(r.latenessMs, 0.95));
        medians.push_back(quantile(r.latenessMs, 0.5));
        dropouts += r.dropouts;
    }
    const auto spread = [](const std::vector<double> &v) {
        return *std::max_element(v.begin(), v.end()) - *std::min_element(v.begin(), v.end());
    };
    std::printf("over %d stalled runs: lateness median %.1f ms (spread %.1f), 95%% %.1f ms (spread %.1f), "
                "worst after a stall %.1f ms (spread %.1f); dropouts %d (goal: 0, lateness within 30 ms)\n",
                kRuns, quantile(medians, 0.5), spread(medians), quantile(p95, 0.5), spread(p95),
                quantile(worstAfter, 0.5), spread(worstAfter), dropouts);
    std::printf("ratio of stalled to reference 95%% lateness: %.2f\n",
                quantile(p95, 0.5) / std::max(std::abs(quantile(reference.latenessMs, 0.95)), 1.0));
    return 0;
}
