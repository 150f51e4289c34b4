#pragma once

#include <array>
#include <cstdint>

// Which microphone picture shows each of the 22 SAPI visemes, and the blink.
namespace MicAnimation {

inline constexpr int PictureCount = 15;
inline constexpr int RestingPicture = 0; // "mic": the whole figure
inline constexpr int EyesNarrowPicture = 13;
inline constexpr int EyesClosedPicture = 14;

// Indexed by viseme number 0 .. 21.
inline constexpr std::array<std::uint8_t, 22> VisemeImageMap = {0,  11, 11, 11, 10, 11, 9, 2, 13, 9, 12,
                                                                11, 9,  3,  6,  7,  8,  7, 5, 4,  7, 9};

// The picture for a viseme; numbers outside the table show the resting figure.
int pictureForViseme(int viseme);
// Pictures 2 and 8 (the rounded "w" and "sh" mouths) close the eyes as well.
bool blinksWith(int picture);
// The resource name of a picture: "mic", "mic_mouth_2" .. "mic_mouth_13",
// "mic_eyes_narrow", "mic_eyes_closed".
const char *pictureName(int picture);

} // namespace MicAnimation
