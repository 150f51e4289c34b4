/*
 * Tells whether part of a document shows bold, italic, underline or strike-out, and removes those
 * four styles from a range. A style counts when the character format sets it, or, for any of the
 * four the format leaves unset, when the document's default font has it. clear calls anyStyled
 * first and changes the document only when something in the range is styled.
 */
#include "speech/FontStyles.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

namespace FontStyles {

namespace {

// Each of the four properties comes from the fragment's format when the format sets it, and from
// the base font otherwise.
bool styled(const QTextCharFormat &format, const QFont &base)
{
    const int weight = format.hasProperty(QTextFormat::FontWeight) ? format.fontWeight() : base.weight();
    const bool italic = format.hasProperty(QTextFormat::FontItalic) ? format.fontItalic() : base.italic();
    // Either underline property marks the underline as set by the format; only then is
    // fontUnderline read instead of the base font.
    const bool underline =
        format.hasProperty(QTextFormat::TextUnderlineStyle) || format.hasProperty(QTextFormat::FontUnderline)
            ? format.fontUnderline()
            : base.underline();
    const bool strikeOut =
        format.hasProperty(QTextFormat::FontStrikeOut) ? format.fontStrikeOut() : base.strikeOut();
    // Any weight heavier than QFont::Normal counts, so Medium or DemiBold text is styled as well
    // as Bold.
    return weight > QFont::Normal || italic || underline || strikeOut;
}

} // namespace

// Walks from the block holding start and stops at the first block that begins at or after end. A
// fragment counts when it overlaps [start, end) by at least one character.
bool anyStyled(const QTextDocument &document, int start, int end)
{
    const QFont base = document.defaultFont();
    for (QTextBlock block = document.findBlock(start); block.isValid() && block.position() < end;
         block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const int from = fragment.position();
            const int to = from + fragment.length();
            if (to > start && from < end && styled(fragment.charFormat(), base))
                return true;
        }
    }
    return false;
}

void clear(QTextDocument &document, int start, int end)
{
    // characterCount includes the final paragraph separator; for a document holding "ab" it is 3,
    // so last is 2. Both ends are clamped to [0, last], and end is never below start.
    const int last = document.characterCount() - 1;
    start = qBound(0, start, last);
    end = qBound(start, end, last);
    // Returning here is what keeps an unstyled range free of an undo step.
    if (start == end || !anyStyled(document, start, end))
        return;
    QTextCursor cursor(&document);
    cursor.setPosition(start);
    cursor.setPosition(end, QTextCursor::KeepAnchor);
    QTextCharFormat plain;
    plain.setFontWeight(QFont::Normal);
    plain.setFontItalic(false);
    plain.setFontUnderline(false);
    plain.setFontStrikeOut(false);
    // Merging sets only the four properties, so the family, size and colour of the text stay as
    // they were.
    cursor.mergeCharFormat(plain);
}

} // namespace FontStyles
