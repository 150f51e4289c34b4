/*
 * Writes what a speech process sends, and reads it back with OutputReader. The reader is a state
 * machine that keeps its stage and the bytes it already has between calls. A source that runs dry
 * makes next() return nothing, and a later call goes on where it stopped. The first number other
 * than a failure must be the sample rate.
 */
#include "platform/speech/AudioWire.h"

#include "platform/speech/SpeechError.h"
#include "platform/speech/WireNumbers.h"

namespace AudioWire {

namespace {

// Tags of what a process writes after its sample rate; a positive tag is a block's
// sample count.
constexpr int32_t kPieceDone = 0;
constexpr int32_t kFailure = -1;
constexpr int32_t kEngineFailure = -2;

using WireNumbers::put;
using WireNumbers::putString;

} // namespace

QByteArray encodeSampleRate(int rate)
{
    QByteArray out;
    put(out, rate);
    return out;
}

// The count itself is the tag; a positive tag is how the reader tells a block from the other tags.
int32_t samplesHeader(int count)
{
    return count;
}

QByteArray encodePieceDone()
{
    QByteArray out;
    put(out, kPieceDone);
    return out;
}

QByteArray encodeFailure(const QString &message, bool engineUnusable)
{
    QByteArray out;
    put(out, engineUnusable ? kEngineFailure : kFailure);
    putString(out, message);
    return out;
}

// Reads into data until size bytes of the current stage are there.
bool OutputReader::fill(const Source &read, char *data, qint64 size)
{
    // Returns false when the source gives nothing. m_have keeps the partial count, so the next
    // call fills only the rest.
    while (m_have < size) {
        const qint64 got = read(data + m_have, size - m_have);
        if (got <= 0)
            return false;
        m_have += got;
    }
    return true;
}

// Back to reading a tag, with nothing of it read yet.
Message OutputReader::done(Message message)
{
    m_stage = Stage::Tag;
    m_have = 0;
    return message;
}

std::optional<Message> OutputReader::next(const Source &read)
{
    Message message;
    for (;;) {
        switch (m_stage) {
        case Stage::Tag: {
            // The tag is read in the machine's own byte order straight into m_head[0].
            if (!fill(read, reinterpret_cast<char *>(&m_head[0]), sizeof(int32_t)))
                return std::nullopt;
            const int32_t tag = m_head[0];
            // Cleared so the next stage counts its own bytes from zero.
            m_have = 0;
            if (tag == kFailure || tag == kEngineFailure) { // before the sample rate too
                m_engineFailure = tag == kEngineFailure;
                m_stage = Stage::FailureLength;
                break;
            }
            if (!m_rateSeen) {
                // 22050 is taken as the rate; 0, a negative number or 2000000 throws.
                if (tag <= 0 || tag > 1000000)
                    throw SpeechError("A speech engine process sent no valid sample rate.");
                m_rateSeen = true;
                message.kind = Message::Kind::SampleRate;
                message.sampleRate = tag;
                return done(std::move(message));
            }
            // A zero tag only means a finished piece once the rate is known; before it, zero fails
            // the rate check.
            if (tag == kPieceDone) {
                message.kind = Message::Kind::PieceDone;
                return done(std::move(message));
            }
            // The cap on block size bounds the allocation below.
            if (tag <= 0 || tag > MaxBlockSamples)
                throw SpeechError("A speech engine process sent damaged audio.");
            m_samples = std::vector<int16_t>(std::size_t(tag));
            m_stage = Stage::Samples;
            break;
        }
        case Stage::FailureLength:
            if (!fill(read, reinterpret_cast<char *>(&m_head[1]), sizeof(int32_t)))
                return std::nullopt;
            // The length must lie from 0 to 65536 bytes; 0 gives an empty message.
            if (m_head[1] < 0 || m_head[1] > 65536)
                throw SpeechError("A speech engine process sent a damaged message.");
            m_failureText = QByteArray(m_head[1], Qt::Uninitialized);
            m_have = 0;
            m_stage = Stage::FailureText;
            break;
        case Stage::FailureText:
            if (!fill(read, m_failureText.data(), m_failureText.size()))
                return std::nullopt;
            message.kind = Message::Kind::Failure;
            // The message text travels as UTF-8.
            message.failure = QString::fromUtf8(m_failureText);
            message.engineUnusable = m_engineFailure;
            return done(std::move(message));
        case Stage::Samples:
            if (!fill(read, reinterpret_cast<char *>(m_samples.data()),
                      qint64(m_samples.size() * sizeof(int16_t))))
                return std::nullopt;
            message.kind = Message::Kind::Samples;
            // m_samples is left moved-from and is replaced at the next block.
            message.samples = std::move(m_samples);
            return done(std::move(message));
        }
    }
}

} // namespace AudioWire
