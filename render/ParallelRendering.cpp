/*
 * Renders one text with several worker processes at once. start() builds a RenderPlan and starts
 * up to the configured number of workers; each gets a setup message, then one part at a time
 * through giveNextPart. take() decodes each worker's pipe output. Samples of the part due at
 * m_head go straight to the stream; the rest queue in their Part until writeFinishedParts moves
 * them out in order. Reading is throttled by m_paused while the writer's queue is full, and by
 * each worker's held flag while too much audio waits. A watch timer fails any read worker that
 * stays silent. m_over guards every path, so at most one of finished() or failed() is emitted.
 */
#include "render/ParallelRendering.h"

#include "platform/ProcessOutputPipe.h"
#include "platform/speech/SpFileStream.h"
#include "platform/speech/SpeechError.h"
#include "platform/speech/WavWriter.h"
#include "render/RenderWire.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QProcess>
#include <QTimer>
#include <cerrno>
#include <cstring>

// Per-process state, kept behind a unique_ptr in m_workers so that the references captured by the
// lambdas in startWorker stay valid as the vector grows.
struct ParallelRendering::Worker
{
    QProcess *process = nullptr;         // owned by the rendering (QObject child)
    ProcessOutputPipe *output = nullptr; // its standard output; the same
    RenderWire::WorkerOutputReader reader;
    int part = -1; // the part it speaks now, or -1
    int piece = 0; // the next piece of that part it will finish
    bool failed = false;
    bool held = false;     // not read while other parts' audio waits
    QElapsedTimer silence; // since it last sent something, or was read again
};

// Only stores its inputs; no process, pipe or timer exists until start().
ParallelRendering::ParallelRendering(Workers workers, UtteranceText text, int pieceChars,
                                     SpFileStream &output, QObject *parent)
    : QObject(parent), m_config(std::move(workers)), m_text(std::move(text)), m_pieceChars(pieceChars),
      m_output(output)
{
}

// Kills any worker still running, waiting up to five seconds for each; the QProcess and pipe
// objects go as QObject children.
ParallelRendering::~ParallelRendering()
{
    stopWorkers();
}

void ParallelRendering::start()
{
    // The plan cuts the text as nextPart() is called. With nothing to speak, finished() is posted
    // to the event loop rather than emitted here, so a receiver connected after start() still gets
    // it, and a cancel() before then suppresses it.
    m_plan = std::make_unique<RenderPlan>(m_text, m_pieceChars, m_config.count);
    if (m_plan->atEnd()) {
        QTimer::singleShot(0, this, [this] {
            if (!m_over) {
                m_over = true;
                Q_EMIT finished();
            }
        });
        return;
    }
    m_watch = new QTimer(this);
    // The watch ticks eight times per stall limit, but at most every 100 ms. With the default
    // 60000 ms it ticks every 7500 ms, so a stall is noticed within an eighth of the limit past
    // it.
    m_watch->setInterval(std::max(100, m_config.stallLimitMs / 8));
    connect(m_watch, &QTimer::timeout, this, &ParallelRendering::checkProgress);
    m_watch->start();
    // At least one worker starts, and never more than there are parts: each startWorker takes a
    // part, and the loop stops once the plan is exhausted.
    for (int i = 0; i < std::max(1, m_config.count) && !m_plan->atEnd(); ++i)
        startWorker();
}

void ParallelRendering::cancel()
{
    m_over = true;
    stopWorkers();
}

void ParallelRendering::startWorker()
{
    auto worker = std::make_unique<Worker>();
    Worker &w = *worker;
    // If the system gives no pipe, SpeechError is thrown before the process is made.
    w.output = new ProcessOutputPipe(this);
    if (!w.output->isOpen())
        throw SpeechError(QStringLiteral("Cannot make a pipe for a speech engine process: %1")
                              .arg(QString::fromLocal8Bit(std::strerror(errno)))
                              .toStdString());
    w.process = new QProcess(this);
    w.process->setProgram(m_config.program);
    w.process->setArguments(m_config.arguments);
    w.process->setStandardErrorFile(QProcess::nullDevice());
    connect(w.output, &ProcessOutputPipe::readyRead, this, [this, &w] { onOutput(w); });
    connect(w.process, &QProcess::finished, this, [this, &w] { onWorkerEnded(w); });
    // Only a failure to start is reported here; a process that ends after starting arrives through
    // finished() and onWorkerEnded.
    connect(w.process, &QProcess::errorOccurred, this, [this, &w](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            fail(QStringLiteral("The speech engine process \"%1\" could not be started: %2")
                     .arg(m_config.program, w.process->errorString()));
    });
    // Stored before the process starts, so that any signal it raises finds the worker where
    // stopWorkers and balanceReading look.
    m_workers.push_back(std::move(worker));
    w.output->start(*w.process);
    // The setup naming the voice goes first on the input channel, then each part after it.
    w.process->write(RenderWire::encodeSetup(m_text.voiceId));
    w.silence.start();
    giveNextPart(w);
}

