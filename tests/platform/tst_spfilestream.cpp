/*
 * Tests SpFileStream, which takes 16-bit samples at kEngineRate (unless write is given another
 * rate) and writes WAV files in one of the numbered formats, resampling and converting as the
 * format needs. Files are read back with libsndfile, and their rate, channel count, sample type,
 * length, pitch and peak are compared with what was written. headerFitsTheLength checks
 * wavHeader's bytes directly, including the RF64 form for data over 4 GiB. A stream is set up with
 * setFormatType and then used through open, write and close in that order. The error tests check
 * that bad input throws SpeechError and leaves the stream closed at format 22.
 */
#include "platform/speech/SpFileStream.h"
#include "platform/speech/SpeechError.h"
#include "platform/speech/WavHeader.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>
#include <cmath>
#include <numbers>
#include <sndfile.h>
#include <unistd.h>
#include <vector>

namespace {

// The sine helper generates samples at this rate, and write takes it as the input rate when none
// is passed.
constexpr int kEngineRate = 22050;

std::vector<int16_t> sine(double hz, double seconds, double amplitude = 12000.0)
{
    // One sample per 1/22050 s, so 1.5 s gives 33075 samples, each rounded to the nearest integer.
    std::vector<int16_t> s(std::size_t(seconds * kEngineRate));
    for (std::size_t i = 0; i < s.size(); ++i)
        s[i] =
            int16_t(std::lround(amplitude * std::sin(2 * std::numbers::pi * hz * double(i) / kEngineRate)));
    return s;
}

// Writes samples in engine-sized blocks, as the engine's callback does.
void writeInBlocks(SpFileStream &stream, const std::vector<int16_t> &samples, std::size_t block = 4410)
{
    // 4410 samples is a fifth of a second at 22050 Hz. The last block takes whatever remains.
    for (std::size_t i = 0; i < samples.size(); i += block)
        stream.write(samples.data() + i, std::min(block, samples.size() - i));
}

struct ReadBack
{
    SF_INFO info{};
    std::vector<double> left; // the first channel, -1..1
    std::vector<double> right;
};

// Reads every frame as doubles scaled to -1..1 and splits the interleaved data into channels. If
// the file cannot be opened, the result is returned with empty channels.
ReadBack readBack(const QString &path)
{
    ReadBack r;
    SNDFILE *f = sf_open(QFile::encodeName(path).constData(), SFM_READ, &r.info);
    if (!f)
        return r;
    std::vector<double> frames(std::size_t(r.info.frames * r.info.channels));
    sf_readf_double(f, frames.data(), r.info.frames);
    sf_close(f);
    for (sf_count_t i = 0; i < r.info.frames; ++i) {
        // Frame i starts at i × channels in the interleaved buffer, and the right channel, when
        // present, is the value after it.
        r.left.push_back(frames[std::size_t(i * r.info.channels)]);
        if (r.info.channels == 2)
            r.right.push_back(frames[std::size_t(i * 2 + 1)]);
    }
    return r;
}

// Frequency by rising zero crossings over the middle of the signal.
double frequencyHz(const std::vector<double> &s, int rate)
{
    // Only the middle 80% of the signal is measured.
    const std::size_t from = s.size() / 10;
    const std::size_t to = s.size() - s.size() / 10;
    std::size_t first = 0;
    std::size_t last = 0;
    int crossings = 0;
    for (std::size_t i = from + 1; i < to; ++i) {
        if (s[i - 1] < 0 && s[i] >= 0) {
            if (crossings == 0)
                first = i;
            last = i;
            ++crossings;
        }
    }
    // crossings − 1 full periods span last − first samples. For example, a 1 kHz tone at 8000 Hz
    // crosses every 8 samples, so 10 crossings over 72 samples give 9 × 8000 / 72 = 1000 Hz. Fewer
    // than two crossings give 0.
    return crossings > 1 ? double(crossings - 1) * rate / double(last - first) : 0.0;
}

} // namespace

