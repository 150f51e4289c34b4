/*
 * Runs espeak on one piece of an utterance and collects its audio together with word, sentence,
 * viseme and bookmark events, their positions mapped back to the utterance text. The handler
 * passed to espeak stops at the first word of the piece's lookahead, leaving that audio and its
 * events to the next piece. Given an early sink, it passes on all but the last second of audio as
 * it is made. The last sentence end and the last viseme stay in the object between calls, so one
 * PieceSynthesis is fed the pieces of one utterance in order.
 */
#include "platform/speech/PieceSynthesis.h"

#include "platform/speech/EspeakSynthesizer.h"
#include "platform/speech/SapiMarkup.h"
#include "platform/speech/SentenceExtent.h"
#include "platform/speech/VisemeMap.h"

#include <algorithm>
#include <optional>

namespace {

// espeak reads some symbols as several words and may place the later ones on the
// blank after the symbol: nothing there to show as a word.
bool isBlank(const QString &text, int start, int length)
{
    // Bounded by the text's size: a range running past the end, or an empty range, counts as
    // blank.
    for (int i = start; i < start + length && i < text.size(); ++i) {
        if (!text.at(i).isSpace())
            return false;
    }
    return true;
}

} // namespace

SynthesizedPiece PieceSynthesis::synthesize(EspeakSynthesizer &synth, const EspeakPiece &piece,
                                            const std::atomic<bool> &cancelled, const SampleSink &early)
{
    // espeak reports a word at the sample it is making; a second back is well clear of any cut.
    const std::size_t holdBack = std::size_t(std::max(synth.sampleRate(), 1));
    // Early hand-overs wait until at least this much lies beyond the held-back second, so the sink
    // is called in batches.
    constexpr std::size_t handOverAtLeast = 32768;
    SynthesizedPiece out;
    // Room for the held-back second and up to two batches.
    if (early)
        out.samples.reserve(holdBack + 2 * handOverAtLeast);
    std::size_t handedOver = 0;
    // The audio from the first word of the lookahead on belongs to the next piece.
    std::optional<std::size_t> cut;
    const auto handler = [&](const int16_t *samples, int count, const espeak_EVENT *events) {
        // Once a cut is found, the rest of the events are not read: they belong to the next piece.
        for (const espeak_EVENT *e = events; !cut && e->type != espeakEVENT_LIST_TERMINATED; ++e) {
            // A non-empty word at or past the lookahead start sets the cut at that word's sample.
            if (e->type == espeakEVENT_WORD && e->length > 0 && piece.lookaheadFrom >= 0 &&
                e->text_position - 1 >= piece.lookaheadFrom)
                cut = std::size_t(std::max(e->sample, 0));
            else if (e->type == espeakEVENT_WORD)
                addWord(out, piece, e->sample, e->text_position, e->length);
            else if (e->type == espeakEVENT_SENTENCE)
                addSentence(out, piece, e->sample, e->text_position);
            else if (e->type == espeakEVENT_PHONEME)
                addViseme(out, e->sample, e->id.string);
            else if (e->type == espeakEVENT_MARK)
                addBookmark(out, piece, e->sample, e->id.name);
        }
        // Events are handled before the samples of the same call are appended.
        out.samples.insert(out.samples.end(), samples, samples + count);
        // The cut counts from the piece's first sample. The handed-over samples plus the buffer
        // are all that has been made, so reaching the cut stops espeak.
        if (cut && handedOver + out.samples.size() >= *cut)
            return false;
        // No hand-over once a cut is known, as the cut may lie in the held-back tail.
        if (early && !cut && out.samples.size() >= holdBack + handOverAtLeast) {
            // For example, at 22050 Hz the hand-over happens at 54818 buffered samples: 32768 go
            // out and 22050 stay.
            const std::size_t ready = out.samples.size() - holdBack;
            early(out.samples.data(), ready);
            out.samples.erase(out.samples.begin(), out.samples.begin() + std::ptrdiff_t(ready));
            handedOver += ready;
        }
        // Returning false stops espeak when the utterance is cancelled.
        return !cancelled.load(std::memory_order_relaxed);
    };
    // A piece's own voice overrides the utterance's.
    const QString &voice = piece.voiceId.isEmpty() ? m_text.voiceId : piece.voiceId;
    const bool complete = synth.synthesize(piece.ssml, voice, handler, piece.phonemeInput);
    // A stop at the cut is wanted, so a cut piece is never marked failed.
    if (cut) {
        // The cut lies in what was held back.
        out.samples.resize(std::min(out.samples.size(), *cut - std::min(*cut, handedOver)));
        std::erase_if(out.events, [&](const SpeechEvent &e) { return std::size_t(e.sample) >= *cut; });
    } else if (!complete && !cancelled) {
        out.failed = true;
    }
    return out;
}

void PieceSynthesis::addWord(SynthesizedPiece &out, const EspeakPiece &piece, int sample, int position,
                             int length)
{
    if (length <= 0) // espeak reports empty words at clause ends
        return;
    // Both the start and the length are mapped from the piece's markup back to the utterance text.
    // A word without a place there is dropped.
    const int source = piece.sourceIndex(position);
    const int sourceLength = piece.sourceLength(position, length);
    if (source < 0 || sourceLength <= 0 || isBlank(m_text.text, source, sourceLength))
        return;
    out.events.push_back({SpeechEvent::Kind::Word, sample, source, sourceLength, 0, {}});
}

void PieceSynthesis::addSentence(SynthesizedPiece &out, const EspeakPiece &piece, int sample, int position)
{
    const int source = piece.sourceIndex(position);
    // Skips the repeated "sentence" espeak reports at a piece that starts inside one already
    // reported.
    if (source < 0 || source < m_sentenceEnd)
        return;
    const int length = sentenceLength(m_text.text, source, m_text.isXml);
    if (length <= 0)
        return;
    // Every sentence starting before this end is dropped from now on.
    m_sentenceEnd = source + length;
    out.events.push_back({SpeechEvent::Kind::Sentence, sample, source, length, 0, {}});
}

void PieceSynthesis::addViseme(SynthesizedPiece &out, int sample, const char *mnemonic)
{
    // Only visemes 0 to 21 are reported. m_lastViseme starts at −1, so the first one always is.
    const int viseme = sapiVisemeForPhoneme(mnemonic, sizeof(espeak_EVENT::id.string));
    if (viseme < 0 || viseme > 21)
        return;
    // Kept across pieces, so a piece that begins with the mouth shape the last one ended on
    // reports nothing new.
    if (viseme == m_lastViseme)
        return; // the mouth keeps its shape
    m_lastViseme = viseme;
    out.events.push_back({SpeechEvent::Kind::Viseme, sample, 0, 0, viseme, {}});
}

void PieceSynthesis::addBookmark(SynthesizedPiece &out, const EspeakPiece &piece, int sample,
                                 const char *mark)
{
    // The reader names its marks by their index in the piece.
    bool ok = false;
    // A null or non-numeric mark leaves ok false and is dropped, as is an index past the piece's
    // bookmarks.
    const std::size_t index = mark ? QByteArray(mark).toULongLong(&ok) : 0;
    if (!ok || index >= piece.bookmarks.size())
        return;
    const EspeakPiece::Bookmark &b = piece.bookmarks[index];
    // A bookmark has a position but no length.
    SpeechEvent e{SpeechEvent::Kind::Bookmark, sample, b.sourceIndex, 0, 0, {}};
    e.bookmark = b.name;
    out.events.push_back(std::move(e));
}
