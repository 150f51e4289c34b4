/*
 * Writes mono 16-bit speech into a WAV file on a worker thread. Callers queue sample blocks with
 * write(); the thread converts each block to the file's rate, channels and depth and appends it.
 * close() joins the thread and rewrites the header with the final length. One mutex guards the
 * queue, the failure and the hold and closing flags, and m_changed wakes the worker. A worker
 * failure is kept and rethrown to later write() calls and to close().
 */
#include "platform/speech/WavWriter.h"

#include "platform/speech/SpeechError.h"
#include "platform/speech/WavHeader.h"

#include <QFile>
#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

[[noreturn]] void fail(const QString &message)
{
    throw SpeechError(message.toStdString());
}

QString systemError()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

// The file at path, opened for writing and emptied. A file that is empty already is not
// truncated: ext4 writes a truncated file out whole when it is closed, on the closing
// thread's time, where an untruncated one is written out in the background as usual.
std::FILE *openEmptied(const QByteArray &path)
{
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0)
        return nullptr;
    struct stat info
    {
    };
    std::FILE *file = nullptr;
    // fdopen hands the descriptor to the FILE, so fclose closes it later; on any failure it is
    // closed here, with errno kept for systemError().
    if (::fstat(fd, &info) == 0 && (info.st_size == 0 || ::ftruncate(fd, 0) == 0))
        file = ::fdopen(fd, "wb");
    if (!file) {
        const int error = errno;
        ::close(fd);
        errno = error;
    }
    return file;
}

static_assert(std::endian::native == std::endian::little, "samples are written as they are in memory");

} // namespace

WavWriter::WavWriter(const QString &path, PcmFormat format) : m_path(path), m_format(format)
{
    // A file that cannot be opened or cannot take its placeholder header throws from the
    // constructor, before any thread exists.
    m_file = openEmptied(QFile::encodeName(path));
    const QByteArray header = wavHeader(m_format, 0);
    if (!m_file ||
        std::fwrite(header.constData(), 1, std::size_t(header.size()), m_file) != std::size_t(header.size()))
        fail(QStringLiteral("Cannot create the file \"%1\": %2").arg(path, systemError()));
}

std::shared_ptr<WavWriter> WavWriter::create(const QString &path, PcmFormat format)
{
    // The lambda holds a shared_ptr copy, which keeps the writer alive while run() is executing.
    std::shared_ptr<WavWriter> writer(new WavWriter(path, format));
    writer->m_worker = std::thread([writer] { writer->run(); });
    return writer;
}

WavWriter::~WavWriter()
{
    soxr_delete(m_resampler);
    // m_file is null once close() has closed it; otherwise the file is closed here with only its
    // placeholder header.
    if (m_file)
        std::fclose(m_file);
}

void WavWriter::write(const int16_t *samples, std::size_t count, int inputRate)
{
    if (count == 0)
        write(std::vector<int16_t>{}, inputRate); // still reports an earlier failure
    else
        write(std::vector<int16_t>(samples, samples + count), inputRate);
}

void WavWriter::write(std::vector<int16_t> &&samples, int inputRate)
{
    std::unique_lock lock(m_mutex);
    // A failure stays set, so every later write rethrows it, not just the first.
    if (m_failure)
        std::rethrow_exception(m_failure);
    if (m_closing)
        fail(QStringLiteral("The audio file \"%1\" was closed before all of the speech was written.")
                 .arg(m_path));
    if (samples.empty())
        return;
    m_queuedSamples += samples.size();
    m_queue.push_back(Block{std::move(samples), inputRate});
    lock.unlock();
    m_changed.notify_all();
}

bool WavWriter::hasRoomOrNotify(std::function<void()> resume)
{
    const std::lock_guard lock(m_mutex);
    // The answer is also true after a failure or close, when the queue will not drain normally.
    // Otherwise resume replaces any earlier waiter, and the worker calls it once room appears.
    if (m_queuedSamples < kRoomSamples || m_failure || m_closing)
        return true;
    m_waiter = std::move(resume);
    return false;
}

