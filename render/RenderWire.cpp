/*
 * Builds the byte messages a rendering writes to a worker's input. A setup is the magic number,
 * then the voice. A part is a piece count, then each piece's lookahead start, phoneme flag, voice
 * and markup.
 */
#include "render/RenderWire.h"

#include "platform/speech/WireNumbers.h"

namespace RenderWire {

using WireNumbers::put;
using WireNumbers::putString;

QByteArray encodeSetup(const QString &voiceId)
{
    QByteArray out;
    put(out, SetupMagic);
    putString(out, voiceId);
    return out;
}

QByteArray encodePart(const std::vector<Piece> &pieces)
{
    QByteArray out;
    // The field order here must match readPart in the worker exactly.
    put(out, int32_t(pieces.size()));
    for (const Piece &piece : pieces) {
        put(out, piece.lookaheadFrom);
        // The flag travels as a full number, 1 or 0, which the worker reads back with readInt.
        put(out, piece.phonemeInput ? 1 : 0);
        putString(out, piece.voiceId);
        WireNumbers::putBytes(out, piece.ssml);
    }
    return out;
}

} // namespace RenderWire
