#pragma once

#include <QByteArray>
#include <QFile>
#include <cstdint>
#include <sys/uio.h>
#include <unistd.h>

// The speech process's end of its pipes to the process that started it (a rendering's
// worker, a neural voice's host): orders read from standard input, AudioWire messages
// written to `output`. Straight to the descriptors: a buffer on the way would hold the
// audio back. One thread.
class WorkerChannel
{
public:
    // Thrown when the input ends (the starter has no more work, or has gone) or the
    // output is closed (the starter has gone).
    struct Ended
    {
    };

    explicit WorkerChannel(int output = STDOUT_FILENO);

    void read(char *data, qint64 size);
    int32_t readInt();
    float readFloat();
    // A length and that many bytes; throws SpeechError with `damaged` beyond `largest`.
    QByteArray readBytes(int32_t largest, const char *damaged);

    void write(const QByteArray &bytes);
    // write() for a last word: a starter that has gone is no error then.
    void writeIfOpen(const QByteArray &bytes);
    // Samples in blocks of at most AudioWire::MaxBlockSamples, each with its header in one
    // write, without gathering them first.
    void writeSamples(const int16_t *samples, std::size_t count);

private:
    void send(iovec *pieces, int count);

    QFile m_in;
    int m_out;
};
