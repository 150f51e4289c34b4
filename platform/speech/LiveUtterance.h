#pragma once

#include "platform/speech/AudioFeeder.h"
#include "platform/speech/EventScheduler.h"
#include "platform/speech/PieceSynthesis.h"
#include "platform/speech/SpeechStream.h"

#include <QElapsedTimer>
#include <memory>

class EspeakEngine;

// Speaks one utterance aloud. The engine synthesizes it piece by piece, a little ahead of
// what is being heard; the feeder plays it; each event is sent when the audio it belongs
// to is heard, so pausing the sound pauses the events too. The audio itself goes from the
// engine's thread to the audio thread; only the events pass through the UI thread.
// UI thread only.
class LiveUtterance : public SpeechStream
{
    Q_OBJECT
public:
    LiveUtterance(EspeakEngine &engine, UtteranceText text, QObject *parent = nullptr);
    ~LiveUtterance() override;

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
    void onTick();
    bool allHeard();
    void finish();

    EspeakEngine &m_engine;
    AudioFeeder m_feeder;
    std::shared_ptr<Shared> m_shared; // also held by the engine's jobs
    EventScheduler m_events;
    bool m_requested = false; // a piece is being synthesized
    bool m_synthDone = false;
    bool m_started = false;
    bool m_over = false;  // finished, failed or cancelled
    int m_lastViseme = 0; // of the audio synthesized so far
    std::int64_t m_lastPlayed = -1;
    QElapsedTimer m_sinceProgress;
};