void WavWriter::holdWriting(bool hold)
{
    {
        const std::lock_guard lock(m_mutex);
        // A held writer still queues blocks, but the worker does not write them until it is
        // released; close() lifts the hold.
        m_held = hold;
    }
    m_changed.notify_all();
}

bool WavWriter::isClosed() const
{
    const std::lock_guard lock(m_mutex);
    return m_closed;
}

void WavWriter::close()
{
    std::unique_lock lock(m_mutex);
    if (m_closing)
        return;
    // Set before the join so the worker drains the queue and returns; a second close() returns at
    // once without an error.
    m_closing = true;
    m_held = false;
    wakeWaiter(lock);
    lock.unlock();
    m_changed.notify_all();
    // The worker empties the queue before it returns, so after the join every block has been
    // stored or dropped by a failure.
    m_worker.join();
    lock.lock();
    m_closed = true;
    // A failure leaves the file open with its placeholder header, and the destructor closes it.
    if (m_failure)
        std::rethrow_exception(m_failure);
    lock.unlock();
    flushResampler();
    // The header now that the length is known: RF64 only when the file needs it.
    const QByteArray header = wavHeader(m_format, m_dataBytes);
    // An odd data length gets one pad byte, matching the padded RIFF size; e.g. 8-bit mono audio
    // of 1001 samples writes 1002 bytes after the header.
    const bool padded = (m_dataBytes & 1) == 0 || std::fputc(0, m_file) != EOF;
    const bool written =
        padded && std::fseek(m_file, 0, SEEK_SET) == 0 &&
        std::fwrite(header.constData(), 1, std::size_t(header.size()), m_file) == std::size_t(header.size());
    // m_file is cleared before any failure so the destructor does not close the file twice.
    std::FILE *file = m_file;
    m_file = nullptr;
    if (std::fclose(file) != 0 || !written)
        fail(QStringLiteral("Cannot finish the file \"%1\": %2").arg(m_path, systemError()));
}

// Calls a waiting renderer back, outside the lock.
void WavWriter::wakeWaiter(std::unique_lock<std::mutex> &lock)
{
    // The waiter is cleared first, so a new waiter that the callback installs is kept.
    std::function<void()> waiter = std::move(m_waiter);
    m_waiter = nullptr;
    if (!waiter)
        return;
    lock.unlock();
    waiter();
    lock.lock();
}

void WavWriter::run()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        // Runs until close(), even after a failure: the thread owns the writer till then.
        m_changed.wait(lock, [&] { return !m_held && (!m_queue.empty() || m_closing); });
        // The queue is empty here only when closing, so pending blocks are written before the
        // thread exits.
        if (m_queue.empty())
            return;
        Block block = std::move(m_queue.front());
        m_queue.pop_front();
        lock.unlock();
        std::exception_ptr failure;
        try {
            convertAndStore(block.samples.data(), block.samples.size(), block.rate);
        } catch (...) {
            failure = std::current_exception();
        }
        lock.lock();
        m_queuedSamples -= block.samples.size();
        if (failure) {
            m_failure = failure;
            // After a failure the rest of the queue is discarded, and write() rethrows from then
            // on.
            m_queue.clear();
            m_queuedSamples = 0;
        }
        // The renderer is resumed once the backlog falls under kRoomSamples or writing has failed,
        // at most once per hasRoomOrNotify().
        if (m_queuedSamples < kRoomSamples || m_failure)
            wakeWaiter(lock);
    }
}

