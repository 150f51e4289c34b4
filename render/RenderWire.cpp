#include "render/RenderWire.h"

#include "platform/speech/SpeechError.h"

namespace RenderWire {

namespace {

// Tags of what a worker writes after its sample rate; a positive tag is a block's
// sample count.
constexpr int32_t kPieceDone = 0;
constexpr int32_t kFailure = -1;

void put(QByteArray &out, int32_t value)
{
    out.append(reinterpret_cast<const char *>(&value), sizeof value);
}

void putString(QByteArray &out, const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    put(out, int32_t(utf8.size()));
    out.append(utf8);
}

} // namespace

QByteArray encodeSetup(const QString &voiceId)
{
    QByteArray out;
    put(out, SetupMagic);
    putString(out, voiceId);
    return out;
}

QByteArray encodePart(const std::vector<Piece> &pieces)
{
    QByteArray out;
    put(out, int32_t(pieces.size()));
    for (const Piece &piece : pieces) {
        put(out, piece.lookaheadFrom);
        put(out, piece.phonemeInput ? 1 : 0);
        putString(out, piece.voiceId);
        put(out, int32_t(piece.ssml.size()));
        out.append(piece.ssml);
    }
    return out;
}

QByteArray encodeSampleRate(int rate)
{
    QByteArray out;
    put(out, rate);
    return out;
}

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

QByteArray encodeFailure(const QString &message)
{
    QByteArray out;
    put(out, kFailure);
    putString(out, message);
    return out;
}

// Reads into data until size bytes of the current stage are there.
bool WorkerOutputReader::fill(const Source &read, char *data, qint64 size)
{
    while (m_have < size) {
        const qint64 got = read(data + m_have, size - m_have);
        if (got <= 0)
            return false;
        m_have += got;
    }
    return true;
}

Message WorkerOutputReader::done(Message message)
{
    m_stage = Stage::Tag;
    m_have = 0;
    return message;
}

std::optional<Message> WorkerOutputReader::next(const Source &read)
{
    Message message;
    for (;;) {
        switch (m_stage) {
        case Stage::Tag: {
            if (!fill(read, reinterpret_cast<char *>(&m_head[0]), sizeof(int32_t)))
                return std::nullopt;
            const int32_t tag = m_head[0];
            m_have = 0;
            if (!m_rateSeen) {
                if (tag <= 0 || tag > 1000000)
                    throw SpeechError("A rendering process sent no valid sample rate.");
                m_rateSeen = true;
                message.kind = Message::Kind::SampleRate;
                message.sampleRate = tag;
                return done(std::move(message));
            }
            if (tag == kPieceDone) {
                message.kind = Message::Kind::PieceDone;
                return done(std::move(message));
            }
            if (tag == kFailure) {
                m_stage = Stage::FailureLength;
            } else if (tag > 0 && tag <= MaxBlockSamples) {
                m_samples = std::vector<int16_t>(std::size_t(tag));
                m_stage = Stage::Samples;
            } else {
                throw SpeechError("A rendering process sent damaged audio.");
            }
            break;
        }
        case Stage::FailureLength:
            if (!fill(read, reinterpret_cast<char *>(&m_head[1]), sizeof(int32_t)))
                return std::nullopt;
            if (m_head[1] < 0 || m_head[1] > 65536)
                throw SpeechError("A rendering process sent a damaged message.");
            m_failureText = QByteArray(m_head[1], Qt::Uninitialized);
            m_have = 0;
            m_stage = Stage::FailureText;
            break;
        case Stage::FailureText:
            if (!fill(read, m_failureText.data(), m_failureText.size()))
                return std::nullopt;
            message.kind = Message::Kind::Failure;
            message.failure = QString::fromUtf8(m_failureText);
            return done(std::move(message));
        case Stage::Samples:
            if (!fill(read, reinterpret_cast<char *>(m_samples.data()),
                      qint64(m_samples.size() * sizeof(int16_t))))
                return std::nullopt;
            message.kind = Message::Kind::Samples;
            message.samples = std::move(m_samples);
            return done(std::move(message));
        }
    }
}

} // namespace RenderWire
