/*
 * Plays mono 16-bit PCM through PulseAudio on a threaded main loop. open creates the loop, context
 * and stream, each under the loop's lock, then starts the loop's thread and polls until first the
 * context and then the stream report ready. Every later call holds the lock for a few short
 * libpulse calls, because the loop's thread works on the same objects. A failure in open returns
 * null with the no-device message left in *error, and the destructor releases whatever was made.
 */
#include "platform/speech/PulsePlayback.h"

#include "platform/speech/AudioFailures.h"

#include <QDeadlineTimer>
#include <QThread>

#include <pulse/pulseaudio.h>

namespace {

// Applies to the context and then again to the stream, so open may wait about ten seconds in all.
constexpr int kConnectTimeoutMs = 5000;

// The loop's lock, for as long as it lives.
class Locked
{
public:
    explicit Locked(pa_threaded_mainloop *loop) : m_loop(loop) { pa_threaded_mainloop_lock(m_loop); }
    ~Locked() { pa_threaded_mainloop_unlock(m_loop); }
    Locked(const Locked &) = delete;
    Locked &operator=(const Locked &) = delete;

private:
    pa_threaded_mainloop *m_loop;
};

bool contextReady(pa_context *c)
{
    return pa_context_get_state(c) == PA_CONTEXT_READY;
}

bool contextOver(pa_context *c)
{
    return !PA_CONTEXT_IS_GOOD(pa_context_get_state(c));
}

bool streamOver(pa_stream *s)
{
    return !PA_STREAM_IS_GOOD(pa_stream_get_state(s));
}

QString noServer()
{
    return QString::fromLatin1(AudioFailures::NoDevice.english);
}

} // namespace

// Checks ready under the lock, then sleeps 2 ms without it so the loop's thread can move the
// states on. A failed context or stream ends the wait at once with false, as does the deadline.
bool PulsePlayback::waitUntilReady(bool (*ready)(PulsePlayback &), int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    for (;;) {
        {
            const Locked lock(m_loop);
            if (contextOver(m_context) || (m_stream && streamOver(m_stream)))
                return false;
            if (ready(*this))
                return true;
        }
        if (deadline.hasExpired())
            return false;
        QThread::msleep(2);
    }
}

std::unique_ptr<PulsePlayback> PulsePlayback::open(int sampleRate, int bufferMs, bool paused, QString *error)
{
    std::unique_ptr<PulsePlayback> p(new PulsePlayback);
    *error = noServer();
    p->m_loop = pa_threaded_mainloop_new();
    if (!p->m_loop)
        return nullptr;
    {
        const Locked lock(p->m_loop);
        p->m_context = pa_context_new(pa_threaded_mainloop_get_api(p->m_loop), "Talvaro");
        // Returning here destroys p, whose destructor releases what was created so far.
        if (!p->m_context || pa_context_connect(p->m_context, nullptr, PA_CONTEXT_NOFLAGS, nullptr) < 0)
            return nullptr;
    }
    if (pa_threaded_mainloop_start(p->m_loop) < 0)
        return nullptr;
    // The lambdas capture nothing, so they convert to the plain function pointer that
    // waitUntilReady takes.
    if (!p->waitUntilReady([](PulsePlayback &q) { return contextReady(q.m_context); }, kConnectTimeoutMs))
        return nullptr;
    {
        const Locked lock(p->m_loop);
        const pa_sample_spec spec{PA_SAMPLE_S16LE, uint32_t(sampleRate), 1};
        p->m_stream = pa_stream_new(p->m_context, "Speech", &spec, nullptr);
        if (!p->m_stream)
            return nullptr;
        pa_buffer_attr attr;
        // uint32_t(-1) leaves a field to the server's default.
        attr.maxlength = uint32_t(-1);
        // Target length as bytes of audio, e.g. 100 ms at 22050 Hz is 2205 frames of 2 bytes, 4410
        // bytes.
        attr.tlength = uint32_t(pa_usec_to_bytes(pa_usec_t(bufferMs) * 1000, &spec));
        // Plays as soon as there is sound, however short the utterance.
        attr.prebuf = uint32_t(pa_frame_size(&spec));
        attr.minreq = uint32_t(-1);
        attr.fragsize = uint32_t(-1);
        // ADJUST_LATENCY asks the server to fit its latency to tlength. START_CORKED opens the
        // stream paused when asked.
        const auto flags = pa_stream_flags_t(PA_STREAM_AUTO_TIMING_UPDATE | PA_STREAM_ADJUST_LATENCY |
                                             (paused ? PA_STREAM_START_CORKED : PA_STREAM_NOFLAGS));
        if (pa_stream_connect_playback(p->m_stream, nullptr, &attr, flags, nullptr, nullptr) < 0)
            return nullptr;
    }
    if (!p->waitUntilReady(
            [](PulsePlayback &q) { return pa_stream_get_state(q.m_stream) == PA_STREAM_READY; },
            kConnectTimeoutMs))
        return nullptr;
    error->clear();
    return p;
}

PulsePlayback::~PulsePlayback()
{
    // A null loop means open failed at its first step, so there is nothing to release.
    if (!m_loop)
        return;
    {
        const Locked lock(m_loop);
        // The stream is released before the context it belongs to, both under the lock, before the
        // loop is stopped.
        if (m_stream) {
            pa_stream_disconnect(m_stream);
            pa_stream_unref(m_stream);
        }
        if (m_context) {
            pa_context_disconnect(m_context);
            pa_context_unref(m_context);
        }
    }
    pa_threaded_mainloop_stop(m_loop);
    pa_threaded_mainloop_free(m_loop);
}

std::size_t PulsePlayback::writable()
{
    const Locked lock(m_loop);
    const std::size_t n = pa_stream_writable_size(m_stream);
    // libpulse returns (size_t)-1 on error; it is reported as nothing writable.
    return n == std::size_t(-1) ? 0 : n;
}

void PulsePlayback::write(const char *data, std::size_t bytes)
{
    const Locked lock(m_loop);
    pa_stream_write(m_stream, data, bytes, nullptr, 0, PA_SEEK_RELATIVE);
}

void PulsePlayback::pause(bool paused)
{
    const Locked lock(m_loop);
    // The cork request is not waited for; its operation reference is dropped at once.
    if (pa_operation *o = pa_stream_cork(m_stream, paused ? 1 : 0, nullptr, nullptr))
        pa_operation_unref(o);
}

std::int64_t PulsePlayback::playedUs()
{
    const Locked lock(m_loop);
    // A fresh reading each time: between the server's own updates the time would stand still
    // for a tenth of a second, and guessing ahead runs past what the server has yet to play.
    if (pa_operation *o = pa_stream_update_timing_info(m_stream, nullptr, nullptr))
        pa_operation_unref(o);
    // If no time can be read, the last value is reported again.
    pa_usec_t usec = 0;
    if (pa_stream_get_time(m_stream, &usec) == 0) {
        m_lastPlayedUs = std::int64_t(usec);
        // The time is as of the server's last timing answer, asked for a tick ago: while
        // it plays, the audio played since then counts too.
        const pa_timing_info *t = pa_stream_get_timing_info(m_stream);
        // E.g. a reading of 1,000,000 µs whose timestamp is 8 ms old reports 1,008,000 µs.
        if (t && t->playing && !pa_stream_is_corked(m_stream))
            m_lastPlayedUs += std::int64_t(pa_timeval_age(&t->timestamp));
    }
    return m_lastPlayedUs;
}

bool PulsePlayback::broken()
{
    const Locked lock(m_loop);
    // True once either has left its good states (failed or terminated).
    return contextOver(m_context) || streamOver(m_stream);
}
