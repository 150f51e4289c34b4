#pragma once

#include "platform/speech/PieceSynthesis.h"
#include "render/RenderPlan.h"

#include <QObject>
#include <QStringList>
#include <memory>
#include <vector>

class QTimer;
class SpFileStream;

// Renders one long text into a file stream with several engines at once: worker
// processes (the program in its worker mode) each speak parts of the text and send the
// audio back over a pipe; the parts are written into the stream in their order. The
// result is the audio one engine makes of the same text. The text is cut into parts as
// they are handed out, and each worker is sent only the parts it speaks.
//
// What waits in memory is bounded: the workers go no faster than the disk (while the
// stream's file has no room, their output is left in the pipes, so they wait in their
// writes), and once the audio waiting for its turn reaches `waitingLimitBytes`, only the
// worker whose part is due is read. A worker that sends nothing for `stallLimitMs` while
// it is read (stopped, or hung) fails the rendering.
//
// UI thread; the stream must stay open until finished() or failed(). start() throws
// SpeechError when the system gives no pipe for a worker. After start():
// progress() as pieces are done, then exactly one of finished() or failed(), unless
// cancel() came first (then none). A worker that dies or cannot start fails the whole
// rendering; cancel() and failures end every worker. Workers die with this process.
class ParallelRendering : public QObject
{
    Q_OBJECT
public:
    struct Workers
    {
        QString program;       // the program to start in its worker mode
        QStringList arguments; // the arguments that select that mode
        int count = 2;         // how many to run at once
        int stallLimitMs = 60000;
        qint64 waitingLimitBytes = 64 << 20;
    };

    ParallelRendering(Workers workers, UtteranceText text, int pieceChars, SpFileStream &output,
                      QObject *parent = nullptr);
    ~ParallelRendering() override;

    void start();
    void cancel();

Q_SIGNALS:
    // Characters of the text rendered so far, of total.
    void progress(int done, int total);
    void finished();
    void failed(const QString &message);

private:
    struct Worker;
    struct Part
    {
        std::vector<int> pieceChars;
        std::vector<std::vector<int16_t>> waiting; // blocks of audio after the parts before it
        bool done = false;
    };

    void startWorker();
    void giveNextPart(Worker &worker);
    // drain: read all it has written, room or not (a worker that has ended).
    void onOutput(Worker &worker, bool drain = false);
    void onWorkerEnded(Worker &worker);
    void take(Worker &worker, bool drain);
    void takeSamples(Worker &worker, std::vector<int16_t> &&samples);
    void writeFinishedParts();
    bool allWritten() const;
    // Pauses reading while the file's queue is full, until it has room again.
    void waitForRoom();
    void resumeReading();
    // Reads only the due part's worker while too much audio waits.
    void balanceReading();
    bool isRead(const Worker &worker) const;
    void checkProgress();
    void fail(const QString &message);
    void stopWorkers();

    Workers m_config;
    UtteranceText m_text;
    int m_pieceChars;
    SpFileStream &m_output;
    std::unique_ptr<RenderPlan> m_plan;
    std::vector<Part> m_parts; // those handed out so far
    std::vector<std::unique_ptr<Worker>> m_workers;
    QTimer *m_watch = nullptr;
    int m_head = 0; // the first part not yet wholly written
    int m_sampleRate = 0;
    int m_charsDone = 0;
    qint64 m_waitingSamples = 0;
    bool m_over = false;
    bool m_paused = false; // reading waits for room in the file
};
