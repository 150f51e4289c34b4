#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

// What a rendering and its worker processes (the program started with --render-worker)
// say to each other over the workers' standard input and output. Both ends are this
// program on the same machine, so numbers travel in the machine's own byte order.
//
// To a worker: one setup (the voice), then any number of parts, each the engine's pieces
// of one run of the text (what the engine speaks, where its lookahead begins); closing its
// input ends it. A worker never sees more of the text than the parts it is given.
// From a worker: its engine's sample rate, then for each piece its samples (16-bit mono
// at that rate, in one or more blocks) and a piece-done mark; or a failure, after which
// it exits.
namespace RenderWire {

// The first number of a setup, so a worker started by something else stops at once.
constexpr int32_t SetupMagic = 0x54565231;
// The largest block of samples a worker writes at once.
constexpr int MaxBlockSamples = 1 << 16;
// The most a part holds: pieces, and bytes of one piece.
constexpr int MaxPartPieces = 64;
constexpr int MaxPieceBytes = 64 << 20;

// One piece of the engine's, as EspeakPiece has it.
struct Piece
{
    QByteArray ssml;
    int lookaheadFrom = -1;
    QString voiceId; // empty: the rendering's voice
    bool phonemeInput = false;
};

QByteArray encodeSetup(const QString &voiceId);
QByteArray encodePart(const std::vector<Piece> &pieces);

QByteArray encodeSampleRate(int rate);
// What goes before a block of count samples (at most MaxBlockSamples), which follow as
// they are in memory.
int32_t samplesHeader(int count);
QByteArray encodePieceDone();
QByteArray encodeFailure(const QString &message);

// What a worker said, taken from its output as it arrives.
struct Message
{
    enum class Kind { SampleRate, Samples, PieceDone, Failure };
    Kind kind = Kind::PieceDone;
    int sampleRate = 0;
    std::vector<int16_t> samples; // Samples
    QString failure;
};

// Cuts a worker's output into messages. A block of samples is read straight into the
// memory its message hands over: no byte of the audio is copied on the way.
class WorkerOutputReader
{
public:
    // Reads as read(2) does: how many bytes, 0 at the end, below 0 when nothing is there now.
    using Source = std::function<qint64(char *data, qint64 size)>;

    // The next whole message, or nothing until more has arrived (or at the end). Throws
    // SpeechError for output no worker writes.
    std::optional<Message> next(const Source &read);

private:
    enum class Stage { Tag, FailureLength, FailureText, Samples };

    bool fill(const Source &read, char *data, qint64 size);
    Message done(Message message);

    Stage m_stage = Stage::Tag;
    int32_t m_head[2] = {0, 0}; // the tag, and a failure's length
    qint64 m_have = 0;          // bytes of the current stage read so far
    std::vector<int16_t> m_samples;
    QByteArray m_failureText;
    bool m_rateSeen = false;
};

} // namespace RenderWire
