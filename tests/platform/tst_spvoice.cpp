#include "platform/speech/AudioOutput.h"
#include "platform/speech/EspeakEngine.h"
#include "platform/speech/SpFileStream.h"
#include "platform/speech/SpVoice.h"
#include "platform/speech/SpeechError.h"
#include "platform/speech/WavWriter.h"
#include "support/voice_EventLog.h"

#include <QProcess>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

using Entry = VoiceEventLog::Entry;

namespace {

constexpr int kSpeakFlags = SVSFlagsAsync | SVSFPurgeBeforeSpeak | SVSFIsXML; // 11, as the editor speaks
constexpr int kLong = 60000; // generous: the machine may be busy

// The markup the editor wraps around its text (sound level 20, pitch 0), at a brisk
// rate so tests do not wait long.
QString wrapped(const QString &text, const QString &rate = QStringLiteral("+8"))
{
    return QStringLiteral("<VOLUME LEVEL=\"+100\"><RATE SPEED=\"%1\"><PITCH MIDDLE=\"0\">").arg(rate) + text +
           QStringLiteral("</PITCH></RATE></VOLUME>");
}

QString longText()
{
    QString text;
    for (int i = 0; i < 12; ++i)
        text += QStringLiteral("This sentence keeps the voice busy for a while, number %1. ").arg(i);
    return wrapped(text, QStringLiteral("0"));
}

// An index that splits a surrogate pair or lies inside a tag is not a word position.
bool isInsideTagOrPair(const QString &s, int pos)
{
    if (pos > 0 && s.at(pos).isLowSurrogate())
        return true;
    const int open = s.lastIndexOf(QLatin1Char('<'), pos);
    return open >= 0 && s.indexOf(QLatin1Char('>'), open) >= pos && s.at(pos) != QLatin1Char('<');
}

} // namespace

class TestSpVoice : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void voicesAreListedInStableOrder();
    void invalidVoicesAreRefused();
    void wordPositionsPointIntoTheSpokenString_data();
    void wordPositionsPointIntoTheSpokenString();
    void sentencesCoverTheirText_data();
    void sentencesCoverTheirText();
    void visemesFollowTheMouth();
    void pauseHoldsSoundAndEvents();
    void pausedVoiceStartsNewSpeechPaused();
    void newSpeakCutsOffTheOldOne();
    void skipEndsTheUtteranceOnce();
    void queuedUtterancesFollowEachOther();
    void emptyTextEndsAtOnce();
    void synchronousSpeakReturnsWhenHeard();
    void renderingToFileWhileSpeaking();
    void renderingNeedsAnOpenStream();
    void bookmarksComeBetweenTheirWords();
    void renderingCutOffThenStreamClosed();
    void voiceThenStreamDeletedDuringRendering();
    void renderingWaitsForTheDiskWithoutHoldingTheEngine();
    void speakReturnsBeforeTheSoundStarts();
    void soundServerGoneMidUtterance();
    void soundServerGoneMidUtteranceChild();
    void lastSoundIsNotCutOff();
    void lastSoundIsNotCutOffChild();
    void noAudioDevice();
    void noAudioDeviceChild();

private:
    std::unique_ptr<SpVoice> makeVoice(int interests = SVEAllEvents)
    {
        auto voice = std::make_unique<SpVoice>(*m_engine);
        voice->setEventInterests(interests);
        return voice;
    }

    std::unique_ptr<EspeakEngine> m_engine;
};

void TestSpVoice::initTestCase()
{
    m_engine = std::make_unique<EspeakEngine>();
    QVERIFY(m_engine->isReady());
    QCOMPARE(m_engine->sampleRate(), 22050);
}

void TestSpVoice::voicesAreListedInStableOrder()
{
    auto voice = makeVoice();
    const SpObjectTokens first = voice->GetVoices(QString(), QString());
    QVERIFY(first.Count() > 10);
    SpVoice other(*m_engine);
    QCOMPARE(other.GetVoices().tokens(), first.tokens());

    QSet<QString> descriptions;
    for (const SpObjectToken &token : first.tokens()) {
        const QString d = token.GetDescription(0);
        QVERIFY2(!d.isEmpty() && !d.contains(QLatin1Char('_')) && d == d.simplified(), qPrintable(d));
        descriptions.insert(d.toCaseFolded());
    }
    QCOMPARE(descriptions.size(), first.Count());
    QVERIFY(descriptions.contains(QStringLiteral("english (great britain)")));
}

