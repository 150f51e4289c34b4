// The window's entries into Classic speech: File > "Speak", Insert > "Silence" and the
// editors' context menu reach the current Classic tab, and only a Classic tab.
#include "platform/speech/SpVoice.h"
#include "shell/MemoEditor.h"
#include "speech/ClassicFrame.h"
#include "speech/ClassicSpeech.h"
#include "support/ui/WindowFixture.h"
#include "ui/Workspace.h"

#include <QAction>
#include <QComboBox>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

namespace {

constexpr int Long = 20000; // ms: generous, the sink may stall at start

} // namespace

class SpeechCommandsTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        m_fixture = std::make_unique<WindowFixture>();
        m_fixture->start();
        QTRY_VERIFY_WITH_TIMEOUT(frame()->voiceList()->count() > 0, Long);
        frame()->speedBar()->setValue(10);
    }
    void cleanup() { m_fixture.reset(); }

    void fileSpeakReadsTheWholeText()
    {
        TAppForm &w = m_fixture->window();
        setTextSelecting(QStringLiteral("Kilo lima mike"), 5, 9);
        frame()->pauseButton()->setText(QStringLiteral("Resume"));
        QSignalSpy words(&w.sharedVoice(), &SpVoice::Word);
        QSignalSpy ends(&w.sharedVoice(), &SpVoice::EndStream);
        QVERIFY(w.menu().speak->isEnabled());
        w.menu().speak->trigger();
        QCOMPARE(frame()->pauseButton()->text(), QStringLiteral("Pause"));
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
        QCOMPARE(frame()->memo()->toPlainText(), QStringLiteral("<SILENCE MSEC=\"1000\"/> papa"));
    }

    void contextMenuSpeak()
    {
        TAppForm &w = m_fixture->window();
        Q_EMIT w.menu().editorMenu->aboutToShow();
        QVERIFY(w.menu().contextSpeak->isVisible());
        QVERIFY(w.menu().contextSpeakSeparator->isVisible());
        QSignalSpy pressed(frame()->speakButton(), &QPushButton::clicked);
        frame()->memo()->setPlainText(QStringLiteral("November"));
        w.menu().contextSpeak->trigger();
        QCOMPARE(pressed.size(), 1);

        w.YeniSekmeOlusturAI();
        QTRY_VERIFY(!frame());
        Q_EMIT w.menu().editorMenu->aboutToShow();
        QVERIFY(!w.menu().contextSpeak->isVisible());
        QVERIFY(!w.menu().contextSpeakSeparator->isVisible());
        QVERIFY(!w.menu().speak->isEnabled());
        QVERIFY(!w.menu().silence->isEnabled());
    }

private:
    void setTextSelecting(const QString &text, int from, int to)
    {
        frame()->memo()->setPlainText(text);
        QTextCursor cursor = frame()->memo()->textCursor();
        cursor.setPosition(from);
        cursor.setPosition(to, QTextCursor::KeepAnchor);
        frame()->memo()->setTextCursor(cursor);
    }
    ClassicFrame *frame() const
    {
        return qobject_cast<ClassicFrame *>(m_fixture->window().workspace().currentFrame());
    }

    std::unique_ptr<WindowFixture> m_fixture;
};

QTEST_MAIN(SpeechCommandsTest)
#include "tst_speechcommands.moc"
