// Speaking a Classic tab through the real engine and the null sink: the spoken words
// light up in order, the tab comes to rest, pause/stop, and one voice for all tabs.
#include "app/shell/MemoEditor.h"
#include "app/ui/Workspace.h"
#include "platform/speech/SpVoice.h"
#include "speech/ClassicFrame.h"
#include "support/WindowFixture.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QSlider>
#include <QTest>
#include <QTextBlock>

namespace {

constexpr int Long = 20000; // ms: generous, the sink may stall at start

// The selected text of the current editor at every word the voice reports.
struct WordLog
{
    explicit WordLog(TAppForm &window)
    {
        // Connected after the window's own handler, so the word is already selected.
        QObject::connect(&window.voice(), &SpVoice::Word, &context, [this, &window] {
            words.append(window.workspace().currentFrame()->memo()->textCursor().selectedText());
        });
        QObject::connect(&window.voice(), &SpVoice::EndStream, &context, [this] { ++ends; });
    }
    QObject context;
    QStringList words;
    int ends = 0;
};

QStringList wordsOf(const QString &text)
{
    QStringList out;
    for (QString w : text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts)) {
        w.remove(QRegularExpression(QStringLiteral("[.,!?]")));
        out << w;
    }
    return out;
}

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
    void fileSpeakIgnoresSelection();
    void contextMenuSpeak();
    void silenceInserted();

private:
    ClassicFrame *frame() const
    {
        return qobject_cast<ClassicFrame *>(m_fixture->window().workspace().currentFrame());
    }
    // A Classic tab with its voice list filled, speaking fast.
    ClassicFrame *readyTab();
    void setText(const QString &text);

    std::unique_ptr<WindowFixture> m_fixture;
};

void ClassicSpeechTest::init()
{
    m_fixture = std::make_unique<WindowFixture>();
    m_fixture->start();
    readyTab();
}

void ClassicSpeechTest::cleanup()
{
    m_fixture.reset();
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
    TAppForm &w = m_fixture->window();
    if (wrap != w.menu().wordWrap->isChecked())
        w.menu().wordWrap->trigger();
    QCOMPARE(w.wordWrapOn(), wrap);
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

    WordLog log(w);
    frame()->speakButton()->click();
    QCOMPARE(w.speakStartOffset(), int(before.size()));
    QCOMPARE(w.markupPrefixLength(), prefix);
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
    TAppForm &w = m_fixture->window();
    if (!w.menu().wordWrap->isChecked())
        w.menu().wordWrap->trigger();
    QVERIFY(w.wordWrapOn());
    // A narrow window wraps every paragraph several times: the spoken text has a break at
    // each wrapped line that the editor does not.
    w.resize(420, 700);
    QStringList words;
    for (const char *word : {"one", "two", "three", "four", "five", "six", "seven", "eight", "nine", "ten"})
        words << QString::fromLatin1(word);
    const QString paragraph = (words + words + words).join(u' ');
    setText(paragraph + u'\n' + paragraph);
    QTest::qWait(50);
    QVERIFY(frame()->memo()->document()->firstBlock().layout()->lineCount() > 2);

    WordLog log(w);
    w.menu().speak->trigger();
    QTRY_COMPARE_WITH_TIMEOUT(log.ends, 1, Long);
    QCOMPARE(log.words, words + words + words + words + words + words);
}

void ClassicSpeechTest::restsAtTheEnd()
{
    TAppForm &w = m_fixture->window();
    setText(QStringLiteral("First paragraph here.\nSecond one."));
    MemoEditor *memo = frame()->memo();
    // Even a styled editor font ends up plain.
    QFont styled = memo->document()->defaultFont();
    styled.setBold(true);
    styled.setUnderline(true);
    memo->document()->setDefaultFont(styled);
    frame()->speakButton()->setFocus();

    WordLog log(w);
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
    TAppForm &w = m_fixture->window();
    setText(QStringLiteral("one two three four five six seven eight nine ten eleven twelve"));
    WordLog log(w);
    frame()->speakButton()->click();
    QTRY_VERIFY_WITH_TIMEOUT(log.words.size() >= 2, Long);
    QPushButton *pause = frame()->pauseButton();
    pause->click();
    QCOMPARE(pause->text(), QStringLiteral("Resume"));
    QVERIFY(w.voice().isPaused());
    const qsizetype heard = log.words.size();
    QTest::qWait(800);
    QVERIFY(log.words.size() <= heard + 1); // a word already due may still arrive
    QCOMPARE(log.ends, 0);
    pause->click();
    QCOMPARE(pause->text(), QStringLiteral("Pause"));
    QVERIFY(!w.voice().isPaused());
    QTRY_COMPARE_WITH_TIMEOUT(log.ends, 1, Long);
    QCOMPARE(log.words, wordsOf(frame()->memo()->toPlainText()));
}

