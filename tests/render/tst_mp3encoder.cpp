#include "platform/speech/WavHeader.h"
#include "render/Mp3Encoder.h"
#include "render/QuietCuts.h"
#include "support/FileBytes.h"

#include <QBuffer>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>
#include <cmath>
#include <sndfile.h>
#include <thread>

namespace {

// A pause in a test signal: `seconds` of silence starting at `at`.
struct Pause
{
    double at = 0;
    double seconds = 0;
};

// `seconds` of a loud 440 Hz tone, silent in the pauses; where `quieter` is set, the tone
// drops to a tenth there instead of stopping. Frames of `format`, as a WAV file holds them.
QByteArray toneWithPauses(const PcmFormat &format, double seconds, const std::vector<Pause> &pauses,
                          bool quieter = false)
{
    const qint64 frames = qint64(seconds * format.sampleRate);
    QByteArray bytes;
    bytes.reserve(int(frames * format.channels * format.bitsPerSample / 8));
    for (qint64 i = 0; i < frames; ++i) {
        const double t = double(i) / format.sampleRate;
        double amplitude = 0.5;
        for (const Pause &p : pauses) {
            if (t >= p.at && t < p.at + p.seconds)
                amplitude = quieter ? 0.05 : 0.0;
        }
        const double value = amplitude * std::sin(2 * M_PI * 440 * t);
        for (int c = 0; c < format.channels; ++c) {
            if (format.bitsPerSample == 8) {
                bytes += char(std::uint8_t(std::lround(128 + 127 * value)));
            } else {
                const auto v = std::int16_t(std::lround(32767 * value));
                bytes += char(v & 0xff);
                bytes += char((v >> 8) & 0xff);
            }
        }
    }
    return bytes;
}

bool writeWav(const QString &path, const PcmFormat &format, const QByteArray &pcm)
{
    return writeBytes(path, wavHeader(format, std::uint64_t(pcm.size())) + pcm);
}

// A stand-in encoder: logs its arguments, one run per line, then runs the real ffmpeg;
// or, given `fail` or `sleep`, fails or hangs instead for a share (a run with -t).
QString loggingEncoder(const QString &folder, const QString &behaviour = {})
{
    const QString ffmpeg = QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
    const QString script = folder + QStringLiteral("/encoder.sh");
    QString body = QStringLiteral("#!/bin/sh\necho \"$*\" >> '%1/log.txt'\n").arg(folder);
    if (behaviour == QLatin1String("fail"))
        body += QStringLiteral("case \"$*\" in *' -t '*) exit 1;; esac\n");
    if (behaviour == QLatin1String("sleep"))
        body += QStringLiteral("case \"$*\" in *' -t '*) exec sleep 60;; esac\n");
    body += QStringLiteral("exec '%1' -nostdin -loglevel error \"$@\"\n").arg(ffmpeg);
    writeBytes(script, body.toUtf8());
    QFile(script).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return script;
}

QStringList runsLogged(const QString &folder)
{
    return QString::fromUtf8(readBytes(folder + QStringLiteral("/log.txt"))).split(u'\n', Qt::SkipEmptyParts);
}

// Frames and loudness of each second of a decoded audio file (mono or the first channel).
struct Decoded
{
    qint64 frames = 0;
    int rate = 0;
    std::vector<double> loudness;
};

Decoded decode(const QString &path)
{
    Decoded d;
    SF_INFO info{};
    SNDFILE *f = sf_open(QFile::encodeName(path).constData(), SFM_READ, &info);
    if (!f)
        return d;
    std::vector<short> samples(std::size_t(info.frames * info.channels));
    sf_readf_short(f, samples.data(), info.frames);
    sf_close(f);
    d.frames = info.frames;
    d.rate = info.samplerate;
    for (qint64 second = 0; (second + 1) * info.samplerate <= info.frames; ++second) {
        double sum = 0;
        for (qint64 i = second * info.samplerate; i < (second + 1) * info.samplerate; ++i) {
            const double v = samples[std::size_t(i * info.channels)];
            sum += v * v;
        }
        d.loudness.push_back(std::sqrt(sum / info.samplerate));
    }
    return d;
}

const PcmFormat kSpeech{22050, 16, 1};

} // namespace

