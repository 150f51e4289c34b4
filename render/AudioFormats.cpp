/*
 * Nine rates times four shapes make the 36 captions, with the rate outermost, so index 4 is "11kHz
 * 8Bit Mono".
 */
#include "render/AudioFormats.h"

namespace AudioFormats {

const QStringList &captions()
{
    static const QStringList list = [] {
        QStringList out;
        for (const char *rate : {"8", "11", "12", "16", "22", "24", "32", "44", "48"})
            for (const char *shape : {"8Bit Mono", "8Bit Stereo", "16Bit Mono", "16Bit Stereo"})
                out.append(QStringLiteral("%1kHz %2").arg(QLatin1String(rate), QLatin1String(shape)));
        return out;
    }();
    return list;
}

int HangiSesFormati(int index)
{
    // Example: index 34 gives 38, while index 35, the last caption, falls outside 0..34 and gives
    // 39, as -1 does.
    return index >= 0 && index <= 34 ? 4 + index : 39;
}

} // namespace AudioFormats
