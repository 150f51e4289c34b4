#pragma once

#include <cstdint>

// Turns the sound server's played-position readings into a steady clock. Once sound
// has started it runs at a steady rate, while PulseAudio's readings stand still for
// hundreds of milliseconds and then jump, above all in a stream's first seconds. So the
// clock runs on the wall clock from the first moving reading, follows fresh readings
// slowly, takes large differences at once, and never passes the audio handed over so
// far (a starved stream is silent). Paused: it holds, and after resuming waits until
// the readings move again.
// Units: positions in microseconds of audio, `now` in nanoseconds of a monotonic clock.
// Not thread-safe: one owner (AudioFeeder, UI thread).
class PlaybackClock
{
public:
    // A reading taken at `now`, with the audio handed over so far (`limitUs`).
    void observe(std::int64_t readingUs, std::int64_t limitUs, std::int64_t nowNs);
    std::int64_t positionUs(std::int64_t nowNs) const;
    void freeze(std::int64_t nowNs);
    void thaw();

private:
    std::int64_t estimate(std::int64_t nowNs) const;
    void anchor(std::int64_t positionUs, std::int64_t nowNs);

    bool m_running = false;
    bool m_frozen = false;
    std::int64_t m_anchorUs = 0;
    std::int64_t m_anchorNs = 0;
    std::int64_t m_limitUs = 0;
    std::int64_t m_lastReadingUs = 0;
    std::int64_t m_lastChangeNs = 0;
    std::int64_t m_heldUs = 0; // the position while not running
};
