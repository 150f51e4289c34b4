// Speaking a Classic tab through the real engine and the null sink: the spoken words
// light up in order, the tab comes to rest, pause/stop, and one voice for all tabs.
#include "platform/speech/SpVoice.h"
#include "shell/MemoEditor.h"
#include "speech/ClassicFrame.h"
#include "speech/ClassicSpeech.h"
#include "speech/MicPaintBox.h"
#include "support/PrivateSoundServer.h"
#include "support/speech/ClassicHost.h"
#include "support/speech/WordLog.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QTest>
#include <QTextBlock>

namespace {

constexpr int Long = 20000; // ms: generous, the sink may stall at start

} // namespace

class ClassicSpeechTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void selectionWordsInOrder_data();
    void selectionWordsInOrder();
    void wrappedWholeTextWordsInOrder();
    void restsAtTheEnd();
    void pauseThenResume();
    void stopWhilePausedKeepsResume();
    void secondTabCutsOffTheFirst();
    void nothingToRead();
    void blankSelectionSpeaksWholeText();
    void speakAllIgnoresSelection();
    void silenceInserted();
    void audioFailureShownTranslated();
    void speaksAgainAfterTheSoundServerRestarts();

private:
    ClassicFrame *frame() const { return qobject_cast<ClassicFrame *>(m_host->currentFrame()); }
    // A Classic tab with its voice list filled, speaking fast.
    ClassicFrame *readyTab();
    void setText(const QString &text);

    std::unique_ptr<ClassicHost> m_host;
};

void ClassicSpeechTest::init()
{
    m_host = std::make_unique<ClassicHost>();
    m_host->newTab();
    readyTab();
}

void ClassicSpeechTest::cleanup()
{
    m_host.reset();
}

ClassicFrame *ClassicSpeechTest::readyTab()
{
    ClassicFrame *f = frame();
    if (!f)
        return nullptr;
    if (!QTest::qWaitFor([f] { return f->voiceList()->count() > 0; }, Long))
        qWarning("the voice list was never filled");
    f->speedBar()->setValue(10);
    return f;
}

void ClassicSpeechTest::setText(const QString &text)
{
    frame()->memo()->setPlainText(text);
}

void ClassicSpeechTest::selectionWordsInOrder_data()
{
    QTest::addColumn<bool>("spell");
    QTest::addColumn<bool>("emphasize");
    QTest::addColumn<bool>("wrap");
    QTest::addColumn<int>("prefix");
    // Volume +100 and speed +10 make the bare prefix 57 characters.
    QTest::newRow("plain") << false << false << false << 57;
    QTest::newRow("spell") << true << false << false << 64;
    QTest::newRow("spell and emphasize") << true << true << false << 70;
    QTest::newRow("word wrap on") << false << false << true << 57;
}

void ClassicSpeechTest::selectionWordsInOrder()
{
    QFETCH(bool, spell);
    QFETCH(bool, emphasize);
    QFETCH(bool, wrap);
    QFETCH(int, prefix);
    ClassicHost &h = *m_host;
    h.setWordWrap(wrap);
    frame()->spellBox()->setChecked(spell);
    frame()->emphasizeBox()->setChecked(emphasize);
    const QString before =
        QStringLiteral("Alpha bravo charlie. Some words that are not read,\nand more here ");
    const QString spoken = QStringLiteral("delta echo\nfoxtrot golf");
    setText(before + spoken + QStringLiteral(" hotel india."));
    QTextCursor cursor = frame()->memo()->textCursor();
    cursor.setPosition(int(before.size()));
    cursor.setPosition(int(before.size() + spoken.size()), QTextCursor::KeepAnchor);
    frame()->memo()->setTextCursor(cursor);

    WordLog log(h);
    frame()->speakButton()->click();
    QCOMPARE(h.speech().speakStartOffset(), int(before.size()));
    QCOMPARE(h.speech().markupPrefixLength(), prefix);
    QTRY_COMPARE_WITH_TIMEOUT(log.ends, 1, Long);
    if (spell) {
        // Spelled out, each word is still reported within the selection, in order.
        QVERIFY(!log.words.isEmpty());
        QString joined = log.words.join(QString());
        QVERIFY2(spoken.simplified().remove(u' ').startsWith(
                     joined.remove(u' ').remove(QChar::ParagraphSeparator)),
                 qPrintable(log.words.join(u'|')));
        QVERIFY2(log.words.first().startsWith(u'd'), qPrintable(log.words.join(u'|')));
    } else {
        QCOMPARE(log.words, wordsOf(spoken));
    }
}

