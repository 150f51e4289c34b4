/*
 * Keeps one utterance's samples in m_pending, with m_offset marking how far the sink has read.
 * Counters record what was appended, handed out and heard, and endAt caps what may still be handed
 * out. The heard position comes from the smoothed clock fed by observe. One mutex guards every
 * member.
 */
#include "platform/speech/AudioBuffer.h"

#include <algorithm>
#include <cstring>

std::int64_t AudioBuffer::append(const int16_t *samples, std::size_t count)
{
    const std::lock_guard lock(m_mutex);
    // The consumed prefix is dropped only when it is more than half the bytes. With 1000 bytes and
    // offset 600 it goes; with offset 400 it stays, so the copying is spread over many appends.
    if (m_offset > 0 && m_offset * 2 > m_pending.size()) {
        m_pending.remove(0, m_offset);
        m_offset = 0;
    }
    m_pending.append(reinterpret_cast<const char *>(samples), qsizetype(count * 2));
    const std::int64_t first = m_queued;
    m_queued += std::int64_t(count);
    return first;
}

qint64 AudioBuffer::read(char *data, qint64 maxBytes)
{
    const std::lock_guard lock(m_mutex);
    // The smallest of what is pending, what was asked and what remains before the end, rounded
    // down to even. A maxBytes of 5 hands out 4 bytes, two samples.
    const qint64 n = std::min<qint64>({m_pending.size() - m_offset, maxBytes, bytesBeforeEnd()}) & ~qint64(1);
    if (n <= 0)
        return 0;
    std::memcpy(data, m_pending.constData() + m_offset, std::size_t(n));
    m_offset += qsizetype(n);
    m_written += n / 2;
    return n;
}

qint64 AudioBuffer::bytesAvailable() const
{
    const std::lock_guard lock(m_mutex);
    return std::min<qint64>(m_pending.size() - m_offset, bytesBeforeEnd());
}

qint64 AudioBuffer::bytesBeforeEnd() const
{
    const std::int64_t samples = std::max<std::int64_t>(m_end - m_written, 0);
    // With no end set, m_end is the int64 maximum. Doubling that would overflow, so the byte count
    // saturates instead.
    return samples > INT64_MAX / 2 ? INT64_MAX : samples * 2;
}

void AudioBuffer::endAt(std::int64_t sample)
{
    const std::lock_guard lock(m_mutex);
    m_end = std::max<std::int64_t>(sample, 0);
}

std::int64_t AudioBuffer::samplesQueued() const
{
    const std::lock_guard lock(m_mutex);
    // Samples appended past the end are not counted.
    return std::min(m_queued, m_end);
}

std::int64_t AudioBuffer::samplesWritten() const
{
    const std::lock_guard lock(m_mutex);
    return m_written;
}

std::int64_t AudioBuffer::samplesPlayed() const
{
    const std::lock_guard lock(m_mutex);
    // Clock microseconds to samples: 500000 us at 22050 Hz gives 11025.
    const std::int64_t played = m_clock.positionUs(m_wall.nsecsElapsed()) * m_sampleRate / 1000000;
    return std::min(played, m_written);
}

void AudioBuffer::observe(std::int64_t sinkUs)
{
    const std::lock_guard lock(m_mutex);
    m_readingUs = sinkUs;
    // Handed-out samples as microseconds: 22050 samples at 22050 Hz is 1000000 us. This lets the
    // clock weigh the sink's reading against what it was given.
    m_clock.observe(sinkUs, m_written * 1000000 / m_sampleRate, m_wall.nsecsElapsed());
}

std::int64_t AudioBuffer::lastReadingUs() const
{
    const std::lock_guard lock(m_mutex);
    return m_readingUs;
}

void AudioBuffer::freeze()
{
    const std::lock_guard lock(m_mutex);
    m_clock.freeze(m_wall.nsecsElapsed());
}

void AudioBuffer::thaw()
{
    const std::lock_guard lock(m_mutex);
    m_clock.thaw();
}

void AudioBuffer::fail(const QString &message)
{
    const std::lock_guard lock(m_mutex);
    if (m_failure.isEmpty())
        m_failure = message;
}

QString AudioBuffer::failure() const
{
    const std::lock_guard lock(m_mutex);
    return m_failure;
}
