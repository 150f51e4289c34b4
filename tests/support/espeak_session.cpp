/*
 * Drives espeak-ng in synchronous mode through one callback that gathers audio, word events and
 * phoneme events into the Run passed as user data to each synth call. The constructor initializes
 * the engine and selects English. If either step fails, the sample rate stays 0 and isReady() is
 * false.
 */
#include "support/espeak_session.h"

#include <cstring>
#include <espeak-ng/speak_lib.h>

namespace {

int collect(short *wav, int count, espeak_EVENT *events)
{
    // Events arrive as an array closed by a terminator entry; an event without a Run is skipped.
    for (espeak_EVENT *e = events; e->type != espeakEVENT_LIST_TERMINATED; ++e) {
        auto *run = static_cast<EspeakSession::Run *>(e->user_data);
        if (!run)
            continue;
        if (e->type == espeakEVENT_WORD && e->length > 0)
            run->words.push_back({e->text_position, e->length, e->sample});
        else if (e->type == espeakEVENT_PHONEME)
            run->phonemes.push_back(
                {std::string(e->id.string, strnlen(e->id.string, sizeof e->id.string)), e->sample});
    }
    // The audio of a batch goes to the Run of its first event.
    auto *run = static_cast<EspeakSession::Run *>(events->user_data);
    if (wav && run)
        run->samples.insert(run->samples.end(), wav, wav + count);
    return 0;
}

} // namespace

EspeakSession::EspeakSession()
{
    const int rate = espeak_Initialize(AUDIO_OUTPUT_SYNCHRONOUS, 0, nullptr,
                                       espeakINITIALIZE_PHONEME_EVENTS | espeakINITIALIZE_DONT_EXIT);
    if (rate <= 0)
        return;
    espeak_SetSynthCallback(collect);
    if (setVoice("en"))
        m_sampleRate = rate;
}

EspeakSession::~EspeakSession()
{
    espeak_Terminate();
}

bool EspeakSession::setVoice(const char *name)
{
    return espeak_SetVoiceByName(name) == EE_OK;
}

void EspeakSession::synth(const QByteArray &text, bool ssml, Run &run, bool phonemes)
{
    const unsigned flags = espeakCHARS_UTF8 | (ssml ? espeakSSML : 0u) | (phonemes ? espeakPHONEMES : 0u);
    // The size counts the terminating null; the Run's address rides along as user data to
    // collect().
    espeak_Synth(text.constData(), std::size_t(text.size()) + 1, 0, POS_CHARACTER, 0, flags, nullptr, &run);
}

EspeakSession::Run EspeakSession::synth(const QByteArray &text, bool ssml, bool phonemes)
{
    Run run;
    synth(text, ssml, run, phonemes);
    return run;
}
