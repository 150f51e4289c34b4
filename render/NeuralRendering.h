#pragma once

#include "platform/neural/NeuralVoice.h"
#include "platform/neural/PlainSpeech.h"
#include "platform/neural/SentenceSplit.h"
#include "platform/neural/VoiceHostProcess.h"

#include <QHash>
#include <QObject>
#include <memory>
#include <vector>

class PronunciationMatcher;
class SpFileStream;

// Renders a text into a file stream with a neural voice, on several voice hosts at once
// (the program in its voice-host mode, each with the voice loaded, so a model that ends
// the engine's process ends a host, not the program): the text's words (PlainSpeech) are
// handed out sentence by sentence, a few to each host, and written into the stream in
// their order at the voice's rate, which the stream converts to its format. The result is
// the audio one host makes of the sentences one after another, as live speech plays them.
//
// What waits in memory is bounded by the sentences handed out (two per host). A host that
// fails, or says nothing for its stall limit, fails the rendering with its message.
//
// UI thread; the stream must stay open until finished() or failed(). After start():
// progress() as sentences are written, then exactly one of finished() or failed(), unless
// cancel() came first (then none). The hosts end with it.
class NeuralRendering : public QObject
{
    Q_OBJECT
public:
    struct Hosts
    {
        VoiceHostProcess::Options options;
        int count = 2; // at most as many as there are sentences
    };

    // dictionary: respellings said instead of what they find (none: the text as it is);
    // entries of phonemes leave their words as written, these voices take text only.
    NeuralRendering(NeuralVoice voice, Hosts hosts, const QString &markup,
                    std::shared_ptr<const PronunciationMatcher> dictionary, SpFileStream &output,
                    QObject *parent = nullptr);
    ~NeuralRendering() override;

    void start();
    void cancel();

Q_SIGNALS:
    // Characters of the markup rendered so far, of total.
    void progress(int done, int total);
    void finished();
    void failed(const QString &message);

private:
    struct Host
    {
        std::unique_ptr<VoiceHostProcess> process;
        QHash<int, std::size_t> sentences; // by ticket
    };
    struct Made
    {
        std::vector<int16_t> audio; // what waits for the sentences before it
        bool done = false;
    };

    void feed(Host &host);
    void onAudio(Host &host, int ticket, std::vector<int16_t> samples);
    void onDone(Host &host, int ticket);
    void write(std::vector<int16_t> samples);
    void writeFinished();
    void fail(const QString &message);
    void stopHosts();

    NeuralVoice m_voice;
    Hosts m_config;
    std::shared_ptr<const PronunciationMatcher> m_dictionary;
    int m_total;
    PlainSpeech m_plain;
    std::vector<TextSentence> m_sentences;
    SpFileStream &m_output;
    std::vector<std::unique_ptr<Host>> m_hosts;
    std::vector<Made> m_made;
    std::size_t m_next = 0; // the first sentence not handed out
    std::size_t m_head = 0; // the first sentence not wholly written
    int m_rate = 0;         // the voice's
    bool m_over = false;
};
