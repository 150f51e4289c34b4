#pragma once

#include "platform/neural/SentenceSplit.h"
#include "platform/speech/AudioFeeder.h"
#include "platform/speech/EventScheduler.h"
#include "platform/speech/PlaybackEnd.h"
#include "platform/speech/SpeechStream.h"

#include <QHash>
#include <QPointer>
#include <memory>
#include <vector>

class PronunciationMatcher;
class VoiceHostProcess;

// Speaks one plain text aloud with a neural voice already loaded in its host: sentence by
// sentence, the next one made while those before it play, so nothing is heard between
// them but the pauses the voice makes. The library gives no word timings: each sentence's
// Sentence event comes when its first sound is heard, and Viseme events follow the loudness
// of what is heard (LoudnessMouth). The audio is made no more than a few
// seconds ahead of what is heard, so a long text holds little memory.
//
// UI thread only. The host must be ready and outlive the utterance; it may be shared with
// later utterances (sentences asked for by one are never taken by another). A host that
// fails fails the utterance with its message.
class NeuralUtterance : public SpeechStream
{
    Q_OBJECT
public:
    struct Settings
    {
        float speed = 1.0f; // the length is divided by it; the pitch stays
        float gain = 1.0f;  // the sound level, 0 to 1
        // Respellings said instead of what they find (none: the text as it is). Voices of
        // this kind take text only: entries of phonemes leave their words as written.
        std::shared_ptr<const PronunciationMatcher> dictionary;
    };

    NeuralUtterance(VoiceHostProcess &host, const QString &text, Settings settings,
                    QObject *parent = nullptr);
    ~NeuralUtterance() override;

    void start(bool paused) override;
    void pause() override;
    void resume() override;
    void cancel() override;
    // The utterance ends before the first sentence at `position` of its text or later, as
    // though the text ended there: what comes before is heard to its end, then finished().
    // One being heard ends at once.
    void endBefore(int position);

    // For measurements and tests: the audio side of this utterance.
    const AudioFeeder &feeder() const { return m_feeder; }

private:
    void requestMore();
    void onAudio(int ticket, const std::vector<int16_t> &samples);
    void onSentenceDone(int ticket);
    void onTick();
    void placeSentence(std::size_t index);
    void placeMouth(const std::vector<int16_t> &samples);
    void fail(const QString &message);
    void finish();

    QPointer<VoiceHostProcess> m_host;
    Settings m_settings;
    std::vector<TextSentence> m_sentences;
    AudioFeeder m_feeder;
    PlaybackEnd m_playbackEnd;
    EventScheduler m_events;
    QHash<int, std::size_t> m_asked; // tickets of the sentences being made, and which they are
    std::vector<bool> m_placed;      // a sentence's event waits for its audio
    std::size_t m_next = 0;          // the first sentence not yet asked for
    std::size_t m_made = 0;          // sentences whose audio is all in
    std::size_t m_limit;             // the first sentence not spoken (endBefore)
    int m_lastHeardPosition = -1;    // of the last sentence whose event was sent
    int m_mouth = 0;                 // the viseme of the audio made last
    bool m_started = false;
    bool m_over = false;
};
