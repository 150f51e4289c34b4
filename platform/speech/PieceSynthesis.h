#pragma once

#include "platform/speech/SpeechEvent.h"

#include <QString>
#include <atomic>
#include <cstdint>
#include <vector>

class EspeakSynthesizer;
struct EspeakPiece;

// What one utterance says and with which voice; shared read-only by its jobs.
struct UtteranceText
{
    QString text; // exactly as given to Speak: event positions refer to it
    bool isXml = false;
    QString voiceId;
};

struct SynthesizedPiece
{
    std::vector<int16_t> samples;
    std::vector<SpeechEvent> events; // sample numbers count from the piece's first sample
    bool failed = false;             // espeak refused the piece (not: cancelled)
};

// Turns the pieces of one utterance into audio and events, in order. Worker thread only.
class PieceSynthesis
{
public:
    explicit PieceSynthesis(const UtteranceText &text) : m_text(text) {}

    // Synthesizes the piece; stops early (with what it has) once `cancelled` is set.
    SynthesizedPiece synthesize(EspeakSynthesizer &synth, const EspeakPiece &piece,
                                const std::atomic<bool> &cancelled);

private:
    void addWord(SynthesizedPiece &out, const EspeakPiece &piece, int sample, int position, int length);
    void addSentence(SynthesizedPiece &out, const EspeakPiece &piece, int sample, int position);
    void addViseme(SynthesizedPiece &out, int sample, const char *mnemonic);

    const UtteranceText &m_text;
    // End of the last reported sentence: espeak starts a "sentence" at every piece,
    // even one that begins mid-sentence, and those must not be reported again.
    int m_sentenceEnd = -1;
    int m_lastViseme = -1;
};
