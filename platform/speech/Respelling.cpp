/*
 * Respells a text in one pass from front to back. Each winning match of a Text entry is replaced
 * by what the matcher says, and a Phonemes entry's match is copied as written. The walk resumes
 * after each match, so replaced text is never matched again.
 */
#include "platform/speech/Respelling.h"

#include "platform/speech/PronunciationMatcher.h"

#include <algorithm>

QString Pronunciation::respelled(const std::shared_ptr<const PronunciationMatcher> &matcher,
                                 const QString &text)
{
    return matcher ? respelled(*matcher, text) : text;
}

QString Pronunciation::respelled(const PronunciationMatcher &matcher, const QString &text)
{
    if (matcher.isEmpty())
        return text;
    const MatchableText prepared = matcher.prepare(text);
    MatchAhead ahead;
    QString out;
    out.reserve(text.size());
    int pos = 0;
    while (const auto match = matcher.next(prepared, pos, ahead)) {
        // Entries never match empty text; should one, the walk still moves on.
        const int end = std::max(match->end, match->start + 1);
        if (matcher.entry(match->entry).kind == PronunciationEntry::Kind::Text) {
            out += QStringView(text).mid(pos, match->start - pos);
            out += matcher.say(prepared, *match);
        } else {
            out += QStringView(text).mid(pos, end - pos);
        }
        pos = end;
        if (pos >= text.size())
            break;
    }
    // The min guards the case where an end forced past the text leaves pos beyond its size.
    out += QStringView(text).mid(std::min(pos, int(text.size())));
    return out;
}