void TestSpVoice::invalidVoicesAreRefused()
{
    auto voice = makeVoice();
    const SpObjectTokens tokens = voice->GetVoices();
    QVERIFY_THROWS_EXCEPTION(SpeechError, tokens.Item(-1));
    QVERIFY_THROWS_EXCEPTION(SpeechError, tokens.Item(tokens.Count()));
    QVERIFY_THROWS_EXCEPTION(SpeechError, voice->setVoice(SpObjectToken()));
    QVERIFY_THROWS_EXCEPTION(SpeechError, voice->setVoice(SpObjectToken("xx/none", "Nobody")));
    QVERIFY_THROWS_EXCEPTION(SpeechError, voice->Skip(QStringLiteral("Word"), 1));
    try {
        tokens.Item(-1);
    } catch (const SpeechError &e) {
        QVERIFY(QString::fromUtf8(e.what()).contains(QLatin1String("-1")));
    }
    const SpObjectToken last = tokens.Item(tokens.Count() - 1);
    voice->setVoice(last);
    QCOMPARE(voice->voice(), last);
}

void TestSpVoice::wordPositionsPointIntoTheSpokenString_data()
{
    QTest::addColumn<QString>("spoken");
    QTest::addColumn<int>("flags");
    QTest::addColumn<QStringList>("words");

    QTest::newRow("editor markup") << wrapped(QStringLiteral("Hello brave new world")) << kSpeakFlags
                                   << QStringList{"Hello", "brave", "new", "world"};
    QTest::newRow("emphasis around") << (QStringLiteral("<EMPH>") +
                                         wrapped(QStringLiteral("Good morning all")) +
                                         QStringLiteral("</EMPH>"))
                                     << kSpeakFlags << QStringList{"Good", "morning", "all"};
    QTest::newRow("spelling inside emphasis")
        << (QStringLiteral("<EMPH><SPELL>") + wrapped(QStringLiteral("Hi yo")) +
            QStringLiteral("</SPELL></EMPH>"))
        << kSpeakFlags << QStringList{"Hi", "yo"};
    QTest::newRow("nested tags in the text")
        << wrapped(
               QStringLiteral("one <rate speed=\"-2\">two <pitch middle=\"+5\">three</pitch></rate> four"))
        << kSpeakFlags << QStringList{"one", "two", "three", "four"};
    QTest::newRow("outside the BMP") << wrapped(QStringLiteral("Clef \U0001D11E and \U0001F600 then home"))
                                     << kSpeakFlags << QStringList{"Clef", "and", "then", "home"};
    QTest::newRow("silence in the middle")
        << wrapped(QStringLiteral("Before the pause <SILENCE MSEC=\"700\"/> after it")) << kSpeakFlags
        << QStringList{"Before", "the", "pause", "after", "it"};
    QTest::newRow("plain text keeps angle brackets")
        << QStringLiteral("alpha <beta> gamma") << int(SVSFlagsAsync | SVSFPurgeBeforeSpeak)
        << QStringList{"alpha", "beta", "gamma"};
}

void TestSpVoice::wordPositionsPointIntoTheSpokenString()
{
    QFETCH(QString, spoken);
    QFETCH(int, flags);
    QFETCH(QStringList, words);

    auto voice = makeVoice();
    VoiceEventLog log(*voice);
    voice->Speak(spoken, flags);
    QTRY_COMPARE_WITH_TIMEOUT(log.count(Entry::End), 1, kLong);
    QCOMPARE(log.count(Entry::Error), 0);
    QCOMPARE(log.entries.last().kind, Entry::End);

    int previous = -1;
    for (const Entry &w : log.of(Entry::Word)) {
        QVERIFY2(w.a > previous && w.b > 0 && w.a + w.b <= spoken.size(), qPrintable(QString::number(w.a)));
        QVERIFY2(!(flags & SVSFIsXML) || !isInsideTagOrPair(spoken, w.a), qPrintable(spoken.mid(w.a, w.b)));
        previous = w.a;
    }
    // Every expected word is reported, in order, at its own place; extra words (names of
    // symbols) may come between them.
    QStringList reported = log.texts(spoken);
    for (const QString &t : reported)
        QVERIFY2(!t.trimmed().isEmpty(), "a blank was reported as a word");
    reported.removeIf([&](const QString &t) { return !words.contains(t); });
    QCOMPARE(reported, words);
}

void TestSpVoice::sentencesCoverTheirText_data()
{
    QTest::addColumn<QStringList>("sentences");
    QTest::newRow("short") << QStringList{"First one is here.", "Then the second!", "And a third, at last"};
    // Long enough to be synthesized in several pieces, cut at commas inside sentences.
    QTest::newRow("cut into pieces") << QStringList{
        "This first sentence is long, with commas, clauses, and more clauses, so that it is cut, somewhere "
        "in its middle, into pieces.",
        "The second one, too, goes on, and on, and on, until the engine has to cut it, at least once, before "
        "its end.",
        "Short."};
}

