#pragma once

#include <QObject>
#include <memory>

class QProcess;
class QSocketNotifier;

// A pipe for a child's standard output that this process reads itself instead of through
// QProcess's buffer, so each byte goes once from the pipe into the reader's own memory.
// The pipe is that child's alone (no other child inherits it), so it ends when the child
// and whatever the child handed its output to have ended. Thread of its event loop.
class ProcessOutputPipe : public QObject
{
    Q_OBJECT
public:
    explicit ProcessOutputPipe(QObject *parent = nullptr);
    ~ProcessOutputPipe() override;

    // False when the system gave no pipe (errno says why).
    bool isOpen() const { return m_readEnd >= 0; }

    // Starts the process with its standard output in this pipe; its other channels stay
    // as set on it. The process dies with the thread that calls this. Once, on an open pipe.
    void start(QProcess &process);

    // Reads up to size bytes into data: how many, 0 at the end of the output (or when the
    // pipe failed), below 0 when nothing is there now (readyRead() comes when there is).
    qint64 read(char *data, qint64 size);
    // Stops reading: the pipe is closed, and a child still writing into it is told so.
    void close();
    // While paused, readyRead() does not come; a child that fills the pipe then waits
    // in its write. Resuming brings readyRead() again if something is there.
    void setPaused(bool paused);

Q_SIGNALS:
    void readyRead();

private:
    int m_readEnd = -1;
    int m_writeEnd = -1; // until the child has its copy
    bool m_atEnd = false;
    std::unique_ptr<QSocketNotifier> m_notifier;
};
