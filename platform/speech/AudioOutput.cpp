#include "platform/speech/AudioOutput.h"

#include "platform/speech/AudioBuffer.h"
#include "platform/speech/AudioFailures.h"
#include "platform/speech/PulsePlayback.h"

#include <QCoreApplication>
#include <QThread>

#include <vector>

namespace {
constexpr int kTickMs = 5;
// Held by the sound server beyond what our buffer keeps ahead; small, so Pause is quick.
constexpr int kSinkBufferMs = 250;
// The stream stopped taking audio although there is more: the sound server is gone or hangs.
// A new stream may take a few seconds to start on a busy machine.
constexpr int kStalledMs = 3000;
constexpr int kStalledAtStartMs = 8000;

QThread *s_thread = nullptr;

void endThread()
{
    if (!s_thread)
        return;
    s_thread->quit();
    if (s_thread->wait(3000))
        delete s_thread;
    s_thread = nullptr; // one that hangs in the sound server is left to the exit
}

QString stoppedWorking()
{
    return QString::fromLatin1(AudioFailures::Stopped.english);
}

} // namespace

QThread *AudioOutput::thread()
{
    if (!s_thread) {
        s_thread = new QThread;
        s_thread->setObjectName(QStringLiteral("audio output"));
        s_thread->start(QThread::HighPriority);
        qAddPostRoutine(endThread);
    }
    return s_thread;
}

AudioOutput::AudioOutput(std::shared_ptr<AudioBuffer> buffer) : m_buffer(std::move(buffer)), m_timer(this)
{
    m_timer.setTimerType(Qt::PreciseTimer);
    m_timer.setInterval(kTickMs);
    connect(&m_timer, &QTimer::timeout, this, &AudioOutput::tick);
}

AudioOutput::~AudioOutput() = default;

void AudioOutput::open(bool suspended)
{
    QString error;
    // Connects here rather than on the UI thread: a slow sound server holds up no window.
    m_stream = PulsePlayback::open(m_buffer->sampleRate(), kSinkBufferMs, suspended, &error);
    if (!m_stream) {
        fail(error);
        return;
    }
    m_sinceMoved.start();
    m_suspended = suspended;
    if (!suspended)
        m_timer.start();
}

void AudioOutput::suspend()
{
    m_suspended = true;
    m_timer.stop();
    if (m_stream)
        m_stream->pause(true);
}

void AudioOutput::resume()
{
    m_suspended = false;
    if (!m_stream || m_failed)
        return;
    m_stream->pause(false);
    m_sinceMoved.start();
    m_timer.start();
}

void AudioOutput::close()
{
    m_timer.stop();
    m_stream.reset();
    deleteLater();
}

void AudioOutput::tick()
{
    if (!m_stream || m_failed || m_suspended)
        return;
    if (m_stream->broken()) {
        fail(stoppedWorking());
        return;
    }
    // Whole samples only: the buffer hands out nothing else.
    const std::size_t room = m_stream->writable() & ~std::size_t(1);
    if (room > 0) {
        m_bytes.resize(room);
        const qint64 got = m_buffer->read(m_bytes.data(), qint64(room));
        if (got > 0)
            m_stream->write(m_bytes.data(), std::size_t(got));
    }
    const qint64 reading = m_stream->playedUs();
    m_buffer->observe(reading);
    if (reading != m_lastReading) {
        m_lastReading = reading;
        m_sinceMoved.start();
    }
    const bool more = m_buffer->bytesAvailable() > 0;
    const int stalledLimit = reading > 0 ? kStalledMs : kStalledAtStartMs;
    if (more && m_sinceMoved.elapsed() > stalledLimit)
        fail(stoppedWorking());
}

void AudioOutput::fail(const QString &message)
{
    m_failed = true;
    m_timer.stop();
    m_buffer->fail(message);
}
