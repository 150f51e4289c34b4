/*
 * Prepares a Classic tab's text for the voice. It wraps the text in markup for volume, rate,
 * pitch, spelling and emphasis, and records how many markup characters come before the text. It
 * also normalizes line breaks and selection separators, so spoken positions can be mapped back.
 */
#include "render/SpeechMarkup.h"

#include <algorithm>

namespace SpeechMarkup {

QString markupValue(int value)
{
    return value > 0 ? QLatin1Char('+') + QString::number(value) : QString::number(value);
}

MarkedUpText speakXml(const QString &text, const SpeechSettings &settings)
{
    const QString opening = QLatin1String("<VOLUME LEVEL=\"") + markupValue(settings.volume) +
                            QLatin1String("\"><RATE SPEED=\"") + markupValue(settings.speed) +
                            QLatin1String("\"><PITCH MIDDLE=\"") + markupValue(settings.pitch) +
                            QLatin1String("\">");
    MarkedUpText result;
    // The prefix is counted before the wrappers are added, and each wrapper then adds its opening
    // tag: "<SPELL>" is 7 characters, "<EMPH>" 6. With volume 100 and speed and pitch 0, the
    // opening is 55 characters, or 68 with both spell and emphasis.
    result.prefixLength = int(opening.size());
    result.markup = opening + text + QLatin1String("</PITCH></RATE></VOLUME>");
    if (settings.spell) {
        result.markup = QLatin1String("<SPELL>") + result.markup + QLatin1String("</SPELL>");
        result.prefixLength += 7;
    }
    if (settings.emphasize) {
        result.markup = QLatin1String("<EMPH>") + result.markup + QLatin1String("</EMPH>");
        result.prefixLength += 6;
    }
    return result;
}

QString joinLines(const QString &text)
{
    QString out;
    out.reserve(text.size());
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        // Only the pair is merged, so the text shrinks by one per pair: "ab\r\nc" gives "ab c".
        if (text[i] == u'\r' && i + 1 < n && text[i + 1] == u'\n') {
            out += u' ';
            ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

bool hasSpeakableText(const QString &text)
{
    // Any character above code 32 counts, so text of only spaces, tabs and line breaks is not
    // speakable.
    return std::any_of(text.begin(), text.end(), [](QChar c) { return c.unicode() > u' '; });
}

QString selectionAsText(QString selected)
{
    for (QChar &c : selected) {
        // Each separator is one character and becomes one character, so the string keeps its
        // length.
        if (c == QChar::ParagraphSeparator || c == QChar::LineSeparator)
            c = u'\n';
    }
    return selected;
}

} // namespace SpeechMarkup
