#pragma once

#include <QString>

// The settings that shape how a Classic tab's text is spoken.
struct SpeechSettings
{
    int speed = 0;    // rate step, -10 .. 10
    int pitch = 0;    // pitch step, -10 .. 10
    int volume = 100; // level, 0 .. 100
    bool spell = false;
    bool emphasize = false;
};

// Text wrapped in the voice's markup, and how many markup characters precede the text
// (word and sentence positions are reported within the markup, so this maps them back).
struct MarkedUpText
{
    QString markup;
    int prefixLength = 0;
};

namespace SpeechMarkup {

// "0", "+5", "-3": the form the markup's numeric attributes take.
QString markupValue(int value);
// Volume, rate and pitch elements around the text, then the spell and emphasis
// elements (emphasis outermost). The text is not escaped: markup typed by the user
// (a silence, say) takes effect.
MarkedUpText speakXml(const QString &text, const SpeechSettings &settings);
// Every CR LF pair becomes one space; a lone CR or LF stays.
QString joinLines(const QString &text);
// Whether anything is left once the characters up to the space character are trimmed
// from both ends.
bool hasSpeakableText(const QString &text);
// The editor's selection as spoken: its paragraph and line separators become one LF
// each, so positions in the spoken text stay editor positions.
QString selectionAsText(QString selected);

} // namespace SpeechMarkup
