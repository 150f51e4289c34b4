#pragma once

#include "platform/neural/NeuralVoice.h"
#include "platform/speech/SpeechConstants.h"
#include "platform/speech/SpeechStream.h"
#include "platform/speech/VoiceToken.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

class EspeakEngine;
class LiveUtterance;
class NeuralHosts;
class NeuralVoices;
class PronunciationMatcher;
class SpFileStream;

// Where the voice stands in its current utterance (the part of SAPI's ISpeechVoiceStatus
// kept here): the word and the sentence last heard, or the place speech was moved to.
// Positions and lengths count UTF-16 units of the string given to Speak.
struct SpVoiceStatus
{
    bool speaking = false; // an utterance is under way (paused or not)
    int InputWordPosition = 0;
    int InputWordLength = 0;
    int InputSentencePosition = 0;
    int InputSentenceLength = 0;
};

// A voice with the operations of SAPI's SpVoice, on top of the shared EspeakEngine and,
// given NeuralVoices, of the neural voices' hosts (whose sentences are reported, not words).
// Lives on the UI thread; every function is called on the UI thread only, and every
// signal is delivered there. Functions that fail throw SpeechError (message for the user).
//
// Utterances: each accepted Speak() is one utterance and gets exactly one EndStream():
// after its last word when it plays to the end, or soon after it is cut off (Skip, a
// purging Speak), dropped from the queue by a purge, or fails (no audio device: then
// audioOutputFailed() comes first). An EndStream of a cut-off utterance always arrives
// before any event of the utterance that follows it.
class SpVoice : public QObject
{
    Q_OBJECT
public:
    explicit SpVoice(EspeakEngine &engine, QObject *parent = nullptr);
    ~SpVoice() override;

    // Neural voices are listed after espeak-ng's and spoken in their hosts; none without.
    // The list must outlive the voice. Its changed() may add, drop or reorder neural voices.
    void setNeuralVoices(const NeuralVoices *voices);
    // The neural voice of that token, when it is one of the voices listed.
    std::optional<NeuralVoice> neuralVoice(const QString &tokenId) const;

    // The installed voices: espeak-ng's, in the same order at every call of a run, then the
    // neural voices that passed their check. The attribute filters are accepted for the
    // caller's sake; only empty ones are supported.
    SpObjectTokens GetVoices(const QString &requiredAttributes = {},
                             const QString &optionalAttributes = {}) const;
    // Later speech uses this voice. Throws SpeechError for a token that is not an
    // installed voice (e.g. a default-constructed one when no voice is installed).
    void setVoice(const SpObjectToken &token);
    SpObjectToken voice() const { return m_voice; }
    // Later speech is read with this pronunciation dictionary (none: the text as it stands);
    // what was queued before keeps the one it had.
    void setDictionary(std::shared_ptr<const PronunciationMatcher> dictionary)
    {
        m_dictionary = std::move(dictionary);
    }

    // Which of Word (SVEWordBoundary), Sentence (SVESentenceBoundary), Viseme (SVEViseme),
    // Bookmark (SVEBookmark) and EndStream (SVEEndInputStream) are sent; SVEAllEvents sends all.
    // None by default.
    void setEventInterests(int interests) { m_interests = interests; }
    int eventInterests() const { return m_interests; }

    // Speaks `text` (SAPI markup when flags has SVSFIsXML). SVSFlagsAsync returns at once;
    // without it the call returns when the audio is complete and throws SpeechError if it
    // could not be produced; while it waits, timers and queued calls keep running (so other
    // voices go on speaking), user input does not.
    // SVSFPurgeBeforeSpeak cuts off what is being said and drops what is queued.
    // Returns the utterance's number (1, 2, ...).
    int Speak(const QString &text, int flags = SVSFDefault);

