#pragma once

#include "platform/speech/PlaybackClock.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>
#include <cstdint>
#include <memory>
#include <vector>

class QAudioSink;
class QIODevice;

// Plays 16-bit mono PCM through a QAudioSink (push mode) on the default output and says
// how much of it has been heard: the sink's played position is the clock that times the
// speech events. One feeder plays one utterance. UI thread only (the sink's thread).
//
// States: idle -> start() -> running <-> suspended; stop() or destruction ends it.
class AudioFeeder : public QObject
{
    Q_OBJECT
public:
    explicit AudioFeeder(int sampleRate, QObject *parent = nullptr);
    ~AudioFeeder() override;

    // Opens the default output. False, with errorString() set, when there is none that works.
    bool start();
    QString errorString() const { return m_error; }

    void append(const std::vector<int16_t> &samples);
    std::int64_t samplesQueued() const { return m_queued; }   // given to append()
    std::int64_t samplesWritten() const { return m_written; } // handed to the sink
    std::int64_t samplesPlayed() const;                       // heard so far, by the smoothed clock
    std::int64_t sinkPlayedUSecs() const;                     // the sink's own reading, for measurements

    void suspend();
    void resume();
    bool isSuspended() const { return m_suspended; }
    void stop();

Q_SIGNALS:
    // After every feeding round, every few milliseconds while running and not suspended.
    void ticked();
    void firstSamplesWritten();

private:
    void feed();

    int m_sampleRate;
    std::unique_ptr<QAudioSink> m_sink;
    QIODevice *m_device = nullptr; // owned by m_sink
    QByteArray m_pending;
    qsizetype m_pendingOffset = 0;
    std::int64_t m_queued = 0;
    std::int64_t m_written = 0;
    bool m_suspended = false;
    QString m_error;
    QTimer m_timer;
    QElapsedTimer m_wall;
    PlaybackClock m_clock;
};
