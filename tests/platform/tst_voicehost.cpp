// Neural voices spoken in host processes, with the real library and a stand-in voice made
// for the test: loading, sentences in order with audio whose length follows the text and
// the speed, and every way a voice or its engine can fail, the program going on.
#include "platform/neural/NeuralVoice.h"
#include "platform/neural/NeuralVoiceCheck.h"
#include "platform/neural/VoiceHostProcess.h"
#include "support/StandInVoice.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <cstdlib>
#include <utility>
#include <vector>

namespace {

// Generous: a host that hangs fails the test instead of holding it.
constexpr int kPatience = 60000;

// What one host said, sentence by sentence.
class Listener : public QObject
{
public:
    explicit Listener(VoiceHostProcess &host)
    {
        connect(&host, &VoiceHostProcess::ready, this, [this](int rate) { sampleRate = rate; });
        connect(&host, &VoiceHostProcess::audio, this, [this](int, const std::vector<int16_t> &samples) {
            current.insert(current.end(), samples.begin(), samples.end());
            ++blocks;
        });
        connect(&host, &VoiceHostProcess::sentenceDone, this, [this](int ticket) {
            sentences.push_back(std::exchange(current, {}));
            tickets.push_back(ticket);
        });
        connect(&host, &VoiceHostProcess::failed, this, [this](const QString &message, bool engine) {
            failure = message;
            engineUnusable = engine;
        });
    }

    bool waitForSentences(std::size_t count)
    {
        return QTest::qWaitFor([&] { return sentences.size() >= count || !failure.isEmpty(); }, kPatience) &&
               sentences.size() >= count;
    }
    bool waitForFailure()
    {
        return QTest::qWaitFor([&] { return !failure.isEmpty(); }, kPatience);
    }

    int sampleRate = 0;
    int blocks = 0;
    std::vector<int16_t> current;
    std::vector<std::vector<int16_t>> sentences;
    std::vector<int> tickets;
    QString failure;
    bool engineUnusable = false;
};

VoiceHostProcess::Options hostOptions()
{
    VoiceHostProcess::Options options;
    options.program = StandInVoice::program();
    return options;
}

NeuralVoice described(const QString &folder)
{
    const auto voice = describeVoiceFolder(folder);
    if (const auto *problem = std::get_if<QString>(&voice))
        qFatal("%s", qPrintable(*problem));
    return std::get<NeuralVoice>(voice);
}

// The loudest sample: a sine at the stand-in's level reaches about 0.3 of full scale.
int peak(const std::vector<int16_t> &samples)
{
    int most = 0;
    for (int16_t s : samples)
        most = std::max(most, std::abs(int(s)));
    return most;
}

// The library's file with its version string changed, beside the runtime it needs: the
// same library, as another version of it would present itself.
QString otherVersionOfTheEngine(const QString &folder)
{
    const QString engineDir = QFileInfo(StandInVoice::program()).absolutePath();
    QFile real(engineDir + QStringLiteral("/libsherpa-onnx-c-api.so"));
    if (!real.open(QIODevice::ReadOnly))
        return {};
    QByteArray bytes = real.readAll();
    const QByteArray pinned = QByteArrayLiteral("\0"
                                                "1.13.8\0");
    const qsizetype at = bytes.indexOf(pinned);
    if (at < 0 || bytes.indexOf(pinned, at + 1) >= 0)
        return {};
    bytes.replace(at, pinned.size(),
                  QByteArrayLiteral("\0"
                                    "1.13.9\0"));
    QFile copy(folder + QStringLiteral("/libsherpa-onnx-c-api.so"));
    if (!copy.open(QIODevice::WriteOnly) || copy.write(bytes) != bytes.size())
        return {};
    copy.close();
    if (!QFile::link(engineDir + QStringLiteral("/libonnxruntime.so"),
                     folder + QStringLiteral("/libonnxruntime.so")))
        return {};
    return folder;
}

} // namespace

class TestVoiceHost : public QObject
{
    Q_OBJECT
private:
    QTemporaryDir m_dir;
    QString m_voice; // the stand-in, whole

