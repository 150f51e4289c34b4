// Listening to a long text: speaking from the caret, moving by sentence and paragraph while the
// voice speaks (the words highlighted afterwards are the ones heard), stopping at the end of a
// sentence or paragraph or after a while, and the editor following the speech until the reader
// scrolls away. Real speech through the null sink.
#include "platform/speech/SpVoice.h"
#include "shell/MemoEditor.h"
#include "speech/ClassicFrame.h"
#include "speech/ClassicSpeech.h"
#include "speech/SpeechMoves.h"
#include "speech/SpeechView.h"
#include "speech/StopAfter.h"
#include "speech/TextUnits.h"
#include "support/speech/ClassicHost.h"
#include "support/speech/WordLog.h"

#include <QComboBox>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSlider>
#include <QTest>
#include <QTextBlock>
#include <functional>

namespace {

constexpr int Long = 20000; // ms: generous, the sink may stall at start

// Three paragraphs, the last two apart by a blank line, as a person reads them.
const QString Story = QStringLiteral("Alpha one two. Bravo three four. Charlie five six.\n"
                                     "Delta seven eight. Echo nine ten.\n"
                                     "\n"
                                     "Foxtrot eleven twelve. Golf thirteen.");

// The words of Story from the one that starts with `first` on.
QStringList storyFrom(const QString &first)
{
    return wordsOf(Story.mid(Story.indexOf(first)));
}

} // namespace

class ListeningTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void textUnits_data();
    void textUnits();
    void speakFromCursorStartsAtItsSentence_data();
    void speakFromCursorStartsAtItsSentence();
    void stoppedSpeechFromCursorGoesOnWhereItStopped();
    void movesWhileSpeaking_data();
    void movesWhileSpeaking();
    void pausedVoiceMovesAndStaysPaused();
    void doubleClickGoesOnFromThatSentence();
    void stopAfter_data();
    void stopAfter();
    void stopChosenWhileSilentHoldsForTheNextSpeech();
    void sentenceStaysInView();
    void readerScrollingAwayKeepsTheView();

private:
    ClassicFrame *frame() const { return qobject_cast<ClassicFrame *>(m_host->currentFrame()); }
    MemoEditor *memo() const { return frame()->memo(); }
    void setText(const QString &text) { memo()->setPlainText(text); }
    void putCaret(int position);
    // Runs `act` once, at the moment the word `word` is selected as heard.
    void atWord(const QString &word, std::function<void()> act);

    std::unique_ptr<ClassicHost> m_host;
    std::unique_ptr<SpeechMoves> m_moves;
    std::unique_ptr<StopAfter> m_stopAfter;
    QObject m_context;
};

void ListeningTest::init()
{
    m_host = std::make_unique<ClassicHost>();
    m_host->newTab();
    QVERIFY(QTest::qWaitFor([this] { return frame()->voiceList()->count() > 0; }, Long));
    frame()->speedBar()->setValue(10);
    m_moves = std::make_unique<SpeechMoves>(*m_host, m_host->speech());
    m_moves->attach(frame());
    m_stopAfter = std::make_unique<StopAfter>(m_host->speech(), m_host->sharedVoice());
}

void ListeningTest::cleanup()
{
    QObject::disconnect(&m_host->sharedVoice(), nullptr, &m_context, nullptr);
    m_stopAfter.reset();
    m_moves.reset();
    m_host.reset();
}

void ListeningTest::putCaret(int position)
{
    QTextCursor cursor = memo()->textCursor();
    cursor.setPosition(position);
    memo()->setTextCursor(cursor);
}

void ListeningTest::atWord(const QString &word, std::function<void()> act)
{
    auto done = std::make_shared<bool>(false);
    // Connected after the speech's own handler: the word is selected when this runs.
    connect(&m_host->sharedVoice(), &SpVoice::Word, &m_context, [this, word, act, done] {
        if (!*done && memo()->textCursor().selectedText() == word) {
            *done = true;
            act();
        }
    });
}