void ClassicSpeechTest::stopWhilePausedKeepsResume()
{
    TAppForm &w = m_fixture->window();
    setText(QStringLiteral("one two three four five six seven eight nine ten eleven twelve"));
    WordLog log(w);
    frame()->speakButton()->click();
    QTRY_VERIFY_WITH_TIMEOUT(!log.words.isEmpty(), Long);
    frame()->pauseButton()->click();
    frame()->stopButton()->click();
    QTRY_COMPARE_WITH_TIMEOUT(log.ends, 1, Long);
    QVERIFY(!w.voice().isSpeaking());
    QVERIFY(log.words.size() < 12);
    QCOMPARE(frame()->pauseButton()->text(), QStringLiteral("Resume"));
    // Speaking anew sets the caption back.
    frame()->speakButton()->click();
    QCOMPARE(frame()->pauseButton()->text(), QStringLiteral("Pause"));
    QTRY_COMPARE_WITH_TIMEOUT(log.ends, 2, Long);
}

void ClassicSpeechTest::secondTabCutsOffTheFirst()
{
    TAppForm &w = m_fixture->window();
    const QString first =
        QStringLiteral("alpha bravo charlie delta echo foxtrot golf hotel india juliet kilo lima");
    setText(first);
    WordLog log(w);
    frame()->speakButton()->click();
    QTRY_VERIFY_WITH_TIMEOUT(!log.words.isEmpty(), Long);

    w.YeniSekmeOlustur();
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
    TAppForm &w = m_fixture->window();
    setText(QString());
    frame()->speakButton()->click();
    QCOMPARE(m_fixture->dialogs.messages.size(), 1);
    QCOMPARE(m_fixture->dialogs.messages[0].caption, QStringLiteral("Warning"));
    QCOMPARE(m_fixture->dialogs.messages[0].text, QStringLiteral("Nothing to read!"));
    QCOMPARE(m_fixture->dialogs.messages[0].icon, DialogService::Icon::Warning);
    QVERIFY(!w.voice().isSpeaking());
    // A text of blanks is not empty: it is spoken, no warning.
    setText(QStringLiteral("   "));
    frame()->memo()->moveCursor(QTextCursor::End);
    frame()->speakButton()->click();
    QCOMPARE(m_fixture->dialogs.messages.size(), 1);
}

void ClassicSpeechTest::blankSelectionSpeaksWholeText()
{
    TAppForm &w = m_fixture->window();
    setText(QStringLiteral("Zulu yankee\n   \t\nxray"));
    QTextCursor cursor = frame()->memo()->textCursor();
    cursor.setPosition(11);
    cursor.setPosition(17, QTextCursor::KeepAnchor); // the line break, blanks and a tab
    frame()->memo()->setTextCursor(cursor);
    WordLog log(w);
    frame()->speakButton()->click();
    QCOMPARE(w.speakStartOffset(), 0);
    QTRY_COMPARE_WITH_TIMEOUT(log.ends, 1, Long);
    QCOMPARE(log.words,
             QStringList({QStringLiteral("Zulu"), QStringLiteral("yankee"), QStringLiteral("xray")}));
}

void ClassicSpeechTest::fileSpeakIgnoresSelection()
{
    TAppForm &w = m_fixture->window();
    setText(QStringLiteral("Kilo lima mike"));
    QTextCursor cursor = frame()->memo()->textCursor();
    cursor.setPosition(5);
    cursor.setPosition(9, QTextCursor::KeepAnchor);
    frame()->memo()->setTextCursor(cursor);
    frame()->pauseButton()->setText(QStringLiteral("Resume"));
    QVERIFY(w.menu().speak->isEnabled());
    WordLog log(w);
    w.menu().speak->trigger();
    QCOMPARE(frame()->pauseButton()->text(), QStringLiteral("Pause"));
    QCOMPARE(w.speakStartOffset(), 0);
    QTRY_COMPARE_WITH_TIMEOUT(log.ends, 1, Long);
    QCOMPARE(log.words,
             QStringList({QStringLiteral("Kilo"), QStringLiteral("lima"), QStringLiteral("mike")}));
}

void ClassicSpeechTest::contextMenuSpeak()
{
    TAppForm &w = m_fixture->window();
    Q_EMIT w.menu().editorMenu->aboutToShow();
    QVERIFY(w.menu().contextSpeak->isVisible());
    QVERIFY(w.menu().contextSpeakSeparator->isVisible());
    QSignalSpy pressed(frame()->speakButton(), &QPushButton::clicked);
    setText(QStringLiteral("November"));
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

void ClassicSpeechTest::silenceInserted()
{
    TAppForm &w = m_fixture->window();
    setText(QStringLiteral("Oscar papa"));
    QTextCursor cursor = frame()->memo()->textCursor();
    cursor.setPosition(0);
    cursor.setPosition(5, QTextCursor::KeepAnchor);
    frame()->memo()->setTextCursor(cursor);
    QVERIFY(w.menu().silence->isEnabled());
    w.menu().silence->trigger();
    QCOMPARE(frame()->memo()->toPlainText(), QStringLiteral("<SILENCE MSEC=\"1000\"/> papa"));
    // The inserted silence is markup, not words: only "papa" is read.
    WordLog log(w);
    w.menu().speak->trigger();
    QTRY_COMPARE_WITH_TIMEOUT(log.ends, 1, Long);
    QCOMPARE(log.words, QStringList({QStringLiteral("papa")}));
}

QTEST_MAIN(ClassicSpeechTest)
#include "tst_classicspeech.moc"
