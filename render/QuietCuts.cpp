/*
 * Finds cut points in PCM audio. For each of the parts - 1 boundaries, it reads a window around
 * the equal share that starts after the previous cut. It measures the peak of each 10 ms block in
 * that window and cuts in the middle of the longest quiet run, preferring runs whose middle is
 * nearest the share. Cuts therefore come out strictly increasing.
 */
#include "render/QuietCuts.h"

#include <algorithm>
#include <cstdlib>

namespace {

constexpr int kSearchSeconds = 5; // how far from its equal share a cut may move
constexpr int kBlocksPerSecond = 100;
constexpr int kQuietPeak = 512; // -36 dBFS: the engine's pauses are far below

// The loudest sample of each 10 ms block of [first, first + frames), as 16-bit magnitudes.
std::vector<int> blockPeaks(QIODevice &pcm, qint64 dataOffset, const PcmFormat &format, qint64 first,
                            qint64 frames)
{
    // Only 8-bit unsigned and 16-bit little-endian signed samples are decoded, and quietCuts
    // rejects any other width before calling. All interleaved channels count toward a block's
    // peak.
    const int bytesPerSample = format.bitsPerSample / 8;
    const qint64 frameBytes = qint64(bytesPerSample) * format.channels;
    if (!pcm.seek(dataOffset + first * frameBytes))
        return {};
    const QByteArray bytes = pcm.read(frames * frameBytes);
    // A block is a hundredth of a second of frames, at least one: at 22050 Hz, 220 frames.
    const qint64 blockFrames = std::max(1, format.sampleRate / kBlocksPerSecond);
    // A short read near the end gives fewer blocks, and the last one may be partial.
    const qint64 have = bytes.size() / frameBytes;
    std::vector<int> peaks;
    peaks.reserve(std::size_t(have / blockFrames + 1));
    const auto *data = reinterpret_cast<const unsigned char *>(bytes.constData());
    for (qint64 start = 0; start < have; start += blockFrames) {
        int peak = 0;
        const qint64 end = std::min(have, start + blockFrames) * frameBytes / bytesPerSample;
        for (qint64 i = start * frameBytes / bytesPerSample; i < end; ++i) {
            // 8-bit samples are centred on 128 and scaled to the 16-bit range, so 0 becomes
            // -32768.
            const int value = bytesPerSample == 1 ? (int(data[i]) - 128) * 256
                                                  : int(int16_t(data[2 * i] | (data[2 * i + 1] << 8)));
            peak = std::max(peak, std::abs(value));
        }
        peaks.push_back(peak);
    }
    return peaks;
}

// The block in the middle of the longest quiet run, the nearest to `ideal` among equals.
// Quiet is silence, or where nothing is silent, what is about as soft as the softest block.
qint64 bestBlock(const std::vector<int> &peaks, qint64 ideal)
{
    // The threshold is the higher of the fixed level and just over twice the softest peak: if the
    // softest block peaks at 1000, blocks under 2001 are quiet. The softest block is always below
    // it, so a nonempty list always yields a run.
    const int quiet = std::max(kQuietPeak, 2 * *std::min_element(peaks.begin(), peaks.end()) + 1);
    qint64 best = -1;
    qint64 bestLength = 0;
    const auto nearer = [&](qint64 a, qint64 b) { return std::abs(a - ideal) < std::abs(b - ideal); };
    for (qint64 i = 0; i < qint64(peaks.size());) {
        if (peaks[std::size_t(i)] >= quiet) {
            ++i;
            continue;
        }
        qint64 end = i;
        while (end < qint64(peaks.size()) && peaks[std::size_t(end)] < quiet)
            ++end;
        const qint64 middle = (i + end) / 2;
        // A longer run wins; between runs of equal length, the one whose middle is nearer the
        // ideal block wins.
        if (end - i > bestLength || (end - i == bestLength && nearer(middle, best))) {
            best = middle;
            bestLength = end - i;
        }
        i = end;
    }
    return best;
}

} // namespace

std::vector<qint64> quietCuts(QIODevice &pcm, qint64 dataOffset, const PcmFormat &format, qint64 frames,
                              int parts)
{
    std::vector<qint64> cuts;
    if (parts < 2 || format.sampleRate <= 0 || format.channels <= 0 ||
        (format.bitsPerSample != 8 && format.bitsPerSample != 16))
        return cuts;
    const qint64 reach = qint64(kSearchSeconds) * format.sampleRate;
    const qint64 blockFrames = std::max(1, format.sampleRate / kBlocksPerSecond);
    for (int part = 1; part < parts; ++part) {
        const qint64 ideal = frames * part / parts;
        // The window starts after the previous cut and never before frame 1, so the cuts increase
        // strictly and none falls at the start.
        const qint64 first = std::max(cuts.empty() ? qint64(1) : cuts.back() + 1, ideal - reach);
        const qint64 last = std::min(frames - 1, ideal + reach);
        // A share whose window is empty, for example one the previous cut already passed, gets no
        // cut, leaving fewer cuts.
        if (last <= first)
            continue;
        const std::vector<int> peaks = blockPeaks(pcm, dataOffset, format, first, last - first);
        // An unreadable stretch ends the search with the cuts found so far.
        if (peaks.empty())
            return cuts;
        const qint64 block = bestBlock(peaks, (ideal - first) / blockFrames);
        // The cut is the middle of the chosen block, kept before the window's last frame. For
        // example, with first 1000, block 3 and 220 frames per block, the cut is 1000 + 660 + 110
        // = 1770.
        const qint64 cut = std::min(last - 1, first + block * blockFrames + blockFrames / 2);
        if (cut > first && cut < frames)
            cuts.push_back(cut);
    }
    return cuts;
}
