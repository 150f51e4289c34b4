#pragma once

#include "platform/speech/PcmFormat.h"

#include <QString>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <soxr.h>
#include <thread>
#include <vector>

// One open WAV file and the thread that converts and writes into it. The engine hands
// it audio through write(), which never waits for the disk; a renderer asks for room
// first and is called back once the queue has drained, so the engine's thread stays
// free for live speech while a slow disk catches up. Shared (std::shared_ptr) between
// the SpFileStream that opened it and the renderings that write into it: it lives as
// long as either, and a write after close() is refused, never lost in freed memory.
// Its thread holds it too, until close(), which SpFileStream always calls.
// Files that outgrow 4 GiB are written as RF64; smaller ones stay plain WAV.
// Thread-safe.
class WavWriter
{
public:
    // Creates the file. Throws SpeechError.
    static std::shared_ptr<WavWriter> create(const QString &path, PcmFormat format);
    ~WavWriter();
    WavWriter(const WavWriter &) = delete;
    WavWriter &operator=(const WavWriter &) = delete;

    // Queues 16-bit mono samples at inputRate. Throws SpeechError when an earlier write
    // failed or the file has been closed.
    void write(const int16_t *samples, std::size_t count, int inputRate);
    // The same, taking the caller's buffer instead of copying it.
    void write(std::vector<int16_t> &&samples, int inputRate);
    // True when there is room for more now. Otherwise false, and `resume` is called
    // once, on the writing thread, when there is room again (or the file failed or closed).
    bool hasRoomOrNotify(std::function<void()> resume);
    // Writes what is queued and finishes the header. Throws SpeechError.
    void close();
    bool isClosed() const;

    // For tests: holds the writing thread, as a disk that does not answer would.
    void holdWriting(bool hold);

private:
    WavWriter(const QString &path, PcmFormat format);

    struct Block
    {
        std::vector<int16_t> samples;
        int rate;
    };
    // About 10 s of the engine's audio: the renderer waits beyond that.
    static constexpr std::size_t kRoomSamples = 220500;

    void run();
    void wakeWaiter(std::unique_lock<std::mutex> &lock);
    void convertAndStore(const int16_t *samples, std::size_t count, int inputRate);
    void resample(const int16_t *input, std::size_t count);
    void flushResampler();
    void store(const int16_t *mono, std::size_t frames);

    const QString m_path;
    const PcmFormat m_format;
    std::FILE *m_file = nullptr; // writing thread, then close()
    std::uint64_t m_dataBytes = 0;
    std::vector<char> m_bytes;
    soxr_t m_resampler = nullptr; // writing thread, then close()
    int m_resamplerInputRate = 0;
    std::vector<int16_t> m_resampled;

    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<Block> m_queue;
    std::size_t m_queuedSamples = 0;
    std::function<void()> m_waiter; // a renderer waiting for room
    bool m_closing = false;
    bool m_closed = false;
    bool m_held = false;
    std::exception_ptr m_failure;
    std::thread m_worker;
};
