#pragma once

#include <QString>

// How many UTF-16 units the sentence starting at `start` covers in the text given to
// Speak: up to and including its closing punctuation (. ! ? and their CJK/Arabic forms,
// with closing quotes or brackets that follow), or to the end of the text. Markup tags
// and blanks at its end are left out when isXml is set. Pure: any thread.
int sentenceLength(const QString &text, int start, bool isXml);
