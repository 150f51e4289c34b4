#pragma once

#include "platform/speech/SpeechEvent.h"

#include <QString>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class EspeakSynthesizer;
class PronunciationMatcher;
struct EspeakPiece;

// What one utterance says and with which voice; shared read-only by its jobs.
struct UtteranceText
{
    QString text; // exactly as given to Speak: event positions refer to it
    bool isXml = false;
    QString voiceId;
    // The pronunciation dictionary it is read with; none: the text as it stands.
    std::shared_ptr<const PronunciationMatcher> dictionary;
};

struct SynthesizedPiece
{
    std::vector<int16_t> samples;    // what was not handed over early (see synthesize)
    std::vector<SpeechEvent> events; // sample numbers count from the piece's first sample
    bool failed = false;             // espeak refused the piece (not: cancelled)
};

// Turns the pieces of one utterance into audio and events, in order. Worker thread only.
class PieceSynthesis
{
public:
    explicit PieceSynthesis(const UtteranceText &text) : m_text(text) {}

    // Where audio goes while it is made, before the piece is done. What it throws stops the
    // piece and comes out of synthesize().
    using SampleSink = std::function<void(const int16_t *samples, std::size_t count)>;

    // Synthesizes the piece; stops early (with what it has) once `cancelled` is set.
    // Given `early`, the audio goes there as it is made, a second behind the engine (the
    // end of a piece may still be cut off), and the piece keeps only the rest: a long piece
    // then never waits in memory, and is written while it is still in the cache.
    SynthesizedPiece synthesize(EspeakSynthesizer &synth, const EspeakPiece &piece,
                                const std::atomic<bool> &cancelled, const SampleSink &early = {});

private:
    void addWord(SynthesizedPiece &out, const EspeakPiece &piece, int sample, int position, int length);
    void addSentence(SynthesizedPiece &out, const EspeakPiece &piece, int sample, int position);
    void addViseme(SynthesizedPiece &out, int sample, const char *mnemonic);
    static void addBookmark(SynthesizedPiece &out, const EspeakPiece &piece, int sample, const char *mark);

    const UtteranceText &m_text;
    // End of the last reported sentence: espeak starts a "sentence" at every piece,
    // even one that begins mid-sentence, and those must not be reported again.
    int m_sentenceEnd = -1;
    int m_lastViseme = -1;
};
