/*
 * Maps SAPI viseme numbers to microphone pictures through VisemeImageMap, tells which pictures
 * also close the eyes, and gives each picture its resource name.
 */
#include "speech/MicAnimation.h"

namespace MicAnimation {

int pictureForViseme(int viseme)
{
    // Negative or too-large visemes give the resting picture; viseme 7 gives picture 2 and viseme
    // 16 gives picture 8.
    if (viseme < 0 || viseme >= int(VisemeImageMap.size()))
        return RestingPicture;
    return VisemeImageMap[std::size_t(viseme)];
}

bool blinksWith(int picture)
{
    // True for 2, 8 and 14 within the picture range. A negative picture is never matched, because
    // its remainder is negative.
    return picture % 6 == 2;
}

const char *pictureName(int picture)
{
    static constexpr const char *names[PictureCount] = {
        "mic",          "mic_mouth_2",  "mic_mouth_3",  "mic_mouth_4",     "mic_mouth_5",
        "mic_mouth_6",  "mic_mouth_7",  "mic_mouth_8",  "mic_mouth_9",     "mic_mouth_10",
        "mic_mouth_11", "mic_mouth_12", "mic_mouth_13", "mic_eyes_narrow", "mic_eyes_closed"};
    // Index 1 is "mic_mouth_2", so the mouth names run one above their index. Out-of-range
    // pictures give "mic".
    return picture >= 0 && picture < PictureCount ? names[picture] : names[RestingPicture];
}

} // namespace MicAnimation