void ClassicSpeechTest::wrappedWholeTextWordsInOrder()
{
    ClassicHost &h = *m_host;
    h.setWordWrap(true);
    // A narrow window wraps every paragraph several times: the spoken text has a break at
    // each wrapped line that the editor does not.
    h.window().resize(420, 700);
    QStringList words;
    for (const char *word : {"one", "two", "three", "four", "five", "six", "seven", "eight", "nine", "ten"})
        words << QString::fromLatin1(word);
    const QString paragraph = (words + words + words).join(u' ');
    setText(paragraph + u'\n' + paragraph);
    QTest::qWait(50);
    QVERIFY(frame()->memo()->document()->firstBlock().layout()->lineCount() > 2);

    WordLog log(h);
    h.speech().speakAll();
    QTRY_COMPARE_WITH_TIMEOUT(log.ends, 1, Long);
    QCOMPARE(log.words, words + words + words + words + words + words);
}

void ClassicSpeechTest::restsAtTheEnd()
{
    ClassicHost &h = *m_host;
    setText(QStringLiteral("First paragraph here.\nSecond one."));
    MemoEditor *memo = frame()->memo();
    // Even a styled editor font ends up plain.
    QFont styled = memo->document()->defaultFont();
    styled.setBold(true);
    styled.setUnderline(true);
    memo->document()->setDefaultFont(styled);
    frame()->speakButton()->setFocus();

    WordLog log(h);
    frame()->speakButton()->click();
    QTRY_VERIFY_WITH_TIMEOUT(!log.words.isEmpty(), Long);
    QTRY_COMPARE_WITH_TIMEOUT(log.ends, 1, Long);
    QCOMPARE(memo->textCursor().position(), memo->document()->characterCount() - 1);
    QVERIFY(!memo->textCursor().hasSelection());
    QTRY_VERIFY(memo->hasFocus());
    for (QTextBlock b = memo->document()->begin(); b.isValid(); b = b.next()) {
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QFont f = it.fragment().charFormat().font().resolve(memo->document()->defaultFont());
            QVERIFY(!f.bold() && !f.italic() && !f.underline() && !f.strikeOut());
        }
    }
}

void ClassicSpeechTest::pauseThenResume()
{
    ClassicHost &h = *m_host;
    setText(QStringLiteral("one two three four five six seven eight nine ten eleven twelve"));
    WordLog log(h);
    frame()->speakButton()->click();
    QTRY_VERIFY_WITH_TIMEOUT(log.words.size() >= 2, Long);
    QPushButton *pause = frame()->pauseButton();
    pause->click();
    QCOMPARE(pause->text(), QStringLiteral("Resume"));
    QVERIFY(h.sharedVoice().isPaused());
    const qsizetype heard = log.words.size();
    QTest::qWait(800);
    QVERIFY(log.words.size() <= heard + 1); // a word already due may still arrive
    QCOMPARE(log.ends, 0);
    pause->click();
    QCOMPARE(pause->text(), QStringLiteral("Pause"));
    QVERIFY(!h.sharedVoice().isPaused());
    QTRY_COMPARE_WITH_TIMEOUT(log.ends, 1, Long);
    QCOMPARE(log.words, wordsOf(frame()->memo()->toPlainText()));
}

