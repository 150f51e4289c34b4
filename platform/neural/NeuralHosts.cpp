/*
 * Keeps the voice hosts in a deque ordered by last use, so the voices used most recently stay
 * loaded and older hosts are stopped.
 */
#include "platform/neural/NeuralHosts.h"

#include <algorithm>

VoiceHostProcess &NeuralHosts::hostFor(const NeuralVoice &voice)
{
    const auto it = std::find_if(m_hosts.begin(), m_hosts.end(), [&](const VoiceHostProcess *h) {
        return h->voice().folder == voice.folder && h->voice().model == voice.model;
    });
    if (it != m_hosts.end()) {
        VoiceHostProcess *host = *it;
        m_hosts.erase(it);
        m_hosts.push_front(host);
        return *host;
    }
    // A child of this object, removed from the deque if it ever fails.
    auto *host = new VoiceHostProcess(voice, m_options, this);
    m_hosts.push_front(host);
    connect(host, &VoiceHostProcess::failed, this, [this, host] {
        // Not deleted here: it is inside its own signal, and an utterance may listen still.
        m_hosts.erase(std::remove(m_hosts.begin(), m_hosts.end(), host), m_hosts.end());
        host->deleteLater();
    });
    // Eviction runs before the new host starts: with [A, B] held, asking for C gives [C, A, B],
    // then B is stopped and left [C, A].
    while (m_hosts.size() > MostLoaded) {
        VoiceHostProcess *oldest = m_hosts.back();
        m_hosts.pop_back();
        oldest->stop();
        oldest->deleteLater();
    }
    host->start();
    return *host;
}
