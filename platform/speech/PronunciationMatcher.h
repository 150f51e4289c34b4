#pragma once

#include "platform/speech/LiteralFinder.h"
#include "platform/speech/Pronunciation.h"

#include <QRegularExpression>
#include <QString>
#include <optional>
#include <vector>

// Where an entry matched: [start, end) of the text given, and which entry (its index in the
// matcher's list).
struct PronunciationMatch
{
    int start = 0;
    int end = 0;
    int entry = 0;
};

// A text prepared for matching: a copy of it with every lone surrogate made U+FFFD (the
// regular expressions need valid UTF-16) and, when there are words or texts to find, folded
// (LiteralFinder::fold). Positions are those of the text.
struct MatchableText
{
    QString text;
    QString folded;
};

// What a walk through one text from front to back found ahead, part by part of a matcher
// (its words, each of its expressions): asked again from a later place, a part searches again
// only when what it found lies behind that place, so a walk stays one pass over the text.
struct MatchAhead
{
    struct Part
    {
        int searchedFrom = -1; // -1: not searched
        std::optional<PronunciationMatch> found;
    };
    Part literal;
    std::vector<Part> alternations;
};

// All the entries of the dictionaries in force, found in one pass over a text: the words and
// texts by one LiteralFinder, the regular expressions as alternatives of one expression (a
// few, when there are very many). Which match wins: the one that starts first; of those
// starting at one place, the longest; of those as long, the entry listed first (the lists are
// given in order: a document's dictionary before the global one). Between regular expressions
// that match at one place, the one listed first is taken, as in one expression's alternatives.
// Entries with a problem (Pronunciation::problem) are left out, and so are phonemes not in
// espeak-ng's notation (IPA is for other voices). Built once, then read-only: any thread.
class PronunciationMatcher
{
public:
    explicit PronunciationMatcher(std::vector<PronunciationEntry> entries);

    bool isEmpty() const { return m_literals.isEmpty() && m_alternations.empty(); }
    const PronunciationEntry &entry(int index) const { return m_entries[std::size_t(index)]; }
    int size() const { return int(m_entries.size()); }

    MatchableText prepare(QStringView text) const;
    // The winning match that starts at or after `from`. The text before `from` is looked at,
    // as the context of whole words and of look-behinds, never matched. `ahead` carries what
    // earlier calls on the same text found, from places before this one.
    std::optional<PronunciationMatch> next(const MatchableText &text, int from, MatchAhead &ahead) const;
    std::optional<PronunciationMatch> next(const MatchableText &text, int from) const
    {
        MatchAhead ahead;
        return next(text, from, ahead);
    }
    // What to say for a match: the entry's `say`; in that of a regular expression \1 to \9
    // stand for its groups' text and \\ for a backslash.
    QString say(const MatchableText &text, const PronunciationMatch &match) const;

private:
    struct Alternation
    {
        QRegularExpression expression;
        std::vector<int> firstGroup; // of each alternative, ascending
        std::vector<int> entry;      // of each alternative
    };

    void addAlternations(const std::vector<int> &regexEntries);
    std::optional<PronunciationMatch> nextLiteral(const MatchableText &text, int from) const;
    std::optional<PronunciationMatch> nextRegex(const Alternation &a, const MatchableText &text,
                                                int from) const;
    bool standsAsWord(QStringView text, int start, int end) const;

    std::vector<PronunciationEntry> m_entries;
    LiteralFinder m_literals;
    std::vector<Alternation> m_alternations;
    // For regular expressions whose `say` refers to groups, the expression on its own.
    std::vector<std::optional<QRegularExpression>> m_own;
};
