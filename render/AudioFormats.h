#pragma once

#include <QStringList>

// The 36 PCM formats a Classic tab can render, as the "Audio Format:" list shows them.
namespace AudioFormats {

// "8kHz 8Bit Mono" ... "48kHz 16Bit Stereo", in the order of the stream format numbers.
const QStringList &captions();
// The list's item when nothing is stored: "48kHz 16Bit Mono".
constexpr int DefaultIndex = 34;
// HangiSesFormati ("which audio format"): the stream format number of a list index: 4 + index for 0..34, 39
// for anything else.
int HangiSesFormati(int index);

} // namespace AudioFormats
