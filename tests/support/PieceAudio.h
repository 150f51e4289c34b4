#pragma once

#include "platform/speech/SapiMarkup.h"
#include "support/espeak_session.h"

// What of a piece's audio is spoken: the words after a cut inside a clause only carry
// the intonation, their audio belongs to the next piece.
EspeakSession::Run spokenPart(EspeakSession::Run run, const EspeakPiece &piece);
