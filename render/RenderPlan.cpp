#include "render/RenderPlan.h"

#include "platform/speech/SapiMarkup.h"

#include <algorithm>

RenderPlan planRendering(const QString &markup, int pieceChars, int workers)
{
    RenderPlan plan;
    SapiMarkupReader reader(markup, true);
    int lastEnd = 0;
    while (!reader.atEnd()) {
        const EspeakPiece piece = reader.next(pieceChars);
        const int end = std::max(lastEnd, piece.sourceEnd);
        plan.pieceChars.push_back(end - lastEnd);
        lastEnd = end;
    }
    plan.totalChars = lastEnd;
    const int pieceCount = int(plan.pieceChars.size());
    if (pieceCount == 0)
        return plan;
    const int perPart = std::clamp(pieceCount / std::max(1, 3 * workers), 1, 5);
    for (int first = 0; first < pieceCount; first += perPart)
        plan.parts.push_back({first, std::min(pieceCount, first + perPart)});
    return plan;
}
