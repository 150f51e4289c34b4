#pragma once

#include "platform/neural/NeuralVoice.h"
#include "platform/neural/VoiceHostProcess.h"

#include <QObject>
#include <QStringList>
#include <memory>
#include <vector>

// Checks neural voices before they are listed: each is loaded in a voice host and speaks
// a short sentence there, a few at a time. A voice that fails is left out with a message
// naming it; an engine that cannot work here (missing, of another version) fails them all
// with one message.
//
// Thread of its event loop. After start(): finished() once, unless the check is destroyed
// first (its hosts end with it).
class NeuralVoiceCheck : public QObject
{
    Q_OBJECT
public:
    struct Checked
    {
        NeuralVoice voice;
        int sampleRate = 0;
    };
    struct Result
    {
        std::vector<Checked> voices;     // in the order given
        QStringList problems;            // voices that failed, each named
        std::vector<NeuralVoice> failed; // those voices, in the same order
        std::vector<bool> mayPass;       // of each of those: it only took too long (it may pass later)
        QString engineProblem;           // set: neural voices are off, and voices is empty
    };

    NeuralVoiceCheck(std::vector<NeuralVoice> voices, VoiceHostProcess::Options options, int atOnce = 2,
                     QObject *parent = nullptr);
    ~NeuralVoiceCheck() override;

    void start();

    // Checks the voices and waits for the result, the thread's events going on meanwhile.
    static Result run(std::vector<NeuralVoice> voices, const VoiceHostProcess::Options &options);

Q_SIGNALS:
    void finished(const NeuralVoiceCheck::Result &result);

private:
    void startNext();
    void done(std::size_t index, const QString &problem, bool engineUnusable);
    void finishIfDone();

    std::vector<NeuralVoice> m_voices;
    VoiceHostProcess::Options m_options;
    int m_atOnce;
    std::size_t m_next = 0;
    std::vector<int> m_rates;        // per voice; 0 until it passed
    std::vector<QString> m_problems; // per voice
    std::vector<bool> m_timedOut;    // per voice
    QString m_engineProblem;
    std::vector<std::unique_ptr<VoiceHostProcess>> m_hosts; // per voice, while it is checked
    bool m_over = false;
};
