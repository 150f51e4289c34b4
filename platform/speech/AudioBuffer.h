#pragma once

#include "platform/speech/PlaybackClock.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QString>
#include <cstdint>
#include <limits>
#include <mutex>

// The audio of one utterance between the engine and the sound server, and how much of it
// has been heard. The engine appends on its thread, the sink reads on the audio thread,
// the UI asks what has been heard: every function may be called from any thread.
class AudioBuffer
{
public:
    explicit AudioBuffer(int sampleRate) : m_sampleRate(sampleRate) { m_wall.start(); }

    int sampleRate() const { return m_sampleRate; }

    // Adds 16-bit mono samples; returns the utterance's number of the first of them.
    std::int64_t append(const int16_t *samples, std::size_t count);
    // Hands up to maxBytes (whole samples) to the sink.
    qint64 read(char *data, qint64 maxBytes);
    qint64 bytesAvailable() const;

    // The sink gets nothing from `sample` on: the utterance ends there. What it was given
    // already is not taken back.
    void endAt(std::int64_t sample);

    std::int64_t samplesQueued() const;  // appended so far, up to the end
    std::int64_t samplesWritten() const; // handed to the sink
    // Heard so far, by the smoothed clock; never more than was handed to the sink.
    std::int64_t samplesPlayed() const;

    // A reading of the sink's played position, taken on the audio thread.
    void observe(std::int64_t sinkUs);
    std::int64_t lastReadingUs() const;
    void freeze();
    void thaw();

    // The sound cannot go on: the message is for the user. Only the first failure counts.
    void fail(const QString &message);
    QString failure() const;

private:
    qint64 bytesBeforeEnd() const; // with the lock held

    const int m_sampleRate;
    mutable std::mutex m_mutex;
    QByteArray m_pending;
    qsizetype m_offset = 0;
    std::int64_t m_queued = 0;
    std::int64_t m_written = 0;
    std::int64_t m_end = std::numeric_limits<std::int64_t>::max();
    std::int64_t m_readingUs = 0;
    QElapsedTimer m_wall;
    PlaybackClock m_clock;
    QString m_failure;
};
