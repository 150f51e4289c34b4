#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// The mouth shapes (SAPI viseme numbers) that follow the loudness of a neural voice's audio,
// which comes without phonemes: silence closed (0), quiet speech half open (4, "eh"),
// loud speech wide open (2, "aa"). Pure: any thread.
namespace LoudnessMouth {

constexpr int Closed = 0;
constexpr int HalfOpen = 4;
constexpr int Open = 2;

struct Change
{
    std::size_t sample; // where the mouth changes, from the first sample given
    int viseme;
};

// One shape per window of `window` samples by its RMS level, a change reported only where
// the shape differs from the one before (`previous` for the first window).
std::vector<Change> follow(const int16_t *samples, std::size_t count, std::size_t window, int previous);

} // namespace LoudnessMouth
