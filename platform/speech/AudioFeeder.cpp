/*
 * Drives one AudioOutput on the audio thread from the UI thread. Every request is posted in order
 * through onAudioThread, while a timer here ticks for the UI and reports once when the first
 * samples have been handed out. Both sides share the AudioBuffer.
 */
#include "platform/speech/AudioFeeder.h"

#include "platform/speech/AudioOutput.h"

#include <QThread>

namespace {
constexpr int kTickMs = 5; // event timing is only as fine as this

// Runs f on the output's thread, after everything asked of it before.
template <typename F> void onAudioThread(AudioOutput *output, F f)
{
    // Queued, so f runs in the output's thread event loop, in the order the requests were posted.
    QMetaObject::invokeMethod(output, std::move(f), Qt::QueuedConnection);
}
} // namespace

AudioFeeder::AudioFeeder(int sampleRate, QObject *parent)
    : QObject(parent), m_buffer(std::make_shared<AudioBuffer>(sampleRate))
{
    m_timer.setTimerType(Qt::PreciseTimer);
    m_timer.setInterval(kTickMs);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        // Reported once per feeder, the first time a tick finds samples handed to the sink.
        if (!m_sawFirstSamples && m_buffer->samplesWritten() > 0) {
            m_sawFirstSamples = true;
            Q_EMIT firstSamplesWritten();
        }
        Q_EMIT ticked();
    });
}

AudioFeeder::~AudioFeeder()
{
    stop();
}

void AudioFeeder::start(bool suspended)
{
    // A second start while an output exists does nothing.
    if (m_output)
        return;
    m_suspended = suspended;
    if (suspended)
        m_buffer->freeze();
    m_output = new AudioOutput(m_buffer);
    m_output->moveToThread(AudioOutput::thread());
    // The pointer is captured by value because stop() clears m_output before the queued call runs.
    onAudioThread(m_output, [o = m_output, suspended] { o->open(suspended); });
    if (!suspended)
        m_timer.start();
}

void AudioFeeder::suspend()
{
    m_suspended = true;
    m_timer.stop();
    m_buffer->freeze();
    if (m_output)
        onAudioThread(m_output, [o = m_output] { o->suspend(); });
}

void AudioFeeder::resume()
{
    m_suspended = false;
    if (!m_output)
        return;
    // The clock is thawed before the stream resumes, so the first reading after it counts.
    m_buffer->thaw();
    onAudioThread(m_output, [o = m_output] { o->resume(); });
    m_timer.start();
}

void AudioFeeder::stop()
{
    m_timer.stop();
    if (m_output)
        onAudioThread(m_output, [o = m_output] { o->close(); });
    // Forgotten here only; the close queued above is what ends the output.
    m_output = nullptr;
}
