/*
 * Adapts a PronunciationMatcher to positions in a whole text. startRun prepares one run's slice
 * and clears what was found ahead. at() shifts a position into the run and searches again only
 * when needed. say() shifts a match back before asking the matcher.
 */
#include "platform/speech/PronunciationScanner.h"

PronunciationScanner::PronunciationScanner(std::shared_ptr<const PronunciationMatcher> matcher)
    : m_matcher(std::move(matcher))
{
}

void PronunciationScanner::startRun(QStringView text, int begin, int end)
{
    m_begin = begin;
    m_end = end;
    // Only the slice is prepared, so a match can never reach past either end of the run.
    m_text = m_matcher->prepare(text.mid(begin, end - begin));
    m_ahead = {};
    m_searchedFrom = -1;
    m_next.reset();
}

std::optional<PronunciationMatch> PronunciationScanner::at(int pos)
{
    const int from = pos - m_begin;
    // What was found from an earlier place is the winner from here as well, unless it lies behind.
    if (m_searchedFrom < 0 || from < m_searchedFrom || (m_next && m_next->start < from)) {
        m_next = m_matcher->next(m_text, from, m_ahead);
        m_searchedFrom = from;
    }
    // A winner further ahead stays cached for later calls; here it only means nothing starts at
    // pos.
    if (!m_next || m_next->start != from)
        return std::nullopt;
    return PronunciationMatch{m_next->start + m_begin, m_next->end + m_begin, m_next->entry};
}

QString PronunciationScanner::say(const PronunciationMatch &match) const
{
    return m_matcher->say(m_text,
                          PronunciationMatch{match.start - m_begin, match.end - m_begin, match.entry});
}
