/*
 * Runs and watches one voice host. start() opens a pipe for the host's output, starts the process,
 * sends the setup and arms a watch timer; speak() writes each sentence and queues its ticket.
 * onOutput() reads up to kMessagesAtOnce messages per readiness signal (all of them once the host
 * has ended), and take() turns each one into ready(), audio(), sentenceDone() or a reported
 * failure. checkProgress() measures the silence against the load and stall limits. Every way of
 * failing goes through fail(), which stops the host and, guarded by m_over, emits failed() at most
 * once.
 */
#include "platform/neural/VoiceHostProcess.h"

#include "platform/ProcessOutputPipe.h"
#include "platform/speech/SpeechError.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTimer>
#include <algorithm>
#include <cerrno>
#include <cstring>

namespace {

constexpr int kMessagesAtOnce = 16;
// How long a host that reported a failure has to end before it is ended.
constexpr int kGraceMs = 2000;

} // namespace

VoiceHostProcess::VoiceHostProcess(NeuralVoice voice, Options options, QObject *parent)
    : QObject(parent), m_voice(std::move(voice)), m_options(std::move(options))
{
}

VoiceHostProcess::~VoiceHostProcess()
{
    stop();
}

qint64 VoiceHostProcess::processId() const
{
    return m_process ? m_process->processId() : 0;
}

void VoiceHostProcess::start()
{
    m_output = new ProcessOutputPipe(this);
    if (!m_output->isOpen()) {
        // errno is read at once, before another call can change it; the failure is posted so that
        // it arrives after start() returns, like every other failure.
        const QString why = QString::fromLocal8Bit(std::strerror(errno));
        QTimer::singleShot(
            0, this, [this, why] { fail(QStringLiteral("The system gave no pipe: %1").arg(why), true); });
        return;
    }
    m_process = new QProcess(this);
    m_process->setProgram(m_options.program.isEmpty() ? QCoreApplication::applicationFilePath()
                                                      : m_options.program);
    m_process->setArguments(m_options.arguments);
    // What the engine prints: its last words go into a failure's message.
    connect(m_process, &QProcess::readyReadStandardError, this,
            [this] { m_engineLog.add(m_process->readAllStandardError()); });
    connect(m_output, &ProcessOutputPipe::readyRead, this, [this] { onOutput(false); });
    connect(m_process, &QProcess::finished, this, &VoiceHostProcess::onEnded);
    connect(m_process, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        // Only FailedToStart is handled here; a crash or an exit reaches onEnded through finished.
        if (error == QProcess::FailedToStart)
            fail(QStringLiteral("Its engine process could not be started: %1").arg(m_process->errorString()),
                 true); // whatever the voice
    });
    m_watch = new QTimer(this);
    // The watch ticks at an eighth of the stall limit, kept within 10 ms to 1 s: 30000 ms gives
    // 3750, clamped to 1000.
    m_watch->setInterval(std::clamp(m_options.stallLimitMs / 8, 10, 1000));
    connect(m_watch, &QTimer::timeout, this, &VoiceHostProcess::checkProgress);
    m_watch->start();
    // The silence is counted from here, so the load limit covers both starting the process and
    // loading the voice.
    m_silence.start();
    m_output->start(*m_process);
    // The setup goes out first, ahead of any sentence speak() writes.
    m_process->write(VoiceHostWire::encodeSetup(m_voice.folder, m_options.threads));
}

int VoiceHostProcess::speak(const VoiceHostWire::Sentence &sentence)
{
    // The limit is checked in UTF-8 bytes, the unit the wire uses, before a ticket is used up.
    if (sentence.text.toUtf8().size() > VoiceHostWire::MaxSentenceBytes)
        throw SpeechError("A sentence is too long for a neural voice.");
    const int ticket = ++m_lastTicket;
    // After failure or stop(), the ticket is still handed out, but nothing is written and no
    // signal will ever carry it.
    if (m_over || !m_process)
        return ticket;
    // A sentence given to an idle host resets the silence and the size budget; one queued behind
    // others waits its turn without resetting them.
    if (m_tickets.empty()) {
        m_silence.restart(); // the host had nothing to do until now
        m_sentenceSamples = 0;
    }
    m_tickets.push_back(ticket);
    m_process->write(VoiceHostWire::encodeSentence(sentence));
    return ticket;
}

void VoiceHostProcess::onOutput(bool drain)
{
    // Once the host has reported a failure, nothing more is read; the grace timer or the host's
    // exit settles it.
    if (m_over || !m_reported.isEmpty())
        return;
    const AudioWire::OutputReader::Source read = [this](char *data, qint64 size) {
        return m_output->read(data, size);
    };
    try {
        // A few messages at a time, so a host that writes without pause cannot hold this
        // thread: the pipe announces what is left at once. An ended host has written all.
        for (int taken = 0; !m_over && m_reported.isEmpty() && (drain || taken < kMessagesAtOnce); ++taken) {
            std::optional<AudioWire::Message> message = m_reader.next(read);
            // Nothing complete to take yet; the next readiness signal resumes reading here.
            if (!message)
                return;
            // Every message counts as progress and restarts the stall count.
            m_silence.restart();
            take(*message);
        }
    } catch (const std::exception &e) {
        // A malformed message, or a limit broken in take(), ends the host.
        fail(QString::fromUtf8(e.what()));
    }
}

