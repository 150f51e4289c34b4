#pragma once

#include <QString>
#include <vector>

// What a neural voice says of a text given to Speak: its words without the markup's tags
// (never read aloud) and with the markup's character references read, each unit of it
// tied to the unit of the markup it came from, so sentence events point at the text as
// given. The prosody tags that open the text (VOLUME LEVEL, RATE SPEED or ABSSPEED before
// its first word, as a Classic tab's text has them) set the whole utterance's sound level
// and speed: a neural voice speaks a sentence at one speed. Pure: any thread.
struct PlainSpeech
{
    QString text;
    std::vector<int> source; // per UTF-16 unit of text: its index in the markup
    float speed = 1.0f;      // 3^(rate / 10), rate -10 .. 10
    float gain = 1.0f;       // the level / 100

    // The markup's range of text[position, position + length).
    int sourcePosition(int position) const;
    int sourceLength(int position, int length) const;
};

// isXml false: every character is text.
PlainSpeech plainSpeech(const QString &markup, bool isXml);
