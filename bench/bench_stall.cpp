// Live speech while the UI thread is busy: a long text is spoken while the UI thread is
// blocked for 1 s every 3 s. Measured against clocks the program does not use:
// - lateness: the null sink's monitor is recorded with parec, so each Word event's arrival
//   is compared with the moment its audio is rendered;
// - dropouts: the sound server's own account of the stream running dry, from its log, so run
//   it as TALVARO_PULSE_LOG=FILE scripts/with-audio.sh bench_stall.
// A run without stalls is the reference.
// TALVARO_STALL_RUNS sets the number of stalled runs (3); TALVARO_STALL_DUMP names a folder
// that receives the expected audio, each run's recording and its words (sample, arrival in
// recorded samples), to look at the alignment by hand.
#include "bench/SinkLatencyWatch.h"
#include "platform/speech/EspeakEngine.h"
#include "platform/speech/LiveUtterance.h"
#include "platform/speech/PieceSynthesis.h"
#include "platform/speech/SapiMarkup.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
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

// A null sink of its own at the engine's rate, made the default: no resampling on the way
// in or out, so the recording holds the very samples the program played.
constexpr const char *kSink = "stallbench";

bool useExactSink(int rate)
{
    const auto pactl = [](const QStringList &args) {
        QProcess p;
        p.start(QStringLiteral("pactl"), args);
        return p.waitForFinished(10000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    };
    return pactl({QStringLiteral("load-module"), QStringLiteral("module-null-sink"),
                  QStringLiteral("sink_name=%1").arg(QLatin1String(kSink)),
                  QStringLiteral("rate=%1").arg(rate), QStringLiteral("channels=1"),
                  QStringLiteral("format=s16le")}) &&
           pactl({QStringLiteral("set-default-sink"), QLatin1String(kSink)});
}

// Records the null sink's monitor on a thread of its own, with the arrival time of each
// chunk. A loaded machine makes the recorder miss a little now and then, so a recorded
// sample's time is read from the chunks that arrived soon after it, not counted from the
// start: the earliest (arrival - audio since the sample) over the next second.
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
    // Waits until the recording has taken in `ms` of audio (parec takes a while to connect).
    bool waitForAudio(int ms) const
    {
        for (int i = 0; i < 2000 && m_ok; ++i) {
            if (m_received.load() >= std::int64_t(m_rate) * ms / 1000)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
    }
    const std::vector<int16_t> &samples() const { return m_samples; }
    // When recorded sample k was rendered, in steady-clock nanoseconds.
    double renderedNs(double k) const
    {
        double best = 0;
        auto it = std::lower_bound(m_chunks.begin(), m_chunks.end(), k,
                                   [](const Chunk &c, double v) { return double(c.end) < v; });
        for (; it != m_chunks.end() && double(it->end) - k <= m_rate; ++it) {
            const double at = double(it->arrivalNs) - (double(it->end) - k) * 1e9 / m_rate;
            if (best == 0 || at < best)
                best = at;
        }
        return best;
    }

private:
    struct Chunk
    {
        std::int64_t end; // samples recorded up to this chunk's end
        std::int64_t arrivalNs;
    };

    void run()
    {
        QProcess parec;
        parec.start(QStringLiteral("parec"),
                    {QStringLiteral("--device=%1.monitor").arg(QLatin1String(kSink)),
                     QStringLiteral("--rate=%1").arg(m_rate), QStringLiteral("--channels=1"),
                     QStringLiteral("--format=s16le"), QStringLiteral("--raw"),
                     QStringLiteral("--latency-msec=20")});
        m_ok = parec.waitForStarted(5000);
        m_started = true;
        QByteArray bytes;
        while (m_ok && !m_stop) {
            parec.waitForReadyRead(20);
            const QByteArray chunk = parec.readAll();
            if (chunk.isEmpty())
                continue;
            bytes += chunk;
            m_chunks.push_back({bytes.size() / 2, nowNs()});
            m_received = bytes.size() / 2;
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
    std::atomic<std::int64_t> m_received{0};
    bool m_ok = false;
    std::vector<Chunk> m_chunks;
    std::vector<int16_t> m_samples;
};

constexpr int kLoud = 300;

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
    std::vector<double> latenessMs;      // of every word heard while the UI thread was free
    std::vector<double> afterStallMs;    // of the first word heard after each stall
    std::vector<double> sinkLatencyMs;   // the sink's latency reported as each timed word sounded
    std::vector<double> beyondLatencyMs; // each timed word's lateness less that latency
    int heardDuringStalls = 0;           // their events can only come once the stall is over
    int unaligned = 0;                   // words whose sound was not found in the recording
    int dropouts = -1;                   // -1: not measured
};

// Finds where the expected audio from `at` on sounds in the recording: the shift (recorded
// index minus expected index) within [from, to] whose stretch of recording looks most like
// kWindowMs of the expected audio (normalized cross-correlation), and how alike they are.
struct Match
{
    std::int64_t shift = 0;
    double likeness = -1;
};

constexpr int kWindowMs = 80;

Match bestShift(const std::vector<int16_t> &expected, std::size_t at, const std::vector<int16_t> &recorded,
                std::int64_t from, std::int64_t to, int rate)
{
    const std::size_t n = std::size_t(rate * kWindowMs / 1000);
    Match best;
    if (at + n > expected.size())
        return best;
    double ee = 0;
    for (std::size_t i = 0; i < n; ++i)
        ee += double(expected[at + i]) * expected[at + i];
    for (std::int64_t shift = from; shift <= to; ++shift) {
        const std::int64_t r = std::int64_t(at) + shift;
        if (r < 0 || std::size_t(r) + n > recorded.size())
            continue;
        double er = 0, rr = 0;
        for (std::size_t i = 0; i < n; ++i) {
            const double x = recorded[std::size_t(r) + i];
            er += double(expected[at + i]) * x;
            rr += x * x;
        }
        const double likeness = rr > 0 ? er / std::sqrt(ee * rr) : 0;
        if (likeness > best.likeness)
            best = {shift, likeness};
    }
    return best;
}

// The first loud sample of the expected audio at or after `sample`, within 300 ms.
std::size_t soundFrom(const std::vector<int16_t> &expected, std::int64_t sample, int rate)
{
    const std::size_t end = std::min(expected.size(), std::size_t(sample) + std::size_t(rate * 3 / 10));
    for (std::size_t i = std::size_t(std::max<std::int64_t>(sample, 0)); i < end; ++i) {
        if (std::abs(expected[i]) > kLoud)
            return i;
    }
    return expected.size();
}

// The median of the values in [first, last) that are not -1, or -1.
std::int64_t medianOf(const std::vector<std::int64_t> &values, std::size_t first, std::size_t last)
{
    std::vector<std::int64_t> found;
    for (std::size_t i = first; i < last && i < values.size(); ++i) {
        if (values[i] >= 0)
            found.push_back(values[i]);
    }
    if (found.empty())
        return -1;
    std::nth_element(found.begin(), found.begin() + std::ptrdiff_t(found.size() / 2), found.end());
    return found[found.size() / 2];
}

// Where each word's audio sounds in the recording (in recorded samples, -1 when it cannot be
// found). Each word's first sound is looked up near where the words before it were, and up to
// 1.5 s later should the sound have run dry. Voiced speech repeats every pitch period (5 to
// 10 ms), so a single word may match a period off: each word takes the median place of its
// neighbours.
std::vector<std::int64_t> wordPlaces(const std::vector<int16_t> &expected,
                                     const std::vector<int16_t> &recorded, const std::vector<Word> &words,
                                     std::int64_t shift, int rate)
{
    const std::int64_t steady = rate * 2 / 1000;
    const std::int64_t near = rate * 30 / 1000;
    std::vector<std::int64_t> shifts; // -1: not found (shifts are positive: the recording starts first)
    for (const Word &w : words) {
        const std::size_t at = soundFrom(expected, w.sample, rate);
        Match m = bestShift(expected, at, recorded, shift - steady, shift + steady, rate);
        if (m.likeness < 0.9)
            m = bestShift(expected, at, recorded, shift - near, shift + near, rate);
        if (m.likeness < 0.8) {
            const Match later = bestShift(expected, at, recorded, shift + near, shift + rate * 3 / 2, rate);
            if (later.likeness >= 0.9)
                m = later;
        }
        shifts.push_back(m.likeness < 0.8 ? -1 : m.shift);
        const std::int64_t recent =
            medianOf(shifts, shifts.size() >= 3 ? shifts.size() - 3 : 0, shifts.size());
        if (recent >= 0)
            shift = recent;
    }
    std::vector<std::int64_t> places;
    for (std::size_t i = 0; i < words.size(); ++i)
        places.push_back(shifts[i] < 0 ? -1 : words[i].sample + medianOf(shifts, i >= 2 ? i - 2 : 0, i + 3));
    return places;
}

// The sound server's log, when it keeps one: how often a stream ran dry and was fed again.
// Every stream starts out dry until its first audio arrives, which is not a dropout.
class ServerLog
{
public:
    ServerLog() : m_file(qEnvironmentVariable("TALVARO_PULSE_LOG")) {}
    bool kept() const { return !m_file.fileName().isEmpty(); }
    void mark() { m_from = QFileInfo(m_file.fileName()).size(); }
    int dropoutsSinceMark()
    {
        if (!m_file.open(QIODevice::ReadOnly))
            return -1;
        m_file.seek(m_from);
        const int refills = int(m_file.readAll().count("end of underrun"));
        m_file.close();
        return std::max(refills - 1, 0);
    }

private:
    QFile m_file;
    qint64 m_from = 0;
};

RunResult speakOnce(EspeakEngine &engine, const UtteranceText &text, const std::vector<int16_t> &expected,
                    bool stall)
{
    RunResult r;
    ServerLog server;
    server.mark();
    const int rate = engine.sampleRate();
    MonitorRecorder recorder(rate);
    if (!recorder.ok()) {
        std::printf("parec could not record the null sink's monitor\n");
        return r;
    }
    if (!recorder.waitForAudio(300)) { // silence before the speech
        std::printf("parec recorded nothing\n");
        return r;
    }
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
    const SinkLatencyWatch sinkLatency(kSink);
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
    if (server.kept())
        r.dropouts = server.dropoutsSinceMark();

    const std::vector<int16_t> &rec = recorder.samples();
    if (const QString dump = qEnvironmentVariable("TALVARO_STALL_DUMP"); !dump.isEmpty()) {
        static int n = 0;
        ++n;
        QFile e(dump + QStringLiteral("/expected.raw")), f(dump + QStringLiteral("/rec%1.raw").arg(n)),
            wf(dump + QStringLiteral("/words%1.txt").arg(n));
        if (e.open(QIODevice::WriteOnly))
            e.write(reinterpret_cast<const char *>(expected.data()), qint64(expected.size() * 2));
        if (f.open(QIODevice::WriteOnly))
            f.write(reinterpret_cast<const char *>(rec.data()), qint64(rec.size() * 2));
        if (wf.open(QIODevice::WriteOnly)) {
            for (const Word &w : words)
                wf.write(QByteArray::number(w.sample) + ' ' +
                         QByteArray::number((double(w.arrivalNs) - recorder.renderedNs(0)) * rate / 1e9) +
                         '\n');
        }
    }
    const std::size_t eFirst = firstLoud(expected);
    const std::size_t rFirst = firstLoud(rec);
    if (words.empty() || eFirst >= expected.size() || rFirst >= rec.size()) {
        std::printf("no speech was recorded\n");
        return r;
    }
    // Where the speech starts in the recording, to within the search of the first word.
    const Match start =
        bestShift(expected, eFirst, rec, std::int64_t(rFirst) - std::int64_t(eFirst) - rate / 10,
                  std::int64_t(rFirst) - std::int64_t(eFirst) + rate / 10, rate);
    const std::vector<std::int64_t> places = wordPlaces(expected, rec, words, start.shift, rate);
    std::vector<std::int64_t> stallStarts;
    for (std::int64_t end : stallEnds)
        stallStarts.push_back(end - 1000000000);
    std::size_t nextStall = 0;
    for (std::size_t i = 0; i < words.size(); ++i) {
        const Word &w = words[i];
        if (places[i] < 0) {
            ++r.unaligned;
            continue;
        }
        const double sounds = recorder.renderedNs(double(places[i]));
        const auto during = std::find_if(stallStarts.begin(), stallStarts.end(), [&](std::int64_t start) {
            return sounds >= double(start) && sounds < double(start) + 1e9;
        });
        if (during != stallStarts.end()) {
            ++r.heardDuringStalls;
            continue;
        }
        const double late = (double(w.arrivalNs) - sounds) / 1e6;
        r.latenessMs.push_back(late);
        if (const std::int64_t latencyUs = sinkLatency.latencyUsAt(std::int64_t(sounds)); latencyUs >= 0) {
            r.sinkLatencyMs.push_back(double(latencyUs) / 1000);
            r.beyondLatencyMs.push_back(late - double(latencyUs) / 1000);
        }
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

QString dropoutText(int dropouts)
{
    return dropouts < 0 ? QStringLiteral("not counted: the sound server keeps no log (TALVARO_PULSE_LOG)")
                        : QString::number(dropouts);
}

void printRun(const char *name, const RunResult &r)
{
    std::printf(
        "%s: %zu words timed (%d more sounded during a stall, %d not found), lateness median %.1f ms, 95%% "
        "%.1f ms, "
        "earliest %.1f ms, worst |%.1f| ms; first word after each stall worst |%.1f| ms (%zu stalls); "
        "dropouts %s\n",
        name, r.latenessMs.size(), r.heardDuringStalls, r.unaligned, quantile(r.latenessMs, 0.5),
        quantile(r.latenessMs, 0.95), quantile(r.latenessMs, 0.0), worst(r.latenessMs), worst(r.afterStallMs),
        r.afterStallMs.size(), qPrintable(dropoutText(r.dropouts)));
    std::printf(
        "  the sink's reported latency as the words sounded: median %.1f ms (%.1f .. %.1f); lateness less "
        "that latency: median %.1f ms, 95%% %.1f ms, earliest %.1f ms (%zu words)\n",
        quantile(r.sinkLatencyMs, 0.5), quantile(r.sinkLatencyMs, 0.0), quantile(r.sinkLatencyMs, 1.0),
        quantile(r.beyondLatencyMs, 0.5), quantile(r.beyondLatencyMs, 0.95), quantile(r.beyondLatencyMs, 0.0),
        r.beyondLatencyMs.size());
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
    if (!useExactSink(engine.sampleRate())) {
        std::printf("pactl could not add a null sink\n");
        return 1;
    }
    const UtteranceText text{longText(), true, engine.voices().front().identifier, {}};
    const std::vector<int16_t> expected = expectedAudio(engine, text);
    std::printf("text: %.1f s of speech; the UI thread is blocked for 1 s every 3 s\n",
                double(expected.size()) / engine.sampleRate());

    const RunResult reference = speakOnce(engine, text, expected, false);
    if (!reference.ok)
        return 1;
    printRun("reference (no stalls)", reference);
    std::vector<double> worstAfter, p95, medians;
    int dropouts = 0; // -1: not counted
    const int kRuns = qEnvironmentVariableIntValue("TALVARO_STALL_RUNS") > 0
                          ? qEnvironmentVariableIntValue("TALVARO_STALL_RUNS")
                          : 3;
    for (int run = 0; run < kRuns; ++run) {
        const RunResult r = speakOnce(engine, text, expected, true);
        if (!r.ok)
            return 1;
        printRun(qPrintable(QStringLiteral("stalled run %1").arg(run + 1)), r);
        worstAfter.push_back(worst(r.afterStallMs));
        p95.push_back(quantile(r.latenessMs, 0.95));
        medians.push_back(quantile(r.latenessMs, 0.5));
        dropouts = r.dropouts < 0 || dropouts < 0 ? -1 : dropouts + r.dropouts;
    }
    const auto spread = [](const std::vector<double> &v) {
        return *std::max_element(v.begin(), v.end()) - *std::min_element(v.begin(), v.end());
    };
    std::printf("over %d stalled runs: lateness median %.1f ms (spread %.1f), 95%% %.1f ms (spread %.1f), "
                "worst after a stall %.1f ms (spread %.1f); dropouts %s (goal: 0, lateness within 30 ms)\n",
                kRuns, quantile(medians, 0.5), spread(medians), quantile(p95, 0.5), spread(p95),
                quantile(worstAfter, 0.5), spread(worstAfter), qPrintable(dropoutText(dropouts)));
    std::printf("ratio of stalled to reference 95%% lateness: %.2f\n",
                quantile(p95, 0.5) / std::max(std::abs(quantile(reference.latenessMs, 0.95)), 1.0));
    return 0;
}
