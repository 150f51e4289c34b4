/*
 * Turns an editor's document into the CR LF line form the voice reads, plus a SpokenTextMap
 * between voice and editor positions. Unwrapped, each block is one line and no map lines are
 * added: a paragraph separator and a joined CR LF both count one character, so positions agree.
 * Wrapped, each display line gets its own line and one map entry, added in rising order, which the
 * binary searches in the map need.
 */
#include "speech/SpokenText.h"

#include <QAbstractTextDocumentLayout>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <algorithm>

void SpokenTextMap::addLine(int spokenStart, int editorStart)
{
    m_lines.push_back({spokenStart, editorStart});
}

int SpokenTextMap::editorPosition(int spokenPosition) const
{
    if (m_lines.empty())
        return spokenPosition + m_offset;
    // Finds the last line starting at or before the position. Example: a block wrapped after 10
    // characters gives lines {0,0} and {11,10}; spoken 13 lands in the second, so 10 + (13 - 11)
    // gives editor 12.
    auto it = std::upper_bound(m_lines.begin(), m_lines.end(), spokenPosition,
                               [](int p, const Line &line) { return p < line.spokenStart; });
    if (it != m_lines.begin())
        --it;
    return it->editorStart + (spokenPosition - it->spokenStart) + m_offset;
}

int SpokenTextMap::spokenPosition(int editorPosition) const
{
    const int position = editorPosition - m_offset;
    if (m_lines.empty())
        return position;
    auto it = std::upper_bound(m_lines.begin(), m_lines.end(), position,
                               [](int p, const Line &line) { return p < line.editorStart; });
    if (it != m_lines.begin())
        --it;
    // The way back in the same example: editor 12 lands in line {11,10} and gives 11 + (12 - 10) =
    // 13.
    return it->spokenStart + (position - it->editorStart);
}

namespace {

const QString crLf = QStringLiteral("\r\n");

bool isEmptyDocument(const QTextDocument &document)
{
    // An empty block still has length 1, counting its paragraph separator.
    return document.blockCount() == 1 && document.firstBlock().length() <= 1;
}

// `joined` counts the spoken text once its line breaks are joined into one space each:
// that is the text whose positions the voice reports.
void appendDisplayLines(const QTextBlock &block, QAbstractTextDocumentLayout *layout, SpokenText &out,
                        int &joined)
{
    QTextLayout *lines = block.layout();
    // Remembers whether the layout existed, so that only a layout made here is cleared at the end.
    const bool laidOut = lines->lineCount() > 0;
    if (!laidOut)
        layout->blockBoundingRect(block); // lays the block out
    const QString text = block.text();
    for (int i = 0; i < lines->lineCount(); ++i) {
        const QTextLine line = lines->lineAt(i);
        out.map.addLine(joined, block.position() + line.textStart());
        out.lineForm += QStringView(text).mid(line.textStart(), line.textLength());
        out.lineForm += crLf;
        // Plus one for the single space that the line's CR LF becomes.
        joined += line.textLength() + 1;
    }
    if (lines->lineCount() == 0) { // a hidden block: one line, as unwrapped
        out.map.addLine(joined, block.position());
        out.lineForm += text + crLf;
        joined += int(text.size()) + 1;
    }
    if (!laidOut)
        lines->clearLayout();
}

} // namespace

SpokenText wholeTextInLineForm(const QTextDocument &document, bool wrapped)
{
    SpokenText out;
    if (isEmptyDocument(document))
        return out;
    out.lineForm.reserve(document.characterCount() + document.blockCount() * 2);
    QAbstractTextDocumentLayout *layout = document.documentLayout();
    int joined = 0;
    for (QTextBlock block = document.firstBlock(); block.isValid(); block = block.next()) {
        if (wrapped) {
            appendDisplayLines(block, layout, out, joined);
        } else {
            out.lineForm += block.text();
            out.lineForm += crLf;
        }
    }
    return out;
}
