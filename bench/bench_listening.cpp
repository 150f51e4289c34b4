// Moving speech on a 5 MB text: from Next Sentence to the first word of that sentence heard,
// against Speak's own time from its press to the first word heard, in paired rounds of the same
// run (the ratio is what counts; the sound server's start-up is in both). Also moves deep into
// the text and Speak from the Cursor near its end. Run under scripts/with-audio.sh.
#include "bench/BenchWindow.h"
#include "platform/speech/SpVoice.h"
#include "shell/MemoEditor.h"
#include "speech/ClassicSpeech.h"
#include "ui/Application.h"

#include <QAction>
#include <QPushButton>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

QString fiveMegabytes()
{
    const QString sentence =
        QStringLiteral("The quick brown fox jumps over the lazy dog near the river bank. ");
    QString text;
    text.reserve(5 * 1024 * 1024 + sentence.size());
    int n = 0;
    while (text.size() < 5 * 1024 * 1024)
        text += (++n % 8 == 0) ? sentence.trimmed() + u'\n' : sentence;
    return text;
}

// Milliseconds from `act` to the next word heard; -1 when none came within 10 s.
double toFirstWord(TAppForm &window, const std::function<void()> &act)
{
    double ms = -1;
    QElapsedTimer clock;
    QObject context;
    QObject::connect(&window.sharedVoice(), &SpVoice::Word, &context, [&] {
        if (ms < 0)
            ms = double(clock.nsecsElapsed()) / 1e6;
    });
    clock.start();
    act();
    waitUntil([&] { return ms >= 0; }, 10000);
    return ms;
}

struct Figures
{
    std::vector<double> values;
    void add(double v) { values.push_back(v); }
    double median() const
    {
        std::vector<double> v = values;
        std::sort(v.begin(), v.end());
        return v.empty() ? -1
                         : (v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2);
    }
    double low() const { return values.empty() ? -1 : *std::min_element(values.begin(), values.end()); }
    double high() const { return values.empty() ? -1 : *std::max_element(values.begin(), values.end()); }
};

void print(const char *name, const Figures &f)
{
    std::printf("%-46s median %7.1f ms  (min %7.1f, max %7.1f, %zu rounds)\n", name, f.median(), f.low(),
                f.high(), f.values.size());
}

} // namespace

int main(int argc, char **argv)
{
    Application app(argc, argv);
    const BenchWindow bench;
    TAppForm &window = bench.window();
    ClassicFrame *frame = bench.classicTab();
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 9;
    const QString text = fiveMegabytes();
    frame->memo()->setPlainText(text);
    frame->memo()->moveCursor(QTextCursor::Start);
    QCoreApplication::processEvents();
    std::printf("text: %lld characters, %d rounds\n", qlonglong(text.size()), rounds);

    Figures speak, next, previousDeep, fromCursor, ratios;
    const MainMenu &menu = window.menu();
    for (int round = 0; round < rounds; ++round) {
        // Speak from the start of the whole text, then Next Sentence once it is heard.
        const double s = toFirstWord(window, [&] { frame->speakButton()->click(); });
        wait(700);
        const double n = toFirstWord(window, [&] { menu.nextSentence->trigger(); });
        speak.add(s);
        next.add(n);
        ratios.add(n / s);
        // Four fifths into the text (moved there first), one sentence back.
        window.sharedVoice().moveTo(window.classicSpeech().markupPosition(int(text.size() / 5 * 4)));
        wait(700);
        previousDeep.add(toFirstWord(window, [&] { menu.previousSentence->trigger(); }));
        wait(300);
        frame->stopButton()->click();
        wait(300);
        // Speak from the Cursor near the end of the text.
        QTextCursor caret = frame->memo()->textCursor();
        caret.setPosition(int(text.size()) - 2000);
        frame->memo()->setTextCursor(caret);
        fromCursor.add(toFirstWord(window, [&] { menu.speakFromCursor->trigger(); }));
        wait(300);
        frame->stopButton()->click();
        wait(300);
        frame->memo()->moveCursor(QTextCursor::Start);
    }
    print("Speak (whole 5 MB text) -> first word heard", speak);
    print("Next Sentence -> its first word heard", next);
    print("Previous Sentence 4 MB in -> its first word heard", previousDeep);
    print("Speak from the Cursor near the end -> first word", fromCursor);
    std::printf("ratio Next Sentence / Speak, per round: median %.2f (min %.2f, max %.2f; goal <= 1.5)\n",
                ratios.median(), ratios.low(), ratios.high());
    return 0;
}
