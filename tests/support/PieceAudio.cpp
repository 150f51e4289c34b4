/*
 * Trims an eSpeak run to the audio a piece speaks itself: from the first lookahead word on, words,
 * phonemes and samples are cut away.
 */
#include "support/PieceAudio.h"

#include <algorithm>

EspeakSession::Run spokenPart(EspeakSession::Run run, const EspeakPiece &piece)
{
    if (piece.lookaheadFrom < 0)
        return run;
    const auto carried = std::find_if(run.words.begin(), run.words.end(),
                                      [&](const auto &w) { return w.position - 1 >= piece.lookaheadFrom; });
    if (carried == run.words.end())
        return run;
    const int cut = carried->sample;
    run.words.erase(carried, run.words.end());
    std::erase_if(run.phonemes, [&](const auto &p) { return p.sample >= cut; });
    run.samples.resize(std::min(run.samples.size(), std::size_t(cut)));
    return run;
}
