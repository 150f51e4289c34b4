#pragma once

#include <QElapsedTimer>
#include <QIODevice>
#include <QObject>
#include <QTimer>
#include <memory>

class AudioBuffer;
class QAudioSink;

// The buffer as the device a QAudioSink pulls from. More audio may come at any time,
// so it never reports its end.
class PcmSource : public QIODevice
{
    Q_OBJECT
public:
    explicit PcmSource(std::shared_ptr<AudioBuffer> buffer, QObject *parent = nullptr);
    bool isSequential() const override { return true; }
    bool atEnd() const override { return false; }
    qint64 bytesAvailable() const override;

protected:
    qint64 readData(char *data, qint64 maxSize) override;
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    std::shared_ptr<AudioBuffer> m_buffer;
};

// Plays one utterance's buffer on the default output, on the audio thread (one thread
// for all voices, apart from the UI, so a busy window neither starves the sound nor
// waits for the sound server). Reads the sink's played position into the buffer's clock
// and records in the buffer when the sound cannot go on. Created by AudioFeeder; every
// function runs on the audio thread.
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
    void checkState();
    void fail(const QString &message);

    std::shared_ptr<AudioBuffer> m_buffer;
    PcmSource m_source;
    std::unique_ptr<QAudioSink> m_sink;
    QTimer m_timer;
    bool m_suspended = false;
    bool m_failed = false;
    qint64 m_lastReading = -1;
    QElapsedTimer m_sinceMoved;
};
