// A neural voice spoken through the same voice object as espeak-ng's: listed after them,
// chosen by its token, its sentences reported at their places in the text as given (tags
// never spoken), the mouth following its loudness, and Pause, Resume and a cut acting as
// they do for espeak-ng voices. Real library, stand-in voice, the test's null sink.
#include "platform/neural/NeuralVoices.h"
#include "platform/speech/SpFileStream.h"
#include "platform/speech/SpVoice.h"
#include "platform/speech/SpeechError.h"
#include "support/SharedEngine.h"
#include "support/StandInVoice.h"
#include "support/voice_EventLog.h"

#include <QTemporaryDir>
#include <QTest>
#include <memory>

namespace {

constexpr int kLong = 60000;
constexpr int kSpeakFlags = SVSFlagsAsync | SVSFPurgeBeforeSpeak | SVSFIsXML; // as the editor speaks
using Entry = VoiceEventLog::Entry;

// As a Classic tab wraps its text.
QString wrapped(const QString &text)
{
    return QStringLiteral("<VOLUME LEVEL=\"100\"><RATE SPEED=\"0\"><PITCH MIDDLE=\"0\">") + text +
           QStringLiteral("</PITCH></RATE></VOLUME>");
}

QStringList numberedSentences(int count)
{
    QStringList sentences;
    for (int i = 0; i < count; ++i)
        sentences << QStringLiteral("Sentence number %1 is here.").arg(i);
    return sentences;
}

} // namespace

class TestNeuralVoiceSpeech : public QObject
{
    Q_OBJECT
private:
    QTemporaryDir m_dir;
    std::unique_ptr<NeuralVoices> m_voices;

    std::unique_ptr<SpVoice> neuralVoice()
    {
        auto voice = std::make_unique<SpVoice>(sharedEngine());
        voice->setNeuralVoices(m_voices.get());
        voice->setEventInterests(SVEAllEvents);
        const SpObjectTokens tokens = voice->GetVoices();
        voice->setVoice(tokens.Item(tokens.Count() - 1));
        return voice;
    }

    // Speaks the markup as the editor does and waits until its first sentence is heard.
    static bool speakUntilHeard(SpVoice &voice, const VoiceEventLog &log, const QString &markup)
    {
        voice.Speak(markup, kSpeakFlags);
        return QTest::qWaitFor([&] { return log.count(Entry::Sentence) >= 1; }, kLong);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        const QString error =
            StandInVoice::make(m_dir.filePath(QStringLiteral("voices/amy")), QStringLiteral("en_US-amy-low"));
        QVERIFY2(error.isEmpty(), qPrintable(error));
        m_voices = std::make_unique<NeuralVoices>(StandInVoice::voicesIn(
            m_dir.filePath(QStringLiteral("voices")), m_dir.filePath(QStringLiteral("checks.json"))));
        m_voices->refreshAndWait();
        QCOMPARE(m_voices->voices().size(), std::size_t(1));
    }

    void listedAfterEspeakVoices()
    {
        SpVoice plain(sharedEngine());
        const int espeakVoices = plain.GetVoices().Count();
        QVERIFY(espeakVoices > 0);
        SpVoice voice(sharedEngine());
        int changed = 0;
        connect(&voice, &SpVoice::voicesChanged, this, [&] { ++changed; });
        voice.setNeuralVoices(m_voices.get());
        QCOMPARE(changed, 1);
        const SpObjectTokens tokens = voice.GetVoices();
        QCOMPARE(tokens.Count(), espeakVoices + 1);
        QCOMPARE(tokens.Item(espeakVoices).Id(), QStringLiteral("neural/amy"));
        QCOMPARE(tokens.Item(espeakVoices).GetDescription(), QStringLiteral("amy (Piper, low)"));
        voice.setVoice(tokens.Item(espeakVoices));
        QCOMPARE(voice.voice().Id(), QStringLiteral("neural/amy"));
        QVERIFY_THROWS_EXCEPTION(SpeechError,
                                 voice.setVoice(SpObjectToken(QStringLiteral("neural/gone"), {})));
        Q_EMIT m_voices->changed();
        QCOMPARE(changed, 2);
    }

    void sentencesAtTheirPlaces()
    {
        auto voice = neuralVoice();
        VoiceEventLog log(*voice);
        const QString markup =
            wrapped(QStringLiteral("First one.<SILENCE MSEC=\"100\"/> Tom &amp; Jerry speak.\r\nLast!"));
        voice->Speak(markup, kSpeakFlags);
        QTRY_COMPARE_WITH_TIMEOUT(log.count(Entry::End), 1, kLong);
        QCOMPARE(log.count(Entry::Error), 0);
        QCOMPARE(log.texts(markup, Entry::Sentence),
                 QStringList({QStringLiteral("First one."), QStringLiteral("Tom &amp; Jerry speak."),
                              QStringLiteral("Last!")}));
        QCOMPARE(log.count(Entry::Word), 0); // the engine gives no word timings
        // The mouth opens while it speaks and is closed at the end.
        const QList<Entry> mouth = log.of(Entry::Viseme);
        QVERIFY(std::any_of(mouth.begin(), mouth.end(), [](const Entry &e) { return e.a != 0; }));
        QCOMPARE(mouth.last().a, 0);
        QCOMPARE(log.entries.last().kind, Entry::End);
    }

