#include "platform/neural/SentenceSplit.h"

#include <QTextBoundaryFinder>

namespace {

// Adds text[from, to) without the spaces at its ends, cut into pieces of at most mostChars.
void add(std::vector<TextSentence> &out, const QString &text, int from, int to, int mostChars)
{
    while (from < to && text[from].isSpace())
        ++from;
    while (to > from && text[to - 1].isSpace())
        --to;
    while (to - from > mostChars) {
        int cut = from + mostChars;
        // After a word: before a space, or after one.
        while (cut > from + 1 && !text[cut].isSpace() && !text[cut - 1].isSpace())
            --cut;
        if (cut == from + 1) { // one word longer than the limit
            cut = from + mostChars;
            if (text[cut - 1].isHighSurrogate())
                --cut;
        }
        add(out, text, from, cut, mostChars);
        from = cut;
        while (from < to && text[from].isSpace())
            ++from;
    }
    if (to > from)
        out.push_back({from, to - from, text.mid(from, to - from)});
}

} // namespace

std::vector<TextSentence> splitSentences(const QString &text, int mostChars)
{
    std::vector<TextSentence> sentences;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Sentence, text);
    int start = 0;
    for (qsizetype end = finder.toNextBoundary(); end != -1; end = finder.toNextBoundary()) {
        add(sentences, text, start, int(end), std::max(mostChars, 2));
        start = int(end);
    }
    return sentences;
}
