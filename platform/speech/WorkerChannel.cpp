/*
 * Handles the speech process's side of the pipes. read() loops until exactly the asked number of
 * bytes has come, and readInt, readFloat and readBytes are built on it. Every write goes out
 * through send(), which passes iovec pieces to writeFully on the output descriptor. Both
 * directions end the same way, by throwing Ended, so a caller's loop needs one catch for input
 * that has ended and for a starter that has gone.
 */
#include "platform/speech/WorkerChannel.h"

#include "platform/WriteFully.h"
#include "platform/speech/AudioWire.h"
#include "platform/speech/SpeechError.h"

#include <algorithm>

WorkerChannel::WorkerChannel(int output) : m_out(output)
{
    // The descriptor itself, read as the orders come.
    m_in.open(STDIN_FILENO, QIODevice::ReadOnly | QIODevice::Unbuffered);
}

void WorkerChannel::read(char *data, qint64 size)
{
    // A pipe may hand over fewer bytes than asked for, so the loop keeps reading until size is
    // reached; end of input (0) and a read error (-1) both end the channel.
    while (size > 0) {
        const qint64 got = m_in.read(data, size);
        if (got <= 0)
            throw Ended{};
        data += got;
        size -= got;
    }
}

int32_t WorkerChannel::readInt()
{
    int32_t value = 0;
    read(reinterpret_cast<char *>(&value), sizeof value);
    return value;
}

float WorkerChannel::readFloat()
{
    float value = 0;
    read(reinterpret_cast<char *>(&value), sizeof value);
    return value;
}

QByteArray WorkerChannel::readBytes(int32_t largest, const char *damaged)
{
    const int32_t size = readInt();
    // A negative length is refused, and so is one beyond largest, before any memory is taken for
    // it.
    if (size < 0 || size > largest)
        throw SpeechError(damaged);
    QByteArray bytes(size, Qt::Uninitialized);
    read(bytes.data(), size);
    return bytes;
}

void WorkerChannel::write(const QByteArray &bytes)
{
    iovec piece{const_cast<char *>(bytes.constData()), std::size_t(bytes.size())};
    send(&piece, 1);
}

void WorkerChannel::writeIfOpen(const QByteArray &bytes)
{
    try {
        write(bytes);
    } catch (const Ended &) {
    }
}

void WorkerChannel::writeSamples(const int16_t *samples, std::size_t count)
{
    // Example: two and a half blocks' worth of samples goes out as two full blocks and a half one,
    // each header sent with its samples in one gathered write.
    for (std::size_t at = 0; at < count; at += AudioWire::MaxBlockSamples) {
        const std::size_t block = std::min(count - at, std::size_t(AudioWire::MaxBlockSamples));
        int32_t header = AudioWire::samplesHeader(int(block));
        iovec pieces[] = {{&header, sizeof header},
                          {const_cast<int16_t *>(samples + at), block * sizeof(int16_t)}};
        send(pieces, 2);
    }
}

void WorkerChannel::send(iovec *pieces, int count)
{
    if (!writeFully(m_out, pieces, count))
        throw Ended{}; // the starter has gone
}
