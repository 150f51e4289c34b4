#pragma once

#include "support/LocalHttpServer.h"

#include <condition_variable>
#include <mutex>

// A server that takes every request and never answers while it lives: requests to it end
// only by their own time-outs (or by being cancelled).
class SilentServer
{
public:
    SilentServer()
    {
        const auto hold = [this](const httplib::Request &, httplib::Response &) {
            std::unique_lock lock(m_mutex);
            ++m_held;
            m_released.wait(lock, [this] { return m_stop; });
        };
        m_server.server().Get(".*", hold);
        m_server.server().Post(".*", hold);
        m_server.start();
    }
    ~SilentServer()
    {
        {
            std::lock_guard lock(m_mutex);
            m_stop = true;
        }
        m_released.notify_all();
    }
    SilentServer(const SilentServer &) = delete;
    SilentServer &operator=(const SilentServer &) = delete;

    // "http://127.0.0.1:PORT", no slash at the end.
    QString baseUrl() const { return m_server.baseUrl(); }
    // How many requests are being held.
    int held() const
    {
        std::lock_guard lock(m_mutex);
        return m_held;
    }

private:
    LocalHttpServer m_server; // stopped last, once every held request is let go
    mutable std::mutex m_mutex;
    std::condition_variable m_released;
    bool m_stop = false;
    int m_held = 0;
};
