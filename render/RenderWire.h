#pragma once

#include "platform/speech/AudioWire.h"

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <vector>

// What a rendering and its worker processes (the program started with --render-worker)
// say to each other over the workers' standard input and output. Both ends are this
// program on the same machine, so numbers travel in the machine's own byte order.
//
// To a worker: one setup (the voice), then any number of parts, each the engine's pieces
// of one run of the text (what the engine speaks, where its lookahead begins); closing its
// input ends it. A worker never sees more of the text than the parts it is given.
// From a worker: what AudioWire says, a piece being one of the engine's pieces.
namespace RenderWire {

// The first number of a setup, so a worker started by something else stops at once.
constexpr int32_t SetupMagic = 0x54565231;
// The most a part holds: pieces, and bytes of one piece.
constexpr int MaxPartPieces = 64;
constexpr int MaxPieceBytes = 64 << 20;

// One piece of the engine's, as EspeakPiece has it.
struct Piece
{
    QByteArray ssml;
    int lookaheadFrom = -1;
    QString voiceId; // empty: the rendering's voice
    bool phonemeInput = false;
};

QByteArray encodeSetup(const QString &voiceId);
QByteArray encodePart(const std::vector<Piece> &pieces);

// What a worker writes back (AudioWire), under the names the rendering knows.
using AudioWire::encodeFailure;
using AudioWire::encodePieceDone;
using AudioWire::encodeSampleRate;
using AudioWire::MaxBlockSamples;
using AudioWire::samplesHeader;
using Message = AudioWire::Message;
using WorkerOutputReader = AudioWire::OutputReader;

} // namespace RenderWire
