#pragma once

#include "platform/neural/NeuralUtterance.h"
#include "platform/neural/PlainSpeech.h"
#include "platform/speech/SpeechStream.h"

#include <QPointer>
#include <memory>

class VoiceHostProcess;

// One utterance given to Speak, spoken aloud by a neural voice: its plain words
// (PlainSpeech) sentence by sentence by the voice's host, once that is loaded. Sentence
// events point at the text as given; Viseme events follow the loudness of what is heard.
// It may start anywhere in its text (the words from that position of the text as given).
// UI thread only. A host that is destroyed while it speaks fails it.
class NeuralLiveSpeech : public SpeechStream
{
    Q_OBJECT
public:
    // dictionary: respellings said instead of what they find (NeuralUtterance::Settings).
    NeuralLiveSpeech(VoiceHostProcess &host, const QString &text, bool isXml, int startPosition = 0,
                     std::shared_ptr<const PronunciationMatcher> dictionary = nullptr,
                     QObject *parent = nullptr);
    ~NeuralLiveSpeech() override;

    const QString &text() const { return m_text; }
    bool isXml() const { return m_isXml; }
    const std::shared_ptr<const PronunciationMatcher> &dictionary() const { return m_dictionary; }
    // Null once the host is gone.
    VoiceHostProcess *host() const { return m_host; }

    void start(bool paused) override;
    void pause() override;
    void resume() override;
    void cancel() override;
    // Ends before the first sentence at `position` of the text as given, or later.
    void endBefore(int position);

private:
    void begin();
    void fail(const QString &message);

    QPointer<VoiceHostProcess> m_host;
    QString m_text;
    bool m_isXml;
    std::shared_ptr<const PronunciationMatcher> m_dictionary;
    PlainSpeech m_plain;
    int m_from = 0;       // the first unit of m_plain.text spoken
    int m_endBefore = -1; // endBefore()'s, in m_plain.text, until the utterance begins
    std::unique_ptr<NeuralUtterance> m_utterance;
    bool m_started = false;
    bool m_paused = false;
    bool m_over = false;
};
