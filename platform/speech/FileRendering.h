#pragma once

#include "platform/speech/PieceSynthesis.h"
#include "platform/speech/SpeechStream.h"

#include <memory>

class EspeakEngine;
class EspeakSynthesizer;
class SpFileStream;

// Renders one utterance into a file stream as fast as the engine goes. Each piece is a
// job of its own, so live speech from other voices gets its turn in between. Events come
// as each piece is done (there is no clock to wait for). Pause does not apply to files.
// UI thread only. The stream's open file is written on the engine's worker; it stays
// valid however soon the stream is closed or destroyed (writes after a close fail the
// rendering). When the file falls behind (a slow disk) the rendering waits without
// holding the engine.
class FileRendering : public SpeechStream
{
    Q_OBJECT
public:
    // The text of one piece, about 0.2 s of work: fewer, larger pieces keep a rendering
    // close to the bare engine, and live speech, 1.5 s ahead, never runs dry while one is
    // made. Renderings split over several processes cut their pieces the same way, so
    // they sound the same.
    static constexpr int PieceChars = 4000;

    FileRendering(EspeakEngine &engine, UtteranceText text, SpFileStream &output, QObject *parent = nullptr);
    ~FileRendering() override;

    void start(bool paused) override;
    void pause() override {}
    void resume() override {}
    void cancel() override;

private:
    struct Shared;
    // One piece on the worker: synthesize, write, report, and queue the next piece
    // behind whatever else waits for the engine.
    static void step(const std::shared_ptr<Shared> &shared, EspeakSynthesizer &synth);
    void onPiece(const std::vector<SpeechEvent> &events, bool last, const QString &error);

    EspeakEngine &m_engine;
    std::shared_ptr<Shared> m_shared;
    bool m_over = false;
};
