#include "platform/speech/AudioFeeder.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QMediaDevices>

#include <algorithm>

namespace {
constexpr int kTickMs = 5;         // event timing is only as fine as this
constexpr int kSinkBufferMs = 400; // rides out stalls of the UI thread and of a starting stream
} // namespace

AudioFeeder::AudioFeeder(int sampleRate, QObject *parent) : QObject(parent), m_sampleRate(sampleRate)
{
    m_timer.setTimerType(Qt::PreciseTimer);
    m_timer.setInterval(kTickMs);
    m_wall.start();
    connect(&m_timer, &QTimer::timeout, this, [this] {
        feed();
        m_clock.observe(sinkPlayedUSecs(), m_written * 1000000 / m_sampleRate, m_wall.nsecsElapsed());
        Q_EMIT ticked();
    });
}

AudioFeeder::~AudioFeeder()
{
    stop();
}

bool AudioFeeder::start()
{
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    if (device.isNull()) {
        m_error = tr("No audio output device is available.");
        return false;
    }
    QAudioFormat format;
    format.setSampleRate(m_sampleRate);
    format.setChannelCount(1);
    format.setSampleFormat(QAudioFormat::Int16);
    m_sink = std::make_unique<QAudioSink>(device, format);
    m_sink->setBufferSize(qsizetype(m_sampleRate) * 2 * kSinkBufferMs / 1000);
    m_device = m_sink->start();
    if (!m_device || m_sink->error() != QAudio::NoError) {
        m_error = tr("No audio output device is available.");
        m_sink.reset();
        m_device = nullptr;
        return false;
    }
    m_timer.start();
    feed();
    return true;
}

void AudioFeeder::append(const std::vector<int16_t> &samples)
{
    if (m_pendingOffset > 0 && m_pendingOffset * 2 > m_pending.size()) {
        m_pending.remove(0, m_pendingOffset);
        m_pendingOffset = 0;
    }
    m_pending.append(reinterpret_cast<const char *>(samples.data()), qsizetype(samples.size() * 2));
    m_queued += std::int64_t(samples.size());
    if (m_device && !m_suspended)
        feed();
}

std::int64_t AudioFeeder::samplesPlayed() const
{
    const std::int64_t played = m_clock.positionUs(m_wall.nsecsElapsed()) * m_sampleRate / 1000000;
    return std::min(played, m_written);
}

std::int64_t AudioFeeder::sinkPlayedUSecs() const
{
    return m_sink ? m_sink->processedUSecs() : 0;
}

void AudioFeeder::suspend()
{
    m_suspended = true;
    m_timer.stop();
    m_clock.freeze(m_wall.nsecsElapsed());
    if (m_sink)
        m_sink->suspend();
}

void AudioFeeder::resume()
{
    m_suspended = false;
    if (!m_sink)
        return;
    m_clock.thaw();
    m_sink->resume();
    m_timer.start();
}

void AudioFeeder::stop()
{
    m_timer.stop();
    if (m_sink)
        m_sink->stop();
    m_sink.reset();
    m_device = nullptr;
}

void AudioFeeder::feed()
{
    if (!m_device)
        return;
    const qsizetype available = m_pending.size() - m_pendingOffset;
    const qsizetype room = std::min<qsizetype>(available, m_sink->bytesFree()) & ~qsizetype(1);
    if (room > 0) {
        const qint64 done = m_device->write(m_pending.constData() + m_pendingOffset, room);
        if (done > 0) {
            const bool first = m_written == 0;
            m_pendingOffset += qsizetype(done);
            m_written += done / 2;
            if (first)
                Q_EMIT firstSamplesWritten();
        }
    }
}
