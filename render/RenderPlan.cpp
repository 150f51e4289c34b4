#include "render/RenderPlan.h"

#include "platform/speech/PieceSynthesis.h"
#include "platform/speech/SapiMarkup.h"

#include <algorithm>

RenderPlan::RenderPlan(const UtteranceText &text, int pieceChars, int workers)
    : m_reader(std::make_unique<SapiMarkupReader>(
          text.text, true, MarkupVoices{text.voiceId, listEspeakVoices()}, text.dictionary)),
      m_pieceChars(std::max(1, pieceChars)), m_totalChars(int(text.text.size()))
{
    // The pieces are known only once read: the markup's length tells about how many.
    const int pieces = int((text.text.size() + m_pieceChars - 1) / m_pieceChars);
    m_piecesPerPart = std::clamp(pieces / std::max(1, 3 * workers), 1, 5);
}

RenderPlan::~RenderPlan() = default;

bool RenderPlan::atEnd() const
{
    return m_reader->atEnd();
}

RenderPlan::Part RenderPlan::nextPart()
{
    Part part;
    while (int(part.pieces.size()) < m_piecesPerPart && !m_reader->atEnd()) {
        EspeakPiece piece = m_reader->next(m_pieceChars);
        const int end = std::max(m_lastEnd, piece.sourceEnd);
        part.pieces.push_back(
            {std::move(piece.ssml), piece.lookaheadFrom, piece.voiceId, piece.phonemeInput});
        part.chars.push_back(end - m_lastEnd);
        m_lastEnd = end;
    }
    return part;
}
