#pragma once

#include "platform/neural/NeuralVoice.h"
#include "platform/neural/VoiceHostProcess.h"

#include <QObject>
#include <deque>

// The voice hosts that live speech keeps loaded, so the second utterance of a voice starts
// without loading it again: the voices spoken last, a few at most. A host that failed is
// dropped, and the next utterance of its voice starts a new one.
//
// UI thread only. A host handed out stays alive at least until the next hostFor() of
// another voice has pushed it out; an utterance holds it by QPointer.
class NeuralHosts : public QObject
{
    Q_OBJECT
public:
    static constexpr std::size_t MostLoaded = 2;

    explicit NeuralHosts(QObject *parent = nullptr) : QObject(parent) {}

    void setOptions(VoiceHostProcess::Options options) { m_options = std::move(options); }
    // The voice's host, started when it was not loaded (it may not be ready yet).
    VoiceHostProcess &hostFor(const NeuralVoice &voice);

private:
    VoiceHostProcess::Options m_options;
    std::deque<VoiceHostProcess *> m_hosts; // children, the one used last first
};