    QString standIn(const QString &name, const QStringList &dropMetadata = {})
    {
        const QString folder = m_dir.filePath(name);
        const QString error = StandInVoice::make(
            folder, QStringLiteral("en_US-") + name + QStringLiteral("-low"), dropMetadata);
        if (!error.isEmpty())
            qFatal("%s", qPrintable(error));
        return folder;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QVERIFY2(QFileInfo(StandInVoice::program()).isExecutable(), qPrintable(StandInVoice::program()));
        m_voice = standIn(QStringLiteral("standin"));
    }

    // Sentences come back in the order given, each whole, with audio whose length
    // follows its text and the speed: the stand-in makes 1000 samples per phoneme at
    // speed 1, and floor(1000 / speed) at other speeds.
    void sentencesInOrderWithTheirAudio()
    {
        VoiceHostProcess host(described(m_voice), hostOptions());
        Listener heard(host);
        host.start();
        std::vector<int> tickets;
        tickets.push_back(host.speak({QStringLiteral("Hi."), 1.0f, 0}));
        tickets.push_back(
            host.speak({QStringLiteral("This sentence is a good deal longer than the first one."), 1.0f, 0}));
        tickets.push_back(host.speak({QStringLiteral("Hi."), 2.0f, 0}));
        tickets.push_back(host.speak({QStringLiteral("Hi."), 0.5f, 0}));
        QVERIFY2(heard.waitForSentences(4), qPrintable(heard.failure));
        QCOMPARE(heard.tickets, tickets);
        QCOMPARE(tickets, (std::vector<int>{1, 2, 3, 4}));
        QCOMPARE(heard.sampleRate, StandInVoice::SampleRate);
        QVERIFY(host.isReady());
        const auto &s = heard.sentences;
        QCOMPARE(s[0].size() % StandInVoice::SamplesPerToken, std::size_t(0));
        const std::size_t tokens = s[0].size() / StandInVoice::SamplesPerToken;
        QVERIFY2(tokens >= 3, qPrintable(QString::number(s[0].size())));
        QVERIFY2(s[1].size() > 5 * s[0].size(), qPrintable(QString::number(s[1].size())));
        QCOMPARE(s[2].size(), tokens * (StandInVoice::SamplesPerToken / 2));
        QCOMPARE(s[3].size(), tokens * (StandInVoice::SamplesPerToken * 2));
        QVERIFY2(peak(s[0]) > 9000 && peak(s[0]) < 11000, qPrintable(QString::number(peak(s[0]))));
        QVERIFY(heard.failure.isEmpty());
    }

