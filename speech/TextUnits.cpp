#include "speech/TextUnits.h"

#include "platform/speech/SentenceExtent.h"

#include <QTextBlock>
#include <QTextDocument>
#include <algorithm>

namespace {

// The editor's text goes into the voice's markup as it is: its tags are markup.
constexpr bool kMarkup = true;

// The first character to speak in the paragraphs from `block` on (from `from` in the first);
// -1 when there is none.
int firstSpokenFrom(QTextBlock block, int from)
{
    for (; block.isValid(); block = block.next(), from = 0) {
        const QString text = block.text();
        const int i = nextSpoken(text, from, kMarkup);
        if (i < text.size())
            return block.position() + i;
    }
    return -1;
}

bool isBlank(const QTextBlock &block)
{
    const QString text = block.text();
    return nextSpoken(text, 0, kMarkup) >= text.size();
}

// The last character to speak before `position`; -1 when there is none.
int lastSpokenBefore(const QTextDocument &document, int position)
{
    for (QTextBlock block = document.findBlock(position); block.isValid(); block = block.previous()) {
        const QString text = block.text();
        for (int i = std::min(int(text.size()), position - block.position()) - 1; i >= 0; --i) {
            if (nextSpoken(text, i, kMarkup) == i)
                return block.position() + i;
        }
    }
    return -1;
}

} // namespace

namespace TextUnits {

int sentenceStartAt(const QTextDocument &document, int position)
{
    position = std::clamp(position, 0, document.characterCount() - 1);
    // The last sentence end at or before the position, paragraph by paragraph backwards: a
    // paragraph's end is a blank, so a stop there ends its sentence.
    QTextBlock block = document.findBlock(position);
    int limit = position - block.position();
    int end = -1;
    while (block.isValid()) {
        end = lastSentenceEnd(block.text(), limit, kMarkup);
        if (end >= 0)
            break;
        block = block.previous();
        limit = block.isValid() ? block.length() : 0;
    }
    if (!block.isValid()) {
        block = document.firstBlock();
        end = 0;
    }
    if (const int start = firstSpokenFrom(block, end); start >= 0)
        return start;
    // Only blanks after the position: the last sentence of the text.
    const int last = lastSpokenBefore(document, position);
    return last < 0 ? -1 : sentenceStartAt(document, last);
}

int nextParagraphStart(const QTextDocument &document, int position)
{
    return firstSpokenFrom(document.findBlock(position).next(), 0);
}

int previousParagraphStart(const QTextDocument &document, int position)
{
    const QTextBlock here = document.findBlock(position);
    for (QTextBlock block = here.previous(); block.isValid(); block = block.previous()) {
        if (!isBlank(block))
            return firstSpokenFrom(block, 0);
    }
    return firstSpokenFrom(document.firstBlock(), 0);
}

int paragraphEnd(const QTextDocument &document, int position)
{
    const QTextBlock block = document.findBlock(position);
    return block.position() + int(block.text().size());
}

} // namespace TextUnits
