#pragma once

#include "platform/speech/PcmFormat.h"

#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

enum SpeechStreamFileMode { SSFMCreateForWrite = 3 };

class WavWriter;

// A WAV file that the engine writes into. The engine hands over 16-bit mono PCM at
// its own rate; the stream converts it to the chosen format as it goes. After
// close() the file has a valid WAV header (RF64 once it outgrows 4 GiB). Failures
// throw SpeechError. UI thread; the engine writes through writer(), which stays valid
// (refusing writes once closed) however soon the stream is closed or destroyed.
class SpFileStream
{
public:
    SpFileStream();
    ~SpFileStream(); // closes an open file
    SpFileStream(const SpFileStream &) = delete;
    SpFileStream &operator=(const SpFileStream &) = delete;

    void setFormatType(int type);
    int formatType() const { return m_type; }
    void open(const QString &path, int mode = SSFMCreateForWrite);
    bool isOpen() const;
    // samples: mono, signed 16-bit, at inputRate (espeak-ng gives 22050).
    void write(const int16_t *samples, std::size_t count, int inputRate = 22050);
    // The same, taking the caller's buffer instead of copying it.
    void write(std::vector<int16_t> &&samples, int inputRate);
    void close();
    // The open file, for the engine's renderings; nullptr when closed.
    std::shared_ptr<WavWriter> writer() const { return m_writer; }

private:
    void checkWritable(int inputRate) const;

    int m_type = 22; // 22 kHz 16-bit mono
    std::shared_ptr<WavWriter> m_writer;
};
