/*
 * Finds, in a text, the next place a dictionary entry matches, and what to say there. The
 * constructor drops entries that have a problem or whose phonemes are not in espeak's ASCII
 * notation. Word and text entries go into one LiteralFinder, searched over a case-folded copy of
 * the text. Regular expressions are joined into alternations of bounded size, each entry wrapped
 * in a group whose number leads back to it. next() picks the best match from the literal finder
 * and from each alternation. It keeps each source's last result in a MatchAhead, so calls from
 * advancing places search again only when needed.
 */
#include "platform/speech/PronunciationMatcher.h"

#include "platform/UnicodeText.h"

#include <algorithm>

namespace {

// The longest pattern text one alternation is given: a larger one is split, as the compiled
// expression has a bounded size.
constexpr qsizetype kAlternationChars = 16000;

char32_t codePointAt(QStringView text, int i)
{
    // A lone surrogate is returned as its own code unit.
    const QChar c = text[i];
    if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
        return QChar::surrogateToUcs4(c, text[i + 1]);
    return c.unicode();
}

char32_t codePointBefore(QStringView text, int i)
{
    const QChar c = text[i - 1];
    if (c.isLowSurrogate() && i >= 2 && text[i - 2].isHighSurrogate())
        return QChar::surrogateToUcs4(text[i - 2], c);
    return c.unicode();
}

bool isWordCharacter(char32_t c)
{
    return QChar::isLetterOrNumber(c) || QChar::isMark(c) || c == u'_';
}

// The text of [start, start + find.size()) is `find` letter for letter, blanks as any blank.
bool sameCase(QStringView text, int start, const QString &find)
{
    for (qsizetype i = 0; i < find.size(); ++i) {
        const QChar a = text[start + i];
        const QChar b = find[i];
        // Two blanks count as the same when both fold to a space.
        if (a != b && !(LiteralFinder::fold(a.unicode()) == u' ' && LiteralFinder::fold(b.unicode()) == u' '))
            return false;
    }
    return true;
}

// An earlier start wins, then the longer match, then the lower entry index. Matches at 5–8 (entry
// 2) and 5–9 (entry 7): the second wins.
bool better(const PronunciationMatch &a, const std::optional<PronunciationMatch> &b)
{
    if (!b)
        return true;
    if (a.start != b->start)
        return a.start < b->start;
    if (a.end - a.start != b->end - b->start)
        return a.end - a.start > b->end - b->start;
    return a.entry < b->entry;
}

QRegularExpression::PatternOptions optionsFor(const PronunciationEntry &e)
{
    // An entry ignores case unless matchCase is set.
    return QRegularExpression::UseUnicodePropertiesOption |
           (e.matchCase ? QRegularExpression::NoPatternOption : QRegularExpression::CaseInsensitiveOption);
}

bool refersToGroups(const QString &say)
{
    // Only \1 to \9 need the entry's groups.
    for (qsizetype i = 0; i + 1 < say.size(); ++i) {
        if (say[i] == u'\\' && say[i + 1] >= u'1' && say[i + 1] <= u'9')
            return true;
    }
    return false;
}

} // namespace

PronunciationMatcher::PronunciationMatcher(std::vector<PronunciationEntry> entries)
{
    std::vector<int> regexEntries;
    for (PronunciationEntry &e : entries) {
        if (Pronunciation::problem(e))
            continue;
        // Only phonemes in ASCII notation are kept.
        if (e.kind == PronunciationEntry::Kind::Phonemes && !Pronunciation::isEspeakNotation(e.say))
            continue;
        // Matches refer to entries by their index among the kept entries, not in the list given.
        const int index = int(m_entries.size());
        // One slot per kept entry. It is set only for a regular expression whose `say` uses
        // groups, as the entry's group numbers differ inside an alternation.
        m_own.emplace_back();
        if (e.match == PronunciationEntry::Match::Regex) {
            regexEntries.push_back(index);
            if (refersToGroups(e.say))
                m_own.back() = QRegularExpression(e.find, optionsFor(e));
        } else {
            m_literals.add(LiteralFinder::folded(e.find), index);
        }
        m_entries.push_back(std::move(e));
    }
    // Built once all literals are added.
    m_literals.build();
    addAlternations(regexEntries);
}

