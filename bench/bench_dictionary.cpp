// The cost of a pronunciation dictionary: rendering 100,000 characters of English with a
// 1,000-entry dictionary against none. The dictionary is the hardest kind for the matcher: every
// word of the text is found and replaced (by itself, so the audio stays the same and only the
// finding is measured), beside 900 words and 40 regular expressions found nowhere or rarely.
// Runs alternate, with and without, and the figures are medians with their spread.
// Usage: bench_dictionary [characters [runs]]
#include "bench/EspeakSink.h"
#include "platform/speech/PronunciationMatcher.h"
#include "platform/speech/SapiMarkup.h"
#include "platform/speech/SpFileStream.h"
#include "tests/support/Prose.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <espeak-ng/speak_lib.h>
#include <functional>
#include <memory>

namespace {

// Builds the dictionary from the text itself. Each distinct lower-cased word gets one Word entry,
// then 40 regular expressions are added, then filler words until the list holds 1,000. With more
// than 960 distinct words the filler loop adds nothing, and the list ends above 1,000.
std::vector<PronunciationEntry> thousandEntries(const QString &text)
{
    using Match = PronunciationEntry::Match;
    std::vector<PronunciationEntry> entries;
    QSet<QString> words;
    // Matches runs of letters in any script, so digits and apostrophes split words: "don't" gives
    // "don" and "t". It is static, so it is compiled once.
    static const QRegularExpression word(QStringLiteral("\\p{L}+"));
    // The set keeps each word once however often it appears, and lower-casing makes "The" and
    // "the" one entry.
    for (const QRegularExpressionMatch &m : word.globalMatch(text))
        words.insert(m.captured().toLower());
    for (const QString &w : words)
        entries.push_back({w, w, Match::Word, false, PronunciationEntry::Kind::Text, {}});
    // Each pattern needs "zq", its index and digits as one whole word, and puts back only the
    // digits: pattern 7 turns "zq7123" into "123".
    for (int i = 0; i < 40; ++i)
        entries.push_back({QStringLiteral("\\bzq%1(\\d+)\\b").arg(i),
                           QStringLiteral("\\1"),
                           Match::Regex,
                           false,
                           PronunciationEntry::Kind::Text,
                           {}});
    // The condition tests the list size, not i: 700 words plus 40 patterns leaves room for 260
    // fillers, qx0word to qx259word.
    for (int i = 0; entries.size() < 1000; ++i)
        entries.push_back({QStringLiteral("qx%1word").arg(i),
                           QStringLiteral("word"),
                           Match::Word,
                           false,
                           PronunciationEntry::Kind::Text,
                           {}});
    return entries;
}

// Times one call of work in seconds on the steady clock, which changes to the system clock do not
// move.
double secondsOf(const std::function<void()> &work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

struct Figures
{
    // Index i of both vectors comes from the same round.
    std::vector<double> none, with;
};

// Takes a copy, so sorting leaves the caller's run order alone. An even count averages the two
// middle values: 1, 2, 3, 4 gives 2.5.
double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

void print(const char *what, const Figures &f)
{
    const auto [noneLow, noneHigh] = std::minmax_element(f.none.begin(), f.none.end());
    const auto [withLow, withHigh] = std::minmax_element(f.with.begin(), f.with.end());
    // A ratio above 1 is the dictionary's cost: 1.250 means runs with it take a quarter longer.
    std::printf("%s: none %.4f s (%.4f .. %.4f), with 1,000 entries %.4f s (%.4f .. %.4f), ratio of medians "
                "%.3f\n",
                what, median(f.none), *noneLow, *noneHigh, median(f.with), *withLow, *withHigh,
                median(f.with) / median(f.none));
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Asks for at least 1,000 characters. atoi gives 0 for a non-number, which becomes 1,000, and
    // runs are at least 1.
    const int size = argc > 1 ? std::max(1000, std::atoi(argv[1])) : 100000;
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
    // Synchronous output hands each synthesis call's samples to the callback before the call
    // returns. A non-positive result means espeak-ng did not start; otherwise it is the sample
    // rate later given to the WAV stream.
    const int rate = espeak_Initialize(AUDIO_OUTPUT_SYNCHRONOUS, 0, nullptr, espeakINITIALIZE_DONT_EXIT);
    if (rate <= 0 || espeak_SetVoiceByName("en") != EE_OK) {
        std::fprintf(stderr, "espeak-ng does not start\n");
        return 1;
    }
    espeak_SetSynthCallback(deliver);
    QTemporaryDir dir;
    const QString text = prose(size);
    const QString markup = QStringLiteral(R"(<VOLUME LEVEL="+100"><RATE SPEED="0"><PITCH MIDDLE="0">)") +
                           text + QStringLiteral("</PITCH></RATE></VOLUME>");
    const std::vector<PronunciationEntry> entries = thousandEntries(text);
    // Built once outside the timed runs, with its build time printed on its own, then shared
    // read-only by every run that uses it.
    std::shared_ptr<const PronunciationMatcher> dictionary;
    const double build =
        secondsOf([&] { dictionary = std::make_shared<const PronunciationMatcher>(entries); });
    std::printf("text: %d characters of English; %zu entries, matcher built in %.4f s\n", size,
                entries.size(), build);

    // Times the markup reader alone, pulling next(4000) until atEnd. An empty pointer means no
    // dictionary.
    const auto readOnly = [&](std::shared_ptr<const PronunciationMatcher> d) {
        return secondsOf([&] {
            SapiMarkupReader reader(markup, true, {}, std::move(d));
            while (!reader.atEnd())
                reader.next(4000);
        });
    };
    const auto rendering = [&](std::shared_ptr<const PronunciationMatcher> d) {
        return secondsOf([&] {
            SpFileStream stream;
            stream.setFormatType(22);
            // Every run writes the same file, so each run replaces the previous run's audio.
            stream.open(dir.filePath(QStringLiteral("out.wav")));
            Sink sink = [&](const short *wav, int count) { stream.write(wav, std::size_t(count), rate); };
            SapiMarkupReader reader(markup, true, {}, std::move(d));
            while (!reader.atEnd()) {
                const QByteArray ssml = reader.next(4000).ssml;
                synth(ssml, espeakSSML, sink);
            }
            stream.close();
        });
    };
    Figures reading;
    Figures rendered;
    // Without and with alternate within each round, so a slowdown of the machine falls on both.
    for (int i = 0; i < runs; ++i) {
        reading.none.push_back(readOnly({}));
        reading.with.push_back(readOnly(dictionary));
    }
    print("markup reader alone", reading);
    for (int i = 0; i < runs; ++i) {
        rendered.none.push_back(rendering({}));
        rendered.with.push_back(rendering(dictionary));
    }
    print("rendering to 22k mono WAV", rendered);
    espeak_Terminate();
    return 0;
}
