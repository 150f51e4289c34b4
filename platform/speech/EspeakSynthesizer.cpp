#include "platform/speech/EspeakSynthesizer.h"

#include <exception>
#include <utility>

namespace {
// The handler of the synthesize() call in progress; espeak calls back on the same thread.
thread_local const EspeakSynthesizer::ChunkHandler *t_handler = nullptr;
thread_local bool t_aborted = false;
// What the handler threw: it may not pass through libespeak-ng's C frames.
thread_local std::exception_ptr t_failure;
constexpr int kCallbackBufferMs = 100;
} // namespace

// The program plays its own audio (AudioOutput) and only ever takes samples from libespeak-ng,
// yet the library (1.51) probes a sound device as it starts, connecting to the sound server
// even to render a file and in every rendering worker. Its probe is answered here, as on a
// machine without sound: no device. The program's definition comes before the sound
// library's, as the dynamic linker looks in the program first.
extern "C" __attribute__((visibility("default"))) void *create_audio_device_object(const char *, const char *,
                                                                                   const char *)
{
    return nullptr;
}

EspeakSynthesizer::EspeakSynthesizer()
{
    const int rate = espeak_Initialize(AUDIO_OUTPUT_SYNCHRONOUS, kCallbackBufferMs, nullptr,
                                       espeakINITIALIZE_PHONEME_EVENTS | espeakINITIALIZE_DONT_EXIT);
    m_sampleRate = rate > 0 ? rate : 0;
    if (isReady())
        espeak_SetSynthCallback(&EspeakSynthesizer::onSynth);
}

int EspeakSynthesizer::onSynth(short *wav, int count, espeak_EVENT *events)
{
    if (!t_handler || t_aborted)
        return 1;
    // The final call (wav == nullptr) still carries the last events.
    static const espeak_EVENT kNoEvents{};
    bool keepGoing = false;
    try {
        keepGoing = (*t_handler)(reinterpret_cast<const int16_t *>(wav), wav ? count : 0,
                                 events ? events : &kNoEvents);
    } catch (...) {
        t_failure = std::current_exception();
    }
    if (!keepGoing)
        t_aborted = true;
    return keepGoing ? 0 : 1;
}

bool EspeakSynthesizer::selectVoice(const QString &voiceId)
{
    if (voiceId == m_voiceId)
        return true;
    const QByteArray id = voiceId.toUtf8();
    if (espeak_SetVoiceByFile(id.constData()) != EE_OK && espeak_SetVoiceByName(id.constData()) != EE_OK)
        return false;
    m_voiceId = voiceId;
    return true;
}

bool EspeakSynthesizer::synthesize(const QByteArray &ssml, const QString &voiceId,
                                   const ChunkHandler &handler, bool phonemeInput)
{
    if (!isReady() || !selectVoice(voiceId))
        return false;
    t_handler = &handler;
    t_aborted = false;
    t_failure = nullptr;
    const espeak_ERROR result =
        espeak_Synth(ssml.constData(), std::size_t(ssml.size()) + 1, 0, POS_CHARACTER, 0,
                     espeakCHARS_UTF8 | espeakSSML | espeakENDPAUSE | (phonemeInput ? espeakPHONEMES : 0),
                     nullptr, nullptr);
    t_handler = nullptr;
    if (t_failure)
        std::rethrow_exception(std::exchange(t_failure, nullptr));
    return result == EE_OK && !t_aborted;
}
