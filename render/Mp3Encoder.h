#pragma once

#include "platform/speech/SpFileStream.h"

#include <QString>
#include <stop_token>

struct Mp3Encoding
{
    bool cancelled = false; // stop was requested; the encoders were ended
    bool made = false;      // every encoder run succeeded and the MP3 holds all of the audio
    QString problem;        // why not made, when known: what the encoder said, or what is missing
};

// Encodes `wav`, a file this program's renderer wrote (PCM of `format` after its fixed
// header), into `mp3` with the encoder program (ffmpeg). Short audio takes one run,
// `ffmpeg -v error -y -i WAV MP3`. Longer audio is cut at pauses into up to `shares` parts
// that encoders make side by side (an MP3 encoder keeps one core busy, whatever the machine
// has) into hidden files beside `mp3`; one more run joins their frames into `mp3`. The parts
// and their list are removed on every path. The encoder's word is not taken for it: it may
// report a full disk and still exit 0, so a run that reports an error fails, and so does an
// MP3 shorter than the WAV. Blocks the caller; any thread; stop ends the encoders.
Mp3Encoding encodeMp3(const QString &encoder, const QString &wav, const PcmFormat &format, const QString &mp3,
                      int shares, std::stop_token stop = {});