void PronunciationMatcher::addAlternations(const std::vector<int> &regexEntries)
{
    std::size_t from = 0;
    while (from < regexEntries.size()) {
        // As many as fit the size; fewer when the compiled expression is still too large.
        std::size_t to = from;
        qsizetype chars = 0;
        // Each entry adds its length plus 8 for "((?-i)", ")" and "|". An alternation always takes
        // at least one entry.
        while (to < regexEntries.size() && (to == from || chars < kAlternationChars))
            chars += m_entries[std::size_t(regexEntries[to++])].find.size() + 8;
        for (;;) {
            Alternation a;
            QString pattern;
            int group = 1;
            for (std::size_t k = from; k < to; ++k) {
                const PronunciationEntry &e = m_entries[std::size_t(regexEntries[k])];
                const QString alternative = Pronunciation::combinablePattern(e.find);
                if (!pattern.isEmpty())
                    pattern += u'|';
                // The case option is set inside each alternative, so one expression can hold both
                // kinds.
                pattern +=
                    (e.matchCase ? QLatin1String("((?-i)") : QLatin1String("((?i)")) + alternative + u')';
                a.firstGroup.push_back(group);
                a.entry.push_back(regexEntries[k]);
                // The group number moves past the wrapper and the entry's own groups. For "a(b)"
                // then "c", the wrappers are groups 1 and 3.
                group += 1 + QRegularExpression(alternative).captureCount();
            }
            a.expression = QRegularExpression(pattern, QRegularExpression::UseUnicodePropertiesOption);
            // An expression that does not compile is retried with half as many entries, e.g. 10
            // then 5. A single entry that still fails is left out.
            if (a.expression.isValid() || to - from == 1) {
                if (a.expression.isValid())
                    m_alternations.push_back(std::move(a));
                break;
            }
            to = from + (to - from) / 2;
        }
        // Entries cut off by halving start the next alternation.
        from = to;
    }
}

MatchableText PronunciationMatcher::prepare(QStringView text) const
{
    MatchableText out;
    // Match positions refer to this text, without lone surrogates, not to the text given.
    out.text = UnicodeText::withoutLoneSurrogates(text.toString());
    // The folded copy is only needed by the literal finder.
    if (!m_literals.isEmpty())
        out.folded = LiteralFinder::folded(out.text);
    return out;
}

bool PronunciationMatcher::standsAsWord(QStringView text, int start, int end) const
{
    // A boundary inside a word fails. "cat" in "cats" fails at its end, as 't' and 's' are both
    // word characters.
    if (start > 0 && isWordCharacter(codePointAt(text, start)) &&
        isWordCharacter(codePointBefore(text, start)))
        return false;
    return !(end < text.size() && isWordCharacter(codePointBefore(text, end)) &&
             isWordCharacter(codePointAt(text, end)));
}

std::optional<PronunciationMatch> PronunciationMatcher::nextLiteral(const MatchableText &text, int from) const
{
    std::optional<PronunciationMatch> best;
    int until = int(text.folded.size());
    m_literals.scan(text.folded, from, until, [&](int start, int length, int id) {
        const PronunciationEntry &e = m_entries[std::size_t(id)];
        const PronunciationMatch m{start, start + length, id};
        // Checking the order first spares the case and word checks for candidates that would lose
        // anyway.
        if (!better(m, best))
            return;
        if (e.matchCase && !sameCase(text.text, start, e.find))
            return;
        if (e.match == PronunciationEntry::Match::Word && !standsAsWord(text.text, m.start, m.end))
            return;
        best = m;
        // Nothing that ends after this could start at or before it.
        until = std::min(until, start + m_literals.longest());
    });
    return best;
}

