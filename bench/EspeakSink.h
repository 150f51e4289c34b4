#pragma once

#include <QByteArray>
#include <espeak-ng/speak_lib.h>
#include <functional>

// The bare espeak-ng API for benchmarks: synthesis in the calling thread, each block of samples
// handed to a sink. Set deliver() as the synth callback once espeak-ng is initialized.
using Sink = std::function<void(const short *, int)>;

inline int deliver(short *wav, int count, espeak_EVENT *events)
{
    if (wav && count > 0 && events->user_data)
        (*static_cast<Sink *>(events->user_data))(wav, count);
    return 0;
}

// Speaks UTF-8 text (with espeakSSML among the flags: SSML) into the sink.
inline void synth(const QByteArray &text, unsigned flags, Sink &sink)
{
    espeak_Synth(text.constData(), std::size_t(text.size()) + 1, 0, POS_CHARACTER, 0,
                 flags | espeakCHARS_UTF8, nullptr, &sink);
}
