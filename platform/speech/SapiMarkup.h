#pragma once

#include "platform/speech/EspeakVoiceList.h"

#include <QByteArray>
#include <QString>
#include <memory>
#include <vector>

class PronunciationMatcher;

// One self-contained piece of speech for espeak-ng: an SSML document that reopens
// every element in force at its start (volume, rate, pitch, spelling, emphasis, say-as), so
// pieces can be synthesized one after another, or with other work between them.
struct EspeakPiece
{
    QByteArray ssml; // UTF-8; synthesize with espeakSSML | espeakCHARS_UTF8

    // For each code point of ssml (0-based), the UTF-16 index in the original markup
    // string of the character it came from, or -1 for generated tag characters.
    std::vector<int> sourceIndexOfCodePoint;
    // For each code point of ssml, the UTF-16 index just past that source character
    // (index + 2 for a character outside the BMP), or -1 for generated characters.
    std::vector<int> sourceEndOfCodePoint;

    // Where (a code point index of ssml) the words begin that only carry the intonation
    // past a cut inside a clause: their audio, from their first word on, is not spoken
    // with this piece but with the next one. -1: the piece ends where its text does.
    int lookaheadFrom = -1;

    // The UTF-16 range of the original markup that this piece was read from.
    int sourceBegin = 0;
    int sourceEnd = 0;

    // The voice (an EspeakVoiceInfo identifier) that speaks the piece; empty: the utterance's own.
    QString voiceId;
    // The piece holds phonemes ("[[...]]"): synthesize with espeakPHONEMES as well.
    bool phonemeInput = false;

    // The bookmarks of the markup: <mark name="N"/> in ssml stands for bookmarks[N].
    struct Bookmark
    {
        QString name;
        int sourceIndex = 0; // of its tag in the original markup
    };
    std::vector<Bookmark> bookmarks;

    // espeak-ng reports text_position as a 1-based code point index into ssml: the
    // matching UTF-16 index in the original markup (-1 when it points at generated text).
    int sourceIndex(int espeakTextPosition) const;
    // The UTF-16 length in the original markup of espeakLength code points from that position.
    int sourceLength(int espeakTextPosition, int espeakLength) const;
};

// The voices a markup's VOICE and LANG elements choose from, and the one it starts with.
struct MarkupVoices
{
    QString current; // an EspeakVoiceInfo identifier
    std::vector<EspeakVoiceInfo> installed;
};

// Reads SAPI's text-to-speech markup and hands it out in clause-sized pieces, lazily, so the
// first piece of a long text is ready at once. Voice state: VOLUME LEVEL, RATE SPEED/ABSSPEED,
// PITCH MIDDLE/ABSMIDDLE, EMPH, SPELL (empty tags change the rest of the enclosing element).
// Items: SILENCE MSEC, PRON SYM, BOOKMARK MARK. Context: PARTOFSP PART, CONTEXT ID. Voice
// selection: VOICE REQUIRED/OPTIONAL, LANG LANGID. Tags are never spoken: unknown elements are
// skipped with their content spoken, comments and declarations skipped, a broken SAPI tag
// dropped; a '<' that starts no tag is text.
//
// A pronunciation dictionary, when given, rewrites the text it finds (never a tag) into its
// respellings or phonemes; every character of what it says instead stands for the words it
// replaced, so events point at the original text.
class SapiMarkupReader
{
public:
    // isXml false: every character is text (SAPI's plain speaking).
    SapiMarkupReader(QString markup, bool isXml, MarkupVoices voices = {},
                     std::shared_ptr<const PronunciationMatcher> dictionary = {});
    ~SapiMarkupReader();
    SapiMarkupReader(const SapiMarkupReader &) = delete;
    SapiMarkupReader &operator=(const SapiMarkupReader &) = delete;

    bool atEnd() const;
    // Goes on from `position` of the markup (or the end of a tag that holds it), obeying every
    // tag before it as reading would, without making pieces of the text in between; a
    // silence that was not spoken yet is dropped. Only forward: a position behind the reader
    // changes nothing. Costs a look at each tag, not at the text.
    void skipTo(int position);
    // The next piece, ending at a clause boundary near approxChars characters of text
    // (a silence counts as the text that lasts as long), or where the voice changes. A piece
    // holds a bounded amount of markup and of silence, whatever the markup asks for. Where pieces
    // end depends on the markup alone, not on the voices.
    EspeakPiece next(int approxChars = 400);

private:
    struct State;
    std::unique_ptr<State> d;
};