void ParallelRendering::giveNextPart(Worker &worker)
{
    RenderPlan::Part next = m_plan->nextPart();
    // Setting part to -1 makes a later exit a normal end in onWorkerEnded, and keeps the stall
    // watch and the read balancing from counting this worker.
    if (next.pieces.empty()) {
        worker.part = -1;
        worker.process->closeWriteChannel(); // no more work: it ends
        return;
    }
    // Part indices follow the order of handing out, which is the order of writing, so m_head walks
    // m_parts from the front.
    worker.part = int(m_parts.size());
    worker.piece = 0;
    worker.process->write(RenderWire::encodePart(next.pieces));
    m_parts.push_back(Part{std::move(next.chars), {}, false});
}

void ParallelRendering::onOutput(Worker &worker, bool drain)
{
    // Ignored once over, or while this worker is not read; drain overrides the read check for a
    // worker that has ended. Any exception from decoding or writing fails the rendering with its
    // message.
    if (m_over || (!drain && !isRead(worker)))
        return;
    try {
        take(worker, drain);
        writeFinishedParts();
        balanceReading();
    } catch (const std::exception &e) {
        fail(QString::fromUtf8(e.what()));
    }
}

void ParallelRendering::take(Worker &worker, bool drain)
{
    const RenderWire::WorkerOutputReader::Source read = [&worker](char *data, qint64 size) {
        return worker.output->read(data, size);
    };
    // The read check is repeated on every message, because taking samples can pause or hold this
    // very worker midway through its output.
    while (!m_over && (drain || isRead(worker))) {
        std::optional<RenderWire::Message> message = worker.reader.next(read);
        if (!message)
            return;
        worker.silence.restart();
        switch (message->kind) {
        case RenderWire::Message::Kind::SampleRate:
            // All workers write into one stream, so every one of them must report the same rate.
            if (m_sampleRate != 0 && m_sampleRate != message->sampleRate)
                throw SpeechError("The speech engine processes disagree on the sample rate.");
            m_sampleRate = message->sampleRate;
            break;
        case RenderWire::Message::Kind::Failure:
            worker.failed = true;
            throw SpeechError(message->failure.toStdString());
        case RenderWire::Message::Kind::Samples:
            takeSamples(worker, std::move(message->samples));
            // Room and the waiting total are checked after each block, so one read cannot pile up
            // unbounded audio. A drain skips both checks, because an ended worker's output must be
            // taken whole.
            if (!drain) {
                waitForRoom();
                balanceReading();
            }
            break;
        case RenderWire::Message::Kind::PieceDone: {
            if (worker.part < 0)
                throw SpeechError("A speech engine process sent audio nobody asked for.");
            Part &part = m_parts[std::size_t(worker.part)];
            // Progress counts the characters of finished pieces. For example, a part of 300 and
            // 200 characters adds 300, then 500 in all, and after its last piece the worker is
            // given the next part at once.
            m_charsDone += part.pieceChars[std::size_t(worker.piece)];
            if (++worker.piece == int(part.pieceChars.size())) {
                part.done = true;
                giveNextPart(worker);
            }
            Q_EMIT progress(m_charsDone, m_plan->totalChars());
            break;
        }
        }
    }
}

void ParallelRendering::takeSamples(Worker &worker, std::vector<int16_t> &&samples)
{
    if (worker.part < 0)
        throw SpeechError("A speech engine process sent audio nobody asked for.");
    Part &part = m_parts[std::size_t(worker.part)];
    // Audio goes straight to the stream only when its part is the due one and nothing of it queues
    // ahead, which keeps the order within the part.
    if (worker.part == m_head && part.waiting.empty()) {
        m_output.write(std::move(samples), m_sampleRate);
    } else { // its turn comes after the parts before it
        m_waitingSamples += qint64(samples.size());
        part.waiting.push_back(std::move(samples));
    }
}

bool ParallelRendering::allWritten() const
{
    // True once the plan has no more parts and m_head has passed every part handed out.
    return m_plan->atEnd() && m_head == int(m_parts.size());
}

