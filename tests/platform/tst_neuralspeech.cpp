// Live speech with a neural voice, through the null sink of the test's sound server: the
// sentences heard in order, each event at its audio, the whole text's audio and nothing
// else, a shared host's sentences kept apart, and a host that dies while it speaks.
#include "platform/neural/NeuralUtterance.h"
#include "platform/neural/NeuralVoice.h"
#include "platform/neural/VoiceHostProcess.h"
#include "platform/speech/PronunciationMatcher.h"
#include "support/StandInVoice.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <memory>
#include <numeric>

namespace {

constexpr int kPatience = 60000;

struct Heard
{
    int position = 0;
    int length = 0;
    std::int64_t played = 0; // of the utterance's audio when the event came
};

// An utterance and what it said, to its end.
struct Run
{
    std::vector<Heard> sentences;
    bool finished = false;
    QString failure;

    void listen(NeuralUtterance &u)
    {
        QObject::connect(&u, &SpeechStream::progress, &u, [this, &u](const SpeechEvent &e) {
            if (e.kind == SpeechEvent::Kind::Sentence)
                sentences.push_back({e.position, e.length, u.feeder().samplesPlayed()});
        });
        QObject::connect(&u, &SpeechStream::finished, &u, [this] { finished = true; });
        QObject::connect(&u, &SpeechStream::failed, &u, [this](const QString &m) { failure = m; });
    }
    bool waitForEnd()
    {
        return QTest::qWaitFor([this] { return finished || !failure.isEmpty(); }, kPatience);
    }
    // Starts the utterance and waits for its end (or its failure, or the patience to run out).
    void hear(NeuralUtterance &u)
    {
        listen(u);
        u.start(false);
        waitForEnd();
    }
};

} // namespace

class TestNeuralSpeech : public QObject
{
    Q_OBJECT
private:
    QTemporaryDir m_dir;
    std::unique_ptr<VoiceHostProcess> m_host;

    NeuralVoice standIn()
    {
        const QString folder = m_dir.filePath(QStringLiteral("standin"));
        return std::get<NeuralVoice>(describeVoiceFolder(folder));
    }

    std::unique_ptr<VoiceHostProcess> loadedHost()
    {
        VoiceHostProcess::Options options;
        options.program = StandInVoice::program();
        auto host = std::make_unique<VoiceHostProcess>(standIn(), options);
        host->start();
        if (!QTest::qWaitFor([&] { return host->isReady(); }, kPatience))
            return {};
        return host;
    }

    // The audio each text makes on its own, in samples.
    std::vector<std::int64_t> madeAlone(const QStringList &texts, float speed = 1.0f)
    {
        std::vector<std::int64_t> lengths;
        std::int64_t current = 0;
        auto host = loadedHost();
        if (!host)
            return {};
        connect(host.get(), &VoiceHostProcess::audio, this,
                [&](int, const std::vector<int16_t> &s) { current += std::int64_t(s.size()); });
        connect(host.get(), &VoiceHostProcess::sentenceDone, this,
                [&] { lengths.push_back(std::exchange(current, 0)); });
        for (const QString &text : texts)
            host->speak({text, speed, 0});
        if (!QTest::qWaitFor([&] { return lengths.size() == std::size_t(texts.size()); }, kPatience))
            return {};
        return lengths;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        const QString error = StandInVoice::make(m_dir.filePath(QStringLiteral("standin")),
                                                 QStringLiteral("en_US-standin-low"));
        QVERIFY2(error.isEmpty(), qPrintable(error));
        m_host = loadedHost();
        QVERIFY(m_host);
    }