void ListeningTest::textUnits_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("at"); // the position: where this stands in the text
    QTest::addColumn<QString>("unit");
    QTest::addColumn<QString>("expected"); // where that starts; empty: none

    QTest::newRow("sentence, inside a word") << Story << "ree four"
                                             << "sentence"
                                             << "Bravo";
    QTest::newRow("sentence, its first letter") << Story << "Charlie"
                                                << "sentence"
                                                << "Charlie";
    QTest::newRow("sentence, blanks after it: the next") << Story << " Bravo"
                                                         << "sentence"
                                                         << "Bravo";
    QTest::newRow("sentence, after the last one") << QStringLiteral("One. Two.  \n\n") << "\n\n"
                                                  << "sentence"
                                                  << "Two";
    QTest::newRow("sentence, over a line break") << QStringLiteral("A long\nsentence here. Next") << "here"
                                                 << "sentence"
                                                 << "A long";
    QTest::newRow("sentence, markup is not where it starts")
        << QStringLiteral("Go. <SILENCE MSEC=\"500\"/> Stay here.") << "here"
        << "sentence"
        << "Stay";
    QTest::newRow("sentence, nothing to speak") << QStringLiteral("  \n ") << " \n"
                                                << "sentence"
                                                << "";
    QTest::newRow("next paragraph") << Story << "Bravo"
                                    << "next"
                                    << "Delta";
    QTest::newRow("next paragraph over a blank line") << Story << "Echo"
                                                      << "next"
                                                      << "Foxtrot";
    QTest::newRow("no paragraph after the last") << Story << "Golf"
                                                 << "next"
                                                 << "";
    QTest::newRow("previous paragraph") << Story << "Echo"
                                        << "previous"
                                        << "Alpha";
    QTest::newRow("previous paragraph over a blank line") << Story << "Golf"
                                                          << "previous"
                                                          << "Delta";
    QTest::newRow("before the first: the first") << Story << "Bravo"
                                                 << "previous"
                                                 << "Alpha";
    QTest::newRow("paragraph end") << Story << "Bravo"
                                   << "end"
                                   << "\nDelta";
}

void ListeningTest::textUnits()
{
    QFETCH(QString, text);
    QFETCH(QString, at);
    QFETCH(QString, unit);
    QFETCH(QString, expected);
    QTextDocument document(text);
    const int position = int(text.indexOf(at));
    QVERIFY(position >= 0);
    int got = -1;
    if (unit == u"sentence")
        got = TextUnits::sentenceStartAt(document, position);
    else if (unit == u"next")
        got = TextUnits::nextParagraphStart(document, position);
    else if (unit == u"previous")
        got = TextUnits::previousParagraphStart(document, position);
    else
        got = TextUnits::paragraphEnd(document, position);
    QCOMPARE(got, expected.isEmpty() ? -1 : int(text.indexOf(expected)));
}

void ListeningTest::speakFromCursorStartsAtItsSentence_data()
{
    QTest::addColumn<QString>("caretAt");
    QTest::addColumn<bool>("selected"); // a word selected there, as a double click leaves it
    QTest::addColumn<QString>("first");
    QTest::newRow("inside a word") << "ree four" << false << "Bravo";
    QTest::newRow("a selected word") << "five" << true << "Charlie";
    QTest::newRow("start of a paragraph") << "Delta" << false << "Delta";
    QTest::newRow("end of the text") << "" << false << "Golf";
}

