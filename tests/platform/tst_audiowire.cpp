// What the program reads from a speech process's output (a rendering's worker, a voice
// host): whole messages however the bytes arrive, the audio exactly as sent, and output
// no such process writes refused.
#include "platform/speech/AudioWire.h"
#include "platform/speech/SpeechError.h"

#include <QTest>
#include <algorithm>
#include <cstring>
#include <vector>

namespace {

using Message = AudioWire::Message;

// The bytes a worker writes, laid out by hand: numbers as 32-bit values in the machine's
// order, then what follows them.
struct Stream
{
    QByteArray bytes;
    Stream &number(int32_t value)
    {
        bytes.append(reinterpret_cast<const char *>(&value), sizeof value);
        return *this;
    }
    Stream &raw(const QByteArray &more)
    {
        bytes.append(more);
        return *this;
    }
};

std::vector<int16_t> pattern(int count, int seed)
{
    std::vector<int16_t> samples(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
        samples[std::size_t(i)] = int16_t((i * 7919 + seed) % 65536 - 32768);
    return samples;
}

QByteArray bytesOf(const std::vector<int16_t> &samples)
{
    return QByteArray(reinterpret_cast<const char *>(samples.data()), qsizetype(samples.size() * 2));
}

// Hands out the stream `step` bytes at a time, with "nothing there now" between steps
// (as a pipe does while the worker is still speaking), then the end.
class Trickle
{
public:
    Trickle(QByteArray bytes, qint64 step) : m_bytes(std::move(bytes)), m_step(step) {}

    qint64 operator()(char *data, qint64 size)
    {
        if (m_at == m_bytes.size())
            return 0;
        if (m_waitNext) {
            m_waitNext = false;
            return -1;
        }
        m_waitNext = true;
        const qint64 n = std::min({size, m_step, m_bytes.size() - m_at});
        std::memcpy(data, m_bytes.constData() + m_at, std::size_t(n));
        m_at += n;
        return n;
    }
    bool atEnd() const { return m_at == m_bytes.size(); }

private:
    QByteArray m_bytes;
    qint64 m_step;
    qint64 m_at = 0;
    bool m_waitNext = false;
};

// Every message of the stream, asking again after each "nothing there now".
std::vector<Message> readAll(const QByteArray &bytes, qint64 step)
{
    Trickle source(bytes, step);
    const AudioWire::OutputReader::Source read = [&](char *d, qint64 n) { return source(d, n); };
    AudioWire::OutputReader reader;
    std::vector<Message> messages;
    for (;;) {
        std::optional<Message> m = reader.next(read);
        if (m)
            messages.push_back(std::move(*m));
        else if (source.atEnd())
            return messages;
    }
}

} // namespace

class TestAudioWire : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void messagesWhateverTheSteps_data()
    {
        QTest::addColumn<qint64>("step");
        QTest::newRow("all at once") << qint64(1 << 30);
        QTest::newRow("a byte at a time") << qint64(1);
        QTest::newRow("three bytes, across every boundary") << qint64(3);
        QTest::newRow("a pipe's page") << qint64(4096);
    }
    void messagesWhateverTheSteps()
    {
        QFETCH(qint64, step);
        const std::vector<int16_t> big = pattern(AudioWire::MaxBlockSamples, 11);
        const std::vector<int16_t> small = pattern(3, 5);
        const QByteArray why = QStringLiteral("Ses bulunamadı (no voice)").toUtf8();
        const QByteArray bytes = Stream{}
                                     .number(22050)
                                     .number(int32_t(big.size()))
                                     .raw(bytesOf(big))
                                     .number(0)
                                     .number(int32_t(small.size()))
                                     .raw(bytesOf(small))
                                     .number(0)
                                     .number(-1)
                                     .number(int32_t(why.size()))
                                     .raw(why)
                                     .bytes;

        const std::vector<Message> got = readAll(bytes, step);
        QCOMPARE(got.size(), std::size_t(6));
        QCOMPARE(got[0].kind, Message::Kind::SampleRate);
        QCOMPARE(got[0].sampleRate, 22050);
        QCOMPARE(got[1].kind, Message::Kind::Samples);
        QVERIFY(got[1].samples == big);
        QCOMPARE(got[2].kind, Message::Kind::PieceDone);
        QCOMPARE(got[3].kind, Message::Kind::Samples);
        QVERIFY(got[3].samples == small);
        QCOMPARE(got[4].kind, Message::Kind::PieceDone);
        QCOMPARE(got[5].kind, Message::Kind::Failure);
        QCOMPARE(got[5].failure, QStringLiteral("Ses bulunamadı (no voice)"));
        QVERIFY(!got[5].engineUnusable);
    }

    // A process that cannot start its engine says why before it has a sample rate; the
    // written form is what the encoders make.
    void aFailureBeforeTheSampleRate_data()
    {
        QTest::addColumn<bool>("engineUnusable");
        QTest::newRow("of the work") << false;
        QTest::newRow("of the engine") << true;
    }
    void aFailureBeforeTheSampleRate()
    {
        QFETCH(bool, engineUnusable);
        const QString why = QStringLiteral("The engine is version 9.9.9.");
        const std::vector<Message> got = readAll(AudioWire::encodeFailure(why, engineUnusable), 2);
        QCOMPARE(got.size(), std::size_t(1));
        QCOMPARE(got[0].kind, Message::Kind::Failure);
        QCOMPARE(got[0].failure, why);
        QCOMPARE(got[0].engineUnusable, engineUnusable);
        const QByteArray handMade =
            Stream{}.number(engineUnusable ? -2 : -1).number(int32_t(why.size())).raw(why.toUtf8()).bytes;
        QCOMPARE(AudioWire::encodeFailure(why, engineUnusable), handMade);
    }

    void damagedOutputIsRefused_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("no sample rate first") << Stream{}.number(0).bytes;
        QTest::newRow("an absurd sample rate") << Stream{}.number(5000000).bytes;
        QTest::newRow("a block larger than any worker writes")
            << Stream{}.number(22050).number(AudioWire::MaxBlockSamples + 1).bytes;
        QTest::newRow("an unknown tag") << Stream{}.number(22050).number(-7).bytes;
        QTest::newRow("a failure of negative length") << Stream{}.number(22050).number(-1).number(-3).bytes;
    }
    void damagedOutputIsRefused()
    {
        QFETCH(QByteArray, bytes);
        QVERIFY_THROWS_EXCEPTION(SpeechError, readAll(bytes, 1));
    }

    // Output that stops inside a block yields no part of it.
    void aCutBlockIsNotHandedOut()
    {
        const std::vector<int16_t> samples = pattern(1000, 3);
        const QByteArray bytes =
            Stream{}.number(22050).number(int32_t(samples.size())).raw(bytesOf(samples).left(1999)).bytes;
        const std::vector<Message> got = readAll(bytes, 512);
        QCOMPARE(got.size(), std::size_t(1));
        QCOMPARE(got[0].kind, Message::Kind::SampleRate);
    }
};

QTEST_GUILESS_MAIN(TestAudioWire)
#include "tst_audiowire.moc"