    // Audio output and events stop where they are / continue from there. A voice paused
    // while idle starts later utterances paused. Do not Speak synchronously while paused.
    void Pause();
    void Resume();
    bool isPaused() const { return m_paused; }
    // Moves speech numItems sentences on from the sentence being heard ("Sentence" is the
    // only unit): a negative count goes back (no further than the first sentence), 0 starts
    // the sentence again. Speech goes on at once from the new sentence's start, a paused voice
    // stays paused there, and Status() names it before any of it is heard. Skipping past the
    // last sentence ends the utterance; queued ones go on. Sentences are those the Sentence
    // event reports. An utterance going into a file can only be ended.
    void Skip(const QString &type, int numItems);
    // Speech of the current utterance goes on from this position of its text at once, as
    // Skip does (the markup before it is obeyed). A position at or past the end ends it.
    void moveTo(int characterPosition);
    // The current utterance ends before the first word, sentence or bookmark that lies at
    // characterPosition or later, as though its text ended there: what comes before is heard
    // to its end, then EndStream follows. Moving it elsewhere forgets this. A neural voice
    // ends before the first sentence there or later.
    void endBefore(int characterPosition);
    SpVoiceStatus Status() const;

    // Later Speak calls write into this open stream instead of the sound card; nullptr
    // goes back to the sound card. The stream must outlive the utterances written to it.
    void setAudioOutputStream(SpFileStream *stream) { m_output = stream; }
    SpFileStream *audioOutputStream() const { return m_output; }

    bool isSpeaking() const { return m_current != nullptr; }

Q_SIGNALS:
    void Word(int characterPosition, int length);
    void Sentence(int characterPosition, int length);
    void Viseme(int currentVisemeId);
    // The audio has reached a BOOKMARK of the markup. bookmarkId is the mark's number when it
    // starts with one (as SAPI reads it), else 0.
    void Bookmark(const QString &bookmark, int bookmarkId);
    void EndStream();
    // GetVoices() would now answer otherwise (neural voices were checked, added or removed).
    void voicesChanged();
    // Speech could not reach the sound card (e.g. no audio device); the message is for
    // the user. The program goes on working: rendering to files is unaffected.
    void audioOutputFailed(const QString &message);

private:
    std::unique_ptr<SpeechStream> makeStream(const QString &text, int flags);
    std::unique_ptr<SpeechStream> makeNeuralStream(const QString &text, int flags);
    std::unique_ptr<SpeechStream> listenedTo(std::unique_ptr<SpeechStream> stream);
    LiveUtterance *currentLive() const;
    // The text of the utterance being spoken aloud and whether it is markup; none for one
    // going into a file.
    std::optional<std::pair<QString, bool>> movableText() const;
    void startNext();
    void dropCurrent();
    void endUtterance(int number, const QString &error);
    void onProgress(const SpeechStream *stream, const SpeechEvent &event);
    void onEnded(const SpeechStream *stream, const QString &error);
    void waitFor(int number);
    void deliverLater(std::function<void()> notice);
    void flushNotices();

    EspeakEngine &m_engine;
    const NeuralVoices *m_neural = nullptr;
    NeuralHosts *m_hosts = nullptr; // child; the voices loaded for live speech
    SpObjectToken m_voice;
    std::shared_ptr<const PronunciationMatcher> m_dictionary;
    int m_interests = 0;
    bool m_paused = false;
    SpFileStream *m_output = nullptr;

    std::unique_ptr<SpeechStream> m_current;
    int m_currentNumber = 0;
    SpVoiceStatus m_status;
    std::deque<std::pair<int, std::unique_ptr<SpeechStream>>> m_queue;
    int m_lastNumber = 0;
    int m_lastEnded = 0;          // utterances end in the order they were queued
    QHash<int, QString> m_errors; // of failed utterances a synchronous Speak waits for

    // Ends of cut-off utterances and errors, sent in order ahead of any later event.
    std::deque<std::function<void()>> m_notices;
    bool m_flushPosted = false;
};
