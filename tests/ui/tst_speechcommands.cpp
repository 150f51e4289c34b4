// The window's entries into Classic speech: File > "Speak", Insert > "Silence", the Speech
// menu and the editors' context menu reach the current Classic tab, and only a Classic tab.
#include "platform/speech/SpVoice.h"
#include "shell/MemoEditor.h"
#include "speech/ClassicFrame.h"
#include "speech/ClassicSpeech.h"
#include "speech/ResumePlaces.h"
#include "support/FileBytes.h"
#include "support/ui/WindowFixture.h"
#include "ui/Workspace.h"

#include <QAction>
#include <QComboBox>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTest>

namespace {

// Timeout in milliseconds for every wait on voice events in this file, used both by the
// QTRY_*_WITH_TIMEOUT checks and by QSignalSpy::wait; a larger value only slows down a run that is
// failing.
constexpr int Long = 20000; // ms: generous, the sink may stall at start

} // namespace

// Each test slot gets a new window from init() and loses it in cleanup(), so the selections, tabs
// and stopping places one test leaves behind never reach the next.
class SpeechCommandsTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        m_fixture = std::make_unique<WindowFixture>();
        m_fixture->start();
        // Waits until the Classic frame has filled its voice list, because the speech commands
        // below need a voice to speak with.
        QTRY_VERIFY_WITH_TIMEOUT(frame()->voiceList()->count() > 0, Long);
        // Every test speaks at the same speed-bar value, so the spoken streams are alike from one
        // test to the next.
        frame()->speedBar()->setValue(10);
    }
    void cleanup() { m_fixture.reset(); }

    void fileSpeakReadsTheWholeText()
    {
        TAppForm &w = m_fixture->window();
        setTextSelecting(QStringLiteral("Kilo lima mike"), 5, 9);
        // The button is given "Resume" beforehand so the check after trigger() can show that Speak
        // puts it back to "Pause".
        frame()->pauseButton()->setText(QStringLiteral("Resume"));
        QSignalSpy words(&w.sharedVoice(), &SpVoice::Word);
        QSignalSpy ends(&w.sharedVoice(), &SpVoice::EndStream);
        QVERIFY(w.menu().speak->isEnabled());
        w.menu().speak->trigger();
        QCOMPARE(frame()->pauseButton()->text(), QStringLiteral("Pause"));
        // The selection 5..9 is ignored: Speak starts at offset 0 and reads all three words, which
        // is why exactly three Word events are expected.
        QCOMPARE(w.classicSpeech().speakStartOffset(), 0);
        QTRY_COMPARE_WITH_TIMEOUT(ends.size(), 1, Long);
        QCOMPARE(words.size(), 3);
    }

    void silenceEntryInsertsMarkup()
    {
        TAppForm &w = m_fixture->window();
        setTextSelecting(QStringLiteral("Oscar papa"), 0, 5);
        QVERIFY(w.menu().silence->isEnabled());
        w.menu().silence->trigger();
        // The selected "Oscar" (0..5) is replaced by the markup, and " papa" stays after it.
        QCOMPARE(frame()->memo()->toPlainText(), QStringLiteral("<SILENCE MSEC=\"1000\"/> papa"));
    }

    void contextMenuSpeak()
    {
        TAppForm &w = m_fixture->window();
        // aboutToShow is emitted by hand so the context-menu entries are updated without opening
        // the menu.
        Q_EMIT w.menu().editorMenu->aboutToShow();
        QVERIFY(w.menu().contextSpeak->isVisible());
        QVERIFY(w.menu().contextSpeakSeparator->isVisible());
        QSignalSpy pressed(frame()->speakButton(), &QPushButton::clicked);
        frame()->memo()->setPlainText(QStringLiteral("November"));
        // The context entry works by clicking the frame's Speak button, which the spy counts.
        w.menu().contextSpeak->trigger();
        QCOMPARE(pressed.size(), 1);

        // After w.YeniSekmeOlusturAI() the current tab is no longer a ClassicFrame, so frame()
        // turns null, and every Speech entry must then be hidden or disabled.
        w.YeniSekmeOlusturAI();
        QTRY_VERIFY(!frame());
        Q_EMIT w.menu().editorMenu->aboutToShow();
        QVERIFY(!w.menu().contextSpeak->isVisible());
        QVERIFY(!w.menu().contextSpeakSeparator->isVisible());
        QVERIFY(!w.menu().speak->isEnabled());
        QVERIFY(!w.menu().silence->isEnabled());
    }

    // The listening entries: in the Speech menu with their keys, on Classic tabs only; the keys
    // act while the editor has the focus and type nothing into it.
    void listeningEntriesByKey()
    {
        TAppForm &w = m_fixture->window();
        const MainMenu &m = w.menu();
        // Each action paired with its expected key; the same table is checked again at the end,
        // where every entry must be disabled.
        const QList<std::pair<QAction *, QKeySequence>> entries{
            {m.speakFromCursor, QKeySequence(Qt::CTRL | Qt::Key_Return)},
            {m.previousSentence, QKeySequence(Qt::ALT | Qt::Key_Left)},
            {m.nextSentence, QKeySequence(Qt::ALT | Qt::Key_Right)},
            {m.previousParagraph, QKeySequence(Qt::ALT | Qt::Key_Up)},
            {m.nextParagraph, QKeySequence(Qt::ALT | Qt::Key_Down)}};
        for (const auto &[action, keys] : entries) {
            QCOMPARE(action->shortcut(), keys);
            QVERIFY(action->isEnabled());
            QVERIFY(!action->text().isEmpty());
        }
        const QString text = QStringLiteral("Alpha one. Bravo two three four five six. Charlie seven.");
        frame()->memo()->setPlainText(text);
        QTextCursor caret = frame()->memo()->textCursor();
        // The caret goes inside "two" in the second sentence, so Ctrl+Return must start at that
        // sentence's beginning, "Bravo" at offset 11, and not at the caret.
        caret.setPosition(int(text.indexOf(QStringLiteral("two"))));
        frame()->memo()->setTextCursor(caret);
        frame()->memo()->setFocus();
        QSignalSpy sentences(&w.sharedVoice(), &SpVoice::Sentence);
        QSignalSpy ends(&w.sharedVoice(), &SpVoice::EndStream);
        QTest::keyClick(frame()->memo(), Qt::Key_Return, Qt::ControlModifier);
        // The shortcut must not type a line break into the editor.
        QCOMPARE(frame()->memo()->toPlainText(), text);
        QCOMPARE(w.classicSpeech().speakStartOffset(), int(text.indexOf(QStringLiteral("Bravo"))));
        // Alt+Right is pressed only after a Sentence event, so the jump is measured from a real
        // speaking position.
        QTRY_VERIFY_WITH_TIMEOUT(!sentences.isEmpty(), Long);
        QTest::keyClick(frame()->memo(), Qt::Key_Right, Qt::AltModifier);
        // The voice's sentence position is turned back into an editor offset, which must be where
        // "Charlie" begins.
        QCOMPARE(w.classicSpeech().editorPosition(w.sharedVoice().Status().InputSentencePosition),
                 int(text.indexOf(QStringLiteral("Charlie"))));
        QTRY_COMPARE_WITH_TIMEOUT(ends.size(), 1, Long);

        w.YeniSekmeOlusturAI();
        QTRY_VERIFY(!frame());
        for (const auto &[action, keys] : entries)
            QVERIFY(!action->isEnabled());
    }

    // File > "Open..." twice on one file: the second time the caret waits where speaking stopped
    // the first time, and the status bar says so.
    void openedFileOffersWhereSpeakingStopped()
    {
        TAppForm &w = m_fixture->window();
        const QString text = QStringLiteral("First we walk. Then we run far away. At last we rest.");
        const QString file = m_fixture->folder() + QStringLiteral("walk.txt");
        QVERIFY(writeBytes(file, text.toUtf8()));
        QSignalSpy tracked(&w.resumePlaces(), &ResumePlaces::documentTracked);
        m_fixture->dialogs.openAnswers.enqueue({file});
        w.menu().open->trigger();
        // documentTracked fires once the opened file is registered with resumePlaces, so this wait
        // shows that the open has finished.
        QVERIFY(tracked.wait(Long));
        QObject context;
        // The connection belongs to context, which is destroyed when the test returns, so the
        // lambda cannot run after that. It presses Stop when the word being read is "far".
        connect(&w.sharedVoice(), &SpVoice::Word, &context, [this] {
            if (frame()->memo()->textCursor().selectedText() == QStringLiteral("far"))
                frame()->stopButton()->click();
        });
        QSignalSpy ends(&w.sharedVoice(), &SpVoice::EndStream);
        // After the open the caret is at the start, so speaking begins with the first sentence.
        w.menu().speakFromCursor->trigger();
        QTRY_COMPARE_WITH_TIMEOUT(ends.size(), 1, Long);

        // A new Classic tab makes the second open happen in a different tab from the one that
        // holds the file.
        w.menu().newClassic->trigger();
        m_fixture->dialogs.openAnswers.enqueue({file});
        w.menu().open->trigger(); // asks whether to go to the tab that holds it: No
        QVERIFY(tracked.wait(Long));
        // Speaking stopped at "far", which lies in the sentence that begins "Then", and the caret
        // is offered at that sentence's start, not at the word.
        QCOMPARE(frame()->memo()->textCursor().position(), int(text.indexOf(QStringLiteral("Then"))));
        QCOMPARE(w.statusBar()->currentMessage(),
                 QStringLiteral("Speaking stopped here last time; Speak from the Cursor goes on from here."));
    }

private:
    // Replaces the editor text, then selects from..to with the anchor at from.
    void setTextSelecting(const QString &text, int from, int to)
    {
        frame()->memo()->setPlainText(text);
        QTextCursor cursor = frame()->memo()->textCursor();
        cursor.setPosition(from);
        cursor.setPosition(to, QTextCursor::KeepAnchor);
        frame()->memo()->setTextCursor(cursor);
    }
    // Returns null when the current tab is not a ClassicFrame; callers that dereference it assume
    // a Classic tab is current.
    ClassicFrame *frame() const
    {
        return qobject_cast<ClassicFrame *>(m_fixture->window().workspace().currentFrame());
    }

    std::unique_ptr<WindowFixture> m_fixture;
};

QTEST_MAIN(SpeechCommandsTest)
#include "tst_speechcommands.moc"