void VoiceHostProcess::take(AudioWire::Message &message)
{
    switch (message.kind) {
    case AudioWire::Message::Kind::SampleRate:
        m_sampleRate = message.sampleRate;
        // isReady() becomes true here, which moves checkProgress from the load limit to the stall
        // limit.
        Q_EMIT ready(m_sampleRate);
        return;
    case AudioWire::Message::Kind::Failure:
        // It exits next: once it has, all it printed on the way is there to quote.
        m_reported = message.failure.isEmpty() ? QStringLiteral("Its engine failed.") : message.failure;
        m_reportedEngine = message.engineUnusable;
        m_output->setPaused(true);
        QTimer::singleShot(kGraceMs, this, [this] { fail(m_reported, m_reportedEngine); });
        return;
    case AudioWire::Message::Kind::Samples:
        if (m_tickets.empty())
            throw SpeechError("Its engine sent audio nobody asked for.");
        m_sentenceSamples += qint64(message.samples.size());
        // The budget is seconds times the rate: 600 s at 22050 Hz allows 13,230,000 samples.
        // Samples that arrive before the sample rate face a budget of 0 and fail.
        if (m_sentenceSamples > m_options.mostSecondsPerSentence * m_sampleRate)
            throw SpeechError("Its engine made far more audio than a sentence can have.");
        // Audio belongs to the oldest sentence not yet done, because the host speaks in order.
        Q_EMIT audio(m_tickets.front(), message.samples);
        return;
    case AudioWire::Message::Kind::PieceDone: {
        if (m_tickets.empty())
            throw SpeechError("Its engine finished a sentence nobody asked for.");
        const int ticket = m_tickets.front();
        m_tickets.pop_front();
        // The next sentence starts with a fresh budget.
        m_sentenceSamples = 0;
        Q_EMIT sentenceDone(ticket);
        return;
    }
    }
}

void VoiceHostProcess::onEnded()
{
    // The host's last messages are read first, so a failure it reported before exiting is used
    // instead of the exit status.
    onOutput(true); // what it wrote before it ended
    if (!m_reported.isEmpty())
        fail(m_reported, m_reportedEngine);
    else
        fail(endedWhy());
}

QString VoiceHostProcess::endedWhy() const
{
    // A crash is checked before the exit code, which QProcess gives meaningfully only for a normal
    // exit.
    if (m_process->exitStatus() == QProcess::CrashExit)
        return QStringLiteral("Its engine process ended abruptly (the model may be damaged).");
    if (m_process->exitCode() != 0)
        return QStringLiteral(
                   "Its engine ended with status %1 (the model may be damaged, or of a kind the engine "
                   "does not know).")
            .arg(m_process->exitCode());
    // Status 0 is how the host ends when its channel closes.
    return QStringLiteral("Its engine ended before it was done.");
}

void VoiceHostProcess::checkProgress()
{
    if (m_over || !m_reported.isEmpty())
        return;
    // Before ready(), the silence counts from start(); after it, the silence counts only while
    // sentences are queued, so an idle host is never timed out.
    if (!isReady() && m_silence.elapsed() > m_options.loadLimitMs) {
        m_timedOut = true;
        fail(QStringLiteral("It took longer than %1 seconds to load.").arg(m_options.loadLimitMs / 1000));
    } else if (isReady() && !m_tickets.empty() && m_silence.elapsed() > m_options.stallLimitMs) {
        m_timedOut = true;
        fail(
            QStringLiteral("Its engine made no progress for %1 seconds.").arg(m_options.stallLimitMs / 1000));
    }
}

void VoiceHostProcess::fail(const QString &why, bool engineUnusable)
{
    if (m_over)
        return;
    // Whether the voice was still loading decides the wording of the message.
    const bool loading = !isReady();
    // What is left on standard error is taken before stop() disconnects and kills the process, so
    // the host's last words reach the message.
    if (m_process)
        m_engineLog.add(m_process->readAllStandardError());
    stop();
    // An engine-wide failure keeps its message as it is, without the voice's name or the engine
    // log.
    if (engineUnusable) {
        Q_EMIT failed(why, true);
        return;
    }
    QString message = loading
                          ? QStringLiteral("The voice \"%1\" could not be loaded. %2").arg(m_voice.name, why)
                          : QStringLiteral("The voice \"%1\" stopped speaking. %2").arg(m_voice.name, why);
    const QString said = m_engineLog.lastWords();
    if (!said.isEmpty())
        message += QStringLiteral(" The engine said: %1").arg(said);
    Q_EMIT failed(message, false);
}

void VoiceHostProcess::stop()
{
    // m_over is set first, so any call made during the teardown finds the host already over.
    m_over = true;
    if (m_watch)
        m_watch->stop();
    if (!m_process)
        return;
    // Disconnecting first keeps the kill from coming back through finished into onEnded and
    // fail().
    disconnect(m_process, nullptr, this, nullptr);
    m_output->close();
    if (m_process->state() != QProcess::NotRunning) {
        // The process is killed, then waited for for at most 5 s.
        m_process->kill();
        m_process->waitForFinished(5000);
    }
}
