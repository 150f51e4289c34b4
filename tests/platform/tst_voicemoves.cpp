// The voice's Skip by sentences, its moves and its early end, through the real engine and the
// null sink: after every move the words heard are the ones the text has there, as a person
// reads it, and one utterance gives one EndStream however often it moves.
#include "platform/speech/EspeakEngine.h"
#include "platform/speech/SpVoice.h"
#include "support/SharedEngine.h"
#include "support/voice_EventLog.h"

#include <QtTest>
#include <functional>
#include <memory>

using Entry = VoiceEventLog::Entry;

namespace {

constexpr int kSpeakFlags = SVSFlagsAsync | SVSFPurgeBeforeSpeak | SVSFIsXML;
constexpr int kLong = 60000;

const QString Text = QStringLiteral("Alpha one two. Bravo three four. Charlie five six. Delta seven eight. "
                                    "Echo nine ten.");

QString wrapped(const QString &text)
{
    return QStringLiteral("<VOLUME LEVEL=\"+100\"><RATE SPEED=\"+8\"><PITCH MIDDLE=\"0\">") + text +
           QStringLiteral("</PITCH></RATE></VOLUME>");
}

} // namespace

class TestVoiceMoves : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void skipMovesBySentences_data();
    void skipMovesBySentences();
    void pausedVoiceMovesAndStaysPaused();
    void moveLeavesOutWhatLiesBefore();
    void endBeforeEndsAfterTheSentence_data();
    void endBeforeEndsAfterTheSentence();
    void idleVoiceHasNothingToSkip();

private:
    // The words heard, as text of the spoken markup.
    QStringList heardWords(qsizetype from = 0) const { return wordsIn(m_log->entries.mid(from)); }
    QStringList wordsIn(const QList<Entry> &entries) const;
    // Runs `act` once, when the word `word` is heard.
    void atWord(const QString &word, std::function<void()> act);

    std::unique_ptr<SpVoice> m_voice;
    std::unique_ptr<VoiceEventLog> m_log;
    QString m_spoken;
};

void TestVoiceMoves::init()
{
    m_voice = std::make_unique<SpVoice>(sharedEngine());
    m_voice->setEventInterests(SVEAllEvents);
    m_log = std::make_unique<VoiceEventLog>(*m_voice);
    m_spoken = wrapped(Text);
}

void TestVoiceMoves::cleanup()
{
    m_log.reset();
    m_voice.reset();
}

QStringList TestVoiceMoves::wordsIn(const QList<Entry> &entries) const
{
    QStringList words;
    for (const Entry &e : entries) {
        if (e.kind == Entry::Word) // the engine may count a stop before a tag to its word
            words << m_spoken.mid(e.a, e.b).remove(u'.');
    }
    return words;
}

void TestVoiceMoves::atWord(const QString &word, std::function<void()> act)
{
    auto done = std::make_shared<bool>(false);
    connect(m_voice.get(), &SpVoice::Word, m_log.get(), [this, word, act, done](int position, int length) {
        if (!*done && m_spoken.mid(position, length) == word) {
            *done = true;
            act();
        }
    });
}

void TestVoiceMoves::skipMovesBySentences_data()
{
    QTest::addColumn<QString>("at");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("next"); // the sentence heard next; empty: speech ends
    QTest::newRow("one on") << "one" << 1 << "Bravo";
    QTest::newRow("two on") << "Alpha" << 2 << "Charlie";
    QTest::newRow("one back") << "six" << -1 << "Bravo";
    QTest::newRow("three back from the second: the first") << "three" << -3 << "Alpha";
    QTest::newRow("again") << "four" << 0 << "Bravo";
    QTest::newRow("past the end") << "seven" << 2 << "";
    QTest::newRow("as Stop does") << "one" << 2147483647 << "";
}

void TestVoiceMoves::skipMovesBySentences()
{
    QFETCH(QString, at);
    QFETCH(int, count);
    QFETCH(QString, next);
    qsizetype movedAt = -1;
    SpVoiceStatus after;
    atWord(at, [&, this] {
        movedAt = m_log->entries.size();
        m_voice->Skip(QStringLiteral("Sentence"), count);
        after = m_voice->Status();
    });
    m_voice->Speak(m_spoken, kSpeakFlags);
    QTRY_COMPARE_WITH_TIMEOUT(m_log->count(Entry::End), 1, kLong);
    QVERIFY(movedAt > 0);
    const QString rest = next.isEmpty() ? QString() : Text.mid(Text.indexOf(next));
    QCOMPARE(heardWords(movedAt).join(u' '), QString(rest).remove(u'.'));
    if (!next.isEmpty()) {
        QCOMPARE(after.InputSentencePosition, int(m_spoken.indexOf(next)));
        QCOMPARE(after.InputWordPosition, int(m_spoken.indexOf(next)));
        const QString sentence = rest.left(rest.indexOf(u'.') + 1);
        QCOMPARE(m_spoken.mid(after.InputSentencePosition, after.InputSentenceLength), sentence);
    }
    QTest::qWait(300);
    QCOMPARE(m_log->count(Entry::End), 1);
}