void ClassicSpeechTest::stopWhilePausedKeepsResume()
{
    ClassicHost &h = *m_host;
    setText(QStringLiteral("one two three four five six seven eight nine ten eleven twelve"));
    WordLog log(h);
    frame()->speakButton()->click();
    QTRY_VERIFY_WITH_TIMEOUT(!log.words.isEmpty(), Long);
    frame()->pauseButton()->click();
    frame()->stopButton()->click();
    QTRY_COMPARE_WITH_TIMEOUT(log.ends, 1, Long);
    QVERIFY(!h.sharedVoice().isSpeaking());
    QVERIFY(log.words.size() < 12);
    QCOMPARE(frame()->pauseButton()->text(), QStringLiteral("Resume"));
    // Speaking anew sets the caption back.
    frame()->speakButton()->click();
    QCOMPARE(frame()->pauseButton()->text(), QStringLiteral("Pause"));
    QTRY_COMPARE_WITH_TIMEOUT(log.ends, 2, Long);
}

void ClassicSpeechTest::secondTabCutsOffTheFirst()
{
    ClassicHost &h = *m_host;
    // Long enough (about 20 s) that a slow build under load is still reading it when the second
    // tab speaks.
    const QString first =
        QStringLiteral("alpha bravo charlie delta echo foxtrot golf hotel india juliet kilo lima ")
            .repeated(5);
    setText(first);
    WordLog log(h);
    frame()->speakButton()->click();
    QTRY_VERIFY_WITH_TIMEOUT(!log.words.isEmpty(), Long);

    h.newTab();
    ClassicFrame *second = readyTab();
    QVERIFY(second);
    setText(QStringLiteral("red green blue"));
    const qsizetype before = log.words.size();
    second->speakButton()->click();
    QTRY_COMPARE_WITH_TIMEOUT(log.ends, 2, Long);
    // The first reading ended unfinished; everything after it came from the second tab.
    QVERIFY(before < wordsOf(first).size());
    QStringList later = log.words.mid(before);
    later.removeAll(QStringLiteral("")); // words of the first text selected before its cut-off
    while (!later.isEmpty() && wordsOf(first).contains(later.first()))
        later.removeFirst();
    QCOMPARE(later, QStringList({QStringLiteral("red"), QStringLiteral("green"), QStringLiteral("blue")}));
}

void ClassicSpeechTest::nothingToRead()
{
    ClassicHost &h = *m_host;
    setText(QString());
    frame()->speakButton()->click();
    QCOMPARE(h.scriptedDialogs.messages.size(), 1);
    QCOMPARE(h.scriptedDialogs.messages[0].caption, QStringLiteral("Warning"));
    QCOMPARE(h.scriptedDialogs.messages[0].text, QStringLiteral("Nothing to read!"));
    QCOMPARE(h.scriptedDialogs.messages[0].icon, DialogService::Icon::Warning);
    QVERIFY(!h.sharedVoice().isSpeaking());
    // A text of blanks is not empty: it is spoken, no warning.
    setText(QStringLiteral("   "));
    frame()->memo()->moveCursor(QTextCursor::End);
    frame()->speakButton()->click();
    QCOMPARE(h.scriptedDialogs.messages.size(), 1);
}

void ClassicSpeechTest::blankSelectionSpeaksWholeText()
{
    ClassicHost &h = *m_host;
    setText(QStringLiteral("Zulu yankee\n   \t\nxray"));
    QTextCursor cursor = frame()->memo()->textCursor();
    cursor.setPosition(11);
    cursor.setPosition(17, QTextCursor::KeepAnchor); // the line break, blanks and a tab
    frame()->memo()->setTextCursor(cursor);
    WordLog log(h);
    frame()->speakButton()->click();
    QCOMPARE(h.speech().speakStartOffset(), 0);
    QTRY_COMPARE_WITH_TIMEOUT(log.ends, 1, Long);
    QCOMPARE(log.words,
             QStringList({QStringLiteral("Zulu"), QStringLiteral("yankee"), QStringLiteral("xray")}));
}

void ClassicSpeechTest::speakAllIgnoresSelection()
{
    ClassicHost &h = *m_host;
    setText(QStringLiteral("Kilo lima mike"));
    QTextCursor cursor = frame()->memo()->textCursor();
    cursor.setPosition(5);
    cursor.setPosition(9, QTextCursor::KeepAnchor);
    frame()->memo()->setTextCursor(cursor);
    frame()->pauseButton()->setText(QStringLiteral("Resume"));
    WordLog log(h);
    h.speech().speakAll();
    QCOMPARE(frame()->pauseButton()->text(), QStringLiteral("Pause"));
    QCOMPARE(h.speech().speakStartOffset(), 0);
    QTRY_COMPARE_WITH_TIMEOUT(log.ends, 1, Long);
    QCOMPARE(log.words,
             QStringList({QStringLiteral("Kilo"), QStringLiteral("lima"), QStringLiteral("mike")}));
}

