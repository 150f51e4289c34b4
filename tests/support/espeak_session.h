#pragma once

#include <QByteArray>
#include <cstdint>
#include <string>
#include <vector>

// Drives the real espeak-ng synchronously on the calling thread (the engine is not
// thread-safe: keep one session per test program and use it from one thread).
class EspeakSession
{
public:
    struct Word
    {
        int position; // espeak-ng's 1-based code point position in the text given
        int length;
        int sample;
    };
    struct Phoneme
    {
        std::string mnemonic;
        int sample;
    };
    struct Run
    {
        std::vector<int16_t> samples; // mono, 16-bit, sampleRate()
        std::vector<Word> words;      // WORD events with a length
        std::vector<Phoneme> phonemes;
    };

    // Initializes the engine with phoneme events and selects voice "en".
    EspeakSession();
    ~EspeakSession();
    EspeakSession(const EspeakSession &) = delete;
    EspeakSession &operator=(const EspeakSession &) = delete;

    bool isReady() const { return m_sampleRate > 0; }
    int sampleRate() const { return m_sampleRate; }
    bool setVoice(const char *name);
    // Appends the audio and events of text (UTF-8) to run; phonemes: "[[...]]" is phoneme input.
    void synth(const QByteArray &text, bool ssml, Run &run, bool phonemes = false);
    Run synth(const QByteArray &text, bool ssml, bool phonemes = false);

private:
    int m_sampleRate = 0;
};