void TestSpVoice::sentencesCoverTheirText()
{
    QFETCH(QStringList, sentences);
    const QString spoken = wrapped(sentences.join(QLatin1Char(' ')), QStringLiteral("+10"));
    auto voice = makeVoice();
    VoiceEventLog log(*voice);
    voice->Speak(spoken, kSpeakFlags);
    QTRY_COMPARE_WITH_TIMEOUT(log.count(Entry::End), 1, kLong);
    QCOMPARE(log.texts(spoken, Entry::Sentence), sentences);
    // Each sentence is announced before its first word.
    const auto &all = log.entries;
    const auto firstWord =
        std::find_if(all.begin(), all.end(), [](const Entry &e) { return e.kind == Entry::Word; });
    const auto firstSentence =
        std::find_if(all.begin(), all.end(), [](const Entry &e) { return e.kind == Entry::Sentence; });
    QVERIFY(firstSentence < firstWord);
}

void TestSpVoice::visemesFollowTheMouth()
{
    auto voice = makeVoice();
    VoiceEventLog log(*voice);
    voice->Speak(wrapped(QStringLiteral("Pop fish")), kSpeakFlags);
    QTRY_COMPARE_WITH_TIMEOUT(log.count(Entry::End), 1, kLong);
    QList<int> visemes;
    for (const Entry &e : log.of(Entry::Viseme)) {
        QVERIFY(e.a >= 0 && e.a <= 21);
        visemes.append(e.a);
    }
    // p (21) opens "Pop", f (18) then sh (16) come in "fish", and the mouth closes at the end.
    const qsizetype p = visemes.indexOf(21);
    const qsizetype f = visemes.indexOf(18, p);
    const qsizetype sh = visemes.indexOf(16, f);
    QVERIFY2(p >= 0 && f > p && sh > f, qPrintable(QString::number(visemes.size())));
    QCOMPARE(visemes.last(), 0);
    for (qsizetype i = 1; i < visemes.size(); ++i)
        QVERIFY(visemes[i] != visemes[i - 1]); // one event per change of shape
}

void TestSpVoice::pauseHoldsSoundAndEvents()
{
    auto voice = makeVoice();
    VoiceEventLog log(*voice);
    voice->Speak(longText(), kSpeakFlags);
    QTRY_VERIFY_WITH_TIMEOUT(log.count(Entry::Word) >= 2, kLong);
    voice->Pause();
    const int atPause = int(log.entries.size());
    QTest::qWait(1500);
    QCOMPARE(log.entries.size(), atPause);
    voice->Resume();
    QTRY_VERIFY_WITH_TIMEOUT(log.count(Entry::Word) >= 6, kLong);
    QCOMPARE(log.count(Entry::End), 0);
    // Words resume where they stopped: nothing is repeated or skipped backwards.
    const QList<Entry> words = log.of(Entry::Word);
    for (qsizetype i = 1; i < words.size(); ++i)
        QVERIFY(words[i].a > words[i - 1].a);
    voice->Skip(QStringLiteral("Sentence"), 2147483647);
    QTRY_COMPARE_WITH_TIMEOUT(log.count(Entry::End), 1, kLong);
}

void TestSpVoice::pausedVoiceStartsNewSpeechPaused()
{
    auto voice = makeVoice();
    VoiceEventLog log(*voice);
    voice->Pause();
    voice->Speak(wrapped(QStringLiteral("Waiting words")), kSpeakFlags);
    QTest::qWait(1500);
    QCOMPARE(log.entries.size(), 0);
    voice->Resume();
    QTRY_COMPARE_WITH_TIMEOUT(log.count(Entry::End), 1, kLong);
    QCOMPARE(log.count(Entry::Word), 2);
}

void TestSpVoice::newSpeakCutsOffTheOldOne()
{
    auto voice = makeVoice();
    VoiceEventLog log(*voice);
    const QString first = longText();
    voice->Speak(first, kSpeakFlags);
    QTRY_VERIFY_WITH_TIMEOUT(log.count(Entry::Word) >= 1, kLong);
    // What the editor does on Speak: resume, skip, then speak with purge.
    voice->Resume();
    voice->Skip(QStringLiteral("Sentence"), 2147483647);
    const qsizetype cut = log.entries.size();
    const QString second = wrapped(QStringLiteral("Short and new"));
    voice->Speak(second, kSpeakFlags);
    QTRY_COMPARE_WITH_TIMEOUT(log.count(Entry::End), 2, kLong);
    QTest::qWait(500);
    QCOMPARE(log.count(Entry::End), 2);

    // After the cut: first the old utterance's end, then only the new one's events, then its end.
    const QList<Entry> after = log.entries.mid(cut);
    QCOMPARE(after.first().kind, Entry::End);
    QCOMPARE(after.last().kind, Entry::End);
    QStringList words;
    for (const Entry &e : after.mid(1, after.size() - 2)) {
        QVERIFY(e.kind != Entry::End);
        if (e.kind == Entry::Word)
            words.append(second.mid(e.a, e.b));
    }
    QCOMPARE(words, (QStringList{"Short", "and", "new"}));
}