    // Each sentence's event comes once its first sound is heard, in order, and the text's
    // audio is the sentences' audio made one by one, nothing more.
    void sentencesHeardInOrderAtTheirAudio()
    {
        const QString text = QStringLiteral("First one. The second sentence is here.\nThird!");
        const QStringList sentences{QStringLiteral("First one."),
                                    QStringLiteral("The second sentence is here."), QStringLiteral("Third!")};
        const std::vector<std::int64_t> alone = madeAlone(sentences);
        QCOMPARE(alone.size(), std::size_t(3));

        NeuralUtterance u(*m_host, text, {});
        Run run;
        run.hear(u);
        QVERIFY2(run.finished, qPrintable(run.failure));
        QCOMPARE(run.sentences.size(), std::size_t(3));
        std::int64_t start = 0;
        for (std::size_t i = 0; i < 3; ++i) {
            QCOMPARE(run.sentences[i].position, int(text.indexOf(sentences[int(i)])));
            QCOMPARE(run.sentences[i].length, int(sentences[int(i)].size()));
            QVERIFY2(run.sentences[i].played >= start,
                     qPrintable(QStringLiteral("sentence %1 heard at %2, its audio starts at %3")
                                    .arg(i)
                                    .arg(run.sentences[i].played)
                                    .arg(start)));
            start += alone[i];
        }
        QCOMPARE(u.feeder().samplesQueued(), start);
    }

    // An utterance cut off while its host still makes a sentence for it: the next one on
    // the same host hears only its own sentences.
    void aSharedHostKeepsUtterancesApart()
    {
        QString longText;
        for (int i = 0; i < 40; ++i)
            longText += QStringLiteral("Sentence number %1 of a text that is cut off. ").arg(i);
        const std::vector<std::int64_t> alone = madeAlone({QStringLiteral("Only this.")});
        QCOMPARE(alone.size(), std::size_t(1));

        auto first = std::make_unique<NeuralUtterance>(*m_host, longText, NeuralUtterance::Settings{});
        Run firstRun;
        firstRun.listen(*first);
        first->start(false);
        QVERIFY(QTest::qWaitFor([&] { return !firstRun.sentences.empty() || !firstRun.failure.isEmpty(); },
                                kPatience));
        first->cancel();
        first.reset();

        NeuralUtterance second(*m_host, QStringLiteral("Only this."), {});
        Run run;
        run.hear(second);
        QVERIFY2(run.finished, qPrintable(run.failure));
        QCOMPARE(run.sentences.size(), std::size_t(1));
        QCOMPARE(second.feeder().samplesQueued(), alone[0]);
    }

    // With a dictionary a sentence is made from its respelling, as that text alone would be,
    // its event still pointing at the words as written; phonemes mean nothing to these voices
    // and leave their word as it is.
    void respellingsAreSpoken()
    {
        const QString text = QStringLiteral("Words to say.");
        const std::vector<std::int64_t> alone = madeAlone({QStringLiteral("Many more words to say.")});
        QCOMPARE(alone.size(), std::size_t(1));
        using Entry = PronunciationEntry;
        NeuralUtterance::Settings settings;
        settings.dictionary = std::make_shared<const PronunciationMatcher>(
            std::vector<Entry>{{QStringLiteral("words"),
                                QStringLiteral("Many more words"),
                                Entry::Match::Word,
                                false,
                                Entry::Kind::Text,
                                {}},
                               {QStringLiteral("say"),
                                QStringLiteral("s'eI"),
                                Entry::Match::Word,
                                false,
                                Entry::Kind::Phonemes,
                                {}}});

        NeuralUtterance u(*m_host, text, settings);
        Run run;
        run.hear(u);
        QVERIFY2(run.finished, qPrintable(run.failure));
        QCOMPARE(run.sentences.size(), std::size_t(1));
        QCOMPARE(run.sentences[0].position, 0);
        QCOMPARE(run.sentences[0].length, int(text.size()));
        QCOMPARE(u.feeder().samplesQueued(), alone[0]);
    }

    void aHostThatDiesFailsTheUtterance()
    {
        auto host = loadedHost();
        QVERIFY(host);
        QString text;
        for (int i = 0; i < 40; ++i)
            text += QStringLiteral("This is sentence %1. ").arg(i);
        NeuralUtterance u(*host, text, {});
        Run run;
        run.listen(u);
        u.start(false);
        QVERIFY(QTest::qWaitFor(
            [&] { return !run.sentences.empty() || run.finished || !run.failure.isEmpty(); }, kPatience));
        QVERIFY(!run.finished);
        QVERIFY(::kill(pid_t(host->processId()), SIGKILL) == 0);
        QVERIFY(run.waitForEnd());
        QVERIFY(!run.finished);
        QVERIFY2(run.failure.contains(QLatin1String("\"standin\"")), qPrintable(run.failure));
    }
};

QTEST_GUILESS_MAIN(TestNeuralSpeech)
#include "tst_neuralspeech.moc"
