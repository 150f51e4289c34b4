// What the status bar says of neural voices once they are checked: nothing when every voice
// is listed, the first voice left out with how many more, or why the engine is off.
#include "core/TextCatalogue.h"
#include "platform/neural/NeuralVoices.h"
#include "speech/NeuralVoiceNotice.h"
#include "support/StandInVoice.h"

#include <QTemporaryDir>
#include <QTest>

// Each neural voice notice is read twice, once right after refresh() starts the check and once
// after refreshAndWait() finishes it.
class TestNeuralVoiceNotice : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void saysWhatWasLeftOut()
    {
        QTemporaryDir dir;
        const QString root = dir.filePath(QStringLiteral("voices"));
        // Each StandInVoice::make call is expected to return an empty string; the voices are made
        // under root, which the lambda below reads.
        QVERIFY(StandInVoice::make(root + QStringLiteral("/amy"), QStringLiteral("en_US-amy-low")).isEmpty());
        const TextCatalogue catalogue;
        // Builds NeuralVoices over root with checks.json and the given program, and returns the
        // pair (notice while checking, notice after the check).
        const auto noticeAfterCheck = [&](const QString &program) {
            NeuralVoices voices(
                StandInVoice::voicesIn(root, dir.filePath(QStringLiteral("checks.json")), program));
            voices.refresh();
            const QString whileChecking = neuralVoiceNotice(voices, catalogue);
            voices.refreshAndWait();
            return std::pair{whileChecking, neuralVoiceNotice(voices, catalogue)};
        };
        // With only amy present, both notices are empty.
        QCOMPARE(noticeAfterCheck(StandInVoice::program()), std::pair(QString(), QString()));

        // Two more voices, mute and dumb, are made with the extra n_speakers argument.
        for (const char *name : {"mute", "dumb"})
            QVERIFY(StandInVoice::make(root + u'/' + QLatin1String(name), QStringLiteral("en_US-x-low"),
                                       {QStringLiteral("n_speakers")})
                        .isEmpty());
        const auto [whileChecking, leftOut] = noticeAfterCheck(StandInVoice::program());
        QCOMPARE(whileChecking, QString());
        // The notice names dumb and counts the other voice as one more.
        QVERIFY2(leftOut.startsWith(QLatin1String("A neural voice was left out: ")) &&
                     leftOut.contains(QLatin1String("dumb")) && leftOut.endsWith(QLatin1String("(1 more)")),
                 qPrintable(leftOut));

        // Once checks.json is removed and the program path does not exist, the notice must say the
        // engine is off.
        QFile::remove(dir.filePath(QStringLiteral("checks.json")));
        const QString off = noticeAfterCheck(dir.filePath(QStringLiteral("no-such-program"))).second;
        QVERIFY2(off.startsWith(QLatin1String("Neural voices are off: ")), qPrintable(off));
    }
};

QTEST_MAIN(TestNeuralVoiceNotice)
#include "tst_neuralvoicenotice.moc"
