#pragma once

#include "platform/speech/EspeakSynthesizer.h"
#include "platform/speech/EspeakVoiceList.h"

#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

// The one owner of libespeak-ng. A worker thread holds the library; every synthesis,
// live or into a file, is a job run there, one after another in the order posted.
// Long work is split into short jobs (one piece of text each) so a file rendering and
// live speech take turns instead of one starving the other.
//
// Created once by the composition root and passed by reference. Its public functions
// may be called from any thread; jobs run on the worker thread.
class EspeakEngine
{
public:
    using Job = std::function<void(EspeakSynthesizer &)>;

    EspeakEngine();  // starts the worker and waits until the library is initialized
    ~EspeakEngine(); // drops queued jobs, waits for the running one
    EspeakEngine(const EspeakEngine &) = delete;
    EspeakEngine &operator=(const EspeakEngine &) = delete;

    bool isReady() const { return m_ready; }
    int sampleRate() const { return m_sampleRate; }
    // Fixed at start-up, so the order is the same at every call of a run.
    const std::vector<EspeakVoiceInfo> &voices() const { return m_voices; }

    void post(Job job);

private:
    void run(std::promise<void> &started);

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<Job> m_jobs;
    bool m_stopping = false;
    bool m_ready = false;
    int m_sampleRate = 0;
    std::vector<EspeakVoiceInfo> m_voices;
    std::thread m_worker;
};