void TestSpVoice::skipEndsTheUtteranceOnce()
{
    auto voice = makeVoice();
    VoiceEventLog log(*voice);
    voice->Speak(longText(), kSpeakFlags);
    QTRY_VERIFY_WITH_TIMEOUT(log.count(Entry::Word) >= 1, kLong);
    voice->Skip(QStringLiteral("Sentence"), 2147483647);
    QVERIFY(!voice->isSpeaking());
    QTRY_COMPARE_WITH_TIMEOUT(log.count(Entry::End), 1, kLong);
    const qsizetype atEnd = log.entries.size();
    QTest::qWait(1000);
    QCOMPARE(log.entries.size(), atEnd);
    voice->Skip(QStringLiteral("Sentence"), 2147483647); // nothing to skip: no second end
    QTest::qWait(200);
    QCOMPARE(log.count(Entry::End), 1);
}

void TestSpVoice::queuedUtterancesFollowEachOther()
{
    auto voice = makeVoice();
    VoiceEventLog log(*voice);
    const QString a = wrapped(QStringLiteral("Apple"));
    const QString b = wrapped(QStringLiteral("Banana"));
    voice->Speak(a, SVSFlagsAsync | SVSFIsXML);
    voice->Speak(b, SVSFlagsAsync | SVSFIsXML);
    QTRY_COMPARE_WITH_TIMEOUT(log.count(Entry::End), 2, kLong);
    QStringList sequence;
    for (const Entry &e : log.entries) {
        if (e.kind == Entry::Word)
            sequence.append(a.mid(e.a, e.b) == QLatin1String("Apple") ? "Apple" : b.mid(e.a, e.b));
        else if (e.kind == Entry::End)
            sequence.append("|");
    }
    QCOMPARE(sequence, (QStringList{"Apple", "|", "Banana", "|"}));
}

void TestSpVoice::emptyTextEndsAtOnce()
{
    auto voice = makeVoice();
    VoiceEventLog log(*voice);
    voice->Speak(QString(), kSpeakFlags);
    QTRY_COMPARE_WITH_TIMEOUT(log.count(Entry::End), 1, kLong);
    QCOMPARE(log.entries.size(), 1);
}

void TestSpVoice::synchronousSpeakReturnsWhenHeard()
{
    auto voice = makeVoice();
    VoiceEventLog log(*voice);
    voice->Speak(wrapped(QStringLiteral("Wait for me")), SVSFIsXML);
    QVERIFY(!voice->isSpeaking());
    QCOMPARE(log.count(Entry::Word), 3);
}

namespace {

struct WavHeader
{
    int rate = 0, channels = 0, bits = 0;
    qint64 dataBytes = -1;
    qint64 dataOffset = -1;
};

WavHeader readWav(const QString &path)
{
    QFile f(path);
    WavHeader h;
    if (!f.open(QIODevice::ReadOnly))
        return h;
    QDataStream in(&f);
    in.setByteOrder(QDataStream::LittleEndian);
    char tag[4];
    quint32 size = 0;
    if (in.readRawData(tag, 4) != 4 || QByteArray(tag, 4) != "RIFF" ||
        (in >> size, in.readRawData(tag, 4)) != 4 || QByteArray(tag, 4) != "WAVE")
        return h;
    while (in.readRawData(tag, 4) == 4) {
        in >> size;
        const qint64 next = f.pos() + size + (size & 1);
        if (QByteArray(tag, 4) == "fmt ") {
            quint16 format = 0, channels = 0, align = 0, bits = 0;
            quint32 rate = 0, byteRate = 0;
            in >> format >> channels >> rate >> byteRate >> align >> bits;
            h.channels = channels;
            h.rate = int(rate);
            h.bits = bits;
        } else if (QByteArray(tag, 4) == "data") {
            h.dataBytes = std::min<qint64>(size, f.size() - f.pos());
            h.dataOffset = f.pos();
        }
        if (!f.seek(next))
            break;
        in.resetStatus();
    }
    return h;
}

} // namespace