void WavWriter::store(const int16_t *mono, std::size_t frames)
{
    const int channels = m_format.channels;
    // e.g. 100 frames in stereo 16-bit make 100 × 2 × 2 = 400 bytes.
    const std::size_t bytes = frames * std::size_t(channels) * std::size_t(m_format.bitsPerSample / 8);
    const void *data = mono; // 16-bit mono: already as the file holds it
    if (m_format.bitsPerSample == 8) {
        m_bytes.resize(bytes);
        auto *out = reinterpret_cast<std::uint8_t *>(m_bytes.data());
        for (std::size_t i = 0; i < frames; ++i) {
            // This keeps the high byte and adds 128: -32768 becomes 0, 0 becomes 128, and 32767
            // becomes 255.
            const auto v = std::uint8_t((mono[i] >> 8) + 128); // 8-bit WAV is unsigned
            for (int c = 0; c < channels; ++c)
                *out++ = v;
        }
        data = m_bytes.data();
    } else if (channels == 2) {
        m_bytes.resize(bytes);
        auto *out = reinterpret_cast<int16_t *>(m_bytes.data());
        for (std::size_t i = 0; i < frames; ++i)
            out[2 * i] = out[2 * i + 1] = mono[i];
        data = m_bytes.data();
    }
    if (bytes > 0 && std::fwrite(data, 1, bytes, m_file) != bytes)
        fail(QStringLiteral("Cannot write to the file \"%1\": %2").arg(m_path, systemError()));
    m_dataBytes += bytes;
}

// Runs input (nullptr: the end) through the resampler into the file. A long block goes
// through in slices: the resampler keeps what it has not handed out in a buffer that it
// grows a step at a time, so minutes of audio in one call would be copied over and over.
void WavWriter::resample(const int16_t *input, std::size_t count)
{
    constexpr std::size_t kSliceSamples = 32768;
    const double ratio = double(m_format.sampleRate) / m_resamplerInputRate;
    // Output room for one full slice at the ratio, plus a margin; e.g. 22050 Hz to 44100 Hz gives
    // 65536 + 1024 samples.
    m_resampled.resize(std::size_t(double(kSliceSamples) * ratio) + 1024);
    std::size_t consumed = 0;
    do {
        const std::size_t slice = std::min(count - consumed, kSliceSamples);
        std::size_t used = 0;
        std::size_t made = 0;
        const soxr_error_t error = soxr_process(m_resampler, input ? input + consumed : nullptr, slice, &used,
                                                m_resampled.data(), m_resampled.size(), &made);
        if (error)
            fail(QStringLiteral("Cannot convert the audio for \"%1\": %2")
                     .arg(m_path, QString::fromUtf8(error)));
        consumed += used;
        store(m_resampled.data(), made);
        // A flush (null input, count 0) keeps calling soxr until it hands out nothing; input is
        // fed in slices until all of it is consumed.
        if (!input && made == 0)
            break;
    } while (consumed < count || !input);
}

void WavWriter::flushResampler()
{
    if (m_resampler)
        resample(nullptr, 0);
    soxr_delete(m_resampler);
    m_resampler = nullptr;
}

void WavWriter::convertAndStore(const int16_t *samples, std::size_t count, int inputRate)
{
    // A change of input rate flushes the old resampler, so its tail is written before samples at
    // the new rate.
    if (m_resampler && m_resamplerInputRate != inputRate)
        flushResampler();
    if (inputRate == m_format.sampleRate) {
        store(samples, count);
        return;
    }
    if (!m_resampler) {
        soxr_io_spec_t io = soxr_io_spec(SOXR_INT16_I, SOXR_INT16_I);
        io.flags |= SOXR_NO_DITHER; // silence stays digital silence
        const soxr_quality_spec_t quality = soxr_quality_spec(SOXR_HQ, 0);
        soxr_error_t error = nullptr;
        m_resampler = soxr_create(inputRate, m_format.sampleRate, 1, &error, &io, &quality, nullptr);
        if (error)
            fail(QStringLiteral("Cannot convert the audio for \"%1\": %2")
                     .arg(m_path, QString::fromUtf8(error)));
        m_resamplerInputRate = inputRate;
    }
    resample(samples, count);
}
