#pragma once

#include "render/RenderWire.h"

#include <QString>
#include <memory>
#include <vector>

class SapiMarkupReader;
struct UtteranceText;

// A long text cut into parts for several engines as it is read, along the same pieces one
// engine speaks it in (so the parts join where one engine's pieces join anyway). The
// markup is read lazily, a part at a time: the first part is ready at once, however long
// the text. Parts are about a third of the text left per worker, at most five pieces each
// and down to one piece at the end, so a slow part does not leave the other workers idle
// at the end and the audio waiting for its turn stays small.
class RenderPlan
{
public:
    struct Part
    {
        std::vector<RenderWire::Piece> pieces; // what a worker speaks
        std::vector<int> chars;                // for each piece, the characters of the markup it covers
    };

    // The text is markup; its voiceId is the voice it starts with (its VOICE elements may choose
    // others), its dictionary the one it is read with.
    RenderPlan(const UtteranceText &text, int pieceChars, int workers);
    ~RenderPlan();
    RenderPlan(const RenderPlan &) = delete;
    RenderPlan &operator=(const RenderPlan &) = delete;

    bool atEnd() const;
    // The next part; no pieces at the end.
    Part nextPart();
    // The characters of the whole markup: what the pieces' chars add up to, or a little more.
    int totalChars() const { return m_totalChars; }

private:
    std::unique_ptr<SapiMarkupReader> m_reader;
    int m_pieceChars;
    int m_workers;
    int m_totalChars;
    int m_lastEnd = 0;
};
