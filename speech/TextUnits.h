#pragma once

class QTextDocument;

// Sentences and paragraphs of an editor's text, for moving speech about. A sentence is what
// the voice reports as one (a line break is a blank to it); a paragraph is a line of the
// text (a block) that holds something to speak, blank lines are none. Each function looks
// at the paragraphs around the position it is given, never at the whole text, so it costs
// the same in a long text as in a short one. UI thread (the document's).
namespace TextUnits {

// Where the sentence at `position` starts: the one that holds the character there, or, in
// the blanks after a sentence, the next one; at the end of the text, the last one. -1 for a
// text with nothing to speak.
int sentenceStartAt(const QTextDocument &document, int position);
// Where the paragraph after the one that holds `position` starts (its first character to
// speak); -1 when there is none.
int nextParagraphStart(const QTextDocument &document, int position);
// Where the paragraph before the one that holds `position` starts; the start of the first
// paragraph when there is none before. -1 for a text with nothing to speak.
int previousParagraphStart(const QTextDocument &document, int position);
// Just past the last character of the paragraph that holds `position`.
int paragraphEnd(const QTextDocument &document, int position);

} // namespace TextUnits