std::optional<PronunciationMatch> PronunciationMatcher::nextRegex(const Alternation &a,
                                                                  const MatchableText &text, int from) const
{
    while (from <= text.text.size()) {
        const QRegularExpressionMatch m =
            a.expression.match(QStringView(text.text), from, QRegularExpression::NormalMatch,
                               QRegularExpression::DontCheckSubjectStringMatchOption);
        if (!m.hasMatch())
            return std::nullopt;
        const int start = int(m.capturedStart(0));
        const int end = int(m.capturedEnd(0));
        if (end > start) {
            // The highest group that captured lies inside its entry's wrapper. The last wrapper
            // number not above it leads to the entry. With wrappers {1, 3, 4} and group 2
            // captured, that is wrapper 1.
            const auto it = std::upper_bound(a.firstGroup.begin(), a.firstGroup.end(), m.lastCapturedIndex());
            const std::size_t k = std::size_t(std::max<std::ptrdiff_t>(it - a.firstGroup.begin() - 1, 0));
            return PronunciationMatch{start, end, a.entry[k]};
        }
        // An empty match says nothing: look again past it.
        from = start + (codePointAt(text.text, std::min(start, int(text.text.size()) - 1)) > 0xFFFF ? 2 : 1);
    }
    return std::nullopt;
}

std::optional<PronunciationMatch> PronunciationMatcher::next(const MatchableText &text, int from,
                                                             MatchAhead &ahead) const
{
    std::optional<PronunciationMatch> best;
    // Nothing is found at or past the end.
    if (from >= text.text.size())
        return best;
    // What a part found from an earlier place is what it finds from here, unless it lies behind.
    const auto upToDate = [from](MatchAhead::Part & part, const auto &search) -> const auto &
    {
        // A search from an earlier place that found nothing before `from` finds the same from
        // here. Only a first search, a search going back, or a found match now behind forces a new
        // one.
        if (part.searchedFrom < 0 || from < part.searchedFrom || (part.found && part.found->start < from)) {
            part.found = search();
            part.searchedFrom = from;
        }
        return part.found;
    };
    if (!m_literals.isEmpty())
        best = upToDate(ahead.literal, [&] { return nextLiteral(text, from); });
    // One cached part per alternation.
    ahead.alternations.resize(m_alternations.size());
    for (std::size_t i = 0; i < m_alternations.size(); ++i) {
        const auto &m =
            upToDate(ahead.alternations[i], [&] { return nextRegex(m_alternations[i], text, from); });
        if (m && better(*m, best))
            best = m;
    }
    return best;
}

QString PronunciationMatcher::say(const MatchableText &text, const PronunciationMatch &match) const
{
    const PronunciationEntry &e = m_entries[std::size_t(match.entry)];
    // Word and text entries are said as written.
    if (e.match != PronunciationEntry::Match::Regex)
        return e.say;
    QRegularExpressionMatch groups;
    // Anchored at the match's start. Without an own expression, `groups` stays empty and each \n
    // gives nothing.
    if (const std::optional<QRegularExpression> &own = m_own[std::size_t(match.entry)])
        groups = own->match(QStringView(text.text), match.start, QRegularExpression::NormalMatch,
                            QRegularExpression::AnchorAtOffsetMatchOption |
                                QRegularExpression::DontCheckSubjectStringMatchOption);
    QString out;
    for (qsizetype i = 0; i < e.say.size(); ++i) {
        const QChar c = e.say[i];
        const QChar d = i + 1 < e.say.size() ? e.say[i + 1] : QChar();
        if (c == u'\\' && d >= u'1' && d <= u'9') {
            out += groups.captured(d.unicode() - u'0');
            ++i;
        } else if (c == u'\\' && d == u'\\') {
            out += d;
            ++i;
        } else {
            out += c;
        }
    }
    return out;
}
