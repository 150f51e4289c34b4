/*
 * Speaks markup through several neural voice hosts and writes the audio to the output stream in
 * sentence order. The markup is split into sentences, and each ready host is given up to two
 * ahead; the ticket it returns for each is mapped to the sentence's index. Audio of the sentence
 * at m_head goes straight to the output, while later sentences' audio waits in m_made until every
 * sentence before them is done. m_over is set by finishing, failing or cancel; after that every
 * handler returns at once and the hosts are stopped.
 */
#include "render/NeuralRendering.h"

#include "platform/speech/Respelling.h"

#include "platform/speech/SpFileStream.h"
#include "platform/speech/SpeechError.h"

#include <QTimer>
#include <algorithm>
#include <cmath>

namespace {

// Sentences a host is given ahead, so it never waits for the next one.
constexpr int kAheadPerHost = 2;

} // namespace

NeuralRendering::NeuralRendering(NeuralVoice voice, Hosts hosts, const QString &markup,
                                 std::shared_ptr<const PronunciationMatcher> dictionary, SpFileStream &output,
                                 QObject *parent)
    : QObject(parent), m_voice(std::move(voice)), m_config(std::move(hosts)),
      m_dictionary(std::move(dictionary)), m_total(int(markup.size())), m_plain(plainSpeech(markup, true)),
      m_sentences(splitSentences(m_plain.text)), m_output(output), m_made(m_sentences.size())
{
}

NeuralRendering::~NeuralRendering()
{
    stopHosts();
}

void NeuralRendering::start()
{
    if (m_sentences.empty()) {
        // finished is emitted from the event loop rather than inside start(), so it comes after
        // start() has returned, as it would with real audio.
        QTimer::singleShot(0, this, [this] { writeFinished(); });
        return;
    }
    // There are never more hosts than sentences, and always at least one.
    const int count = std::clamp(m_config.count, 1, int(m_sentences.size()));
    for (int i = 0; i < count; ++i) {
        auto host = std::make_unique<Host>();
        host->process = std::make_unique<VoiceHostProcess>(m_voice, m_config.options);
        Host &h = *host;
        VoiceHostProcess *process = h.process.get();
        // Each Host sits in its own unique_ptr, so &h stays valid as m_hosts grows; the
        // connections are made before process->start() so that ready cannot be missed.
        connect(process, &VoiceHostProcess::ready, this, [this, &h](int rate) {
            m_rate = rate; // the same voice: the same rate in every host
            feed(h);
        });
        connect(process, &VoiceHostProcess::audio, this,
                [this, &h](int ticket, const std::vector<int16_t> &samples) { onAudio(h, ticket, samples); });
        connect(process, &VoiceHostProcess::sentenceDone, this,
                [this, &h](int ticket) { onDone(h, ticket); });
        connect(process, &VoiceHostProcess::failed, this, [this](const QString &message) { fail(message); });
        m_hosts.push_back(std::move(host));
        process->start();
    }
}

void NeuralRendering::feed(Host &host)
{
    while (!m_over && host.process->isReady() && host.process->pending() < kAheadPerHost &&
           m_next < m_sentences.size()) {
        // m_next advances before speak(), so no sentence is given out twice; a throw ends the
        // whole rendering through fail().
        const std::size_t index = m_next++;
        try {
            host.sentences.insert(
                host.process->speak(
                    {Pronunciation::respelled(m_dictionary, m_sentences[index].text), m_plain.speed, 0}),
                index);
        } catch (const SpeechError &e) {
            return fail(QString::fromUtf8(e.what()));
        }
    }
}

void NeuralRendering::onAudio(Host &host, int ticket, std::vector<int16_t> samples)
{
    const auto sentence = host.sentences.constFind(ticket);
    // A ticket missing from this host's map belongs to none of its sentences and is dropped.
    if (m_over || sentence == host.sentences.constEnd())
        return;
    if (*sentence == m_head)
        return write(std::move(samples)); // due now: it need not wait in memory
    std::vector<int16_t> &waiting = m_made[*sentence].audio;
    waiting.insert(waiting.end(), samples.begin(), samples.end());
}

void NeuralRendering::onDone(Host &host, int ticket)
{
    const auto sentence = host.sentences.constFind(ticket);
    if (m_over || sentence == host.sentences.constEnd())
        return;
    m_made[*sentence].done = true;
    host.sentences.erase(sentence);
    // Example: sentences 0 and 1 go to different hosts and 1 finishes first, so its audio waits.
    // When 0 is done, 0's audio is written, then 1's; the loop then finds 1 done as well and moves
    // m_head to 2.
    while (!m_over && m_head < m_made.size() && m_made[m_head].done) {
        write(std::exchange(m_made[m_head].audio, {}));
        const TextSentence &s = m_sentences[m_head];
        ++m_head;
        if (!m_over)
            Q_EMIT progress(m_plain.sourcePosition(s.position) + m_plain.sourceLength(s.position, s.length),
                            m_total);
        // The next sentence's audio that came early has waited: it is due now.
        if (m_head < m_made.size() && !m_made[m_head].audio.empty())
            write(std::exchange(m_made[m_head].audio, {}));
    }
    if (m_over)
        return;
    // This is checked after the loop, once the last sentence has been written.
    if (m_head == m_made.size())
        return writeFinished();
    // The host that just finished a sentence is given the next one.
    feed(host);
}

void NeuralRendering::write(std::vector<int16_t> samples)
{
    if (m_over || samples.empty())
        return;
    const float gain = std::clamp(m_plain.gain, 0.0f, 1.0f);
    if (gain < 1.0f) {
        // Example: gain 0.5 turns 1001 into 501, since lround rounds 500.5 away from zero.
        for (int16_t &s : samples)
            s = int16_t(std::lround(float(s) * gain));
    }
    try {
        // A refused write, when the file has closed or failed, ends the rendering with its
        // message.
        m_output.write(std::move(samples), m_rate);
    } catch (const SpeechError &e) {
        fail(QString::fromUtf8(e.what()));
    }
}

void NeuralRendering::writeFinished()
{
    if (m_over)
        return;
    m_over = true;
    stopHosts();
    Q_EMIT progress(m_total, m_total);
    Q_EMIT finished();
}

void NeuralRendering::fail(const QString &message)
{
    if (m_over)
        return;
    m_over = true;
    stopHosts();
    Q_EMIT failed(message);
}

void NeuralRendering::cancel()
{
    // Unlike finishing and failing, cancel emits no signal.
    m_over = true;
    stopHosts();
}

void NeuralRendering::stopHosts()
{
    for (auto &host : m_hosts) {
        if (host->process) {
            // Disconnecting first keeps any signal a host sends while stopping from reaching this
            // object.
            disconnect(host->process.get(), nullptr, this, nullptr);
            host->process->stop();
        }
    }
}
