// Typing into a 10 MB text: the cost of one keystroke in a Classic tab's editor (with
// its character counter) against a bare QPlainTextEdit, measured in the same run, with
// word wrap off and on. Then a new width for a 10 MB wrapped text: how long until the
// counter is exact again, and the longest stretch the window could not answer meanwhile.
#include "core/SettingsStore.h"
#include "core/TextCatalogue.h"
#include "platform/speech/EspeakEngine.h"
#include "platform/speech/SpVoice.h"
#include "shell/FrameHost.h"
#include "shell/MemoEditor.h"
#include "shell/WidgetDialogs.h"
#include "speech/ClassicFrame.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <memory>
#include <vector>

namespace {

class BenchHost : public FrameHost
{
public:
    explicit BenchHost(const QString &folder) : m_settings(folder + QStringLiteral("/settings.ini")) {}
    const TextCatalogue &catalogue() const override { return m_catalogue; }
    SettingsStore &settings() override { return m_settings; }
    DialogService &dialogs() override { return m_dialogs; }
    QWidget *dialogParent() override { return nullptr; }
    QMenu *editorContextMenu() override { return &m_menu; }
    bool wordWrapOn() const override { return wrap; }
    FrameBase *currentFrame() const override { return nullptr; }
    // Typing never speaks: the engine starts only if something asks for the voice.
    SpVoice &sharedVoice() override
    {
        if (!m_voice) {
            m_engine = std::make_unique<EspeakEngine>();
            m_voice = std::make_unique<SpVoice>(*m_engine);
        }
        return *m_voice;
    }
    QString openAiKey() const override { return {}; }
    QString replicateKey() const override { return {}; }
    void beginBusy() override {}
    void endBusy() override {}
    void showStatus(const QString &) override {}
    bool wrap = false;

private:
    std::unique_ptr<EspeakEngine> m_engine;
    std::unique_ptr<SpVoice> m_voice;
    SettingsStore m_settings;
    TextCatalogue m_catalogue;
    WidgetDialogs m_dialogs;
    QMenu m_menu;
};

QString tenMegabytes()
{
    const QString line =
        QStringLiteral("The quick brown fox jumps over the lazy dog, again and again and again.\n");
    return line.repeated(10 * 1024 * 1024 / line.size());
}

// CPU time of this thread: other work on the machine does not count.
double threadMicroseconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1e6 + t.tv_nsec / 1e3;
}

// Types `keys` letters into the middle of the editor; returns microseconds per key.
double typeInto(QPlainTextEdit *editor, int keys)
{
    QTextCursor c = editor->textCursor();
    c.setPosition(editor->document()->characterCount() / 2);
    editor->setTextCursor(c);
    QCoreApplication::processEvents();
    const double start = threadMicroseconds();
    for (int i = 0; i < keys; ++i) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
        QCoreApplication::sendEvent(editor, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
        QCoreApplication::sendEvent(editor, &release);
        QCoreApplication::processEvents();
    }
    return (threadMicroseconds() - start) / keys;
}

double measure(bool wrap, bool classic, const QString &text, const QString &folder)
{
    BenchHost host(folder);
    host.wrap = wrap;
    QWidget window;
    window.resize(900, 700);
    QPlainTextEdit *editor = nullptr;
    std::unique_ptr<ClassicFrame> frame;
    std::unique_ptr<QPlainTextEdit> bare;
    if (classic) {
        frame = std::make_unique<ClassicFrame>(host, &window);
        frame->resize(window.size());
        frame->setInitialText(text);
        editor = frame->memo();
    } else {
        bare = std::make_unique<QPlainTextEdit>(&window);
        bare->resize(window.size());
        bare->setLineWrapMode(wrap ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
        bare->setPlainText(text);
        editor = bare.get();
    }
    window.show();
    editor->setFocus();
    if (frame) { // typing starts once the text is counted
        frame->memo()->lineFormLength();
        while (!frame->memo()->lineFormLengthIsSettled())
            QCoreApplication::processEvents();
    }
    typeInto(editor, 50); // warm up
    return typeInto(editor, 1000);
}

struct ResizeFigures
{
    double settleMs = 0;
    double longestStallMs = 0;
};

// Waits until the counter has settled, noting the longest gap between turns of the event loop.
ResizeFigures waitForCount(MemoEditor *memo, const std::function<void()> &change)
{
    bool settled = false;
    QObject::connect(
        memo, &MemoEditor::lineFormLengthSettled, memo, [&settled] { settled = true; },
        Qt::SingleShotConnection);
    QElapsedTimer clock, sinceTurn;
    ResizeFigures f;
    QTimer ticks;
    ticks.setInterval(0);
    QObject::connect(&ticks, &QTimer::timeout, [&] {
        f.longestStallMs = std::max(f.longestStallMs, sinceTurn.nsecsElapsed() / 1e6);
        sinceTurn.restart();
    });
    clock.start();
    sinceTurn.start();
    change();
    ticks.start();
    while (!settled)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    f.settleMs = clock.nsecsElapsed() / 1e6;
    return f;
}

ResizeFigures measureResize(const QString &text, const QString &folder)
{
    BenchHost host(folder);
    host.wrap = true;
    QWidget window;
    window.resize(900, 700);
    ClassicFrame frame(host, &window);
    frame.resize(window.size());
    window.show();
    waitForCount(frame.memo(), [&] { frame.memo()->setPlainText(text); });
    return waitForCount(frame.memo(), [&] { frame.resize(650, 700); });
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QTemporaryDir dir;
    const QString text = tenMegabytes();
    constexpr int rounds = 5;
    for (bool wrap : {false, true}) {
        // Alternate the two, so a busy moment hurts neither; median and range of the ratios.
        std::vector<double> ratios, bare, classic;
        for (int round = 0; round < rounds; ++round) {
            bare.push_back(measure(wrap, false, text, dir.path()));
            classic.push_back(measure(wrap, true, text, dir.path()));
            ratios.push_back(classic.back() / bare.back());
        }
        std::printf("keystroke in a 10 MB text, word wrap %s: bare editor %.1f us, Classic tab %.1f us, "
                    "ratio median %.2f (range %.2f to %.2f, %d rounds)\n",
                    wrap ? "on " : "off", median(bare), median(classic), median(ratios),
                    *std::min_element(ratios.begin(), ratios.end()),
                    *std::max_element(ratios.begin(), ratios.end()), rounds);
    }
    std::vector<double> settle, stall;
    for (int round = 0; round < 3; ++round) {
        const ResizeFigures f = measureResize(text, dir.path());
        settle.push_back(f.settleMs);
        stall.push_back(f.longestStallMs);
    }
    std::printf(
        "new width for a 10 MB wrapped text: counter exact after %.0f ms median (range %.0f to %.0f), "
        "longest stall %.1f ms median (range %.1f to %.1f)\n",
        median(settle), *std::min_element(settle.begin(), settle.end()),
        *std::max_element(settle.begin(), settle.end()), median(stall),
        *std::min_element(stall.begin(), stall.end()), *std::max_element(stall.begin(), stall.end()));
    return 0;
}
