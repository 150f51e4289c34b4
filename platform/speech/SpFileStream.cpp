#include "platform/speech/SpFileStream.h"

#include "platform/speech/SpeechError.h"

#include <QFile>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <sndfile.h>
#include <soxr.h>
#include <thread>
#include <vector>

namespace {

constexpr int kRates[] = {8000, 11025, 12000, 16000, 22050, 24000, 32000, 44100, 48000};

[[noreturn]] void fail(const QString &message)
{
    throw SpeechError(message.toStdString());
}

} // namespace

PcmFormat pcmFormatOfType(int type)
{
    if (type < 4 || type > 39)
        fail(QStringLiteral("Audio format %1 is not a PCM format from 4 to 39.").arg(type));
    const int variant = (type - 4) % 4;
    return PcmFormat{kRates[(type - 4) / 4], variant < 2 ? 8 : 16, variant % 2 ? 2 : 1};
}

// The open file and, when the rates differ, the resampler in front of it. Converting
// and writing run on a thread of the stream's own, so that the engine goes on
// synthesizing meanwhile: resampling costs about a third of the engine's time.
struct SpFileStream::Writer
{
    struct Block
    {
        std::vector<int16_t> samples;
        int rate;
    };
    static constexpr std::size_t kMaxQueued = 64; // blocks of the engine's ~0.2 s

    QString path;
    PcmFormat format;
    SNDFILE *file = nullptr;
    soxr_t resampler = nullptr;
    int resamplerInputRate = 0;
    std::vector<int16_t> resampled;
    std::vector<int16_t> interleaved;

    std::mutex mutex;
    std::condition_variable changed;
    std::deque<Block> queue;
    bool closing = false;
    std::exception_ptr failure;
    std::thread worker;

    ~Writer()
    {
        stopWorker();
        soxr_delete(resampler);
        if (file)
            sf_close(file);
    }

    void startWorker()
    {
        worker = std::thread([this] { run(); });
    }

    void stopWorker()
    {
        {
            const std::lock_guard lock(mutex);
            closing = true;
        }
        changed.notify_all();
        if (worker.joinable())
            worker.join();
    }

    // Hands samples to the worker; reports a failure of earlier samples.
    void post(const int16_t *samples, std::size_t count, int inputRate)
    {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return queue.size() < kMaxQueued || failure; });
        if (failure)
            std::rethrow_exception(failure);
        queue.push_back(Block{std::vector<int16_t>(samples, samples + count), inputRate});
        lock.unlock();
        changed.notify_all();
    }

    void run()
    {
        for (;;) {
            Block block;
            {
                std::unique_lock lock(mutex);
                changed.wait(lock, [&] { return !queue.empty() || closing; });
                if (queue.empty())
                    return;
                block = std::move(queue.front());
                queue.pop_front();
            }
            changed.notify_all();
            try {
                write(block.samples.data(), block.samples.size(), block.rate);
            } catch (...) {
                const std::lock_guard lock(mutex);
                failure = std::current_exception();
                queue.clear();
                changed.notify_all();
                return;
            }
        }
    }

    void store(const int16_t *mono, std::size_t frames)
    {
        const int16_t *data = mono;
        if (format.channels == 2) {
            interleaved.resize(frames * 2);
            for (std::size_t i = 0; i < frames; ++i)
                interleaved[2 * i] = interleaved[2 * i + 1] = mono[i];
            data = interleaved.data();
        }
        const auto frameCount = sf_count_t(frames);
        if (sf_writef_short(file, data, frameCount) != frameCount)
            fail(QStringLiteral("Cannot write to the file \"%1\": %2")
                     .arg(path, QString::fromUtf8(sf_strerror(file))));
    }

    // Runs input (nullptr: the end) through the resampler into the file.
    void resample(const int16_t *input, std::size_t count)
    {
        std::size_t consumed = 0;
        do {
            const double ratio = double(format.sampleRate) / resamplerInputRate;
            resampled.resize(std::size_t(double(count - consumed) * ratio) + 1024);
            std::size_t used = 0;
            std::size_t made = 0;
            const soxr_error_t error =
                soxr_process(resampler, input ? input + consumed : nullptr, count - consumed, &used,
                             resampled.data(), resampled.size(), &made);
            if (error)
                fail(QStringLiteral("Cannot convert the audio for \"%1\": %2")
                         .arg(path, QString::fromUtf8(error)));
            consumed += used;
            store(resampled.data(), made);
            if (!input && made == 0)
                break;
        } while (consumed < count || !input);
    }

    void flushResampler()
    {
        if (resampler)
            resample(nullptr, 0);
        soxr_delete(resampler);
        resampler = nullptr;
    }

    void write(const int16_t *samples, std::size_t count, int inputRate)
    {
        if (inputRate == format.sampleRate && !resampler) {
            store(samples, count);
            return;
        }
        if (resampler && resamplerInputRate != inputRate)
            flushResampler();
        if (inputRate == format.sampleRate) {
            store(samples, count);
            return;
        }
        if (!resampler) {
            const soxr_io_spec_t io = soxr_io_spec(SOXR_INT16_I, SOXR_INT16_I);
            soxr_io_spec_t quiet = io;
            quiet.flags |= SOXR_NO_DITHER; // silence stays digital silence
            const soxr_quality_spec_t quality = soxr_quality_spec(SOXR_HQ, 0);
            soxr_error_t error = nullptr;
            resampler = soxr_create(inputRate, format.sampleRate, 1, &error, &quiet, &quality, nullptr);
            if (error)
                fail(QStringLiteral("Cannot convert the audio for \"%1\": %2")
                         .arg(path, QString::fromUtf8(error)));
            resamplerInputRate = inputRate;
        }
        resample(samples, count);
    }

    void finish()
    {
        stopWorker();
        if (failure)
            std::rethrow_exception(failure);
        flushResampler();
        SNDFILE *closing = file;
        file = nullptr;
        if (sf_close(closing) != 0)
            fail(QStringLiteral("Cannot finish the file \"%1\".").arg(path));
    }
};

SpFileStream::SpFileStream() = default;

SpFileStream::~SpFileStream()
{
    try {
        close();
    } catch (const SpeechError &) {
        // A destructor must not throw; the file keeps what could be written.
    }
}

void SpFileStream::setFormatType(int type)
{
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
    close();
    auto writer = std::make_unique<Writer>();
    writer->path = path;
    writer->format = pcmFormatOfType(m_type);
    SF_INFO info{};
    info.samplerate = writer->format.sampleRate;
    info.channels = writer->format.channels;
    info.format = SF_FORMAT_WAV | (writer->format.bitsPerSample == 8 ? SF_FORMAT_PCM_U8 : SF_FORMAT_PCM_16);
    writer->file = sf_open(QFile::encodeName(path).constData(), SFM_WRITE, &info);
    if (!writer->file)
        fail(QStringLiteral("Cannot create the file \"%1\": %2")
                 .arg(path, QString::fromUtf8(sf_strerror(nullptr))));
    writer->startWorker();
    m_writer = std::move(writer);
}

bool SpFileStream::isOpen() const
{
    return m_writer != nullptr;
}

void SpFileStream::write(const int16_t *samples, std::size_t count, int inputRate)
{
    if (!m_writer)
        fail(QStringLiteral("The audio file stream is not open."));
    if (inputRate <= 0)
        fail(QStringLiteral("The engine's audio has no sample rate."));
    if (count > 0)
        m_writer->post(samples, count, inputRate);
}

void SpFileStream::close()
{
    if (!m_writer)
        return;
    const std::unique_ptr<Writer> writer = std::move(m_writer);
    writer->finish();
}
