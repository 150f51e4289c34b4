/*
 * Runs the voice checks as a queue: start opens up to atOnce hosts, and each check that ends in
 * done frees its slot and starts the next voice. A voice passes when its host reports a finished
 * sentence after some audio came; its sample rate, kept in m_rates, marks the pass. A failure the
 * host flags as engine-wide drops every host and the rest of the queue. finishIfDone emits
 * finished once, when no host is left and the queue is empty.
 */
#include "platform/neural/NeuralVoiceCheck.h"

#include <QEventLoop>
#include <QTimer>
#include <algorithm>

namespace {

// What each voice speaks to show it works.
const QString kTestSentence = QStringLiteral("Test.");

} // namespace

NeuralVoiceCheck::NeuralVoiceCheck(std::vector<NeuralVoice> voices, VoiceHostProcess::Options options,
                                   int atOnce, QObject *parent)
    : QObject(parent), m_voices(std::move(voices)), m_options(std::move(options)),
      m_atOnce(std::max(1, atOnce)), m_rates(m_voices.size(), 0), m_problems(m_voices.size()),
      m_timedOut(m_voices.size(), false), m_hosts(m_voices.size())
{
}

NeuralVoiceCheck::~NeuralVoiceCheck() = default;

void NeuralVoiceCheck::start()
{
    if (m_voices.empty()) {
        // An empty list still finishes, but from the event loop, so finished() comes after start()
        // returns and after the caller's connections are made.
        QTimer::singleShot(0, this, [this] { finishIfDone(); });
        return;
    }
    for (int i = 0; i < m_atOnce; ++i)
        startNext();
}

void NeuralVoiceCheck::startNext()
{
    if (m_over || m_next >= m_voices.size())
        return;
    const std::size_t index = m_next++;
    // A child too, so a host whose deletion was put off still goes with the check.
    auto host = std::make_unique<VoiceHostProcess>(m_voices[index], m_options, this);
    VoiceHostProcess &h = *host;
    m_hosts[index] = std::move(host);
    // Shared by the two lambdas below: audio adds its sample count, and sentenceDone reads it to
    // tell a voice that spoke from one that made no sound.
    auto spoke = std::make_shared<qint64>(0);
    // The test sentence is asked for at speed 1 once the host has loaded the voice.
    connect(&h, &VoiceHostProcess::ready, this, [&h] { h.speak({kTestSentence, 1.0f, 0}); });
    connect(&h, &VoiceHostProcess::audio, this,
            [spoke](int, const std::vector<int16_t> &samples) { *spoke += qint64(samples.size()); });
    connect(&h, &VoiceHostProcess::sentenceDone, this, [this, index, spoke] {
        done(index,
             *spoke > 0 ? QString()
                        : QStringLiteral("The voice \"%1\" spoke nothing.").arg(m_voices[index].name),
             false);
    });
    connect(&h, &VoiceHostProcess::failed, this,
            [this, index, &h](const QString &message, bool engineUnusable) {
                // Whether the failure was only a timeout is read from the host before done lets it
                // go; it becomes mayPass in the result.
                m_timedOut[index] = h.timedOut();
                done(index, message, engineUnusable);
            });
    h.start();
}

void NeuralVoiceCheck::done(std::size_t index, const QString &problem, bool engineUnusable)
{
    // A host already let go, its check done or dropped for an engine problem, makes any later call
    // for its index do nothing.
    if (m_over || !m_hosts[index])
        return;
    // Only a pass records the rate; a failed voice keeps 0, which finishIfDone reads as not
    // passed.
    if (problem.isEmpty())
        m_rates[index] = m_hosts[index]->sampleRate();
    m_problems[index] = problem;
    // Not destroyed here: this runs inside one of its signals.
    m_hosts[index]->stop();
    m_hosts[index].release()->deleteLater();
    if (engineUnusable) {
        m_engineProblem = problem;
        m_next = m_voices.size(); // the others would fail alike
        // Resetting destroys the other hosts at once, so they send nothing more; the failing one
        // was already released to deleteLater.
        for (auto &host : m_hosts)
            host.reset();
    }
    startNext();
    finishIfDone();
}

void NeuralVoiceCheck::finishIfDone()
{
    // A host still held in m_hosts means its check is under way.
    const bool checking =
        std::any_of(m_hosts.begin(), m_hosts.end(), [](const auto &host) { return bool(host); });
    if (m_over || checking || m_next < m_voices.size())
        return;
    m_over = true;
    Result result;
    result.engineProblem = m_engineProblem;
    for (std::size_t i = 0; i < m_voices.size(); ++i) {
        // With an engine problem no voice is listed, passed or failed, so Result.voices stays
        // empty.
        if (!m_engineProblem.isEmpty())
            break;
        if (m_rates[i] > 0)
            result.voices.push_back({m_voices[i], m_rates[i]});
        else if (!m_problems[i].isEmpty()) {
            // problems, failed and mayPass are pushed together, so index i of each names the same
            // voice.
            result.problems << m_problems[i];
            result.failed.push_back(m_voices[i]);
            result.mayPass.push_back(m_timedOut[i]);
        }
    }
    Q_EMIT finished(result);
}

NeuralVoiceCheck::Result NeuralVoiceCheck::run(std::vector<NeuralVoice> voices,
                                               const VoiceHostProcess::Options &options)
{
    // The check lives on this stack frame, so its hosts go with it when run returns.
    NeuralVoiceCheck check(std::move(voices), options);
    Result result;
    QEventLoop loop;
    connect(&check, &NeuralVoiceCheck::finished, &loop, [&](const Result &r) {
        result = r;
        loop.quit();
    });
    check.start();
    // Blocks here while the thread's other events go on; finished quits the loop, even for an
    // empty list, since start only queued that signal.
    loop.exec();
    return result;
}
