#pragma once

#include "platform/speech/PronunciationMatcher.h"

#include <memory>

// A text walked through a dictionary from front to back, as a reader reads it: one run of
// text (what lies between two tags) at a time, remembering the next match ahead, so asking at
// every character costs nothing between matches and the run is searched once. Positions are
// those of the whole text. One reader's: one thread at a time.
class PronunciationScanner
{
public:
    explicit PronunciationScanner(std::shared_ptr<const PronunciationMatcher> matcher);

    // Whether pos lies in the run prepared last.
    bool holds(int pos) const { return pos >= m_begin && pos < m_end; }
    // Prepares the run [begin, end) of text (no tag inside it); matches never cross its ends.
    void startRun(QStringView text, int begin, int end);
    // The match that wins from pos on, when it starts at pos (pos lies in the run).
    std::optional<PronunciationMatch> at(int pos);
    // What to say for a match at() gave, and its entry.
    QString say(const PronunciationMatch &match) const;
    const PronunciationEntry &entry(const PronunciationMatch &match) const
    {
        return m_matcher->entry(match.entry);
    }

private:
    std::shared_ptr<const PronunciationMatcher> m_matcher;
    MatchableText m_text;
    int m_begin = 0;
    int m_end = 0;
    MatchAhead m_ahead;                       // in the run
    int m_searchedFrom = -1;                  // in the run; -1: not searched
    std::optional<PronunciationMatch> m_next; // the winner from there, in the run
};
