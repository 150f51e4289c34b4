#pragma once

#include "platform/speech/AudioFeeder.h"
#include "platform/speech/EventScheduler.h"
#include "platform/speech/PieceSynthesis.h"
#include "platform/speech/PlaybackEnd.h"
#include "platform/speech/SpeechStream.h"

#include <memory>

class EspeakEngine;

// Speaks one utterance aloud. The engine synthesizes it piece by piece, a little ahead of
// what is being heard; the feeder plays it; each event is sent when the audio it belongs
// to is heard, so pausing the sound pauses the events too. The audio itself goes from the
// engine's thread to the audio thread; only the events pass through the UI thread.
// It may start anywhere in its text: the markup before that point is obeyed, not spoken.
// UI thread only.
class LiveUtterance : public SpeechStream
{
    Q_OBJECT
public:
    LiveUtterance(EspeakEngine &engine, UtteranceText text, int startPosition = 0, QObject *parent = nullptr);
    ~LiveUtterance() override;

    const UtteranceText &text() const;
    int startPosition() const { return m_startPosition; }
    // The utterance ends before the first word, sentence or bookmark at `position` of its text
    // or later, as though the text ended there: what comes before is heard to its end, then
    // finished() follows. One already heard ends it at once.
    void endBefore(int position);

    void start(bool paused) override;
    void pause() override;
    void resume() override;
    void cancel() override;

    // The piece sizes: a small first piece, so sound starts quickly however long the text is.
    static constexpr int kFirstPieceChars = 60;
    static constexpr int kPieceChars = 120;

    // For measurements: the audio side of this utterance.
    const AudioFeeder &feeder() const { return m_feeder; }

private:
    struct Shared;

    void requestPiece();
    void onPiece(const SynthesizedPiece &piece, std::int64_t first, bool last);
    // Sets the end once the audio of the place endBefore() named is known.
    void placeEnd();
    void onTick();
    // Hands an event that has been heard on; false when a receiver cut this utterance off.
    bool send(const SpeechEvent &e);
    void finish();

    EspeakEngine &m_engine;
    const int m_startPosition;
    AudioFeeder m_feeder;
    PlaybackEnd m_playbackEnd;
    std::shared_ptr<Shared> m_shared; // also held by the engine's jobs
    EventScheduler m_events;
    bool m_requested = false; // a piece is being synthesized
    bool m_synthDone = false;
    bool m_started = false;
    bool m_over = false;          // finished, failed or cancelled
    int m_lastViseme = 0;         // of the audio synthesized so far
    int m_endBefore = -1;         // endBefore()'s position, until its audio is known
    bool m_endPlaced = false;     // the audio ends early, where endBefore() asked
    int m_lastHeardPosition = -1; // of the last word, sentence or bookmark sent
};