void TestVoiceMoves::pausedVoiceMovesAndStaysPaused()
{
    atWord(QStringLiteral("Alpha"), [this] {
        m_voice->Pause();
        m_voice->Skip(QStringLiteral("Sentence"), 3);
    });
    m_voice->Speak(m_spoken, kSpeakFlags);
    QTRY_VERIFY_WITH_TIMEOUT(m_voice->isPaused(), kLong);
    const qsizetype paused = m_log->entries.size();
    QTest::qWait(1500);
    QCOMPARE(m_log->entries.size(), paused);
    QCOMPARE(m_voice->Status().InputSentencePosition, int(m_spoken.indexOf(QStringLiteral("Delta"))));
    m_voice->Resume();
    QTRY_COMPARE_WITH_TIMEOUT(m_log->count(Entry::End), 1, kLong);
    QCOMPARE(heardWords(paused), QStringList({"Delta", "seven", "eight", "Echo", "nine", "ten"}));
}

void TestVoiceMoves::moveLeavesOutWhatLiesBefore()
{
    // What lies between the word heard and the place moved to is not heard: its words, its
    // bookmark; the bookmark after the place is.
    m_spoken = QStringLiteral(
        "Apple cart. Bread <BOOKMARK MARK=\"1\"/>crumbs. Ice cream. Milk <BOOKMARK MARK=\"2\"/>shake.");
    atWord(QStringLiteral("Apple"),
           [this] { m_voice->moveTo(int(m_spoken.indexOf(QStringLiteral("Ice")))); });
    m_voice->Speak(m_spoken, kSpeakFlags);
    QTRY_COMPARE_WITH_TIMEOUT(m_log->count(Entry::End), 1, kLong);
    QCOMPARE(heardWords(), QStringList({"Apple", "Ice", "cream", "Milk", "shake"}));
    const QList<Entry> marks = m_log->of(Entry::Bookmark);
    QCOMPARE(marks.size(), 1);
    QCOMPARE(marks[0].message, QStringLiteral("2"));
}

void TestVoiceMoves::endBeforeEndsAfterTheSentence_data()
{
    QTest::addColumn<QString>("at");
    QTest::addColumn<QString>("endBefore");
    QTest::addColumn<QString>("last");
    QTest::newRow("the next sentence") << "one"
                                       << "Bravo"
                                       << "two";
    QTest::newRow("two sentences on") << "Alpha"
                                      << "Charlie"
                                      << "four";
    QTest::newRow("a place already heard: at once") << "three"
                                                    << "Alpha"
                                                    << "three";
}

void TestVoiceMoves::endBeforeEndsAfterTheSentence()
{
    QFETCH(QString, at);
    QFETCH(QString, endBefore);
    QFETCH(QString, last);
    atWord(at, [&, this] { m_voice->endBefore(int(m_spoken.indexOf(endBefore))); });
    m_voice->Speak(m_spoken, kSpeakFlags);
    QTRY_COMPARE_WITH_TIMEOUT(m_log->count(Entry::End), 1, kLong);
    const QStringList heard = heardWords();
    QCOMPARE(heard.constLast(), last);
    QCOMPARE(heard.join(u' '), Text.left(Text.indexOf(last) + last.size()).remove(u'.'));
    // The mouth is closed at the end.
    QCOMPARE(m_log->of(Entry::Viseme).constLast().a, 0);
}

void TestVoiceMoves::idleVoiceHasNothingToSkip()
{
    m_voice->Skip(QStringLiteral("Sentence"), 1);
    m_voice->Skip(QStringLiteral("Sentence"), -1);
    m_voice->moveTo(5);
    m_voice->endBefore(5);
    QVERIFY(!m_voice->Status().speaking);
    QTest::qWait(200);
    QVERIFY(m_log->entries.isEmpty());
}

QTEST_GUILESS_MAIN(TestVoiceMoves)
#include "tst_voicemoves.moc"
