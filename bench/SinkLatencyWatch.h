#pragma once

// What the sound server reports as a sink's latency (the audio it has taken in but not yet
// played), asked for every few milliseconds on a connection and a thread of its own, so each
// moment of a run can be set beside the latency reported then.

#include <pulse/pulseaudio.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class SinkLatencyWatch
{
public:
    explicit SinkLatencyWatch(std::string sink) : m_sink(std::move(sink))
    {
        m_thread = std::thread([this] { run(); });
    }
    ~SinkLatencyWatch()
    {
        m_stop = true;
        m_thread.join();
    }
    SinkLatencyWatch(const SinkLatencyWatch &) = delete;
    SinkLatencyWatch &operator=(const SinkLatencyWatch &) = delete;

    // The latency last reported at or before atNs (steady-clock nanoseconds), in
    // microseconds; -1 when none was.
    std::int64_t latencyUsAt(std::int64_t atNs) const
    {
        const std::lock_guard lock(m_mutex);
        auto it = std::upper_bound(m_readings.begin(), m_readings.end(), atNs,
                                   [](std::int64_t t, const Reading &r) { return t < r.atNs; });
        return it == m_readings.begin() ? -1 : std::prev(it)->latencyUs;
    }

private:
    struct Reading
    {
        std::int64_t atNs;
        std::int64_t latencyUs;
    };

    static std::int64_t nowNs()
    {
        return std::chrono::duration_cast<std::chrono::nanoseconds>(
                   std::chrono::steady_clock::now().time_since_epoch())
            .count();
    }

    // Runs the loop until `done` says the answer is in (or the connection has failed).
    template <typename Done> bool iterateUntil(pa_mainloop *loop, pa_context *context, Done done)
    {
        while (!done()) {
            if (!PA_CONTEXT_IS_GOOD(pa_context_get_state(context)) ||
                pa_mainloop_iterate(loop, 1, nullptr) < 0)
                return false;
        }
        return true;
    }

    void run()
    {
        pa_mainloop *loop = pa_mainloop_new();
        pa_context *context = pa_context_new(pa_mainloop_get_api(loop), "latency watch");
        if (context && pa_context_connect(context, nullptr, PA_CONTEXT_NOFLAGS, nullptr) >= 0 &&
            iterateUntil(loop, context, [&] { return pa_context_get_state(context) == PA_CONTEXT_READY; })) {
            while (!m_stop) {
                struct Answer
                {
                    bool done = false;
                    std::int64_t latencyUs = -1;
                } answer;
                const auto onInfo = [](pa_context *, const pa_sink_info *info, int eol, void *data) {
                    auto *a = static_cast<Answer *>(data);
                    if (eol)
                        a->done = true;
                    else if (info)
                        a->latencyUs = std::int64_t(info->latency);
                };
                pa_operation *o = pa_context_get_sink_info_by_name(context, m_sink.c_str(), onInfo, &answer);
                const bool ok = o && iterateUntil(loop, context, [&] { return answer.done; });
                if (o)
                    pa_operation_unref(o);
                if (!ok)
                    break;
                if (answer.latencyUs >= 0) {
                    const std::lock_guard lock(m_mutex);
                    m_readings.push_back({nowNs(), answer.latencyUs});
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
        }
        if (context) {
            pa_context_disconnect(context);
            pa_context_unref(context);
        }
        pa_mainloop_free(loop);
    }

    const std::string m_sink;
    std::thread m_thread;
    std::atomic<bool> m_stop{false};
    mutable std::mutex m_mutex;
    std::vector<Reading> m_readings;
};
