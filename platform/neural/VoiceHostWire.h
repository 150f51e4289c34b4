#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>

// What the program says to a voice host (the program started with --voice-host) on the
// host's standard input; the host answers in AudioWire on its standard output, a piece
// being one sentence. Both ends are this program on the same machine, so numbers travel
// in the machine's own byte order.
//
// First a setup (the voice's folder, how many threads it may use), then any number of
// sentences, each spoken as it comes; closing the input ends the host.
namespace VoiceHostWire {

// The first number of a setup, so a host started by something else stops at once.
constexpr int32_t SetupMagic = 0x54564831;
// The longest folder name, and the most text one sentence order carries.
constexpr int MaxFolderBytes = 4096;
constexpr int MaxSentenceBytes = 64 << 10;

struct Sentence
{
    QString text;
    float speed = 1.0f; // the length is divided by it; the pitch stays
    int speaker = 0;    // of a voice with several
};

QByteArray encodeSetup(const QString &voiceFolder, int threads);
QByteArray encodeSentence(const Sentence &sentence);

} // namespace VoiceHostWire