class TestSpFileStream : public QObject
{
    Q_OBJECT

private:
    // Every file a test writes goes into this directory, which QTemporaryDir removes when the test
    // object is destroyed.
    QTemporaryDir m_dir;

private Q_SLOTS:
    void formatTypes_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("rate");
        QTest::addColumn<int>("bits");
        QTest::addColumn<int>("channels");
        const int rates[] = {8000, 11025, 12000, 16000, 22050, 24000, 32000, 44100, 48000};
        for (int r = 0; r < 9; ++r) {
            for (int v = 0; v < 4; ++v) {
                // Types run from 4 to 39, four per rate, in the order 8-bit mono, 8-bit stereo,
                // 16-bit mono, 16-bit stereo. For example, r = 4 (22050 Hz) with v = 2 gives type
                // 22, 16-bit mono at the engine rate.
                const int type = 4 + 4 * r + v;
                QTest::addRow("type %d", type) << type << rates[r] << (v < 2 ? 8 : 16) << (v % 2 ? 2 : 1);
            }
        }
    }

    // Every format: the file says what it holds, holds as long as was spoken, and a
    // 1 kHz tone is still 1 kHz on both channels.
    void formatTypes()
    {
        QFETCH(int, type);
        QFETCH(int, rate);
        QFETCH(int, bits);
        QFETCH(int, channels);
        const PcmFormat format = pcmFormatOfType(type);
        QCOMPARE(format.sampleRate, rate);
        QCOMPARE(format.bitsPerSample, bits);
        QCOMPARE(format.channels, channels);

        const QString path = m_dir.filePath(QStringLiteral("type%1.wav").arg(type));
        const auto tone = sine(1000, 1.5);
        {
            SpFileStream stream;
            stream.setFormatType(type);
            QCOMPARE(stream.formatType(), type);
            stream.open(path, SSFMCreateForWrite);
            QVERIFY(stream.isOpen());
            writeInBlocks(stream, tone);
            stream.close();
            QVERIFY(!stream.isOpen());
        }
        const ReadBack r = readBack(path);
        QCOMPARE(r.info.samplerate, rate);
        QCOMPARE(r.info.channels, channels);
        QCOMPARE(r.info.format & SF_FORMAT_TYPEMASK, SF_FORMAT_WAV);
        // 8-bit formats must come out as unsigned PCM, and 16-bit formats as signed PCM.
        QCOMPARE(r.info.format & SF_FORMAT_SUBMASK, bits == 8 ? SF_FORMAT_PCM_U8 : SF_FORMAT_PCM_16);
        const double expectedFrames = 1.5 * rate;
        // The length may differ from 1.5 × rate by at most 2 frames; at 44100 Hz that is 66150 ±
        // 2.
        QVERIFY2(std::abs(double(r.info.frames) - expectedFrames) <= 2,
                 qPrintable(QStringLiteral("%1 frames").arg(r.info.frames)));
        QVERIFY2(std::abs(frequencyHz(r.left, rate) - 1000.0) < 2.0,
                 qPrintable(QString::number(frequencyHz(r.left, rate))));
        // The mono tone must be written identically to both channels of a stereo file.
        if (channels == 2)
            QVERIFY(r.left == r.right);
        double peak = 0;
        for (double v : r.left)
            peak = std::max(peak, std::abs(v));
        // libsndfile scales 16-bit values by 1/32768, so the amplitude 12000 reads as about 0.366
        // and must stay within 0.03 of that.
        QVERIFY2(std::abs(peak - 12000.0 / 32768.0) < 0.03, qPrintable(QString::number(peak)));
    }

    // 8-bit WAV is unsigned: silence is the byte 128.
    void eightBitIsUnsigned()
    {
        const QString path = m_dir.filePath(QStringLiteral("u8.wav"));
        {
            SpFileStream stream;
            stream.setFormatType(20); // 22 kHz 8-bit mono: no resampling
            stream.open(path);
            // Each value becomes its top byte plus 128: 0 → 0x80, 32767 → 0xFF, −32768 → 0x00.
            const std::vector<int16_t> samples{0, 0, 0, 32767, -32768, 0};
            stream.write(samples.data(), samples.size());
            stream.close();
        }
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        const qsizetype data = bytes.indexOf("data");
        QVERIFY(data > 0);
        // The samples begin eight bytes after the "data" tag, past the chunk's 4-byte length. Six
        // bytes is an even count, so no pad byte follows.
        QCOMPARE(bytes.mid(data + 8), QByteArray("\x80\x80\x80\xFF\x00\x80", 6));
    }

    void silenceStaysSilentThroughTheResampler()
    {
        const QString path = m_dir.filePath(QStringLiteral("quiet.wav"));
        SpFileStream stream;
        stream.setFormatType(38); // 48 kHz 16-bit mono
        stream.open(path);
        // One second of zeros at the engine rate must become exactly 48000 frames, each still
        // exactly zero.
        const std::vector<int16_t> zeros(kEngineRate, 0);
        stream.write(zeros.data(), zeros.size());
        stream.close();
        const ReadBack r = readBack(path);
        QCOMPARE(r.info.frames, sf_count_t(48000));
        QVERIFY(std::all_of(r.left.begin(), r.left.end(), [](double v) { return v == 0.0; }));
    }

    void minutesInOneBlockAsInSmallBlocks()
    {
        // A worker's whole part can arrive as one block of minutes of audio; the file
        // must come out as if the engine had handed it over a block at a time.
        const auto tone = sine(440, 300.0);
        QByteArray files[2];
        for (int whole = 0; whole < 2; ++whole) {
            const QString path = m_dir.filePath(QStringLiteral("minutes%1.wav").arg(whole));
            SpFileStream stream;
            stream.setFormatType(34); // 44.1 kHz 16-bit mono
            stream.open(path);
            // Pass 1 writes everything at once and pass 0 in 4410-sample blocks. The two files
            // must be equal byte for byte.
            if (whole)
                stream.write(tone.data(), tone.size());
            else
                writeInBlocks(stream, tone);
            stream.close();
            QCOMPARE(readBack(path).info.frames, sf_count_t(tone.size() * 2));
            QFile f(path);
            QVERIFY(f.open(QIODevice::ReadOnly));
            files[whole] = f.readAll();
        }
        QVERIFY(files[0] == files[1]);
    }

    void rateChangeMidStream()
    {
        const QString path = m_dir.filePath(QStringLiteral("mixed.wav"));
        SpFileStream stream;
        stream.setFormatType(26); // 24 kHz 16-bit mono
        stream.open(path);
        const auto a = sine(500, 1.0);
        // The third argument gives the input rate. 1 s at 22050 Hz plus 1 s at 16000 Hz make 2 s,
        // which is 48000 frames at 24 kHz.
        stream.write(a.data(), a.size(), kEngineRate);
        const std::vector<int16_t> b(16000, 100);
        stream.write(b.data(), b.size(), 16000);
        stream.close();
        QVERIFY(std::abs(readBack(path).info.frames - 48000) <= 2);
    }

    void openReplacesAFile()
    {
        const QString path = m_dir.filePath(QStringLiteral("again.wav"));
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        // 100000 bytes of 'x' are already at the path. After open and write, the file must read
        // back as WAV holding exactly the new tone's frames.
        old.write(QByteArray(100000, 'x'));
        old.close();
        SpFileStream stream;
        stream.open(path);
        QVERIFY(QFile::exists(path));
        const auto tone = sine(440, 0.1);
        stream.write(tone.data(), tone.size());
        stream.close();
        const ReadBack r = readBack(path);
        // Without setFormatType, the default format keeps the engine rate, so the frame count
        // equals the sample count.
        QCOMPARE(r.info.frames, sf_count_t(tone.size()));
    }

    // There is no close call: leaving the scope must finish the file, so that its header reports
    // the 1 s tone as 8000 frames at 8 kHz.
    void destructorClosesTheFile()
    {
        const QString path = m_dir.filePath(QStringLiteral("dropped.wav"));
        {
            SpFileStream stream;
            stream.setFormatType(7); // 8 kHz 16-bit stereo, through the resampler
            stream.open(path);
            const auto tone = sine(440, 1.0);
            stream.write(tone.data(), tone.size());
        }
        QVERIFY(std::abs(readBack(path).info.frames - 8000) <= 2);
    }

    void headerFitsTheLength_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<qulonglong>("dataBytes");
        QTest::addColumn<QByteArray>("magic");
        QTest::addColumn<qulonglong>("riffSize");   // as written in the 32-bit field
        QTest::addColumn<qulonglong>("riffSize64"); // in ds64 (RF64 only)
        QTest::addColumn<qulonglong>("frames64");
        // type 39: 48 kHz 16-bit stereo, 4 bytes a frame; type 4: 8 kHz 8-bit mono.
        QTest::newRow("empty") << 22 << 0ull << QByteArray("RIFF") << 72ull << 0ull << 0ull;
        QTest::newRow("one second") << 39 << 192000ull << QByteArray("RIFF") << 192072ull << 0ull << 0ull;
        // 3 data bytes plus one pad byte make an even length: 72 + 3 + 1 = 76. The data chunk's
        // own size stays 3.
        QTest::newRow("odd 8-bit length is padded")
            << 4 << 3ull << QByteArray("RIFF") << 76ull << 0ull << 0ull;
        // 4294967220 + 72 = 4294967292 still fits the 32-bit field. Four more data bytes reach
        // 2^32, which does not fit, so the next row is RF64: the field holds 0xFFFFFFFF, ds64
        // holds 4294967296, and frames64 is the byte count / 4 = 1073741806.
        QTest::newRow("largest plain file")
            << 39 << 4294967220ull << QByteArray("RIFF") << 4294967292ull << 0ull << 0ull;
        QTest::newRow("just over 4 GiB in all")
            << 39 << 4294967224ull << QByteArray("RF64") << 0xFFFFFFFFull << 4294967296ull << 1073741806ull;
        // 4147200000 + 192000 × 3600 = 4838400000 bytes, which is seven hours at 192000 bytes a
        // second. riffSize64 adds 72 to that, and frames64 is a quarter of it.
        QTest::newRow("seven hours of audio book")
            << 39 << 4147200000ull + 192000ull * 3600 << QByteArray("RF64") << 0xFFFFFFFFull << 4838400072ull
            << 1209600000ull;
    }

    // Over 4 GiB the 32-bit RIFF sizes cannot hold the length: RF64 says it in ds64.
    void headerFitsTheLength()
    {
        QFETCH(int, type);
        QFETCH(qulonglong, dataBytes);
        QFETCH(QByteArray, magic);
        QFETCH(qulonglong, riffSize);
        QFETCH(qulonglong, riffSize64);
        QFETCH(qulonglong, frames64);
        const QByteArray h = wavHeader(pcmFormatOfType(type), dataBytes);
        QCOMPARE(h.size(), kWavHeaderBytes);
        // Readers for little-endian fields at fixed byte offsets in the header.
        const auto u32 = [&](int at) { return qulonglong(qFromLittleEndian<quint32>(h.constData() + at)); };
        const auto u64 = [&](int at) { return qulonglong(qFromLittleEndian<quint64>(h.constData() + at)); };
        QCOMPARE(h.left(4), magic);
        QCOMPARE(u32(4), riffSize);
        QCOMPARE(h.mid(8, 4), QByteArray("WAVE"));
        QCOMPARE(h.mid(48, 4), QByteArray("fmt "));
        QCOMPARE(qFromLittleEndian<quint16>(h.constData() + 56), quint16(1)); // plain PCM
        QCOMPARE(h.mid(72, 4), QByteArray("data"));
        // A plain RIFF header fills the ds64 space with a JUNK chunk and keeps the data size at
        // offset 76. RF64 puts the 64-bit RIFF size, data size and frame count in ds64, and sets
        // the 32-bit data size to 0xFFFFFFFF.
        if (magic == "RIFF") {
            QCOMPARE(h.mid(12, 4), QByteArray("JUNK"));
            QCOMPARE(u32(76), dataBytes);
        } else {
            QCOMPARE(h.mid(12, 4), QByteArray("ds64"));
            QCOMPARE(u64(20), riffSize64);
            QCOMPARE(u64(28), qulonglong(dataBytes));
            QCOMPARE(u64(36), frames64);
            QCOMPARE(u32(76), 0xFFFFFFFFull);
        }
    }

    // The real thing, over 4 GiB on disk: TALVARO_LARGE_FILE_TEST=1 to run it.
    void fileOverFourGigabytesIsRf64()
    {
        // Skipped unless the variable is set to a non-empty value.
        if (qEnvironmentVariableIsEmpty("TALVARO_LARGE_FILE_TEST"))
            QSKIP("writes 4.1 GB; set TALVARO_LARGE_FILE_TEST=1");
        const QString path = m_dir.filePath(QStringLiteral("huge.wav"));
        const std::vector<int16_t> block(1 << 20, 0);
        // Each block is 2^20 samples, or 2 MiB at 16 bits. 4 GiB / 2 MiB = 2048 blocks, plus 16
        // more to pass 4 GiB, gives 2064 blocks and 2064 × 2^20 frames.
        const std::uint64_t blocks = (4ull << 30) / (2ull << 20) + 16; // 16-bit mono, no resampling
        {
            SpFileStream stream;
            stream.setFormatType(22);
            stream.open(path);
            for (std::uint64_t i = 0; i < blocks; ++i)
                stream.write(block.data(), block.size());
            stream.close();
        }
        // Only the header information is read, not the gigabytes of samples.
        const ReadBack r = [&] {
            ReadBack info;
            SNDFILE *f = sf_open(QFile::encodeName(path).constData(), SFM_READ, &info.info);
            if (f)
                sf_close(f);
            return info;
        }();
        // The file is removed before the checks, so a failing QCOMPARE, which returns early, does
        // not leave it behind.
        QFile::remove(path);
        QCOMPARE(r.info.format & SF_FORMAT_TYPEMASK, SF_FORMAT_RF64);
        QCOMPARE(qulonglong(r.info.frames), qulonglong(blocks << 20));
    }

    void errors_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("inMessage");
        // Types 3, 40 and -1 lie outside 4..39. These rows leave the path empty, so the error
        // comes from setFormatType and must name the type.
        QTest::newRow("type 3") << 3 << QString() << 3 << "3";
        QTest::newRow("type 40") << 40 << QString() << 3 << "40";
        QTest::newRow("type -1") << -1 << QString() << 3 << "-1";
        QTest::newRow("missing folder")
            << 22 << "/nonexistent-folder/out.wav" << 3 << "/nonexistent-folder/out.wav";
        // The DIR row opens the temporary directory itself. The read mode row passes mode 0 where
        // the other rows pass 3.
        QTest::newRow("a folder") << 22 << "DIR" << 3 << "DIR";
        QTest::newRow("read mode") << 22 << "read.wav" << 0 << "read.wav";
    }

    void errors()
    {
        QFETCH(int, type);
        QFETCH(QString, path);
        QFETCH(int, mode);
        QFETCH(QString, inMessage);
        // Relative names are joined to the temporary directory, and the error message must contain
        // the full path that was opened.
        if (path == u"DIR"_qs)
            path = inMessage = m_dir.path();
        else if (!path.startsWith(u'/') && !path.isEmpty())
            path = inMessage = m_dir.filePath(path);
        SpFileStream stream;
        try {
            stream.setFormatType(type);
            stream.open(path, mode);
            QFAIL("no error");
        } catch (const SpeechError &e) {
            QVERIFY2(QString::fromUtf8(e.what()).contains(inMessage), e.what());
        }
        // After any failure the stream is closed and keeps format 22, so a rejected type does not
        // take effect.
        QVERIFY(!stream.isOpen());
        QCOMPARE(stream.formatType(), 22);
        // pcmFormatOfType must throw as well: with the bad type in the type rows, and with 2,
        // which is also below 4, in the path rows.
        QVERIFY_THROWS_EXCEPTION(SpeechError, pcmFormatOfType(type < 4 || type > 39 ? type : 2));
    }

    void unwritableFolder()
    {
        // Root ignores the missing write permission, so open could not be made to fail there.
        if (geteuid() == 0)
            QSKIP("root may write anywhere");
        const QString folder = m_dir.filePath(QStringLiteral("locked"));
        QVERIFY(QDir().mkdir(folder));
        // The owner may list and enter the folder but not write to it, so creating x.wav inside
        // must throw.
        QVERIFY(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        SpFileStream stream;
        QVERIFY_THROWS_EXCEPTION(SpeechError, stream.open(folder + u"/x.wav"_qs));
    }

    void misuse()
    {
        SpFileStream stream;
        const int16_t s[2] = {1, 2};
        // A write before open throws.
        QVERIFY_THROWS_EXCEPTION(SpeechError, stream.write(s, 2));
        stream.open(m_dir.filePath(QStringLiteral("misuse.wav")));
        // The format cannot be changed while the stream is open, and it stays 22.
        QVERIFY_THROWS_EXCEPTION(SpeechError, stream.setFormatType(38));
        QCOMPARE(stream.formatType(), 22);
        stream.close();
        // A second close on a closed stream does not throw.
        stream.close();
        QVERIFY(!stream.isOpen());
    }
};

QTEST_GUILESS_MAIN(TestSpFileStream)
#include "tst_spfilestream.moc"
