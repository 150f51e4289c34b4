#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <memory>
#include <vector>

class AudioBuffer;
class PulsePlayback;

// Plays one utterance's buffer on the default output, on the audio thread (one thread
// for all voices, apart from the UI, so a busy window neither starves the sound nor
// waits for the sound server). Each output connects to the sound server afresh, so one
// that was restarted serves the next utterance. Reads the stream's played position into
// the buffer's clock and records in the buffer when the sound cannot go on. Created by
// AudioFeeder; every function runs on the audio thread.
class AudioOutput : public QObject
{
    Q_OBJECT
public:
    explicit AudioOutput(std::shared_ptr<AudioBuffer> buffer);
    ~AudioOutput() override;

    // The thread that all outputs live on; started on first use, ended at program exit.
    static QThread *thread();

    void open(bool suspended);
    void suspend();
    void resume();
    // Stops the sound and deletes this output.
    void close();

private:
    void tick();
    void fail(const QString &message);

    std::shared_ptr<AudioBuffer> m_buffer;
    std::unique_ptr<PulsePlayback> m_stream;
    std::vector<char> m_bytes; // on their way to the stream
    QTimer m_timer;
    bool m_suspended = false;
    bool m_failed = false;
    qint64 m_lastReading = -1;
    QElapsedTimer m_sinceMoved;
};
