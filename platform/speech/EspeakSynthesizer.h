#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <functional>

#include <espeak-ng/speak_lib.h>

// The only code that calls libespeak-ng's synthesis functions. libespeak-ng keeps global
// state and crashes when two threads use it, so EspeakEngine creates exactly one of these
// on its worker thread and hands it to the jobs it runs there: worker thread only.
class EspeakSynthesizer
{
public:
    // Receives audio and the events that belong to it as synthesis goes on; sample numbers
    // in the events count from the start of the current synthesize() call. Return false
    // to abort the synthesis; an exception aborts it too, and synthesize() throws it on.
    using ChunkHandler = std::function<bool(const int16_t *samples, int count, const espeak_EVENT *events)>;

    // Initializes libespeak-ng (synchronous output, phoneme events). Throws nothing:
    // check isReady().
    EspeakSynthesizer();
    EspeakSynthesizer(const EspeakSynthesizer &) = delete;
    EspeakSynthesizer &operator=(const EspeakSynthesizer &) = delete;

    bool isReady() const { return m_sampleRate > 0; }
    int sampleRate() const { return m_sampleRate; }

    // Speaks UTF-8 SSML with the voice (an EspeakVoiceInfo identifier). Returns true when
    // the text was synthesized to its end, false when the handler aborted or espeak failed.
    // Throws what the handler threw.
    // phonemeInput: "[[...]]" in the text is espeak-ng phoneme input.
    bool synthesize(const QByteArray &ssml, const QString &voiceId, const ChunkHandler &handler,
                    bool phonemeInput = false);

private:
    bool selectVoice(const QString &voiceId);
    static int onSynth(short *wav, int count, espeak_EVENT *events);

    int m_sampleRate = 0;
    QString m_voiceId;
};
