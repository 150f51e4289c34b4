// Typing into a 10 MB text: the cost of one keystroke in a Classic tab's editor (with
// its character counter) against a bare QPlainTextEdit, measured in the same run.
#include "app/core/SettingsStore.h"
#include "app/core/TextCatalogue.h"
#include "app/shell/FrameHost.h"
#include "app/shell/MemoEditor.h"
#include "app/shell/WidgetDialogs.h"
#include "platform/speech/EspeakEngine.h"
#include "platform/speech/SpVoice.h"
#include "speech/ClassicFrame.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <cstdio>
#include <ctime>
#include <memory>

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
    typeInto(editor, 50); // warm up
    return typeInto(editor, 1000);
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QTemporaryDir dir;
    const QString text = tenMegabytes();
    for (bool wrap : {false, true}) {
        // Alternate the two and keep the best of three, so a busy moment hurts neither.
        double bare = 1e12, classic = 1e12;
        for (int round = 0; round < 3; ++round) {
            bare = std::min(bare, measure(wrap, false, text, dir.path()));
            classic = std::min(classic, measure(wrap, true, text, dir.path()));
        }
        std::printf(
            "keystroke in a 10 MB text, word wrap %s: bare editor %.1f us, Classic tab %.1f us, ratio %.2f\n",
            wrap ? "on " : "off", bare, classic, classic / bare);
    }
    return 0;
}
