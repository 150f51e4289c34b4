#pragma once

#include "platform/speech/SpFileStream.h"

#include <QByteArray>
#include <cstdint>

// The header of a PCM WAV file holding dataBytes of audio: a plain RIFF WAVE while the
// sizes fit 32 bits, RF64 (with its ds64 chunk in the place the plain file keeps free
// as a JUNK chunk) beyond, so a file is written once and only its header changes.
constexpr int kWavHeaderBytes = 80;
QByteArray wavHeader(const PcmFormat &format, std::uint64_t dataBytes);
