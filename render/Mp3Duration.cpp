/*
 * Walks an MP3 frame by frame. id3Size skips a leading tag, and frameAt turns each header into the
 * frame's length, sample count and rate. mp3Seconds adds samples/rate for each frame until a
 * header fails or a frame would run past the end of the file. The file is read in 1 MiB blocks,
 * and the block is reloaded from the next frame's offset whenever that header would cross the
 * block's end.
 */
#include "render/Mp3Duration.h"

#include <QFile>
#include <array>

namespace {

constexpr qint64 kBlockBytes = 1 << 20;
constexpr int kHeaderBytes = 4;
constexpr int kId3HeaderBytes = 10;

struct Frame
{
    int bytes = 0;
    int samples = 0;
    int sampleRate = 0;
};

// The frame whose header starts at `h`, or none (bytes 0).
Frame frameAt(const uchar *h)
{
    static constexpr std::array<int, 15> kBitrates1 = {0,   32,  40,  48,  56,  64,  80, 96,
                                                       112, 128, 160, 192, 224, 256, 320};
    static constexpr std::array<int, 15> kBitrates2 = {0,  8,  16, 24,  32,  40,  48, 56,
                                                       64, 80, 96, 112, 128, 144, 160};
    static constexpr std::array<int, 3> kRates1 = {44100, 48000, 32000};
    if (h[0] != 0xFF || (h[1] & 0xE0) != 0xE0)
        return {};
    const int version = (h[1] >> 3) & 3; // 0: 2.5, 1: reserved, 2: MPEG 2, 3: MPEG 1
    const int layer = (h[1] >> 1) & 3;   // 1: layer III
    const int bitrateIndex = h[2] >> 4;
    const int rateIndex = (h[2] >> 2) & 3;
    if (version == 1 || layer != 1 || bitrateIndex == 0 || bitrateIndex == 15 || rateIndex == 3)
        return {};
    const bool mpeg1 = version == 3;
    // MPEG 2 halves the MPEG 1 rates and MPEG 2.5 quarters them, so rate index 0 gives 44100,
    // 22050 or 11025.
    const int rate = kRates1[std::size_t(rateIndex)] >> (mpeg1 ? 0 : version == 2 ? 1 : 2);
    const int kbps = (mpeg1 ? kBitrates1 : kBitrates2)[std::size_t(bitrateIndex)];
    const int padding = (h[2] >> 1) & 1;
    const int samples = mpeg1 ? 1152 : 576;
    // Example: MPEG 1 at 128 kbps and 44100 Hz gives 1152 / 8 = 144, and 144 × 128000 / 44100 =
    // 417 in integer arithmetic, plus one byte when the padding bit is set.
    return {samples / 8 * kbps * 1000 / rate + padding, samples, rate};
}

qint64 id3Size(const QByteArray &head)
{
    if (head.size() < kId3HeaderBytes || !head.startsWith("ID3"))
        return 0;
    qint64 size = 0;
    for (int i = 6; i < 10; ++i)
        size = (size << 7) | (uchar(head[i]) & 0x7F);
    const bool footer = (uchar(head[5]) & 0x10) != 0;
    return kId3HeaderBytes + size + (footer ? kId3HeaderBytes : 0);
}

} // namespace

double mp3Seconds(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    qint64 at = id3Size(file.peek(kId3HeaderBytes));
    double seconds = 0;
    QByteArray block;
    qint64 blockAt = 0;
    for (;;) {
        // Reloads when the next header's four bytes would not all lie inside the block held; a
        // read shorter than a header ends the count.
        if (at + kHeaderBytes > blockAt + block.size()) {
            if (!file.seek(at))
                break;
            block = file.read(kBlockBytes);
            blockAt = at;
            if (block.size() < kHeaderBytes)
                break;
        }
        const Frame frame = frameAt(reinterpret_cast<const uchar *>(block.constData() + (at - blockAt)));
        if (frame.bytes <= 0 || at + frame.bytes > file.size())
            break;
        seconds += double(frame.samples) / frame.sampleRate;
        at += frame.bytes;
    }
    return seconds;
}
