#pragma once

#include <QString>
#include <cstddef>
#include <cstdint>
#include <memory>

struct pa_context;
struct pa_stream;
struct pa_threaded_mainloop;

// One stream of 16-bit mono PCM to the sound server's default output, on a connection of its
// own: every stream connects afresh, so a sound server that was restarted since the last one
// is simply found again. The server's own thread does the talking; the functions may be
// called from any one thread and never wait long for the server.
class PulsePlayback
{
public:
    // Connects and opens the stream, started or paused; nothing, and the reason in *error,
    // when there is no server or it does not answer within a few seconds.
    static std::unique_ptr<PulsePlayback> open(int sampleRate, int bufferMs, bool paused, QString *error);
    ~PulsePlayback();
    PulsePlayback(const PulsePlayback &) = delete;
    PulsePlayback &operator=(const PulsePlayback &) = delete;

    // How many bytes the server takes now, and giving them.
    std::size_t writable();
    void write(const char *data, std::size_t bytes);
    void pause(bool paused);
    // How much of what was written has been played, in microseconds.
    std::int64_t playedUs();
    // The connection or the stream broke (the server ended, say).
    bool broken();

private:
    PulsePlayback() = default;
    bool waitUntilReady(bool (*ready)(PulsePlayback &), int timeoutMs);

    pa_threaded_mainloop *m_loop = nullptr;
    pa_context *m_context = nullptr;
    pa_stream *m_stream = nullptr;
    std::int64_t m_lastPlayedUs = 0;
};