void ClassicSpeechTest::silenceInserted()
{
    ClassicHost &h = *m_host;
    setText(QStringLiteral("Oscar papa"));
    QTextCursor cursor = frame()->memo()->textCursor();
    cursor.setPosition(0);
    cursor.setPosition(5, QTextCursor::KeepAnchor);
    frame()->memo()->setTextCursor(cursor);
    h.speech().insertSilence();
    QCOMPARE(frame()->memo()->toPlainText(), QStringLiteral("<SILENCE MSEC=\"1000\"/> papa"));
    // The inserted silence is markup, not words: only "papa" is read.
    WordLog log(h);
    h.speech().speakAll();
    QTRY_COMPARE_WITH_TIMEOUT(log.ends, 1, Long);
    QCOMPARE(log.words, QStringList({QStringLiteral("papa")}));
}

void ClassicSpeechTest::audioFailureShownTranslated()
{
    // The sound layer words its failures in English; the user reads them in the interface's language.
    ClassicHost &h = *m_host;
    h.loadLanguage(QStringLiteral("German.lang.txt"));
    Q_EMIT h.sharedVoice().audioOutputFailed(QStringLiteral("The audio output stopped working."));
    Q_EMIT h.sharedVoice().audioOutputFailed(QStringLiteral("No audio output device is available."));
    QCOMPARE(h.scriptedDialogs.messages.size(), 2);
    QCOMPARE(h.scriptedDialogs.messages[0].caption, QStringLiteral("Fehler"));
    QCOMPARE(h.scriptedDialogs.messages[0].text, QStringLiteral("Die Audioausgabe funktioniert nicht mehr."));
    QCOMPARE(h.scriptedDialogs.messages[1].text, QStringLiteral("Es ist kein Audioausgabegerät verfügbar."));
    QCOMPARE(h.scriptedDialogs.messages[1].icon, DialogService::Icon::Error);
}

// The sound server ends while the voice speaks, stays away for a while and comes back: the
// failure is reported, the microphone goes back to rest, and the next Speak is heard to its end.
void ClassicSpeechTest::speaksAgainAfterTheSoundServerRestarts()
{
    ClassicHost &h = *m_host;
    PrivateSoundServer server;
    QVERIFY(server.start());
    const QImage resting = MicPaintBox().canvasImage();
    setText(QStringLiteral("Wide open mouths are all around the town. ").repeated(20));
    WordLog log(h);
    frame()->speakButton()->click();
    QTRY_VERIFY_WITH_TIMEOUT(log.words.size() >= 3 && frame()->micBox()->canvasImage() != resting, Long);
    server.kill();
    QTRY_COMPARE_WITH_TIMEOUT(h.scriptedDialogs.messages.size(), 1, Long);
    QTRY_VERIFY_WITH_TIMEOUT(frame()->micBox()->canvasImage() == resting, Long);

    // While it is away a Speak says so; long enough for any wait on its return to have given up.
    frame()->speakButton()->click();
    QTRY_COMPARE_WITH_TIMEOUT(h.scriptedDialogs.messages.size(), 2, Long);
    QTest::qWait(4000);

    QVERIFY(server.start());
    setText(QStringLiteral("Back again."));
    const int endsBefore = log.ends;
    log.words.clear();
    frame()->speakButton()->click();
    QTRY_COMPARE_WITH_TIMEOUT(log.ends, endsBefore + 1, Long);
    QCOMPARE(log.words, wordsOf(QStringLiteral("Back again.")));
    QCOMPARE(h.scriptedDialogs.messages.size(), 2);
}

QTEST_MAIN(ClassicSpeechTest)
#include "tst_classicspeech.moc"