void ListeningTest::speakFromCursorStartsAtItsSentence()
{
    QFETCH(QString, caretAt);
    QFETCH(bool, selected);
    QFETCH(QString, first);
    setText(Story);
    const int at = caretAt.isEmpty() ? int(Story.size()) : int(Story.indexOf(caretAt));
    putCaret(at);
    if (selected) {
        QTextCursor cursor = memo()->textCursor();
        cursor.movePosition(QTextCursor::EndOfWord, QTextCursor::KeepAnchor);
        memo()->setTextCursor(cursor);
    }
    WordLog log(*m_host);
    m_host->speech().speakFromCursor();
    QCOMPARE(m_host->speech().speakStartOffset(), int(Story.indexOf(first)));
    QTRY_COMPARE_WITH_TIMEOUT(log.ends, 1, Long);
    QCOMPARE(log.words, storyFrom(first));
    // Read to its end, it comes to rest at the end as the Speak button's speech does.
    QCOMPARE(memo()->textCursor().position(), int(Story.size()));
}

void ListeningTest::stoppedSpeechFromCursorGoesOnWhereItStopped()
{
    setText(Story);
    putCaret(int(Story.indexOf(QStringLiteral("Charlie"))));
    WordLog log(*m_host);
    atWord(QStringLiteral("seven"), [this] { frame()->stopButton()->click(); });
    m_host->speech().speakFromCursor();
    QTRY_COMPARE_WITH_TIMEOUT(log.ends, 1, Long);
    // The caret waits at the sentence where speech stopped, and speaking from it goes on there.
    QCOMPARE(memo()->textCursor().position(), int(Story.indexOf(QStringLiteral("Delta"))));
    log.words.clear();
    m_host->speech().speakFromCursor();
    QTRY_COMPARE_WITH_TIMEOUT(log.ends, 2, Long);
    QCOMPARE(log.words, storyFrom(QStringLiteral("Delta")));
}

void ListeningTest::movesWhileSpeaking_data()
{
    QTest::addColumn<QString>("at");      // the word heard when the command comes
    QTest::addColumn<QString>("command"); // what the user chooses then
    QTest::addColumn<QString>("next");    // the sentence heard next, as a person reads the text
    QTest::newRow("next sentence") << "one"
                                   << "next sentence"
                                   << "Bravo";
    QTest::newRow("previous sentence") << "five"
                                       << "previous sentence"
                                       << "Bravo";
    QTest::newRow("previous sentence from the first") << "one"
                                                      << "previous sentence"
                                                      << "Alpha";
    QTest::newRow("next paragraph") << "three"
                                    << "next paragraph"
                                    << "Delta";
    QTest::newRow("next paragraph over a blank line") << "Delta"
                                                      << "next paragraph"
                                                      << "Foxtrot";
    QTest::newRow("previous paragraph") << "nine"
                                        << "previous paragraph"
                                        << "Alpha";
    QTest::newRow("next sentence, twice at once") << "Bravo"
                                                  << "next sentence twice"
                                                  << "Delta";
}

void ListeningTest::movesWhileSpeaking()
{
    QFETCH(QString, at);
    QFETCH(QString, command);
    QFETCH(QString, next);
    setText(Story);
    WordLog log(*m_host);
    qsizetype heardBefore = -1;
    atWord(at, [&, this] {
        heardBefore = log.words.size();
        if (command == u"next sentence") {
            m_moves->nextSentence();
        } else if (command == u"next sentence twice") {
            m_moves->nextSentence();
            m_moves->nextSentence();
        } else if (command == u"previous sentence") {
            m_moves->previousSentence();
        } else if (command == u"next paragraph") {
            m_moves->nextParagraph();
        } else {
            m_moves->previousParagraph();
        }
    });
    frame()->speakButton()->click();
    QTRY_COMPARE_WITH_TIMEOUT(log.ends, 1, Long);
    QVERIFY(heardBefore > 0);
    // Everything heard after the move is the text from that sentence on, to its end.
    QCOMPARE(log.words.mid(heardBefore), storyFrom(next));
}

