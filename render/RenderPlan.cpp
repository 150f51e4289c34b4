#include "render/RenderPlan.h"

#include "platform/speech/PieceSynthesis.h"
#include "platform/speech/SapiMarkup.h"

#include <algorithm>

RenderPlan::RenderPlan(const UtteranceText &text, int pieceChars, int workers)
    : m_reader(std::make_unique<SapiMarkupReader>(
          text.text, true, MarkupVoices{text.voiceId, listEspeakVoices()}, text.dictionary)),
      m_pieceChars(std::max(1, pieceChars)), m_workers(std::max(1, workers)),
      m_totalChars(int(text.text.size()))
{
}

RenderPlan::~RenderPlan() = default;

bool RenderPlan::atEnd() const
{
    return m_reader->atEnd();
}

RenderPlan::Part RenderPlan::nextPart()
{
    // The pieces are known only once read: the markup left tells about how many. Parts
    // shrink as the text runs out, so the workers end at about the same time.
    const int piecesLeft = (m_totalChars - m_lastEnd + m_pieceChars - 1) / m_pieceChars;
    const int piecesPerPart = std::clamp(piecesLeft / (3 * m_workers), 1, 5);
    Part part;
    while (int(part.pieces.size()) < piecesPerPart && !m_reader->atEnd()) {
        EspeakPiece piece = m_reader->next(m_pieceChars);
        const int end = std::max(m_lastEnd, piece.sourceEnd);
        part.pieces.push_back(
            {std::move(piece.ssml), piece.lookaheadFrom, piece.voiceId, piece.phonemeInput});
        part.chars.push_back(end - m_lastEnd);
        m_lastEnd = end;
    }
    return part;
}
