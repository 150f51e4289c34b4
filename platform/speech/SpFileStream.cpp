/*
 * Holds at most one open WavWriter in the chosen PCM format and passes the engine's samples to it.
 * Before each write it checks that a file is open and the rate is positive. open() closes any
 * earlier file first. close() gives up the stream's share of the writer, which the engine's
 * renderings may still hold.
 */
#include "platform/speech/SpFileStream.h"

#include "platform/speech/SpeechError.h"
#include "platform/speech/WavWriter.h"

namespace {

[[noreturn]] void fail(const QString &message)
{
    throw SpeechError(message.toStdString());
}

} // namespace

SpFileStream::SpFileStream() = default;

SpFileStream::~SpFileStream()
{
    // Only SpeechError is caught here; whatever close() managed to write stays in the file.
    try {
        close();
    } catch (const SpeechError &) {
        // A destructor must not throw; the file keeps what could be written.
    }
}

void SpFileStream::setFormatType(int type)
{
    // The type goes through pcmFormatOfType before the open check, as open() later does with
    // m_type.
    pcmFormatOfType(type);
    if (isOpen())
        fail(QStringLiteral("The audio format cannot change while the file is open."));
    m_type = type;
}

void SpFileStream::open(const QString &path, int mode)
{
    if (mode != SSFMCreateForWrite)
        fail(QStringLiteral("The file \"%1\" can only be opened to be created (mode %2, not %3).")
                 .arg(path)
                 .arg(int(SSFMCreateForWrite))
                 .arg(mode));
    // An earlier file is finished before a new one starts. m_writer stays null until create()
    // returns, so a failing create leaves the stream closed.
    close();
    m_writer = WavWriter::create(path, pcmFormatOfType(m_type));
}

bool SpFileStream::isOpen() const
{
    return m_writer != nullptr;
}

void SpFileStream::write(const int16_t *samples, std::size_t count, int inputRate)
{
    checkWritable(inputRate);
    m_writer->write(samples, count, inputRate);
}

void SpFileStream::write(std::vector<int16_t> &&samples, int inputRate)
{
    checkWritable(inputRate);
    m_writer->write(std::move(samples), inputRate);
}

void SpFileStream::checkWritable(int inputRate) const
{
    if (!m_writer)
        fail(QStringLiteral("The audio file stream is not open."));
    if (inputRate <= 0)
        fail(QStringLiteral("The engine's audio has no sample rate."));
}

void SpFileStream::close()
{
    if (!m_writer)
        return;
    // m_writer is emptied before writer->close(), so the stream reads as closed even if that call
    // throws. The local copy keeps the writer alive for the call.
    const std::shared_ptr<WavWriter> writer = std::move(m_writer);
    writer->close();
}
