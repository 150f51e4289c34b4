#pragma once

// SAPI's PCM stream format numbers 4 (8 kHz 8-bit mono) to 39 (48 kHz 16-bit stereo).
struct PcmFormat
{
    int sampleRate = 0;    // 8000, 11025, 12000, 16000, 22050, 24000, 32000, 44100, 48000
    int bitsPerSample = 0; // 8 (unsigned) or 16 (signed)
    int channels = 0;      // 1 or 2
};
// Throws SpeechError for a type outside 4..39.
PcmFormat pcmFormatOfType(int type);
