/*
 * Turns a text given to Speak into the words a neural voice reads. One pass over the markup drops
 * each tag the scanner recognises and decodes character references. For every UTF-16 unit of the
 * result, it records the markup index it came from. Rate and volume tags seen before the first
 * word set the speed and gain of the whole utterance. sourcePosition and sourceLength map a range
 * of the plain text back onto the markup through that index table.
 */
#include "platform/neural/PlainSpeech.h"

#include "platform/speech/SapiTags.h"

#include <algorithm>
#include <cmath>

namespace {

// found tells an absent attribute from one whose value is zero; a value that is no number gives 0
// with found still true.
int number(const MarkupTag &tag, QStringView name, bool *found)
{
    const QString *value = tag.attribute(name);
    *found = value != nullptr;
    return value ? value->trimmed().toInt() : 0;
}

} // namespace

int PlainSpeech::sourcePosition(int position) const
{
    if (source.empty())
        return 0;
    // The position is clamped into the table, so one past the end maps to the last unit's markup
    // index.
    return source[std::size_t(std::clamp(position, 0, int(source.size()) - 1))];
}

int PlainSpeech::sourceLength(int position, int length) const
{
    if (source.empty() || length <= 0)
        return 0;
    // The result is the last unit's markup index plus one, minus the first's, so a decoded
    // reference counts its whole markup length. With markup "a&amp;b", source is {0, 1, 6}, and
    // sourceLength(1, 2) = 6 + 1 - 1 = 6, which covers "&amp;b".
    const int last = std::clamp(position + length - 1, 0, int(source.size()) - 1);
    return source[std::size_t(last)] + 1 - sourcePosition(position);
}

PlainSpeech plainSpeech(const QString &markup, bool isXml)
{
    PlainSpeech out;
    out.text.reserve(markup.size());
    out.source.reserve(std::size_t(markup.size()));
    const MarkupTagScanner scanner(markup);
    // SPEED values add up, ABSSPEED replaces the sum, and a level of 100 is full gain.
    int rate = 0;
    int level = 100;
    bool words = false; // a word came: later prosody tags no longer count
    for (int i = 0; i < markup.size();) {
        const QChar c = markup[i];
        if (isXml && c == u'<') {
            if (const std::optional<MarkupTag> tag = scanner.at(i)) {
                bool found = false;
                if (!words && !tag->closing && tag->kind == TagKind::Rate) {
                    const int speed = number(*tag, u"speed", &found);
                    if (found)
                        rate += speed;
                    // Read after speed, so a tag with both ends at its absspeed.
                    const int absolute = number(*tag, u"absspeed", &found);
                    if (found)
                        rate = absolute;
                } else if (!words && !tag->closing && tag->kind == TagKind::Volume) {
                    const int value = number(*tag, u"level", &found);
                    if (found)
                        level = value;
                }
                // A tag between two words parts them.
                const bool spaceAfter = tag->end >= markup.size() || markup[tag->end].isSpace();
                // A space is added only when neither side of the tag already has one; it maps to
                // the tag's own index.
                if (!out.text.isEmpty() && !out.text.back().isSpace() && !spaceAfter) {
                    out.text += u' ';
                    out.source.push_back(i);
                }
                i = tag->end;
                continue;
            }
        }
        if (isXml && c == u'&') {
            const int length = xmlReferenceLength(markup, i);
            const QString character = length > 0 ? xmlDecoded(QStringView(markup).mid(i, length)) : QString();
            // A reference that decodes to nothing or to itself falls through and is kept as text.
            // Each decoded unit maps to the reference's first index.
            if (!character.isEmpty() && character != QStringView(markup).mid(i, length)) {
                for (QChar unit : character) {
                    out.text += unit;
                    out.source.push_back(i);
                }
                words = true;
                i += length;
                continue;
            }
        }
        out.text += c;
        out.source.push_back(i);
        words = words || !c.isSpace();
        ++i;
    }
    // Rate 5 gives 3^0.5 ≈ 1.73, and rate -10 gives 1/3. Any rate beyond ±10 is clamped first.
    out.speed = float(std::pow(3.0, std::clamp(rate, -10, 10) / 10.0));
    // Level 50 gives 0.5; a negative level gives 0.
    out.gain = float(std::clamp(level, 0, 100)) / 100.0f;
    return out;
}