void TestSpVoice::renderingToFileWhileSpeaking()
{
    auto live = makeVoice();
    VoiceEventLog liveLog(*live);
    live->Speak(longText(), kSpeakFlags);
    QTRY_VERIFY_WITH_TIMEOUT(liveLog.count(Entry::Word) >= 1, kLong);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("out.wav"));
    QString text;
    for (int i = 0; i < 40; ++i)
        text += QStringLiteral("Rendering goes on while the other voice talks. ");
    SpFileStream stream;
    stream.setFormatType(22); // 22 kHz 16-bit mono
    stream.open(path, SSFMCreateForWrite);
    auto renderer = makeVoice(0);
    renderer->setAudioOutputStream(&stream);
    const int wordsBefore = liveLog.count(Entry::Word);
    renderer->Speak(wrapped(text, QStringLiteral("0")), SVSFIsXML);
    stream.close();

    const WavHeader h = readWav(path);
    QCOMPARE(h.rate, 22050);
    QCOMPARE(h.channels, 1);
    QCOMPARE(h.bits, 16);
    // 40 sentences of about two seconds each.
    QVERIFY2(h.dataBytes > 22050 * 2 * 40, qPrintable(QString::number(h.dataBytes)));

    // The live voice kept speaking all along and still does.
    QCOMPARE(liveLog.count(Entry::End), 0);
    QTRY_VERIFY_WITH_TIMEOUT(liveLog.count(Entry::Word) > wordsBefore + 2, kLong);
    live->Skip(QStringLiteral("Sentence"), 1);
    QTRY_COMPARE_WITH_TIMEOUT(liveLog.count(Entry::End), 1, kLong);
}

// A BOOKMARK is reported where its audio is reached: after the words before it, before the words
// after it, and only to a voice that asked for bookmarks.
void TestSpVoice::bookmarksComeBetweenTheirWords()
{
    QTemporaryDir dir;
    SpFileStream stream;
    stream.setFormatType(22);
    stream.open(dir.filePath(QStringLiteral("marks.wav")), SSFMCreateForWrite);
    auto voice = makeVoice(SVEWordBoundary | SVEBookmark);
    VoiceEventLog log(*voice);
    voice->setAudioOutputStream(&stream);
    const QString text = QStringLiteral(
        R"(One <BOOKMARK MARK="12 apples"/>two. <silence msec="300"/><bookmark mark='x'/>Three<bookmark mark="-4"/>)");
    voice->Speak(text, SVSFIsXML);
    QStringList order;
    for (const Entry &e : log.entries) {
        if (e.kind == Entry::Word)
            order << text.mid(e.a, e.b);
        else if (e.kind == Entry::Bookmark)
            order << QStringLiteral("[%1 %2]").arg(e.message).arg(e.a);
    }
    QCOMPARE(order, (QStringList{"One", "[12 apples 12]", "two", "[x 0]", "Three", "[-4 -4]"}));

    auto deaf = makeVoice(SVEWordBoundary);
    VoiceEventLog deafLog(*deaf);
    deaf->setAudioOutputStream(&stream);
    deaf->Speak(text, SVSFIsXML);
    stream.close();
    QCOMPARE(deafLog.count(Entry::Bookmark), 0);
    QCOMPARE(deafLog.count(Entry::Word), 3);
}

void TestSpVoice::renderingNeedsAnOpenStream()
{
    SpFileStream stream;
    auto voice = makeVoice();
    voice->setAudioOutputStream(&stream);
    QVERIFY_THROWS_EXCEPTION(SpeechError, voice->Speak(QStringLiteral("Nothing"), SVSFIsXML));
}

namespace {

QString longRendering()
{
    QString text;
    for (int i = 0; i < 400; ++i)
        text += QStringLiteral("This rendering is cut off long before its end, sentence %1. ").arg(i);
    return wrapped(text, QStringLiteral("0"));
}

} // namespace

// Skip, wait for the end, close and delete the stream: the engine may still be inside the
// piece it was making, and must not write into the freed stream (run under the sanitizers).
void TestSpVoice::renderingCutOffThenStreamClosed()
{
    QTemporaryDir dir;
    for (int round = 0; round < 3; ++round) {
        auto stream = std::make_unique<SpFileStream>();
        stream->open(dir.filePath(QStringLiteral("cut%1.wav").arg(round)));
        auto voice = makeVoice();
        VoiceEventLog log(*voice);
        voice->setAudioOutputStream(stream.get());
        voice->Speak(longRendering(), SVSFlagsAsync | SVSFIsXML);
        QTRY_VERIFY_WITH_TIMEOUT(log.count(Entry::Word) >= 1, kLong);
        voice->Skip(QStringLiteral("Sentence"), 1);
        QTRY_COMPARE_WITH_TIMEOUT(log.count(Entry::End), 1, kLong);
        stream->close();
        stream.reset();
        QTest::qWait(300); // the engine finishes the piece it was making
        QCOMPARE(log.count(Entry::End), 1);
        QCOMPARE(log.count(Entry::Error), 0);
    }
}

