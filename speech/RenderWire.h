#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <optional>

// What a rendering and its worker processes (the program started with --render-worker)
// say to each other over the workers' standard input and output. Both ends are this
// program on the same machine, so numbers travel in the machine's own byte order.
//
// To a worker: one setup (voice, markup, piece size), then any number of part requests,
// each a range of piece numbers later than the last; closing its input ends it.
// From a worker: its engine's sample rate, then for each piece its samples (16-bit mono
// at that rate, in one or more blocks) and a piece-done mark; or a failure, after which
// it exits.
namespace RenderWire {

// The first number of a setup, so a worker started by something else stops at once.
constexpr int32_t SetupMagic = 0x54565231;
// The largest block of samples a worker writes at once.
constexpr int MaxBlockSamples = 1 << 16;

struct Setup
{
    QString voiceId;
    QString markup;
    int pieceChars = 0;
};

QByteArray encodeSetup(const Setup &setup);
QByteArray encodePart(int firstPiece, int endPiece);

QByteArray encodeSampleRate(int rate);
QByteArray encodeSamples(const int16_t *samples, int count);
QByteArray encodePieceDone();
QByteArray encodeFailure(const QString &message);

// What a worker said, taken from its output as it arrives.
struct Message
{
    enum class Kind { SampleRate, Samples, PieceDone, Failure };
    Kind kind = Kind::PieceDone;
    int sampleRate = 0;
    QByteArray pcm; // Samples: the raw 16-bit samples
    QString failure;
};

class WorkerOutputReader
{
public:
    void append(const QByteArray &bytes) { m_buffer.append(bytes); }
    // The next whole message, or nothing until more has arrived. Throws SpeechError for
    // output no worker writes.
    std::optional<Message> next();
    // Bytes received that do not make a whole message yet.
    qsizetype pending() const { return m_buffer.size() - m_read; }

private:
    QByteArray m_buffer;
    qsizetype m_read = 0;
    bool m_rateSeen = false;
};

} // namespace RenderWire
