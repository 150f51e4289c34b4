#include "platform/speech/SentenceExtent.h"

namespace {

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

// Index just past the sentence's closing punctuation, or -1 when the text ends first.
int endOfSentence(const QString &text, int start, bool isXml)
{
    bool inTag = false;
    for (int i = start; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (isXml && c == QLatin1Char('<'))
            inTag = true;
        else if (inTag)
            inTag = c != QLatin1Char('>');
        else if (isTerminator(c)) {
            int end = i + 1;
            while (end < text.size() && (isTerminator(text.at(end)) || isCloser(text.at(end))))
                ++end;
            // "3.5" or "e.g" is no sentence end: a Latin stop must be followed by a blank, a tag
            // or the end. Scripts without blanks between sentences need no such test.
            if (c.unicode() > 0x7F || end == text.size() || text.at(end).isSpace() ||
                (isXml && text.at(end) == QLatin1Char('<')))
                return end;
            i = end - 1;
        }
    }
    return -1;
}

// Drops trailing blanks and complete tags ("</PITCH></RATE>") from text[start, end).
int trimTrailingMarkup(const QString &text, int start, int end, bool isXml)
{
    for (;;) {
        while (end > start && text.at(end - 1).isSpace())
            --end;
        if (!isXml || end <= start || text.at(end - 1) != QLatin1Char('>'))
            return end;
        const int open = text.lastIndexOf(QLatin1Char('<'), end - 1);
        if (open < start)
            return end;
        end = open;
    }
}

} // namespace

int sentenceLength(const QString &text, int start, bool isXml)
{
    if (start < 0 || start >= text.size())
        return 0;
    const int end = endOfSentence(text, start, isXml);
    return trimTrailingMarkup(text, start, end < 0 ? int(text.size()) : end, isXml) - start;
}
