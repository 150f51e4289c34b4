#pragma once

#include <QString>
#include <vector>

// One sentence of a text as a neural voice is given it: where it lies in the text (UTF-16
// units) and what is spoken, without the spaces around it.
struct TextSentence
{
    int position = 0;
    int length = 0;
    QString text;
};

// The sentences of a plain text in order, by the Unicode rules (a line break ends one);
// blank ones left out. A sentence longer than mostChars is cut
// before a word that follows a space, else where it must. Pure: any thread.
std::vector<TextSentence> splitSentences(const QString &text, int mostChars = 1000);