// Closing a tab or quitting during a rendering: the voice goes first, then the stream.
void TestSpVoice::voiceThenStreamDeletedDuringRendering()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("dropped.wav"));
    {
        auto stream = std::make_unique<SpFileStream>();
        stream->open(path);
        auto voice = makeVoice();
        VoiceEventLog log(*voice);
        voice->setAudioOutputStream(stream.get());
        voice->Speak(longRendering(), SVSFlagsAsync | SVSFIsXML);
        voice->Speak(longRendering(), SVSFlagsAsync | SVSFIsXML); // queued behind it
        QTRY_VERIFY_WITH_TIMEOUT(log.count(Entry::Word) >= 1, kLong);
        voice.reset();
        stream.reset();
    }
    QTest::qWait(300);
    // What was written is a valid file.
    const WavHeader h = readWav(path);
    QCOMPARE(h.rate, 22050);
    QVERIFY(h.dataBytes > 0);

    // The engine still works for everyone else.
    auto next = makeVoice();
    VoiceEventLog log(*next);
    next->Speak(wrapped(QStringLiteral("Still here")), kSpeakFlags);
    QTRY_COMPARE_WITH_TIMEOUT(log.count(Entry::End), 1, kLong);
    QVERIFY(log.count(Entry::Word) >= 2);
}

// A disk that does not keep up (held here) makes the rendering wait, not the engine:
// another voice goes on speaking meanwhile.
void TestSpVoice::renderingWaitsForTheDiskWithoutHoldingTheEngine()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("slow.wav"));
    SpFileStream stream;
    stream.open(path);
    stream.writer()->holdWriting(true);
    auto renderer = makeVoice(SVEEndInputStream);
    VoiceEventLog renderLog(*renderer);
    renderer->setAudioOutputStream(&stream);
    constexpr int kUtterances = 100; // more than any queue of the file holds
    for (int i = 0; i < kUtterances; ++i)
        renderer->Speak(wrapped(QStringLiteral("A sentence for the slow disk, number %1.").arg(i)),
                        SVSFlagsAsync | SVSFIsXML);

    auto live = makeVoice();
    VoiceEventLog liveLog(*live);
    live->Speak(wrapped(QStringLiteral("Live speech goes on while the file waits.")), kSpeakFlags);
    QTRY_COMPARE_WITH_TIMEOUT(liveLog.count(Entry::End), 1, kLong);
    QVERIFY(liveLog.count(Entry::Word) >= 5);
    QVERIFY2(renderLog.count(Entry::End) < kUtterances,
             qPrintable(QString::number(renderLog.count(Entry::End))));

    stream.writer()->holdWriting(false);
    QTRY_COMPARE_WITH_TIMEOUT(renderLog.count(Entry::End), kUtterances, kLong);
    QCOMPARE(renderLog.count(Entry::Error), 0);
    stream.close();
    // About two seconds a sentence, all of them in the file.
    QVERIFY2(readWav(path).dataBytes > qint64(kUtterances) * 22050 * 2,
             qPrintable(QString::number(readWav(path).dataBytes)));
}

namespace {

// A sound server of a test's own, playing into a null sink, for a child process of the test
// program (the sound layer of a process talks to one server for its whole life).
class PrivateSoundServer
{
public:
    PrivateSoundServer()
    {
        QFile::setPermissions(m_runtime.path(),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        m_env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_runtime.path());
        m_env.insert(QStringLiteral("PULSE_SERVER"),
                     QStringLiteral("unix:") + m_runtime.path() + u"/pulse/native"_qs);
        m_server.setProcessEnvironment(m_env);
        m_server.start(QStringLiteral("pulseaudio"),
                       {QStringLiteral("--daemonize=no"), QStringLiteral("--exit-idle-time=-1"),
                        QStringLiteral("-n"),
                        QStringLiteral("--load=module-native-protocol-unix auth-anonymous=1"),
                        QStringLiteral("--load=module-null-sink sink_name=nullsink"),
                        QStringLiteral("--load=module-always-sink")});
        m_started =
            m_server.waitForStarted(10000) &&
            QTest::qWaitFor([this] { return QFile::exists(m_runtime.path() + u"/pulse/native"_qs); }, 20000);
    }
    ~PrivateSoundServer() { kill(); }

    bool started() const { return m_started; }
    void kill()
    {
        m_server.kill();
        m_server.waitForFinished(10000);
    }
    // Starts this test program's function `name` in a child that uses this server; `flag`
    // is set in its environment so the function knows it runs as the child.
    void startChild(QProcess &child, const QString &name, const QString &flag)
    {
        QProcessEnvironment env = m_env;
        env.insert(flag, QStringLiteral("1"));
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(QCoreApplication::applicationFilePath(), {name});
    }

private:
    QTemporaryDir m_runtime;
    QProcessEnvironment m_env = QProcessEnvironment::systemEnvironment();
    QProcess m_server;
    bool m_started = false;
};

// Waits for a child started by startChild and checks that its test function passed.
void expectChildPassed(QProcess &child, QByteArray output, const char *function)
{
    QVERIFY(child.waitForFinished(120000));
    output += child.readAll();
    QVERIFY2(child.exitCode() == 0, output.constData());
    QVERIFY2(output.contains(QByteArray(QByteArray("PASS   : TestSpVoice::") + function + "()")),
             output.constData());
}

} // namespace

