/*
 * Encodes the render protocol as native-order 32-bit integers and length-prefixed UTF-8 strings,
 * and decodes a worker's output. WorkerOutputReader buffers appended bytes; next() returns one
 * whole message at a time and leaves a partial one for a later call. The stream's first integer is
 * the sample rate; each later tag selects a piece-done mark, a failure text or a sample block.
 */
#include "speech/RenderWire.h"

#include "platform/speech/SpeechError.h"

#include <cstring>

namespace RenderWire {

namespace {

// Tags of what a worker writes after its sample rate; a positive tag is a block's
// sample count.
constexpr int32_t kPieceDone = 0;
constexpr int32_t kFailure = -1;

void put(QByteArray &out, int32_t value)
{
    // Copies the integer's bytes as they lie in memory, so the reader must use the same byte
    // order.
    out.append(reinterpret_cast<const char *>(&value), sizeof value);
}

void putString(QByteArray &out, const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    put(out, int32_t(utf8.size()));
    out.append(utf8);
}

} // namespace

QByteArray encodeSetup(const Setup &setup)
{
    QByteArray out;
    put(out, SetupMagic);
    put(out, setup.pieceChars);
    putString(out, setup.voiceId);
    putString(out, setup.markup);
    return out;
}

QByteArray encodePart(int firstPiece, int endPiece)
{
    QByteArray out;
    put(out, firstPiece);
    put(out, endPiece);
    return out;
}

QByteArray encodeSampleRate(int rate)
{
    QByteArray out;
    put(out, rate);
    return out;
}

QByteArray encodeSamples(const int16_t *samples, int count)
{
    QByteArray out;
    put(out, count);
    out.append(reinterpret_cast<const char *>(samples), qsizetype(count) * qsizetype(sizeof(int16_t)));
    return out;
}

QByteArray encodePieceDone()
{
    QByteArray out;
    put(out, kPieceDone);
    return out;
}

QByteArray encodeFailure(const QString &message)
{
    QByteArray out;
    put(out, kFailure);
    putString(out, message);
    return out;
}

std::optional<Message> WorkerOutputReader::next()
{
    const auto available = [&] { return m_buffer.size() - m_read; };
    const auto peekInt = [&](qsizetype at) {
        int32_t value = 0;
        std::memcpy(&value, m_buffer.constData() + m_read + at, sizeof value);
        return value;
    };
    if (available() < qsizetype(sizeof(int32_t)))
        return std::nullopt;
    // Peeks without consuming: nothing is removed until the whole message is present, so a partial
    // message is read again on the next call.
    const int32_t tag = peekInt(0);
    Message message;
    qsizetype size = sizeof(int32_t);
    if (!m_rateSeen) {
        // A rate outside 1 .. 1000000 ends the reading with an error.
        if (tag <= 0 || tag > 1000000)
            throw SpeechError("A rendering process sent no valid sample rate.");
        message.kind = Message::Kind::SampleRate;
        message.sampleRate = tag;
        m_rateSeen = true;
    } else if (tag == kPieceDone) {
        message.kind = Message::Kind::PieceDone;
    } else if (tag == kFailure) {
        if (available() < 2 * qsizetype(sizeof(int32_t)))
            return std::nullopt;
        const int32_t length = peekInt(sizeof(int32_t));
        if (length < 0 || length > 65536)
            throw SpeechError("A rendering process sent a damaged message.");
        // A failure takes tag, length and text: a 10-byte text needs 18 bytes in all.
        size += sizeof(int32_t) + length;
        if (available() < size)
            return std::nullopt;
        message.kind = Message::Kind::Failure;
        message.failure = QString::fromUtf8(m_buffer.constData() + m_read + 2 * sizeof(int32_t), length);
    } else if (tag > 0 && tag <= MaxBlockSamples) {
        // A block of 100 samples needs 4 + 200 = 204 bytes.
        size += qsizetype(tag) * qsizetype(sizeof(int16_t));
        if (available() < size)
            return std::nullopt;
        message.kind = Message::Kind::Samples;
        message.pcm = m_buffer.mid(m_read + sizeof(int32_t), size - qsizetype(sizeof(int32_t)));
    } else {
        throw SpeechError("A rendering process sent damaged audio.");
    }
    m_read += size;
    // Drop what has been read once it is a good share of the buffer.
    if (m_read > (1 << 20) && m_read * 2 > m_buffer.size()) {
        m_buffer.remove(0, m_read);
        m_read = 0;
    }
    return message;
}

} // namespace RenderWire
