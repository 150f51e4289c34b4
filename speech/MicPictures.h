#pragma once

#include <QPixmap>

// The talking microphone's 15 pictures (128 x 128, with transparency), drawn from
// vector sources at the screen's pixel density so they stay crisp on high-DPI screens.
namespace MicPictures {

inline constexpr int Size = 128;

// Picture `index` (0 .. 14) at device pixel ratio `dpr`; rasterized once per ratio.
// An index outside the list gives the whole figure.
const QPixmap &picture(int index, qreal dpr);
// Makes the speech pictures (":/speech/...") loadable; idempotent.
void registerResources();

} // namespace MicPictures