// The sound server goes away mid-utterance: the utterance fails (a message, then one
// end) and the voice comes back to rest. Runs in a child process with a sound server of
// its own, which this test kills.
void TestSpVoice::soundServerGoneMidUtterance()
{
    PrivateSoundServer server;
    if (!server.started())
        QSKIP("pulseaudio is not installed");
    QProcess child;
    server.startChild(child, QStringLiteral("soundServerGoneMidUtteranceChild"),
                      QStringLiteral("TALVARO_SERVER_GONE_CHILD"));
    QByteArray output;
    QTRY_VERIFY_WITH_TIMEOUT((output += child.readAll()).contains("SPEAKING"), kLong);
    server.kill();
    expectChildPassed(child, output, "soundServerGoneMidUtteranceChild");
}

void TestSpVoice::soundServerGoneMidUtteranceChild()
{
    if (qEnvironmentVariableIsEmpty("TALVARO_SERVER_GONE_CHILD"))
        QSKIP("runs inside soundServerGoneMidUtterance()");
    auto voice = makeVoice();
    VoiceEventLog log(*voice);
    voice->Speak(longText(), kSpeakFlags);
    QTRY_VERIFY_WITH_TIMEOUT(log.count(Entry::Word) >= 2, kLong);
    std::printf("SPEAKING\n");
    std::fflush(stdout);
    QTRY_COMPARE_WITH_TIMEOUT(log.count(Entry::End), 1, kLong);
    QVERIFY(!voice->isSpeaking());
    QCOMPARE(log.count(Entry::Error), 1);
    QCOMPARE(log.entries.last().kind, Entry::End);
    QCOMPARE(log.entries.at(log.entries.size() - 2).kind, Entry::Error);
    QTest::qWait(1000);
    QCOMPARE(log.count(Entry::End), 1); // exactly one
}

namespace {

// The samples of a mono 16-bit WAV file.
std::vector<int16_t> wavSamples(const QString &path)
{
    const WavHeader h = readWav(path);
    QFile f(path);
    if (h.dataOffset < 0 || !f.open(QIODevice::ReadOnly) || !f.seek(h.dataOffset))
        return {};
    const QByteArray bytes = f.read(h.dataBytes);
    const auto *first = reinterpret_cast<const int16_t *>(bytes.constData());
    return std::vector<int16_t>(first, first + bytes.size() / 2);
}

// From the first to the last sample louder than the background, in samples.
qsizetype loudSpan(const int16_t *samples, qsizetype count)
{
    constexpr int kLoud = 500;
    qsizetype first = -1, last = -1;
    for (qsizetype i = 0; i < count; ++i) {
        if (std::abs(samples[i]) > kLoud) {
            if (first < 0)
                first = i;
            last = i;
        }
    }
    return first < 0 ? 0 : last - first + 1;
}

} // namespace

// The sound of an utterance is played to its end before the sink is let go: the sink's
// monitor, recorded, holds as much speech as the same words written to a file. Runs in a
// child with a sound server of its own, so no other test's sound is recorded.
void TestSpVoice::lastSoundIsNotCutOff()
{
    PrivateSoundServer server;
    if (!server.started())
        QSKIP("pulseaudio is not installed");
    QProcess child;
    server.startChild(child, QStringLiteral("lastSoundIsNotCutOffChild"),
                      QStringLiteral("TALVARO_LAST_SOUND_CHILD"));
    expectChildPassed(child, {}, "lastSoundIsNotCutOffChild");
}