void ParallelRendering::writeFinishedParts()
{
    // The head part's queue is emptied even while it is still spoken, but an unfinished head stops
    // the walk, so later parts keep waiting.
    while (!m_over && m_head < int(m_parts.size())) {
        Part &part = m_parts[std::size_t(m_head)];
        for (std::vector<int16_t> &block : part.waiting) {
            m_waitingSamples -= qint64(block.size());
            m_output.write(std::move(block), m_sampleRate);
        }
        part.waiting.clear();
        if (!part.done)
            return;
        // Frees the buffer's capacity; the Part entry itself stays, so the workers' indices remain
        // valid.
        part.waiting.shrink_to_fit();
        ++m_head;
    }
    if (!m_over && allWritten()) {
        m_over = true;
        stopWorkers();
        Q_EMIT progress(m_plan->totalChars(), m_plan->totalChars());
        Q_EMIT finished();
    }
}

bool ParallelRendering::isRead(const Worker &worker) const
{
    return !m_paused && !worker.held;
}

void ParallelRendering::balanceReading()
{
    // The limit is in bytes, so with the default 64 MiB, 33554432 queued samples make it full. The
    // head's worker is never held, so the queue can always drain.
    const bool full = m_waitingSamples * qint64(sizeof(int16_t)) >= m_config.waitingLimitBytes;
    for (const auto &worker : m_workers) {
        const bool hold = full && worker->part >= 0 && worker->part != m_head;
        if (hold == worker->held)
            continue;
        worker->held = hold;
        // While reading is paused for disk room the pipe stays paused; resumeReading applies the
        // held state later.
        if (!m_paused)
            worker->output->setPaused(hold);
        // A hold or release restarts the stall clock, so time spent held is not counted as
        // silence.
        worker->silence.restart();
    }
}

void ParallelRendering::waitForRoom()
{
    const std::shared_ptr<WavWriter> writer = m_output.writer();
    if (m_paused || !writer)
        return; // a closed stream refuses the next write itself
    const QPointer<ParallelRendering> self(this);
    // The writer's callback may run on another thread. It is posted to the application object and
    // reaches resumeReading only through the QPointer, which is null if the rendering was
    // destroyed meanwhile.
    const bool room = writer->hasRoomOrNotify([self] {
        // On the writer's thread: the rendering may be gone by the time this arrives.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self] {
                if (self)
                    self->resumeReading();
            },
            Qt::QueuedConnection);
    });
    if (room)
        return;
    m_paused = true;
    for (const auto &worker : m_workers)
        worker->output->setPaused(true);
}

void ParallelRendering::resumeReading()
{
    if (m_over || !m_paused)
        return;
    m_paused = false;
    for (const auto &worker : m_workers) {
        worker->silence.restart();               // the time the disk took is not theirs
        worker->output->setPaused(worker->held); // what waits in the pipes is announced again
    }
}

void ParallelRendering::checkProgress()
{
    // Nobody is read while paused, so no one is timed. Workers without a part, or held, are
    // exempt, and the first worker silent for the limit fails the whole rendering.
    if (m_over || m_paused)
        return;
    for (const auto &worker : m_workers) {
        if (worker->part < 0 || worker->held || worker->silence.elapsed() < m_config.stallLimitMs)
            continue;
        fail(QStringLiteral("A speech engine process has made no progress for %1 seconds: the rendering "
                            "was stopped.")
                 .arg(m_config.stallLimitMs / 1000.0, 0, 'g', 3));
        return;
    }
}

void ParallelRendering::onWorkerEnded(Worker &worker)
{
    // Draining first lets a failure message the worker sent be reported as such. Otherwise its end
    // is a failure unless it had no part left and exited normally with code 0.
    onOutput(worker, true); // what it wrote before it ended
    if (m_over || worker.failed)
        return;
    if (worker.part >= 0 || worker.process->exitStatus() != QProcess::NormalExit ||
        worker.process->exitCode() != 0)
        fail(QStringLiteral("A speech engine process stopped before its part of the text was done."));
}

void ParallelRendering::fail(const QString &message)
{
    // Only the first failure is signalled; later ones, and any after finishing or cancel, are
    // dropped.
    if (m_over)
        return;
    m_over = true;
    stopWorkers();
    Q_EMIT failed(message);
}

void ParallelRendering::stopWorkers()
{
    if (m_watch)
        m_watch->stop();
    for (const auto &worker : m_workers) {
        QProcess *process = worker->process;
        if (!process)
            continue;
        // Disconnected before the kill, so the killed process does not re-enter onWorkerEnded and
        // report a failure.
        disconnect(process, nullptr, this, nullptr);
        worker->output->close();
        if (process->state() != QProcess::NotRunning) {
            process->kill();
            process->waitForFinished(5000);
        }
    }
}