    void pausedVoiceWaits()
    {
        auto voice = neuralVoice();
        VoiceEventLog log(*voice);
        voice->Pause();
        voice->Speak(wrapped(QStringLiteral("Waiting words. And more.")), kSpeakFlags);
        QTest::qWait(1500);
        QCOMPARE(log.entries.size(), 0);
        voice->Resume();
        QTRY_COMPARE_WITH_TIMEOUT(log.count(Entry::End), 1, kLong);
        QCOMPARE(log.count(Entry::Sentence), 2);
    }

    void pauseHoldsThenCutEnds()
    {
        auto voice = neuralVoice();
        VoiceEventLog log(*voice);
        voice->Speak(wrapped(numberedSentences(12).join(u' ')), kSpeakFlags);
        QTRY_VERIFY_WITH_TIMEOUT(log.count(Entry::Sentence) >= 1, kLong);
        voice->Pause();
        const qsizetype atPause = log.entries.size();
        QTest::qWait(1500);
        QCOMPARE(log.entries.size(), atPause);
        voice->Resume();
        QTRY_VERIFY_WITH_TIMEOUT(log.count(Entry::Sentence) >= 2, kLong);
        // What the editor's Stop does: the rest is dropped, the utterance ends.
        voice->Skip(QStringLiteral("Sentence"), 2147483647);
        QTRY_COMPARE_WITH_TIMEOUT(log.count(Entry::End), 1, kLong);
        const int heard = log.count(Entry::Sentence);
        QTest::qWait(500);
        QCOMPARE(log.count(Entry::Sentence), heard);
        QVERIFY(heard < 12);
    }

    // Moves go from the sentence being heard, as the editor's Previous and Next Sentence ask.
    void movesBySentence()
    {
        auto voice = neuralVoice();
        VoiceEventLog log(*voice);
        const QStringList sentences = numberedSentences(8);
        const QString markup = wrapped(sentences.join(u' '));
        QVERIFY(speakUntilHeard(*voice, log, markup));
        voice->Skip(QStringLiteral("Sentence"), 3);
        QCOMPARE(voice->Status().InputSentencePosition, int(markup.indexOf(sentences[3])));
        const qsizetype before = log.of(Entry::Sentence).size();
        QTRY_VERIFY_WITH_TIMEOUT(log.of(Entry::Sentence).size() > before, kLong);
        QCOMPARE(log.texts(markup, Entry::Sentence).value(before), sentences[3]);
        voice->Skip(QStringLiteral("Sentence"), -2);
        const qsizetype back = log.of(Entry::Sentence).size();
        QTRY_VERIFY_WITH_TIMEOUT(log.of(Entry::Sentence).size() > back, kLong);
        QCOMPARE(log.texts(markup, Entry::Sentence).value(back), sentences[1]);
        QCOMPARE(log.count(Entry::End), 0); // still the same utterance
        voice->Skip(QStringLiteral("Sentence"), 2147483647);
        QTRY_COMPARE_WITH_TIMEOUT(log.count(Entry::End), 1, kLong);
    }

    // Stop at the end of a sentence, or of a paragraph: what comes before is heard to its end.
    void endsBeforeAPlace()
    {
        auto voice = neuralVoice();
        VoiceEventLog log(*voice);
        const QStringList sentences = numberedSentences(8);
        const QString markup = wrapped(sentences.join(u' '));
        QVERIFY(speakUntilHeard(*voice, log, markup));
        voice->endBefore(int(markup.indexOf(sentences[2])));
        QTRY_COMPARE_WITH_TIMEOUT(log.count(Entry::End), 1, kLong);
        QCOMPARE(log.texts(markup, Entry::Sentence), sentences.mid(0, 2));
        QCOMPARE(log.of(Entry::Viseme).last().a, 0);
    }

    void fileOutputRefused()
    {
        auto voice = neuralVoice();
        SpFileStream stream;
        QTemporaryDir dir;
        stream.open(dir.filePath(QStringLiteral("out.wav")));
        voice->setAudioOutputStream(&stream);
        QVERIFY_THROWS_EXCEPTION(SpeechError, voice->Speak(QStringLiteral("Words."), SVSFlagsAsync));
    }
};

QTEST_MAIN(TestNeuralVoiceSpeech)
#include "tst_neuralvoicespeech.moc"
