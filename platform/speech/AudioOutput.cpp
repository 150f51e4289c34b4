#include "platform/speech/AudioOutput.h"

#include "platform/UiText.h"
#include "platform/speech/AudioBuffer.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QMediaDevices>
#include <QThread>

namespace {
constexpr int kTickMs = 5;
// Held by the sound server beyond what our buffer keeps ahead; small, so Pause is quick.
constexpr int kSinkBufferMs = 250;
// The sink stopped taking audio although there is more: the sound server is gone or hangs.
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

// The failures as the window shows them, translated; the sound layer words them in English.
constexpr UiText NoDevice = uiText("No audio output device is available.");
constexpr UiText Stopped = uiText("The audio output stopped working.");

QString english(UiText text)
{
    return QString::fromLatin1(text.english);
}

} // namespace

PcmSource::PcmSource(std::shared_ptr<AudioBuffer> buffer, QObject *parent)
    : QIODevice(parent), m_buffer(std::move(buffer))
{
    open(QIODevice::ReadOnly | QIODevice::Unbuffered);
}

qint64 PcmSource::bytesAvailable() const
{
    return m_buffer->bytesAvailable() + QIODevice::bytesAvailable();
}

qint64 PcmSource::readData(char *data, qint64 maxSize)
{
    return m_buffer->read(data, maxSize);
}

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

AudioOutput::AudioOutput(std::shared_ptr<AudioBuffer> buffer)
    : m_buffer(std::move(buffer)), m_source(m_buffer, this), m_timer(this)
{
    m_timer.setTimerType(Qt::PreciseTimer);
    m_timer.setInterval(kTickMs);
    connect(&m_timer, &QTimer::timeout, this, &AudioOutput::tick);
}

AudioOutput::~AudioOutput() = default;

void AudioOutput::open(bool suspended)
{
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    if (device.isNull()) {
        fail(english(NoDevice));
        return;
    }
    QAudioFormat format;
    format.setSampleRate(m_buffer->sampleRate());
    format.setChannelCount(1);
    format.setSampleFormat(QAudioFormat::Int16);
    m_sink = std::make_unique<QAudioSink>(device, format);
    m_sink->setBufferSize(qsizetype(m_buffer->sampleRate()) * 2 * kSinkBufferMs / 1000);
    connect(m_sink.get(), &QAudioSink::stateChanged, this, &AudioOutput::checkState);
    m_sink->start(&m_source); // waits for the sound server, here rather than on the UI thread
    if (m_sink->error() != QAudio::NoError && m_sink->error() != QAudio::UnderrunError) {
        fail(english(NoDevice));
        return;
    }
    m_sinceMoved.start();
    if (suspended)
        suspend();
    else
        m_timer.start();
}

void AudioOutput::suspend()
{
    m_suspended = true;
    m_timer.stop();
    if (m_sink)
        m_sink->suspend();
}

void AudioOutput::resume()
{
    m_suspended = false;
    if (!m_sink || m_failed)
        return;
    m_sink->resume();
    m_sinceMoved.start();
    m_timer.start();
}

void AudioOutput::close()
{
    m_timer.stop();
    if (m_sink) {
        disconnect(m_sink.get(), nullptr, this, nullptr);
        m_sink->stop();
    }
    deleteLater();
}

void AudioOutput::checkState()
{
    if (!m_sink || m_failed)
        return;
    const QAudio::Error error = m_sink->error();
    if (m_sink->state() == QAudio::StoppedState && error != QAudio::NoError && error != QAudio::UnderrunError)
        fail(english(Stopped));
}

void AudioOutput::tick()
{
    if (!m_sink || m_failed || m_suspended)
        return;
    const qint64 reading = m_sink->processedUSecs();
    m_buffer->observe(reading);
    if (reading != m_lastReading) {
        m_lastReading = reading;
        m_sinceMoved.start();
    }
    const bool more = m_source.bytesAvailable() > 0;
    // A sink that ran dry stops asking until told that there is more.
    if (more && m_sink->state() == QAudio::IdleState)
        Q_EMIT m_source.readyRead();
    const int stalledLimit = reading > 0 ? kStalledMs : kStalledAtStartMs;
    if (more && m_sinceMoved.elapsed() > stalledLimit)
        fail(english(Stopped));
    checkState();
}

void AudioOutput::fail(const QString &message)
{
    m_failed = true;
    m_timer.stop();
    m_buffer->fail(message);
}