void TestSpVoice::lastSoundIsNotCutOffChild()
{
    if (qEnvironmentVariableIsEmpty("TALVARO_LAST_SOUND_CHILD"))
        QSKIP("runs inside lastSoundIsNotCutOff()");
    const QString text = wrapped(QStringLiteral("Every word of this is heard, up to the very last stop"));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("expected.wav"));
    {
        SpFileStream stream;
        stream.setFormatType(22); // 22 kHz 16-bit mono, the engine's own rate
        stream.open(path, SSFMCreateForWrite);
        auto renderer = makeVoice(0);
        renderer->setAudioOutputStream(&stream);
        renderer->Speak(text, SVSFIsXML);
        stream.close();
    }
    const std::vector<int16_t> expected = wavSamples(path);
    const qsizetype expectedSpan = loudSpan(expected.data(), qsizetype(expected.size()));
    QVERIFY(expectedSpan > 22050);

    QProcess recorder;
    recorder.start(QStringLiteral("parec"), {QStringLiteral("--device=nullsink.monitor"),
                                             QStringLiteral("--rate=22050"), QStringLiteral("--channels=1"),
                                             QStringLiteral("--format=s16le"), QStringLiteral("--raw")});
    QVERIFY(recorder.waitForStarted(10000));
    // The recording runs once a stretch of silence has come through.
    QTRY_VERIFY_WITH_TIMEOUT(recorder.bytesAvailable() > 22050 * 2 / 4, kLong);
    auto voice = makeVoice();
    VoiceEventLog log(*voice);
    voice->Speak(text, kSpeakFlags);
    QTRY_COMPARE_WITH_TIMEOUT(log.count(Entry::End), 1, kLong);
    QTest::qWait(1000); // anything the sink still had would be heard by now
    QByteArray recorded = recorder.readAllStandardOutput();
    recorder.kill();
    recorder.waitForFinished(10000);
    recorded += recorder.readAllStandardOutput();
    const qsizetype heardSpan =
        loudSpan(reinterpret_cast<const int16_t *>(recorded.constData()), recorded.size() / 2);
    // Resampled twice on its way through the server: a few milliseconds either way.
    QVERIFY2(heardSpan >= expectedSpan - 22050 * 15 / 1000,
             qPrintable(QStringLiteral("heard %1 ms of the %2 ms written")
                            .arg(heardSpan * 1000 / 22050)
                            .arg(expectedSpan * 1000 / 22050)));
}

// Speak hands the sound to the audio thread and returns at once: the sound server's
// start-up (which can take a second) never holds the window. The audio thread is held
// here until Speak has returned; had Speak waited for it, the hold would run out first.
void TestSpVoice::speakReturnsBeforeTheSoundStarts()
{
    auto voice = makeVoice();
    VoiceEventLog log(*voice);
    QSemaphore holding, release;
    std::atomic<bool> releasedInTime{false};
    auto *onAudioThread = new QObject;
    onAudioThread->moveToThread(AudioOutput::thread());
    QMetaObject::invokeMethod(
        onAudioThread,
        [&] {
            holding.release();
            releasedInTime = release.tryAcquire(1, 30000);
        },
        Qt::QueuedConnection);
    holding.acquire();
    voice->Speak(wrapped(QStringLiteral("Held at first")), kSpeakFlags);
    release.release();
    QTRY_COMPARE_WITH_TIMEOUT(log.count(Entry::End), 1, kLong);
    onAudioThread->deleteLater();
    QVERIFY(releasedInTime);
    QCOMPARE(log.count(Entry::Word), 3);
}

void TestSpVoice::noAudioDevice()
{
    // Runs the check below in a child process that cannot reach any sound server.
    QTemporaryDir runtime;
    QFile config(runtime.filePath(QStringLiteral("client.conf")));
    QVERIFY(config.open(QIODevice::WriteOnly));
    config.write("autospawn = no\n");
    config.close();
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TALVARO_NO_AUDIO_CHILD"), QStringLiteral("1"));
    env.insert(QStringLiteral("PULSE_SERVER"),
               QStringLiteral("unix:") + runtime.filePath(QStringLiteral("none")));
    env.insert(QStringLiteral("PULSE_CLIENTCONFIG"), config.fileName());
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("noAudioDeviceChild")});
    QVERIFY(child.waitForFinished(120000));
    const QByteArray output = child.readAll();
    QVERIFY2(child.exitCode() == 0, output.constData());
    QVERIFY2(output.contains("PASS   : TestSpVoice::noAudioDeviceChild()"), output.constData());
}

void TestSpVoice::noAudioDeviceChild()
{
    if (qEnvironmentVariableIsEmpty("TALVARO_NO_AUDIO_CHILD"))
        QSKIP("runs inside noAudioDevice()");
    auto voice = makeVoice();
    VoiceEventLog log(*voice);
    voice->Speak(wrapped(QStringLiteral("Nobody hears this")), kSpeakFlags);
    QTRY_COMPARE_WITH_TIMEOUT(log.count(Entry::End), 1, kLong);
    QCOMPARE(log.entries.size(), 2);
    QCOMPARE(log.entries.first().kind, Entry::Error);
    QCOMPARE(log.entries.first().message, QStringLiteral("No audio output device is available."));
    QVERIFY_THROWS_EXCEPTION(SpeechError, voice->Speak(QStringLiteral("Still nobody"), SVSFIsXML));

    // Files are still written.
    QTemporaryDir dir;
    SpFileStream stream;
    stream.open(dir.filePath(QStringLiteral("quiet.wav")));
    voice->setAudioOutputStream(&stream);
    voice->Speak(QStringLiteral("Into the file"), SVSFDefault);
    stream.close();
    QVERIFY(readWav(dir.filePath(QStringLiteral("quiet.wav"))).dataBytes > 1000);
}

QTEST_GUILESS_MAIN(TestSpVoice)
#include "tst_spvoice.moc"