void ListeningTest::pausedVoiceMovesAndStaysPaused()
{
    setText(Story);
    WordLog log(*m_host);
    atWord(QStringLiteral("Alpha"), [this] {
        frame()->pauseButton()->click();
        m_moves->nextSentence();
    });
    frame()->speakButton()->click();
    QTRY_VERIFY_WITH_TIMEOUT(m_host->sharedVoice().isPaused(), Long);
    const qsizetype heard = log.words.size();
    QTest::qWait(1500);
    QCOMPARE(log.words.size(), heard);
    QCOMPARE(log.ends, 0);
    QCOMPARE(frame()->pauseButton()->text(), QStringLiteral("Resume"));
    // The caret already shows the new place.
    QCOMPARE(memo()->textCursor().position(), int(Story.indexOf(QStringLiteral("Bravo"))));
    QCOMPARE(m_host->sharedVoice().Status().InputSentencePosition,
             m_host->speech().markupPosition(int(Story.indexOf(QStringLiteral("Bravo")))));
    frame()->pauseButton()->click();
    QTRY_COMPARE_WITH_TIMEOUT(log.ends, 1, Long);
    QCOMPARE(log.words.mid(heard), storyFrom(QStringLiteral("Bravo")));
}

void ListeningTest::doubleClickGoesOnFromThatSentence()
{
    setText(Story);
    WordLog log(*m_host);
    qsizetype heard = -1;
    atWord(QStringLiteral("one"), [&, this] {
        heard = log.words.size();
        QTextCursor word(memo()->document());
        word.setPosition(int(Story.indexOf(QStringLiteral("eight"))) + 2);
        QTest::mouseDClick(memo()->viewport(), Qt::LeftButton, {}, memo()->cursorRect(word).center());
    });
    frame()->speakButton()->click();
    QTRY_COMPARE_WITH_TIMEOUT(log.ends, 2, Long); // the first speech ends where the second starts
    QCOMPARE(log.words.mid(heard), storyFrom(QStringLiteral("Delta")));
    // While nothing is spoken a double click only selects its word.
    memo()->moveCursor(QTextCursor::Start);
    QTextCursor word(memo()->document());
    word.setPosition(int(Story.indexOf(QStringLiteral("Echo"))) + 1);
    QTest::mouseDClick(memo()->viewport(), Qt::LeftButton, {}, memo()->cursorRect(word).center());
    QCOMPARE(memo()->textCursor().selectedText(), QStringLiteral("Echo"));
    QTest::qWait(300);
    QVERIFY(!m_host->sharedVoice().isSpeaking());
}

void ListeningTest::stopAfter_data()
{
    QTest::addColumn<QString>("at");
    QTest::addColumn<int>("point");    // StopAfter::Point, or -1 for the timer
    QTest::addColumn<QString>("last"); // the last word heard, as a person reads the text
    QTest::newRow("end of the sentence") << "Alpha" << int(StopAfter::Point::Sentence) << "two";
    QTest::newRow("end of the paragraph") << "three" << int(StopAfter::Point::Paragraph) << "six";
    QTest::newRow("end of a paragraph after a blank line")
        << "Foxtrot" << int(StopAfter::Point::Paragraph) << "thirteen";
    QTest::newRow("timer: the end of the sentence heard then") << "Echo" << -1 << "ten";
}

void ListeningTest::stopAfter()
{
    QFETCH(QString, at);
    QFETCH(int, point);
    QFETCH(QString, last);
    setText(Story);
    WordLog log(*m_host);
    QSignalSpy reset(m_stopAfter.get(), &StopAfter::reset);
    atWord(at, [this, point] {
        if (point < 0)
            m_stopAfter->stopAfter(std::chrono::milliseconds(0));
        else
            m_stopAfter->setPoint(StopAfter::Point(point));
    });
    frame()->speakButton()->click();
    QTRY_COMPARE_WITH_TIMEOUT(log.ends, 1, Long);
    QCOMPARE(log.words.constLast(), last);
    QCOMPARE(log.words, wordsOf(Story.left(Story.indexOf(last) + last.size())));
    QCOMPARE(reset.size(), 1);
    QCOMPARE(m_stopAfter->point(), StopAfter::Point::EndOfText);
    // The next speech runs to the end again.
    log.words.clear();
    frame()->speakButton()->click();
    QTRY_COMPARE_WITH_TIMEOUT(log.ends, 2, Long);
    QCOMPARE(log.words, wordsOf(Story));
}

