#include "platform/speech/PlaybackEnd.h"

#include "platform/speech/AudioFeeder.h"

namespace {
// When the sink's position stops moving although everything was handed over, the end
// has been heard. The first second of a new sink may stand still while it connects.
constexpr int kStuckAfterProgressMs = 600;
constexpr int kStuckAtStartMs = 4000;
} // namespace

bool PlaybackEnd::reached(const AudioFeeder &feeder, bool allMade)
{
    const std::int64_t played = feeder.sinkPlayedUSecs() * m_sampleRate / 1000000;
    if (played != m_lastPlayed) {
        m_lastPlayed = played;
        m_sinceProgress.start();
    }
    if (!allMade || feeder.samplesWritten() < feeder.samplesQueued())
        return false;
    if (played >= feeder.samplesQueued())
        return true;
    const int stuckLimit = played > 0 ? kStuckAfterProgressMs : kStuckAtStartMs;
    return m_sinceProgress.isValid() && m_sinceProgress.elapsed() > stuckLimit;
}
