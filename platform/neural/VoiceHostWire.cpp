/*
 * Turns a setup or a sentence order into the bytes a voice host reads from its standard input. The
 * fields go in a fixed order, and the host must read them back in that same order.
 */
#include "platform/neural/VoiceHostWire.h"

#include "platform/speech/WireNumbers.h"

namespace VoiceHostWire {

QByteArray encodeSetup(const QString &voiceFolder, int threads)
{
    QByteArray out;
    WireNumbers::put(out, SetupMagic);
    WireNumbers::putString(out, voiceFolder);
    WireNumbers::put(out, threads);
    return out;
}

QByteArray encodeSentence(const Sentence &sentence)
{
    QByteArray out;
    WireNumbers::putFloat(out, sentence.speed);
    WireNumbers::put(out, sentence.speaker);
    WireNumbers::putString(out, sentence.text);
    return out;
}

} // namespace VoiceHostWire
