/*
 * Maps a PCM stream format number to its sample rate, sample size and channel count.
 */
#include "platform/speech/PcmFormat.h"

#include "platform/speech/SpeechError.h"

#include <QString>

namespace {

constexpr int kRates[] = {8000, 11025, 12000, 16000, 22050, 24000, 32000, 44100, 48000};

} // namespace

PcmFormat pcmFormatOfType(int type)
{
    if (type < 4 || type > 39)
        throw SpeechError(
            QStringLiteral("Audio format %1 is not a PCM format from 4 to 39.").arg(type).toStdString());
    // Each rate has four numbers: 8-bit mono, 8-bit stereo, 16-bit mono, 16-bit stereo. So type 39
    // gives rate 48000, 16-bit, stereo.
    const int variant = (type - 4) % 4;
    return PcmFormat{kRates[(type - 4) / 4], variant < 2 ? 8 : 16, variant % 2 ? 2 : 1};
}
