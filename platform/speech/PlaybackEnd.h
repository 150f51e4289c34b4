#pragma once

#include <QElapsedTimer>
#include <cstdint>

class AudioFeeder;

// Tells when the last sound of an utterance has been heard: by the sink's own reading
// rather than the smoothed clock, so the last sound is not cut off; or when that reading
// has stood still for a while with everything handed over (a sink that no longer moves
// has played what it had). UI thread, with the feeder it is asked about.
class PlaybackEnd
{
public:
    explicit PlaybackEnd(int sampleRate) : m_sampleRate(sampleRate) {}

    // A resumed sink may need a moment before its position moves again.
    void resumed() { m_sinceProgress.start(); }
    // allMade: no more audio will be appended.
    bool reached(const AudioFeeder &feeder, bool allMade);

private:
    int m_sampleRate;
    std::int64_t m_lastPlayed = -1;
    QElapsedTimer m_sinceProgress;
};
