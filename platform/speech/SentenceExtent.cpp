#include "platform/speech/SentenceExtent.h"

#include <algorithm>

namespace {

// A '>' further than this from its '<' is not taken for the end of a tag when reading back.
constexpr int kMaxTagLength = 4096;

bool isTerminator(QChar c)
{
    switch (c.unicode()) {
    case '.':
    case '!':
    case '?':
    case 0x3002: // ideographic full stop
    case 0xFF01:
    case 0xFF1F:
    case 0x061F: // Arabic question mark
    case 0x0964: // Devanagari danda
        return true;
    default:
        return false;
    }
}

bool isCloser(QChar c)
{
    return c == QLatin1Char('"') || c == QLatin1Char('\'') || c == QLatin1Char(')') ||
           c == QLatin1Char(']') || c.category() == QChar::Punctuation_FinalQuote ||
           c.category() == QChar::Punctuation_Close;
}

// The punctuation that starts with the terminator at i, with the closing quotes and
// brackets after it: where it ends, and whether it ends a sentence there. "3.5" or "e.g"
// does not: a Latin stop must be followed by a blank, a tag or the end. Scripts without
// blanks between sentences need no such test.
struct Punctuation
{
    int end;
    bool endsSentence;
};

Punctuation punctuationAt(QStringView text, int i, bool isXml)
{
    int end = i + 1;
    while (end < text.size() && (isTerminator(text[end]) || isCloser(text[end])))
        ++end;
    const bool ends = text[i].unicode() > 0x7F || end == text.size() || text[end].isSpace() ||
                      (isXml && text[end] == QLatin1Char('<'));
    return {end, ends};
}

// Index just past the sentence's closing punctuation, or -1 when the text ends first.
int endOfSentence(QStringView text, int start, bool isXml)
{
    bool inTag = false;
    for (int i = start; i < text.size(); ++i) {
        const QChar c = text[i];
        if (isXml && c == QLatin1Char('<')) {
            inTag = true;
        } else if (inTag) {
            inTag = c != QLatin1Char('>');
        } else if (isTerminator(c)) {
            const Punctuation p = punctuationAt(text, i, isXml);
            if (p.endsSentence)
                return p.end;
            i = p.end - 1;
        }
    }
    return -1;
}

// When text[i] is the '>' that closes a tag (read as endOfSentence reads tags: from a '<'
// to the first '>' after it), where that tag opens; else -1.
int tagOpening(QStringView text, int i)
{
    if (text[i] != QLatin1Char('>'))
        return -1;
    const int from = std::max(0, i - kMaxTagLength);
    const qsizetype open = text.mid(from, i - from).lastIndexOf(QLatin1Char('<'));
    if (open < 0)
        return -1;
    const int at = from + int(open);
    return text.indexOf(QLatin1Char('>'), at) == i ? at : -1;
}

// Drops trailing blanks and complete tags ("</PITCH></RATE>") from text[start, end).
int trimTrailingMarkup(QStringView text, int start, int end, bool isXml)
{
    for (;;) {
        while (end > start && text[end - 1].isSpace())
            --end;
        if (!isXml || end <= start || text[end - 1] != QLatin1Char('>'))
            return end;
        const qsizetype open = text.lastIndexOf(QLatin1Char('<'), end - 1);
        if (open < start)
            return end;
        end = int(open);
    }
}

} // namespace

int sentenceLength(QStringView text, int start, bool isXml)
{
    if (start < 0 || start >= text.size())
        return 0;
    const int end = endOfSentence(text, start, isXml);
    return trimTrailingMarkup(text, start, end < 0 ? int(text.size()) : end, isXml) - start;
}

int lastSentenceEnd(QStringView text, int position, bool isXml)
{
    position = std::clamp(position, 0, int(text.size()));
    for (int i = position - 1; i >= 0; --i) {
        if (isXml) {
            if (const int open = tagOpening(text, i); open >= 0) {
                i = open;
                continue;
            }
        }
        if (!isTerminator(text[i]))
            continue;
        const Punctuation p = punctuationAt(text, i, isXml);
        if (p.endsSentence && p.end <= position)
            return p.end;
    }
    return -1;
}

int nextSpoken(QStringView text, int from, bool isXml)
{
    for (int i = std::max(from, 0); i < text.size();) {
        if (text[i].isSpace()) {
            ++i;
            continue;
        }
        if (isXml && text[i] == QLatin1Char('<')) {
            const qsizetype close = text.indexOf(QLatin1Char('>'), i);
            if (close < 0)
                return int(text.size()); // the rest is read as one open tag
            i = int(close) + 1;
            continue;
        }
        return i;
    }
    return int(text.size());
}

int sentenceStartAt(QStringView text, int position, bool isXml)
{
    position = std::clamp(position, 0, int(text.size()));
    return nextSpoken(text, std::max(lastSentenceEnd(text, position, isXml), 0), isXml);
}

int nextSentenceStart(QStringView text, int start, bool isXml)
{
    const int end = endOfSentence(text, std::max(start, 0), isXml);
    if (end < 0)
        return -1;
    const int next = nextSpoken(text, end, isXml);
    return next < text.size() ? next : -1;
}

int previousSentenceStart(QStringView text, int start, bool isXml)
{
    // The last character spoken before `start` belongs to the sentence before.
    int last = std::min(start, int(text.size()));
    while (last > 0) {
        if (text[last - 1].isSpace()) {
            --last;
        } else if (const int open = isXml ? tagOpening(text, last - 1) : -1; open >= 0) {
            last = open;
        } else {
            break;
        }
    }
    if (last == 0)
        return -1;
    const int previous = sentenceStartAt(text, last - 1, isXml);
    return previous < start ? previous : -1;
}
