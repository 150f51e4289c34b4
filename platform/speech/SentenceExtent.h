#pragma once

#include <QStringView>

// Sentences as the voice reports them. A sentence runs up to and including its closing
// punctuation (. ! ? and their CJK/Arabic forms, with closing quotes or brackets that follow;
// a Latin stop ends a sentence only before a blank, a tag or the end), or to the end of the
// text. The next one starts at the first character after it that is neither blank nor, with
// isXml, inside a markup tag. Positions count UTF-16 units. Each function looks at the
// stretch of text between the sentences it names, never at the whole text. Pure: any thread.

// How many units the sentence starting at `start` covers: markup tags and blanks at its end
// are left out when isXml is set.
int sentenceLength(QStringView text, int start, bool isXml);
// The end (just past its punctuation) of the last sentence that ends at or before `position`;
// -1 when none does.
int lastSentenceEnd(QStringView text, int position, bool isXml);
// The first index at or after `from` that is neither blank nor inside a tag; text.size() when
// there is none.
int nextSpoken(QStringView text, int from, bool isXml);
// Where the sentence that holds text[position] starts; in the blanks and tags between two
// sentences, the next one; text.size() when only blanks and tags follow.
int sentenceStartAt(QStringView text, int position, bool isXml);
// Where the sentence after the one that starts at `start` starts; -1 when the text ends first.
int nextSentenceStart(QStringView text, int start, bool isXml);
// Where the sentence before the one that starts at `start` starts; -1 when none does.
int previousSentenceStart(QStringView text, int start, bool isXml);
