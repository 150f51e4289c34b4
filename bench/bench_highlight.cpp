// Word highlighting on a long text: the UI thread's time per word event on a 5 MB text
// against a 1 KB text (the ratio shows whether the cost grows with the text), and how
// long after pressing Speak the first word is heard. Run under scripts/with-audio.sh.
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

QString textOf(qsizetype size)
{
    const QString sentence =
        QStringLiteral("The quick brown fox jumps over the lazy dog near the river bank. ");
    QString text;
    text.reserve(size + sentence.size());
    int n = 0;
    while (text.size() < size)
        text += (++n % 8 == 0) ? sentence.trimmed() + u'\n' : sentence;
    return text;
}

struct Figures
{
    double meanUs = 0, maxUs = 0;
    int events = 0;
};

// The window's word handler, fed word after word as a reading goes, four fifths into the
// text (where walking the text from its start would cost the most).
Figures wordEventCost(TAppForm &window, int spokenLength)
{
    std::vector<double> us;
    QElapsedTimer clock;
    const int from = spokenLength > 20000 ? spokenLength / 5 * 4 : 0;
    for (int i = 0; i < 2000; ++i) {
        const int c = window.classicSpeech().markupPrefixLength() + (from + i * 6) % (spokenLength - 10);
        clock.start();
        Q_EMIT window.sharedVoice().Word(c, 5);
        us.push_back(double(clock.nsecsElapsed()) / 1e3);
    }
    Figures f;
    f.events = int(us.size());
    for (double v : us)
        f.meanUs += v / double(us.size());
    f.maxUs = *std::max_element(us.begin(), us.end());
    return f;
}

struct Reading
{
    double pressMs = 0;      // the click handler: building the text and handing it over
    double firstWordMs = -1; // from the press to the first word heard
    int words = 0;
    Figures replay;
};

Reading readFor(TAppForm &window, const QString &text, int seconds)
{
    ClassicFrame *frame = qobject_cast<ClassicFrame *>(window.workspace().currentFrame());
    frame->memo()->setPlainText(text);
    frame->memo()->moveCursor(QTextCursor::Start);
    QCoreApplication::processEvents();
    Reading r;
    QElapsedTimer clock;
    QObject context;
    QObject::connect(&window.sharedVoice(), &SpVoice::Word, &context, [&] {
        if (r.firstWordMs < 0)
            r.firstWordMs = double(clock.nsecsElapsed()) / 1e6;
        ++r.words;
    });
    clock.start();
    frame->speakButton()->click();
    r.pressMs = double(clock.nsecsElapsed()) / 1e6;
    wait(seconds * 1000);
    QObject::disconnect(&window.sharedVoice(), nullptr, &context, nullptr);
    r.replay = wordEventCost(window, int(text.size()));
    frame->stopButton()->click();
    wait(300);
    return r;
}

void print(const char *name, const Reading &r)
{
    std::printf(
        "%-28s press %8.1f ms  first word %8.1f ms  words heard %4d  word event mean %7.1f us  max %7.1f "
        "us\n",
        name, r.pressMs, r.firstWordMs, r.words, r.replay.meanUs, r.replay.maxUs);
}

} // namespace

int main(int argc, char **argv)
{
    Application app(argc, argv);
    const BenchWindow bench;
    TAppForm &window = bench.window();
    const int seconds = argc > 1 ? std::atoi(argv[1]) : 20;

    const QString small = textOf(1024);
    const QString large = textOf(5 * 1024 * 1024);
    print("1 KB, no wrap (reference)", readFor(window, small, 3));
    print("5 MB, no wrap", readFor(window, large, seconds));
    window.menu().wordWrap->trigger();
    print("1 KB, word wrap (reference)", readFor(window, small, 3));
    print("5 MB, word wrap", readFor(window, large, seconds));
    return 0;
}