void ListeningTest::stopChosenWhileSilentHoldsForTheNextSpeech()
{
    setText(Story);
    m_stopAfter->setPoint(StopAfter::Point::Paragraph);
    WordLog log(*m_host);
    // A speech from another place that cuts off the one before keeps the choice.
    atWord(QStringLiteral("one"),
           [this] { m_host->speech().speakFrom(int(Story.indexOf(QStringLiteral("Echo")))); });
    frame()->speakButton()->click();
    QTRY_COMPARE_WITH_TIMEOUT(log.ends, 2, Long);
    QCOMPARE(log.words, QStringList({"Alpha", "one", "Echo", "nine", "ten"}));
    QCOMPARE(m_stopAfter->point(), StopAfter::Point::EndOfText);
}

void ListeningTest::sentenceStaysInView()
{
    // Sentences of three lines each in an editor that shows a few lines: whenever a sentence
    // starts, all of it is in view, not only the line of its first word.
    QString text;
    for (int i = 1; i <= 12; ++i)
        text += QStringLiteral("Sentence %1 starts here\nand it goes on\nto end here.\n").arg(i);
    setText(text);
    frame()->setOptionRowsVisible(false);
    m_host->window().resize(500, 200);
    QTest::qWait(50);
    int checked = 0;
    QStringList outOfView;
    connect(&m_host->sharedVoice(), &SpVoice::Sentence, &m_context, [&, this](int position, int length) {
        const ClassicSpeech &s = m_host->speech();
        QTextCursor start(memo()->document());
        start.setPosition(s.editorPosition(position));
        QTextCursor end(memo()->document());
        end.setPosition(s.editorPosition(position + length));
        const QRect area = memo()->viewport()->rect();
        if (!area.contains(memo()->cursorRect(start)) || !area.contains(memo()->cursorRect(end)))
            outOfView << memo()->document()->findBlock(start.position()).text();
        ++checked;
        if (checked == 6)
            frame()->stopButton()->click();
    });
    frame()->speakButton()->click();
    QTRY_VERIFY_WITH_TIMEOUT(checked >= 6, Long);
    QVERIFY2(outOfView.isEmpty(), qPrintable(outOfView.join(u'|')));
}

void ListeningTest::readerScrollingAwayKeepsTheView()
{
    QString text;
    for (int i = 1; i <= 60; ++i)
        text += QStringLiteral("Line %1 is read aloud.\n").arg(i);
    setText(text);
    frame()->setOptionRowsVisible(false);
    m_host->window().resize(500, 200);
    QTest::qWait(50);
    QScrollBar *bar = memo()->verticalScrollBar();
    WordLog log(*m_host);
    frame()->speakButton()->click();
    QTRY_VERIFY_WITH_TIMEOUT(log.words.size() >= 2, Long);
    // The reader looks at the end of the text while the voice reads its start.
    bar->triggerAction(QAbstractSlider::SliderToMaximum);
    const int away = bar->value();
    QVERIFY(away > 0);
    const qsizetype heard = log.words.size();
    QTRY_VERIFY_WITH_TIMEOUT(log.words.size() >= heard + 8, Long); // past a sentence start too
    QCOMPARE(bar->value(), away);
    QVERIFY(!m_host->speech().view().follows(memo()));
    QVERIFY(memo()->textCursor().hasSelection()); // the words are still shown as heard
    // Moving the speech brings the view back to it, and it follows again.
    m_moves->nextSentence();
    QVERIFY(m_host->speech().view().follows(memo()));
    QVERIFY(memo()->viewport()->rect().contains(memo()->cursorRect()));
    frame()->stopButton()->click();
    QTRY_COMPARE_WITH_TIMEOUT(log.ends, 1, Long);
}

QTEST_MAIN(ListeningTest)
#include "tst_listening.moc"
