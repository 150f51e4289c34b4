/*
 * All libespeak-ng work runs on one worker thread. The constructor starts it and blocks until
 * run() has made the synthesizer and recorded readiness, rate and voices. post() queues jobs under
 * the mutex, and run() takes them one at a time in posting order until the destructor sets
 * m_stopping.
 */
#include "platform/speech/EspeakEngine.h"

#include <QtGlobal>
#include <exception>
#include <future>

EspeakEngine::EspeakEngine()
{
    std::promise<void> started;
    std::future<void> ready = started.get_future();
    // `started` lives on this stack frame; the wait below keeps it alive until run() has set it.
    m_worker = std::thread([this, &started] { run(started); });
    ready.wait();
}

EspeakEngine::~EspeakEngine()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
        // Queued jobs are dropped here; join() still waits for a job already running.
        m_jobs.clear();
    }
    m_wake.notify_all();
    m_worker.join();
}

void EspeakEngine::post(Job job)
{
    {
        std::lock_guard lock(m_mutex);
        // Jobs posted once stopping has begun are discarded without notice.
        if (m_stopping)
            return;
        m_jobs.push_back(std::move(job));
    }
    m_wake.notify_one();
}

void EspeakEngine::run(std::promise<void> &started)
{
    EspeakSynthesizer synthesizer;
    m_ready = synthesizer.isReady();
    m_sampleRate = synthesizer.sampleRate();
    if (m_ready)
        m_voices = listEspeakVoices();
    started.set_value();

    for (;;) {
        Job job;
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [this] { return m_stopping || !m_jobs.empty(); });
            // Stopping takes precedence over waiting jobs, which the destructor has already
            // cleared.
            if (m_stopping)
                return;
            job = std::move(m_jobs.front());
            m_jobs.pop_front();
        }
        try {
            job(synthesizer);
        } catch (const std::exception &e) {
            // A job reports its own failures; one that escapes must not take the worker down.
            qWarning("speech engine job failed: %s", e.what());
        }
    }
}