class TestMp3Encoder : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cutsFallInThePause_data()
    {
        QTest::addColumn<int>("rate");
        QTest::addColumn<int>("bits");
        QTest::addColumn<int>("channels");
        QTest::addColumn<bool>("quieter");
        QTest::addColumn<double>("expectedFrom"); // seconds
        QTest::addColumn<double>("expectedTo");
        // A 60 s tone, pauses at 27 s (0.3 s) and 33 s (0.6 s): two parts would meet at 30 s.
        QTest::newRow("22 kHz 16-bit mono") << 22050 << 16 << 1 << false << 33.0 << 33.6;
        QTest::newRow("8 kHz 8-bit mono") << 8000 << 8 << 1 << false << 33.0 << 33.6;
        QTest::newRow("48 kHz 16-bit stereo") << 48000 << 16 << 2 << false << 33.0 << 33.6;
        QTest::newRow("11 kHz 8-bit stereo") << 11025 << 8 << 2 << false << 33.0 << 33.6;
        // Nothing is silent: the longer of the two soft moments is the place.
        QTest::newRow("no silence, only a dip") << 22050 << 16 << 1 << true << 33.0 << 33.6;
    }

    void cutsFallInThePause()
    {
        QFETCH(int, rate);
        QFETCH(int, bits);
        QFETCH(int, channels);
        QFETCH(bool, quieter);
        QFETCH(double, expectedFrom);
        QFETCH(double, expectedTo);
        const PcmFormat format{rate, bits, channels};
        QByteArray file = QByteArray(100, 'x') + toneWithPauses(format, 60, {{27, 0.3}, {33, 0.6}}, quieter);
        QBuffer buffer(&file);
        QVERIFY(buffer.open(QIODevice::ReadOnly));
        const std::vector<qint64> cuts = quietCuts(buffer, 100, format, qint64(60) * rate, 2);
        QCOMPARE(cuts.size(), std::size_t(1));
        const double at = double(cuts[0]) / rate;
        QVERIFY2(at > expectedFrom && at < expectedTo, qPrintable(QString::number(at)));
    }

    // Far from every pause (more than a few seconds), the nearest one is not taken: a share
    // of a long text must stay near its equal length.
    void eachCutStaysNearItsShare()
    {
        QByteArray file = toneWithPauses(kSpeech, 90, {{5, 0.5}, {31, 0.2}, {58, 0.2}, {85, 0.5}});
        QBuffer buffer(&file);
        QVERIFY(buffer.open(QIODevice::ReadOnly));
        const std::vector<qint64> cuts = quietCuts(buffer, 0, kSpeech, qint64(90) * 22050, 3);
        QCOMPARE(cuts.size(), std::size_t(2));
        QVERIFY2(std::abs(double(cuts[0]) / 22050 - 31.1) < 0.1, qPrintable(QString::number(cuts[0])));
        QVERIFY2(std::abs(double(cuts[1]) / 22050 - 58.1) < 0.1, qPrintable(QString::number(cuts[1])));
    }

    void shortOrUnreadableAudioIsNotCut()
    {
        QByteArray file = toneWithPauses(kSpeech, 2, {{1, 0.2}});
        QBuffer buffer(&file);
        QVERIFY(buffer.open(QIODevice::ReadOnly));
        // Ten parts of two seconds: every cut lies inside and after the one before.
        const std::vector<qint64> cuts = quietCuts(buffer, 0, kSpeech, 2 * 22050, 10);
        QVERIFY2(!cuts.empty(), "two seconds with a pause are still cut");
        for (std::size_t i = 0; i < cuts.size(); ++i) {
            QVERIFY(cuts[i] > 0 && cuts[i] < 2 * 22050);
            QVERIFY(i == 0 || cuts[i] > cuts[i - 1]);
        }
        QByteArray empty;
        QBuffer nothing(&empty);
        QVERIFY(nothing.open(QIODevice::ReadOnly));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("seek")));
        QVERIFY(quietCuts(nothing, 0, kSpeech, 60 * 22050, 2).empty());
    }

    // ffmpeg on a full disk (a file size limit here: its writes fail the same way) says so
    // and exits 0 with part of the MP3. In one run or in shares and their join, that is no
    // MP3, and the reason is ffmpeg's own words, naming the MP3 asked for.
    void fullDiskIsNoMp3_data()
    {
        QTest::addColumn<int>("shares");
        QTest::newRow("one run") << 1;
        QTest::newRow("shares") << 3;
    }

    void fullDiskIsNoMp3()
    {
        QFETCH(int, shares);
        QTemporaryDir dir;
        QTemporaryDir tools;
        const QString wav = dir.filePath(QStringLiteral("long.wav"));
        std::vector<Pause> pauses;
        for (double at = 3.5; at < 100; at += 7)
            pauses.push_back({at, 0.4});
        QVERIFY(writeWav(wav, kSpeech, toneWithPauses(kSpeech, 100, pauses)));
        const QString encoder = tools.filePath(QStringLiteral("ffmpeg"));
        const QByteArray ffmpeg = QFile::encodeName(QStandardPaths::findExecutable(QStringLiteral("ffmpeg")));
        QVERIFY(
            writeBytes(encoder, "#!/bin/sh\ntrap '' XFSZ\nulimit -f 100\nexec '" + ffmpeg + "' \"$@\"\n"));
        QVERIFY(QFile(encoder).setPermissions(QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        const QString mp3 = dir.filePath(QStringLiteral("long.mp3"));
        const Mp3Encoding done = encodeMp3(encoder, wav, kSpeech, mp3, shares);
        QVERIFY(!done.made);
        QVERIFY(!done.cancelled);
        QVERIFY2(done.problem.contains(QLatin1String("File too large")), qPrintable(done.problem));
        QVERIFY2(!done.problem.contains(QLatin1String(".talvaro-")), qPrintable(done.problem));
        QVERIFY(folderEntries(dir.path()).filter(QStringLiteral(".talvaro-")).isEmpty());
    }

    // Long audio in shares comes out as one MP3 with all of the audio, in order; the
    // parts meet in pauses, and nothing of the work is left beside the result.
    void sharesMakeOneMp3OfTheWholeAudio()
    {
        QTemporaryDir dir;
        const QString wav = dir.filePath(QStringLiteral("long.wav"));
        // Loud minutes with a pause every 7 s, and two silent seconds at 20 s to find again.
        std::vector<Pause> pauses;
        for (double at = 3.5; at < 100; at += 7)
            pauses.push_back({at, 0.4});
        pauses.push_back({20, 2});
        QVERIFY(writeWav(wav, kSpeech, toneWithPauses(kSpeech, 100, pauses)));
        const QString mp3 = dir.filePath(QStringLiteral("long.mp3"));

        const Mp3Encoding done = encodeMp3(loggingEncoder(dir.path()), wav, kSpeech, mp3, 3);
        QVERIFY(done.made);
        QVERIFY(!done.cancelled);
        const QStringList runs = runsLogged(dir.path());
        QCOMPARE(runs.size(), 4); // three shares, then the join
        QVERIFY2(runs.last().contains(QLatin1String("-f concat")), qPrintable(runs.last()));
        QCOMPARE(folderEntries(dir.path()), (QStringList{"encoder.sh", "log.txt", "long.mp3", "long.wav"}));

        const Decoded decoded = decode(mp3);
        // Each join adds at most the encoder's padding (two frames of 1152 at most).
        QVERIFY2(decoded.frames >= 100 * 22050 && decoded.frames < 100 * 22050 + 3 * 2304,
                 qPrintable(QString::number(decoded.frames)));
        QCOMPARE(decoded.rate, 22050);
        // The silent seconds are still where they were: nothing was lost or doubled before them.
        QVERIFY2(decoded.loudness[20] < 300 && decoded.loudness[21] < 300,
                 qPrintable(QStringLiteral("%1 %2").arg(decoded.loudness[20]).arg(decoded.loudness[21])));
        for (int second : {10, 40, 70, 95})
            QVERIFY2(decoded.loudness[std::size_t(second)] > 8000, qPrintable(QString::number(second)));
    }

    void shortAudioTakesOneRunAsBefore()
    {
        QTemporaryDir dir;
        const QString wav = dir.filePath(QStringLiteral("short.wav"));
        QVERIFY(writeWav(wav, kSpeech, toneWithPauses(kSpeech, 10, {{5, 0.5}})));
        const QString mp3 = dir.filePath(QStringLiteral("short.mp3"));
        QVERIFY(encodeMp3(loggingEncoder(dir.path()), wav, kSpeech, mp3, 4).made);
        QCOMPARE(runsLogged(dir.path()), QStringList{QStringLiteral("-v error -y -i %1 %2").arg(wav, mp3)});
    }

    void aFailedOrCancelledShareLeavesNothing()
    {
        for (const QString &behaviour : {QStringLiteral("fail"), QStringLiteral("sleep")}) {
            QTemporaryDir dir;
            const QString wav = dir.filePath(QStringLiteral("long.wav"));
            QVERIFY(writeWav(wav, kSpeech, toneWithPauses(kSpeech, 70, {{35, 0.5}})));
            const QString mp3 = dir.filePath(QStringLiteral("long.mp3"));
            std::stop_source stop;
            std::jthread canceller;
            if (behaviour == QLatin1String("sleep"))
                canceller = std::jthread([&] {
                    std::this_thread::sleep_for(std::chrono::milliseconds(500));
                    stop.request_stop();
                });
            const Mp3Encoding done =
                encodeMp3(loggingEncoder(dir.path(), behaviour), wav, kSpeech, mp3, 2, stop.get_token());
            QVERIFY(!done.made);
            QCOMPARE(done.cancelled, behaviour == QLatin1String("sleep"));
            QCOMPARE(folderEntries(dir.path()), (QStringList{"encoder.sh", "log.txt", "long.wav"}));
        }
    }
};

QTEST_GUILESS_MAIN(TestMp3Encoder)
#include "tst_mp3encoder.moc"
