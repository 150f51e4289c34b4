/*
 * Runs the worker side of a rendering. It starts one speech engine, reports its sample rate and
 * checks the setup, then reads parts until its input ends. For each piece it writes the samples,
 * followed by a piece-done mark. A foreign or damaged order, an engine that will not start, or a
 * failed piece is reported once as a failure message, with exit status 1. The input's end gives 0.
 */
#include "render/RenderWorker.h"

#include "platform/speech/EspeakSynthesizer.h"
#include "platform/speech/PieceSynthesis.h"
#include "platform/speech/SapiMarkup.h"
#include "platform/speech/SpeechError.h"
#include "platform/speech/WorkerChannel.h"
#include "render/RenderWire.h"

#include <atomic>

namespace {

constexpr const char *kDamaged = "The rendering sent a damaged order.";

// One part as the rendering sends it: its pieces, each with where its lookahead begins.
std::vector<EspeakPiece> readPart(WorkerChannel &channel)
{
    // A count outside 1..MaxPartPieces means the stream is damaged or out of step, so the worker
    // stops before allocating for it; an empty part is refused too.
    const int32_t count = channel.readInt();
    if (count <= 0 || count > RenderWire::MaxPartPieces)
        throw SpeechError(kDamaged);
    std::vector<EspeakPiece> pieces(std::size_t(count), EspeakPiece{});
    for (EspeakPiece &piece : pieces) {
        piece.lookaheadFrom = channel.readInt();
        piece.phonemeInput = channel.readInt() != 0;
        // Voice names are capped at 1024 bytes and markup at MaxPieceBytes; a longer length ends
        // the worker with the damaged-order message.
        piece.voiceId = QString::fromUtf8(channel.readBytes(1024, kDamaged));
        piece.ssml = channel.readBytes(RenderWire::MaxPieceBytes, kDamaged);
    }
    return pieces;
}

void renderParts(WorkerChannel &channel, EspeakSynthesizer &synth)
{
    // The magic number is the first thing read, so anything else feeding the input is turned away
    // before a voice is set up.
    if (channel.readInt() != RenderWire::SetupMagic)
        throw SpeechError("The worker mode is for the program's own renderings.");
    const QString voiceId = QString::fromUtf8(channel.readBytes(1024, kDamaged));
    // Only the audio is wanted: the pieces carry no way back to the text, so no events.
    const UtteranceText text{QString(), true, voiceId, {}};
    PieceSynthesis synthesis(text);
    // The synthesis takes a stop flag, but nothing here ever cancels a piece, so it stays false;
    // the worker stops only through an exception.
    const std::atomic<bool> never{false};
    // Samples the synthesis hands out while working go straight out; the samples it returns at the
    // end follow them, then the piece-done mark.
    const auto send = [&](const int16_t *samples, std::size_t count) {
        channel.writeSamples(samples, count);
    };
    // The loop leaves only through an exception: WorkerChannel::Ended when the input closes,
    // SpeechError on a damaged part or failed piece.
    for (;;) {
        for (const EspeakPiece &piece : readPart(channel)) {
            const SynthesizedPiece audio = synthesis.synthesize(synth, piece, never, send);
            if (audio.failed)
                throw SpeechError("The speech engine could not synthesize the text.");
            channel.writeSamples(audio.samples.data(), audio.samples.size());
            channel.write(RenderWire::encodePieceDone());
        }
    }
}

} // namespace

int runRenderWorker()
{
    WorkerChannel channel;
    try {
        EspeakSynthesizer synth;
        if (!synth.isReady())
            throw SpeechError("The speech engine could not be started.");
        // The sample rate goes out before any order is read, so the rendering knows the audio's
        // format before the first samples.
        channel.write(RenderWire::encodeSampleRate(synth.sampleRate()));
        renderParts(channel, synth);
    } catch (const WorkerChannel::Ended &) {
        // Ended is caught ahead of std::exception, so a closed input is a normal exit and nothing
        // is reported.
        return 0;
    } catch (const std::exception &e) {
        // The exception's text goes back to the rendering as the failure message.
        channel.writeIfOpen(RenderWire::encodeFailure(QString::fromUtf8(e.what())));
        return 1;
    }
    return 0;
}
