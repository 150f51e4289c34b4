// The neural voices a start lists: checked in hosts the first time, then taken from the
// kept checks while their files stay the same, checked again once they change; a voice
// that fails stays out with its message, and an engine that cannot work is never kept.
#include "platform/neural/NeuralVoices.h"
#include "support/StandInVoice.h"

#include <QDateTime>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {

constexpr int kPatience = 60000;

QStringList names(const NeuralVoices &voices)
{
    QStringList out;
    for (const NeuralVoices::Checked &c : voices.voices())
        out << c.voice.name;
    return out;
}

bool waitForChecks(const NeuralVoices &voices)
{
    return QTest::qWaitFor([&] { return !voices.isChecking(); }, kPatience);
}

} // namespace

class TestNeuralVoices : public QObject
{
    Q_OBJECT
private:
    QTemporaryDir m_dir;

    QString root() const { return m_dir.filePath(QStringLiteral("voices")); }
    QString cacheFile() const { return m_dir.filePath(QStringLiteral("cache/voice-checks.json")); }

    NeuralVoices::Settings settings(const QString &program = StandInVoice::program()) const
    {
        return StandInVoice::voicesIn(root(), cacheFile(), program);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        for (const auto &[name, drop] : {std::pair{"amy", QStringList()},
                                         std::pair{"mute", QStringList{QStringLiteral("n_speakers")}}}) {
            const QString error = StandInVoice::make(root() + u'/' + QLatin1String(name),
                                                     QStringLiteral("en_US-standin-low"), drop);
            QVERIFY2(error.isEmpty(), qPrintable(error));
        }
    }

    void init() { QFile::remove(cacheFile()); }

    // A voice that only took too long to load (a busy machine) is said for this run and
    // checked again at the next start, where it passes; one that failed for itself is kept.
    void aSlowCheckIsNotKept()
    {
        NeuralVoices::Settings slow = settings(QStandardPaths::findExecutable(QStringLiteral("sleep")));
        slow.host.arguments = QStringList{QStringLiteral("30")};
        slow.host.loadLimitMs = 300;
        NeuralVoices first(slow);
        first.refresh();
        QVERIFY(waitForChecks(first));
        QVERIFY(first.voices().empty());
        QCOMPARE(first.problems().size(), 2);
        QVERIFY2(first.problems().front().contains(QLatin1String("longer than")),
                 qPrintable(first.problems().front()));

        NeuralVoices second(settings());
        second.refresh();
        QVERIFY(second.isChecking());
        QVERIFY(waitForChecks(second));
        QCOMPARE(names(second), QStringList{QStringLiteral("amy")});
    }

    void checkedOnceThenKept()
    {
        NeuralVoices first(settings());
        int changes = 0;
        connect(&first, &NeuralVoices::changed, this, [&] { ++changes; });
        first.refresh();
        QVERIFY(first.isChecking());
        QVERIFY(first.voices().empty()); // nothing listed unchecked
        QVERIFY(waitForChecks(first));
        QCOMPARE(changes, 2); // what was known, then what the hosts found
        QCOMPARE(names(first), QStringList{QStringLiteral("amy")});
        QCOMPARE(first.voices().front().sampleRate, StandInVoice::SampleRate);
        QCOMPARE(first.problems().size(), 1);
        QVERIFY2(first.problems().front().contains(QLatin1String("mute")),
                 qPrintable(first.problems().front()));

        // A program that could start no host: what is listed comes from the kept checks.
        NeuralVoices second(settings(m_dir.filePath(QStringLiteral("no-such-program"))));
        second.refresh();
        QVERIFY(!second.isChecking());
        QCOMPARE(names(second), QStringList{QStringLiteral("amy")});
        QCOMPARE(second.voices().front().sampleRate, StandInVoice::SampleRate);
        QCOMPARE(second.problems(), first.problems());
        QCOMPARE(second.find(QStringLiteral("neural/amy"))->voice.folder, root() + QStringLiteral("/amy"));
        QVERIFY(!second.find(QStringLiteral("neural/mute")));
    }

    void changedVoiceCheckedAgain()
    {
        NeuralVoices first(settings());
        first.refreshAndWait();
        QCOMPARE(names(first), QStringList{QStringLiteral("amy")});

        // The same bytes, written later: the voice may be another one now.
        const QString tokens = root() + QStringLiteral("/amy/tokens.txt");
        QFile file(tokens);
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.setFileTime(QDateTime::currentDateTime().addSecs(5), QFileDevice::FileModificationTime));
        file.close();

        NeuralVoices again(settings());
        again.refresh();
        QVERIFY(again.isChecking());
        QVERIFY(again.voices().empty());
        QVERIFY(waitForChecks(again));
        QCOMPARE(names(again), QStringList{QStringLiteral("amy")});
        // "mute" is unchanged: its failure was kept, not made again.
        QCOMPARE(again.problems().size(), 1);
    }

    // An engine that is missing, or a program that cannot start, says nothing of the voices.
    void engineProblemNotKept()
    {
        NeuralVoices unstartable(settings(m_dir.filePath(QStringLiteral("no-such-program"))));
        unstartable.refreshAndWait();
        QVERIFY(!unstartable.engineProblem().isEmpty());
        QVERIFY(unstartable.voices().empty());

        const QByteArray before = qgetenv("TALVARO_NEURAL_ENGINE_DIR");
        qputenv("TALVARO_NEURAL_ENGINE_DIR", m_dir.filePath(QStringLiteral("empty")).toLocal8Bit());
        NeuralVoices off(settings());
        off.refreshAndWait();
        if (before.isEmpty())
            qunsetenv("TALVARO_NEURAL_ENGINE_DIR");
        else
            qputenv("TALVARO_NEURAL_ENGINE_DIR", before);
        QVERIFY(!off.engineProblem().isEmpty());
        QVERIFY(off.voices().empty());

        NeuralVoices on(settings());
        on.refresh();
        QVERIFY(on.isChecking());
        QVERIFY(waitForChecks(on));
        QVERIFY(on.engineProblem().isEmpty());
        QCOMPARE(names(on), QStringList{QStringLiteral("amy")});
    }
};

QTEST_GUILESS_MAIN(TestNeuralVoices)
#include "tst_neuralvoices.moc"
