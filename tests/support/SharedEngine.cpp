/*
 * Built on the first call; every later call returns that same engine.
 */
#include "support/SharedEngine.h"

#include "platform/speech/EspeakEngine.h"

EspeakEngine &sharedEngine()
{
    static EspeakEngine shared;
    return shared;
}
