/*
 * Builds the 80-byte header of a PCM WAV file for a given data length, with every field
 * little-endian. The RIFF and RF64 layouts have the same size, so the header can be rewritten in
 * place whichever one the final length needs.
 */
#include "platform/speech/WavHeader.h"

#include <QtEndian>

namespace {

void put32(QByteArray &out, std::uint32_t v)
{
    char b[4];
    qToLittleEndian(v, b);
    out.append(b, 4);
}

void put64(QByteArray &out, std::uint64_t v)
{
    char b[8];
    qToLittleEndian(v, b);
    out.append(b, 8);
}

void put16(QByteArray &out, std::uint16_t v)
{
    char b[2];
    qToLittleEndian(v, b);
    out.append(b, 2);
}

} // namespace

QByteArray wavHeader(const PcmFormat &format, std::uint64_t dataBytes)
{
    // Chunks are padded to an even length: 101 data bytes give a RIFF size of 72 + 102 = 174.
    const std::uint64_t padded = dataBytes + (dataBytes & 1);
    const std::uint64_t riffBytes = kWavHeaderBytes - 8 + padded;
    const bool large = riffBytes > 0xFFFFFFFFull;
    const auto blockAlign = std::uint16_t(format.channels * format.bitsPerSample / 8);
    QByteArray h;
    h.reserve(kWavHeaderBytes);
    h.append(large ? "RF64" : "RIFF", 4);
    put32(h, large ? 0xFFFFFFFFu : std::uint32_t(riffBytes));
    h.append("WAVE", 4);
    h.append(large ? "ds64" : "JUNK", 4);
    put32(h, 28);
    if (large) {
        put64(h, riffBytes);
        put64(h, dataBytes);
        put64(h, blockAlign ? dataBytes / blockAlign : 0);
        put32(h, 0); // no table of other chunk sizes
    } else {
        // 28 zero bytes, the size of the ds64 body (three 64-bit sizes and a 32-bit table count).
        h.append(28, '\0');
    }
    h.append("fmt ", 4);
    put32(h, 16);
    put16(h, 1); // PCM
    put16(h, std::uint16_t(format.channels));
    put32(h, std::uint32_t(format.sampleRate));
    put32(h, std::uint32_t(format.sampleRate) * blockAlign);
    put16(h, blockAlign);
    put16(h, std::uint16_t(format.bitsPerSample));
    h.append("data", 4);
    // In RF64 the 32-bit sizes hold 0xFFFFFFFF and the real ones live in ds64.
    put32(h, large ? 0xFFFFFFFFu : std::uint32_t(dataBytes));
    return h;
}
