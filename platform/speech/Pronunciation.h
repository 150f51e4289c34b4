#pragma once

#include "platform/UiText.h"

#include <QString>
#include <QStringList>
#include <optional>

// One entry of a pronunciation dictionary: what to find in a text and what to say instead.
struct PronunciationEntry
{
    enum class Match {
        Word,  // the text of `find` standing as whole words
        Text,  // the text of `find` anywhere, inside words too
        Regex, // a regular expression (Perl syntax, Unicode classes)
    };
    enum class Kind {
        Text,     // `say` is spoken as text (a respelling)
        Phonemes, // `say` is phonemes: espeak-ng's ASCII notation, or IPA for voices that read it
    };

    QString find;
    QString say;
    Match match = Match::Word;
    bool matchCase = false;
    Kind kind = Kind::Text;
    QString note;

    bool operator==(const PronunciationEntry &) const = default;
};

// Why an entry cannot be used: English with %1, %2 ... for `args`, worded for the user (the
// window translates it, the command line prints it).
struct EntryProblem
{
    UiText why;
    QStringList args;
};

namespace Pronunciation {

// The longest text a field of an entry holds.
inline constexpr int MaxFieldLength = 1000;
// The longest word of phonemes: the engine keeps words to a bounded size.
inline constexpr int MaxPhonemeWordLength = 40;

// Nothing when the entry can be used; else why not. A regular expression must compile on its
// own and beside others: it cannot refer to its own groups (back references, recursion,
// conditions) and must not match empty text. No field holds a tab, a line break or another
// control character (the dictionary file is one entry a line); phonemes hold none of < > & [ ].
std::optional<EntryProblem> problem(const PronunciationEntry &entry);

// The regular expression as it is put beside others in one: its named groups unnamed (two
// entries may use one name), everything else as written. Only for an entry without a problem.
QString combinablePattern(const QString &pattern);

// A problem's text with its details in place of %1, %2 ...: `text` is its English (why.english)
// or a translation of it. A detail's own "%1" is left as it is.
QString worded(const QString &text, const QStringList &args);

// Phonemes written in espeak-ng's notation (ASCII), as opposed to IPA.
bool isEspeakNotation(const QString &phonemes);

} // namespace Pronunciation
