/*
 * Extrapolates a playback position at real rate from an anchor (a position at a wall time). The
 * position is capped at the audio handed over and nudged toward fresh sink readings. freeze()
 * stores the position in m_heldUs and stops the clock. After thaw(), the first reading that moves
 * restarts it, never behind the held position.
 */
#include "platform/speech/PlaybackClock.h"

#include <algorithm>
#include <cstdlib>

namespace {
constexpr std::int64_t kSnapUs = 200000;     // larger differences are real, not jitter
constexpr std::int64_t kFreshNs = 150000000; // a reading that moved this recently is trusted
constexpr double kFollow = 0.004;            // per reading (every ~5 ms): follows within about a second
} // namespace

std::int64_t PlaybackClock::estimate(std::int64_t nowNs) const
{
    // For example, anchored at 1,000,000 µs at time 0, the clock gives 1,005,000 µs at 5,000,000
    // ns, unless the limit is lower.
    return std::min(m_anchorUs + (nowNs - m_anchorNs) / 1000, m_limitUs);
}

void PlaybackClock::anchor(std::int64_t positionUs, std::int64_t nowNs)
{
    m_anchorUs = positionUs;
    m_anchorNs = nowNs;
}

void PlaybackClock::observe(std::int64_t readingUs, std::int64_t limitUs, std::int64_t nowNs)
{
    if (m_frozen)
        return;
    m_limitUs = limitUs;
    const bool moved = readingUs != m_lastReadingUs;
    if (moved) {
        m_lastReadingUs = readingUs;
        m_lastChangeNs = nowNs;
    }
    if (!m_running) {
        if (moved) {
            m_running = true;
            anchor(std::max(readingUs, m_heldUs), nowNs);
        }
        return;
    }
    const std::int64_t now = estimate(nowNs);
    // Re-anchoring at the limit keeps the starved time from counting once audio arrives.
    if (now == m_limitUs) // starved: resume from here when more audio comes
        anchor(now, nowNs);
    // A reading that has not moved lately may be a stalled sink, so it is not used to correct the
    // clock.
    if (nowNs - m_lastChangeNs > kFreshNs)
        return;
    // Small errors move the anchor by 0.4 %. An error of 10,000 µs shifts it by 40 µs.
    const std::int64_t error = std::min(readingUs, m_limitUs) - now;
    if (std::abs(error) > kSnapUs)
        anchor(std::min(readingUs, m_limitUs), nowNs);
    else
        m_anchorUs += std::int64_t(double(error) * kFollow);
}

std::int64_t PlaybackClock::positionUs(std::int64_t nowNs) const
{
    if (!m_running || m_frozen)
        return m_heldUs;
    // Never earlier than the held position, so a resume does not step back.
    return std::max(m_heldUs, estimate(nowNs));
}

void PlaybackClock::freeze(std::int64_t nowNs)
{
    m_heldUs = positionUs(nowNs);
    m_frozen = true;
    m_running = false;
}

void PlaybackClock::thaw()
{
    m_frozen = false;
}