    // A model the library cannot read, a voice without the metadata it needs (the
    // library ends the process), a file gone after the voice was listed: each a clear
    // message naming the voice; the next voice loads as before.
    void brokenVoicesFailClearly_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::addColumn<QString>("says");
        // The library's own reasons, which it prints before it ends its process.
        QTest::newRow("a corrupt model")
            << QStringLiteral("corrupt") << QStringLiteral("could not be loaded");
        QTest::newRow("a cut model") << QStringLiteral("cut") << QStringLiteral("Protobuf parsing failed");
        QTest::newRow("no speaker count")
            << QStringLiteral("n_speakers") << QStringLiteral("'n_speakers' does not exist in the metadata");
        QTest::newRow("tokens gone") << QStringLiteral("tokens") << QStringLiteral("has no tokens.txt");
    }
    void brokenVoicesFailClearly()
    {
        QFETCH(QString, damage);
        QFETCH(QString, says);
        const QString name = QStringLiteral("broken-") + damage;
        const QString folder =
            standIn(name, damage == QLatin1String("n_speakers") ? QStringList{damage} : QStringList{});
        const NeuralVoice voice = described(folder);
        QFile model(voice.model);
        if (damage == QLatin1String("corrupt")) {
            QVERIFY(model.open(QIODevice::ReadWrite));
            QByteArray bytes = model.readAll();
            for (qsizetype i = 16; i < bytes.size(); i += 7)
                bytes[i] = char(0xA5 ^ bytes[i]);
            model.seek(0);
            model.write(bytes);
            model.close();
        } else if (damage == QLatin1String("cut")) {
            QVERIFY(model.resize(model.size() / 2));
        } else if (damage == QLatin1String("tokens")) {
            QVERIFY(QFile::remove(voice.tokens));
        }
        VoiceHostProcess host(voice, hostOptions());
        Listener heard(host);
        host.start();
        host.speak({QStringLiteral("Hello."), 1.0f, 0});
        QVERIFY(heard.waitForFailure());
        QVERIFY2(heard.failure.contains(QStringLiteral("\"%1\"").arg(name)), qPrintable(heard.failure));
        QVERIFY2(heard.failure.contains(says), qPrintable(heard.failure));
        QVERIFY(!heard.engineUnusable);
        QVERIFY(heard.sentences.empty());
        QCOMPARE(host.processId(), 0);

        VoiceHostProcess next(described(m_voice), hostOptions());
        Listener nextHeard(next);
        next.start();
        next.speak({QStringLiteral("Hello."), 1.0f, 0});
        QVERIFY2(nextHeard.waitForSentences(1), qPrintable(nextHeard.failure));
    }

    // The host killed while it speaks: the sentence fails with the voice named, and the
    // program goes on with a new host.
    void aHostThatDiesMidSentence()
    {
        VoiceHostProcess host(described(m_voice), hostOptions());
        Listener heard(host);
        host.start();
        // Megabytes of audio: far more than the pipe and the first messages read hold, so
        // the host is still at work when the first audio arrives.
        QString text;
        for (int i = 0; i < 150; ++i)
            text += QStringLiteral("This is sentence number %1 of a long text. ").arg(i);
        host.speak({text, 1.0f, 0});
        QVERIFY(QTest::qWaitFor([&] { return heard.blocks > 0 || !heard.failure.isEmpty(); }, kPatience));
        QVERIFY2(heard.sentences.empty(), "the host finished before it could be killed");
        QVERIFY(::kill(pid_t(host.processId()), SIGKILL) == 0);
        QVERIFY(heard.waitForFailure());
        QVERIFY2(heard.failure.contains(QLatin1String("\"standin\" stopped speaking")),
                 qPrintable(heard.failure));
        QVERIFY(heard.sentences.empty());

        VoiceHostProcess again(described(m_voice), hostOptions());
        Listener againHeard(again);
        again.start();
        again.speak({QStringLiteral("Still here."), 1.0f, 0});
        QVERIFY2(againHeard.waitForSentences(1), qPrintable(againHeard.failure));
    }

    // An engine that cannot work here turns neural voices off with one message.
    void anEngineThatCannotWork_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("says");
        QTest::newRow("another version") << "other"
                                         << "version 1.13.9";
        QTest::newRow("none installed") << "none"
                                        << "not installed";
    }
    void anEngineThatCannotWork()
    {
        QFETCH(QString, engine);
        QFETCH(QString, says);
        QTemporaryDir engineDir;
        if (engine == QLatin1String("other"))
            QVERIFY(!otherVersionOfTheEngine(engineDir.path()).isEmpty());
        qputenv("TALVARO_NEURAL_ENGINE_DIR", QFile::encodeName(engineDir.path()));
        const NeuralVoiceCheck::Result result =
            NeuralVoiceCheck::run({described(m_voice), described(m_voice)}, hostOptions());
        qunsetenv("TALVARO_NEURAL_ENGINE_DIR");
        QVERIFY2(result.engineProblem.contains(says), qPrintable(result.engineProblem));
        QVERIFY(result.voices.empty());
        QVERIFY(result.problems.isEmpty());
    }

    // Only voices that load and speak are listed; the others are named with their reason.
    void theCheckListsVoicesThatSpeak()
    {
        const QString good = m_voice;
        const QString mute = standIn(QStringLiteral("mute"), {QStringLiteral("n_speakers")});
        const QString cut = standIn(QStringLiteral("cut"));
        QFile model(described(cut).model);
        QVERIFY(model.resize(100));
        const NeuralVoiceCheck::Result result =
            NeuralVoiceCheck::run({described(good), described(mute), described(cut)}, hostOptions());
        QVERIFY2(result.engineProblem.isEmpty(), qPrintable(result.engineProblem));
        QCOMPARE(result.voices.size(), std::size_t(1));
        QCOMPARE(result.voices[0].voice.folder, good);
        QCOMPARE(result.voices[0].sampleRate, StandInVoice::SampleRate);
        QCOMPARE(result.problems.size(), 2);
        QVERIFY2(result.problems[0].contains(QLatin1String("\"mute\"")), qPrintable(result.problems[0]));
        QVERIFY2(result.problems[1].contains(QLatin1String("\"cut\"")), qPrintable(result.problems[1]));
    }
};

QTEST_GUILESS_MAIN(TestVoiceHost)
#include "tst_voicehost.moc"
