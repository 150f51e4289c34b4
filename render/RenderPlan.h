#pragma once

#include <QString>
#include <vector>

// A long text cut into parts for several engines, along the same pieces one engine
// speaks it in (so the parts join where one engine's pieces join anyway).
struct RenderPlan
{
    struct Part
    {
        int firstPiece = 0;
        int endPiece = 0; // one past the last
    };
    // For each piece, the characters of the markup it covers (its share of the progress).
    std::vector<int> pieceChars;
    std::vector<Part> parts;
    int totalChars = 0;
};

// Reads the markup as the engine does, in pieces of about pieceChars, and groups the
// pieces into parts: about three per worker so a slow part does not leave the other
// workers idle at the end, at most five pieces each so the audio waiting for its turn
// stays small. No parts for a text without pieces.
RenderPlan planRendering(const QString &markup, int pieceChars, int workers);
