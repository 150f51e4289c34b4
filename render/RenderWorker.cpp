#include "render/RenderWorker.h"

#include "platform/WriteFully.h"
#include "platform/speech/EspeakSynthesizer.h"
#include "platform/speech/PieceSynthesis.h"
#include "platform/speech/SapiMarkup.h"
#include "platform/speech/SpeechError.h"
#include "render/RenderWire.h"

#include <QFile>
#include <algorithm>
#include <atomic>
#include <unistd.h>

namespace {

// Ended input: the rendering has no more parts for us (or has gone).
struct InputEnded
{
};

class Channel
{
public:
    Channel()
    {
        // The descriptor itself, read as the orders come.
        m_in.open(STDIN_FILENO, QIODevice::ReadOnly | QIODevice::Unbuffered);
    }

    void read(char *data, qint64 size)
    {
        while (size > 0) {
            const qint64 got = m_in.read(data, size);
            if (got <= 0)
                throw InputEnded{};
            data += got;
            size -= got;
        }
    }

    int32_t readInt()
    {
        int32_t value = 0;
        read(reinterpret_cast<char *>(&value), sizeof value);
        return value;
    }

    QByteArray readBytes(int32_t largest)
    {
        const int32_t size = readInt();
        if (size < 0 || size > largest)
            throw SpeechError("The rendering sent a damaged order.");
        QByteArray bytes(size, Qt::Uninitialized);
        read(bytes.data(), size);
        return bytes;
    }

    void write(const QByteArray &bytes)
    {
        iovec piece{const_cast<char *>(bytes.constData()), std::size_t(bytes.size())};
        send(&piece, 1);
    }

    // A block's header and its samples in one write, without gathering them first.
    void writeSamples(const int16_t *samples, int count)
    {
        int32_t header = RenderWire::samplesHeader(count);
        iovec pieces[] = {{&header, sizeof header},
                          {const_cast<int16_t *>(samples), std::size_t(count) * sizeof(int16_t)}};
        send(pieces, 2);
    }

private:
    // Straight to the descriptor: a buffer on the way would hold the audio back.
    static void send(iovec *pieces, int count)
    {
        if (!writeFully(STDOUT_FILENO, pieces, count))
            throw InputEnded{}; // the rendering has gone
    }

    QFile m_in;
};

void sendSamples(Channel &channel, const int16_t *samples, std::size_t count)
{
    for (std::size_t at = 0; at < count; at += RenderWire::MaxBlockSamples) {
        const std::size_t block = std::min(count - at, std::size_t(RenderWire::MaxBlockSamples));
        channel.writeSamples(samples + at, int(block));
    }
}

// One part as the rendering sends it: its pieces, each with where its lookahead begins.
std::vector<EspeakPiece> readPart(Channel &channel)
{
    const int32_t count = channel.readInt();
    if (count <= 0 || count > RenderWire::MaxPartPieces)
        throw SpeechError("The rendering sent a damaged order.");
    std::vector<EspeakPiece> pieces(std::size_t(count), EspeakPiece{});
    for (EspeakPiece &piece : pieces) {
        piece.lookaheadFrom = channel.readInt();
        piece.phonemeInput = channel.readInt() != 0;
        piece.voiceId = QString::fromUtf8(channel.readBytes(1024));
        piece.ssml = channel.readBytes(RenderWire::MaxPieceBytes);
    }
    return pieces;
}

void renderParts(Channel &channel, EspeakSynthesizer &synth)
{
    if (channel.readInt() != RenderWire::SetupMagic)
        throw SpeechError("The worker mode is for the program's own renderings.");
    const QString voiceId = QString::fromUtf8(channel.readBytes(1024));
    // Only the audio is wanted: the pieces carry no way back to the text, so no events.
    const UtteranceText text{QString(), true, voiceId};
    PieceSynthesis synthesis(text);
    const std::atomic<bool> never{false};
    const auto send = [&](const int16_t *samples, std::size_t count) {
        sendSamples(channel, samples, count);
    };
    for (;;) {
        for (const EspeakPiece &piece : readPart(channel)) {
            const SynthesizedPiece audio = synthesis.synthesize(synth, piece, never, send);
            if (audio.failed)
                throw SpeechError("The speech engine could not synthesize the text.");
            sendSamples(channel, audio.samples.data(), audio.samples.size());
            channel.write(RenderWire::encodePieceDone());
        }
    }
}

} // namespace

int runRenderWorker()
{
    Channel channel;
    try {
        EspeakSynthesizer synth;
        if (!synth.isReady())
            throw SpeechError("The speech engine could not be started.");
        channel.write(RenderWire::encodeSampleRate(synth.sampleRate()));
        renderParts(channel, synth);
    } catch (const InputEnded &) {
        return 0;
    } catch (const std::exception &e) {
        try {
            channel.write(RenderWire::encodeFailure(QString::fromUtf8(e.what())));
        } catch (const InputEnded &) {
        }
        return 1;
    }
    return 0;
}
