#pragma once

#include "platform/speech/AudioBuffer.h"

#include <QObject>
#include <QString>
#include <QTimer>
#include <cstdint>
#include <memory>
#include <vector>

class AudioOutput;

// Plays one utterance's 16-bit mono PCM on the default output and says how much of it
// has been heard: the sink's played position is the clock that times the speech events.
// The sink lives on the audio thread and pulls from the buffer there, so neither its
// start-up nor a busy UI thread holds the other up. The feeder itself is used on the UI
// thread; buffer() may be appended to from any thread.
//
// States: idle -> start() -> running <-> suspended; stop() or destruction ends it; a
// failure (no device, a sound server that stopped) shows in failure().
class AudioFeeder : public QObject
{
    Q_OBJECT
public:
    explicit AudioFeeder(int sampleRate, QObject *parent = nullptr);
    ~AudioFeeder() override;

    // Opens the default output on the audio thread and returns at once.
    void start(bool suspended = false);
    // Empty while the sound can go on; else the reason it cannot, for the user.
    QString failure() const { return m_buffer->failure(); }

    void append(const std::vector<int16_t> &samples) { m_buffer->append(samples.data(), samples.size()); }
    const std::shared_ptr<AudioBuffer> &buffer() const { return m_buffer; }
    std::int64_t samplesQueued() const { return m_buffer->samplesQueued(); }   // given to append()
    std::int64_t samplesWritten() const { return m_buffer->samplesWritten(); } // handed to the sink
    std::int64_t samplesPlayed() const { return m_buffer->samplesPlayed(); }   // heard, by the smoothed clock
    std::int64_t sinkPlayedUSecs() const { return m_buffer->lastReadingUs(); } // the sink's own reading

    void suspend();
    void resume();
    bool isSuspended() const { return m_suspended; }
    void stop();

Q_SIGNALS:
    // Every few milliseconds while running and not suspended (UI thread).
    void ticked();
    void firstSamplesWritten();

private:
    std::shared_ptr<AudioBuffer> m_buffer;
    AudioOutput *m_output = nullptr; // on the audio thread; deletes itself on close
    bool m_suspended = false;
    bool m_sawFirstSamples = false;
    QTimer m_timer;
};
