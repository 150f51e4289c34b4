#pragma once

class QTextDocument;

// Bold, italic, underline and strike-out of a document's text, as the reader shows them
// (a format without its own weight takes the document's default font).
namespace FontStyles {

// Whether any character in [start, end) shows one of the four styles.
bool anyStyled(const QTextDocument &document, int start, int end);
// Removes the four styles from [start, end). Leaves the document untouched (no undo
// step) when nothing there is styled.
void clear(QTextDocument &document, int start, int end);

} // namespace FontStyles
