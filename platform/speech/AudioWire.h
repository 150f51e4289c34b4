#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

// What a speech process of this program (a rendering's worker, a neural voice's host)
// writes back to the process that started it, on its standard output. Both ends are this
// program on the same machine, so numbers travel in the machine's own byte order.
//
// First the sample rate of its engine (which says it is ready), then for each piece of
// work its samples (16-bit mono at that rate, in one or more blocks) and a piece-done
// mark; or a failure, after which it exits.
namespace AudioWire {

// The largest block of samples written at once.
constexpr int MaxBlockSamples = 1 << 16;

QByteArray encodeSampleRate(int rate);
// What goes before a block of count samples (at most MaxBlockSamples), which follow as
// they are in memory.
int32_t samplesHeader(int count);
QByteArray encodePieceDone();
// engineUnusable: the engine itself cannot work here (not just this voice or this work).
QByteArray encodeFailure(const QString &message, bool engineUnusable = false);

// What the process said, taken from its output as it arrives.
struct Message
{
    enum class Kind { SampleRate, Samples, PieceDone, Failure };
    Kind kind = Kind::PieceDone;
    int sampleRate = 0;
    std::vector<int16_t> samples; // Samples
    QString failure;
    bool engineUnusable = false; // Failure
};

// Cuts a process's output into messages. A block of samples is read straight into the
// memory its message hands over: no byte of the audio is copied on the way.
class OutputReader
{
public:
    // Reads as read(2) does: how many bytes, 0 at the end, below 0 when nothing is there now.
    using Source = std::function<qint64(char *data, qint64 size)>;

    // The next whole message, or nothing until more has arrived (or at the end). Throws
    // SpeechError for output no such process writes.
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
    bool m_engineFailure = false;
};

} // namespace AudioWire
