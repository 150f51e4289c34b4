#include "platform/neural/LoudnessMouth.h"

#include <algorithm>
#include <cmath>

namespace LoudnessMouth {

namespace {

// RMS levels (of full scale 32768): below the first the mouth is closed, from the second
// wide open. Speech at a normal level lies around 0.1 RMS.
constexpr double kSpeaking = 0.01;
constexpr double kLoud = 0.08;

} // namespace

std::vector<Change> follow(const int16_t *samples, std::size_t count, std::size_t window, int previous)
{
    std::vector<Change> changes;
    window = std::max<std::size_t>(window, 1);
    for (std::size_t start = 0; start < count; start += window) {
        const std::size_t end = std::min(count, start + window);
        double sum = 0;
        for (std::size_t i = start; i < end; ++i)
            sum += double(samples[i]) * double(samples[i]);
        const double rms = std::sqrt(sum / double(end - start)) / 32768.0;
        const int viseme = rms < kSpeaking ? Closed : rms < kLoud ? HalfOpen : Open;
        if (viseme != previous)
            changes.push_back({start, viseme});
        previous = viseme;
    }
    return changes;
}

} // namespace LoudnessMouth
