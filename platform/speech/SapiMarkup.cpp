#include "platform/speech/SapiMarkup.h"

#include "platform/speech/PronunciationScanner.h"
#include "platform/speech/SapiPhonemes.h"
#include "platform/speech/SapiTags.h"
#include "platform/speech/SapiVoiceChoice.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <optional>
#include <utility>

// How the SAPI elements reach espeak-ng 1.51 (each mapping measured with the engine):
//
// - RATE SPEED="n" adds n to the rate in force (clamped to -10..10); ABSSPEED sets it.
//   The rate becomes <prosody rate="P%"> with P = 100 * 3^(n/10), relative to the
//   voice's rate. espeak-ng reaches +10 (525 wpm, through its sonic speed-up) but
//   never goes below 80 wpm, so from a default of 175 wpm every step below about -7
//   sounds like -7 (0.46 instead of 0.33 at -10).
// - PITCH MIDDLE="n" adds n (clamped to -10..10); ABSMIDDLE sets it. espeak-ng's pitch
//   parameter is logarithmic: +50 units double the base frequency, so a SAPI step of
//   2^(1/24) is 50/24 units, written as <prosody pitch="+U"> (an unsigned number with a
//   sign is added to the parameter in force).
// - VOLUME LEVEL="n" (0..100) sets the volume: a level inside another replaces it (it is
//   not a share of it). <prosody volume="P%"> is linear in amplitude. Inside <emphasis> espeak-ng resets the
//   volume to its normal 100 first, so an emphasised volume is relative to that.
// - EMPH is <emphasis>, SPELL is <say-as interpret-as="characters">. They are written
//   outermost (emphasis, say-as, prosody) because <emphasis> sets an absolute volume
//   that must not override the prosody inside it.
// - SILENCE MSEC="n" is <break time="nms"/>, written outside any <prosody>: inside a
//   fast prosody espeak-ng shortens the break along with the speech. It gives n ms
//   plus about 20 ms between the words. A silence counts towards a piece's size as the
//   text that lasts as long; a long one is spread over as many pieces as it fills.
// - PRON SYM is espeak-ng phoneme input ("[[h@l'oU]]", see SapiPhonemes), outside any say-as;
//   with content, the content is not spoken. Text "[[" gets a space between its brackets, so
//   only the markup's phonemes are read as phonemes.
// - BOOKMARK MARK is <mark name="N"/>: espeak-ng reports it where its audio is reached.
// - CONTEXT ID "number_digit" is <say-as interpret-as="tts:digits"> (digit by digit) and
//   "phone_number" <say-as interpret-as="telephone">. espeak-ng has no say-as for dates, times,
//   currency, addresses, web or mail addresses, and nothing for PARTOFSP: those speak as text.
// - VOICE and LANG choose an installed voice (SapiVoiceChoice) for their content; no match keeps
//   the voice. A piece ends before every such tag, so each piece has one voice.
//
// Cuts: a piece ends at a sentence or clause end where it can. espeak-ng speaks the
// end of every piece as the end of a clause (a pause and a falling tone), so a piece
// cut inside a clause carries a few words of what follows: they give the cut word its
// running intonation, and their audio is dropped (see EspeakPiece::lookaheadFrom).
//
// A closing tag ends the innermost open element of its name and every element opened inside
// it; a closing tag with nothing to close does nothing. An element whose attributes are missing
// or not valid changes nothing (its content is spoken as it would be without it).

namespace {

enum class SayAs { None, Characters, Digits, Telephone };

struct Voice
{
    int rate = 0;
    int pitch = 0;
    double volume = 1.0;
    bool spell = false;
    bool emph = false;
    SayAs context = SayAs::None;
    bool skipText = false; // inside a PRON with phonemes
    QString voiceId;       // empty: the utterance's own
};

struct Scope
{
    TagKind kind;
    Voice voice;
};

constexpr long long kMaxBreakMs = 600000;   // espeak-ng caps one break near 1300 s
constexpr long long kMsPerChar = 60;        // about how long one character of text is spoken
constexpr long long kMinSilenceChars = 200; // a silence is cut into parts no shorter than 12 s
constexpr int kLookaheadChars = 40;         // words carried past a cut inside a clause
constexpr int kMarkupPerChar = 16;          // a piece reads at most this much markup per wanted character

// A code point as the engine may read it in XML.
char32_t plainCodePoint(char32_t cp)
{
    if ((cp >= 0xD800 && cp <= 0xDFFF) || cp == 0xFFFE || cp == 0xFFFF)
        return 0xFFFD; // a lone half of a pair, or a noncharacter XML does not allow
    if (cp < 0x20 && cp != u'\t' && cp != u'\n' && cp != u'\r')
        return u' '; // NUL would end the engine's text; other controls are not XML
    return cp;
}

bool isSpace(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c.isSpace();
}

// Parses "+5", "-3", " 10 ": an optional sign and decimal digits, clamped far outside
// every range used so that no value overflows.
std::optional<long long> parseInteger(const QString *text)
{
    if (!text)
        return std::nullopt;
    QStringView v = QStringView(*text).trimmed();
    bool negative = false;
    if (!v.isEmpty() && (v.front() == u'+' || v.front() == u'-')) {
        negative = v.front() == u'-';
        v = v.mid(1);
    }
    if (v.isEmpty())
        return std::nullopt;
    long long n = 0;
    for (QChar c : v) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
        n = std::min(n * 10 + (c.unicode() - u'0'), 1000000000000LL);
    }
    return negative ? -n : n;
}

bool isSentenceEnd(char32_t c)
{
    switch (c) {
    case u'.':
    case u'!':
    case u'?':
    case u'\n':
    case u'\r':
    case 0x2026: // ellipsis
    case 0x2028:
    case 0x2029:
    case 0x3002: // ideographic full stop
    case 0xFF01:
    case 0xFF1F:
        return true;
    default:
        return false;
    }
}

bool isClauseEnd(char32_t c)
{
    return c == u',' || c == u';' || c == u':' || c == 0x3001 || c == 0xFF0C || c == 0xFF1B || c == 0xFF1A;
}

bool isCloser(QChar c)
{
    const char16_t u = c.unicode();
    return u == u'"' || u == u'\'' || u == u')' || u == u']' || u == u'}' || u == 0x2019 || u == 0x201D ||
           u == 0x00BB;
}

// Tags that may stand after a cut without starting anything the next piece must begin with.
bool onlyChangesState(const MarkupTag &tag)
{
    switch (tag.kind) {
    case TagKind::Silence:
    case TagKind::Bookmark:
    case TagKind::Voice:
    case TagKind::Lang:
        return false;
    case TagKind::Pron:
        return tag.closing;
    default:
        return true;
    }
}

void appendUtf8(QByteArray &out, char32_t cp)
{
    if (cp < 0x80) {
        out += char(cp);
    } else if (cp < 0x800) {
        out += char(0xC0 | (cp >> 6));
        out += char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += char(0xE0 | (cp >> 12));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    } else {
        out += char(0xF0 | (cp >> 18));
        out += char(0x80 | ((cp >> 12) & 0x3F));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    }
}

SayAs sayAsOf(const Voice &v)
{
    return v.spell ? SayAs::Characters : v.context;
}

const char *sayAsOpening(SayAs s)
{
    switch (s) {
    case SayAs::Characters:
        return "<say-as interpret-as=\"characters\">";
    case SayAs::Digits:
        return "<say-as interpret-as=\"tts:digits\">";
    case SayAs::Telephone:
        return "<say-as interpret-as=\"telephone\">";
    case SayAs::None:
        break;
    }
    return "";
}

SayAs contextOf(const QString *id)
{
    if (!id)
        return SayAs::None;
    if (id->compare(QLatin1String("number_digit"), Qt::CaseInsensitive) == 0)
        return SayAs::Digits;
    if (id->compare(QLatin1String("phone_number"), Qt::CaseInsensitive) == 0)
        return SayAs::Telephone;
    return SayAs::None;
}

// The prosody attributes for a voice, empty when it is the voice's own.
QByteArray prosodyAttributes(const Voice &v)
{
    QByteArray attrs;
    char buf[48];
    const long rate = std::lround(100.0 * std::pow(3.0, v.rate / 10.0));
    if (rate != 100) {
        std::snprintf(buf, sizeof buf, " rate=\"%ld%%\"", rate);
        attrs += buf;
    }
    const long pitch = std::lround(50.0 * v.pitch / 24.0);
    if (pitch != 0) {
        std::snprintf(buf, sizeof buf, " pitch=\"%+ld\"", pitch);
        attrs += buf;
    }
    const long volume = std::lround(100.0 * v.volume);
    if (volume != 100) {
        std::snprintf(buf, sizeof buf, " volume=\"%ld%%\"", volume);
        attrs += buf;
    }
    return attrs;
}

// Builds one piece: the SSML text and, for every code point, where it came from.
class PieceWriter
{
public:
    explicit PieceWriter(int sourceBegin)
    {
        m_piece.sourceBegin = sourceBegin;
        generated("<speak>");
    }

    // Opens and closes elements so that text written next is spoken with voice v.
    void sync(const Voice &v)
    {
        noteVoice(v);
        syncTo(v.emph, sayAsOf(v), prosodyAttributes(v));
    }

    // Whether anything to be spoken, or heard as silence or a bookmark, has been written.
    bool hasContent() const { return m_hasContent; }

    // espeak-ng drops a break that opens a clause (at the start of a piece, or right
    // after another break); a no-break space in front keeps it. That space must not
    // be spelled, so it stands outside <say-as>.
    void silence(const Voice &v, long long ms)
    {
        noteVoice(v);
        char buf[48];
        for (; ms > 0; ms -= kMaxBreakMs) {
            if (m_clauseHasText) {
                syncTo(v.emph, sayAsOf(v), {});
            } else {
                syncTo(v.emph, SayAs::None, {});
                generated("&#160;");
            }
            std::snprintf(buf, sizeof buf, "<break time=\"%lldms\"/>", std::min(ms, kMaxBreakMs));
            generated(buf);
            m_clauseHasText = false;
        }
    }

    // Phonemes are read as written, never spelled. They stand for the source range [index, end)
    // when they replace text, else for none.
    void phonemes(const Voice &v, const QByteArray &phonemes, int index = -1, int end = -1)
    {
        noteVoice(v);
        syncTo(v.emph, SayAs::None, prosodyAttributes(v));
        generated(" ");
        for (char c : phonemes) {
            m_piece.ssml += c;
            mapped(index, end);
        }
        generated(" ");
        m_lastText = u' ';
        m_clauseHasText = true;
        m_piece.phonemeInput = true;
    }

    void bookmark(const Voice &v, const QString &name, int sourceIndex)
    {
        noteVoice(v);
        char buf[48];
        std::snprintf(buf, sizeof buf, "<mark name=\"%zu\"/>", m_piece.bookmarks.size());
        generated(buf);
        m_piece.bookmarks.push_back({name, sourceIndex});
    }

    void sourceChar(char32_t cp, int index, int end)
    {
        if (cp == u'[' && m_lastText == u'[')
            generated(" "); // "[[" would start phonemes
        m_lastText = cp;
        m_clauseHasText = m_clauseHasText || !QChar::isSpace(cp);
        appendUtf8(m_piece.ssml, cp);
        mapped(index, end);
    }

    // Several SSML characters (an entity) standing for the source range [index, end).
    void sourceEntity(QStringView ascii, int index, int end)
    {
        m_lastText = u'&';
        m_clauseHasText = true;
        for (QChar c : ascii) {
            m_piece.ssml += char(c.unicode());
            mapped(index, end);
        }
    }

    // Code points written from here on only carry the intonation past a cut.
    void beginLookahead() { m_piece.lookaheadFrom = int(m_piece.sourceIndexOfCodePoint.size()); }

    // Forgets where the code points since `from` came from: they are not spoken.
    void unmapFrom(std::size_t from)
    {
        std::fill(m_piece.sourceIndexOfCodePoint.begin() + std::ptrdiff_t(from),
                  m_piece.sourceIndexOfCodePoint.end(), -1);
        std::fill(m_piece.sourceEndOfCodePoint.begin() + std::ptrdiff_t(from),
                  m_piece.sourceEndOfCodePoint.end(), -1);
    }

    std::size_t codePoints() const { return m_piece.sourceIndexOfCodePoint.size(); }

    EspeakPiece finish(int sourceEnd)
    {
        syncTo(false, SayAs::None, {});
        generated("</speak>");
        m_piece.sourceEnd = sourceEnd;
        return std::move(m_piece);
    }

private:
    void noteVoice(const Voice &v)
    {
        if (!m_hasContent)
            m_piece.voiceId = v.voiceId;
        m_hasContent = true;
    }

    void generated(const char *ascii)
    {
        for (; *ascii; ++ascii) {
            m_piece.ssml += *ascii;
            mapped(-1, -1);
        }
    }

    void mapped(int index, int end)
    {
        m_piece.sourceIndexOfCodePoint.push_back(index);
        m_piece.sourceEndOfCodePoint.push_back(end);
    }

    void syncTo(bool emph, SayAs sayAs, const QByteArray &prosody)
    {
        const bool reopenEmph = emph != m_emph;
        const bool reopenSayAs = reopenEmph || sayAs != m_sayAs;
        const bool reopenProsody = reopenSayAs || prosody != m_prosody;
        if (reopenProsody && !m_prosody.isEmpty())
            generated("</prosody>");
        if (reopenSayAs && m_sayAs != SayAs::None)
            generated("</say-as>");
        if (reopenEmph && m_emph)
            generated("</emphasis>");
        if (reopenEmph && emph)
            generated("<emphasis>");
        if (reopenSayAs && sayAs != SayAs::None)
            generated(sayAsOpening(sayAs));
        if (reopenProsody && !prosody.isEmpty())
            generated(QByteArray("<prosody" + prosody + ">").constData());
        m_emph = emph;
        m_sayAs = sayAs;
        m_prosody = prosody;
    }

    EspeakPiece m_piece;
    bool m_emph = false;
    SayAs m_sayAs = SayAs::None;
    QByteArray m_prosody;
    bool m_clauseHasText = false; // since the piece began or the last break
    bool m_hasContent = false;
    char32_t m_lastText = 0;
};

} // namespace

int EspeakPiece::sourceIndex(int espeakTextPosition) const
{
    const int i = espeakTextPosition - 1;
    if (i < 0 || i >= int(sourceIndexOfCodePoint.size()))
        return -1;
    return sourceIndexOfCodePoint[std::size_t(i)];
}

int EspeakPiece::sourceLength(int espeakTextPosition, int espeakLength) const
{
    const int size = int(sourceIndexOfCodePoint.size());
    const int from = std::clamp(espeakTextPosition - 1, 0, size);
    const int to = std::clamp(espeakTextPosition - 1 + std::max(espeakLength, 0), from, size);
    int first = -1;
    int last = -1;
    for (int i = from; i < to; ++i) {
        if (sourceIndexOfCodePoint[std::size_t(i)] < 0)
            continue;
        if (first < 0)
            first = sourceIndexOfCodePoint[std::size_t(i)];
        last = sourceEndOfCodePoint[std::size_t(i)];
    }
    return first < 0 ? 0 : last - first;
}

struct SapiMarkupReader::State
{
    State(QString markup, bool xml, MarkupVoices v, std::shared_ptr<const PronunciationMatcher> dictionary)
        : text(std::move(markup)), isXml(xml), tags(text), voices(std::move(v))
    {
        if (dictionary && !dictionary->isEmpty())
            scanner.emplace(std::move(dictionary));
    }

    // Const, so reading a character never detaches (copies) the caller's shared text.
    const QString text;
    const bool isXml;
    const MarkupTagScanner tags;
    const MarkupVoices voices;
    std::optional<SapiVoiceChoice> choice; // made at the first VOICE or LANG
    int pos = 0;
    std::vector<Scope> scopes{Scope{TagKind::Ignored, Voice{}}}; // [0]: the voice's own settings
    // For each kind, where its open elements stand in scopes (innermost last): a closing
    // tag finds its element at once, however many others are open.
    std::array<std::vector<std::size_t>, kTagKinds> openOfKind;
    long long silenceLeftMs = 0;                 // of a silence that did not fit into the last piece
    std::optional<PronunciationScanner> scanner; // with a dictionary
    // Characters the dictionary said for the text just written beyond the one it counts as:
    // pieces end where they would in the text as respelled by hand.
    int saidBeyondOne = 0;

    const Voice &voice() const { return scopes.back().voice; }

    std::optional<MarkupTag> tagAt(int i) const
    {
        if (!isXml || i >= text.size() || text[i] != u'<')
            return std::nullopt;
        return tags.at(i);
    }

    // The voice a VOICE or LANG tag asks for, or nothing when none fits.
    std::optional<QString> chosenVoice(const MarkupTag &tag)
    {
        QString required;
        QString optional;
        if (tag.kind == TagKind::Lang) {
            const QString *id = tag.attribute(u"langid");
            required = id ? SapiVoiceChoice::languageQuery(*id) : QString();
            if (required.isEmpty())
                return std::nullopt;
        } else {
            const QString *r = tag.attribute(u"required");
            const QString *o = tag.attribute(u"optional");
            if (!r && !o)
                return std::nullopt;
            required = r ? *r : QString();
            optional = o ? *o : QString();
        }
        if (!choice)
            choice.emplace(voices.installed);
        const QString current = voice().voiceId.isEmpty() ? voices.current : voice().voiceId;
        const QString chosen = choice->choose(current, required, optional);
        if (chosen.isEmpty())
            return std::nullopt;
        return chosen == voices.current ? QString() : chosen;
    }

    // The voice inside an element that opens with this tag (or the rest of the enclosing
    // element, for an empty tag).
    Voice changed(Voice v, const MarkupTag &tag)
    {
        const auto step = [&](int current, std::optional<long long> relative,
                              std::optional<long long> absolute) {
            if (absolute)
                return int(std::clamp<long long>(*absolute, -10, 10));
            if (relative)
                return int(std::clamp<long long>(current + *relative, -10, 10));
            return current;
        };
        switch (tag.kind) {
        case TagKind::Rate:
            v.rate =
                step(v.rate, parseInteger(tag.attribute(u"speed")), parseInteger(tag.attribute(u"absspeed")));
            break;
        case TagKind::Pitch:
            v.pitch = step(v.pitch, parseInteger(tag.attribute(u"middle")),
                           parseInteger(tag.attribute(u"absmiddle")));
            break;
        case TagKind::Volume:
            if (const auto level = parseInteger(tag.attribute(u"level")))
                v.volume = double(std::clamp<long long>(*level, 0, 100)) / 100.0;
            break;
        case TagKind::Spell:
            v.spell = true;
            break;
        case TagKind::Emph:
            v.emph = true;
            break;
        case TagKind::Context:
            v.context = contextOf(tag.attribute(u"id"));
            break;
        case TagKind::Voice:
        case TagKind::Lang:
            if (const auto chosen = chosenVoice(tag))
                v.voiceId = *chosen;
            break;
        default:
            break;
        }
        return v;
    }

    // Obeys a tag: voice state, silence, bookmarks, phonemes. Returns the characters of text
    // it stands for (phonemes), which count towards the piece's size.
    int apply(const MarkupTag &tag, int start, PieceWriter &w)
    {
        switch (tag.kind) {
        case TagKind::Ignored:
        case TagKind::Broken:
            return 0;
        case TagKind::Silence:
            if (const auto ms = parseInteger(tag.attribute(u"msec")); ms && !tag.closing)
                silenceLeftMs = std::min(silenceLeftMs + std::max(*ms, 0LL), 1000000000000LL);
            return 0;
        case TagKind::Bookmark:
            if (const QString *mark = tag.attribute(u"mark"); mark && !tag.closing)
                w.bookmark(voice(), *mark, start);
            return 0;
        default:
            break;
        }
        auto &open = openOfKind[std::size_t(tag.kind)];
        if (tag.closing) {
            if (open.empty())
                return 0; // nothing of that name is open
            const std::size_t at = open.back();
            while (scopes.size() > at) {
                openOfKind[std::size_t(scopes.back().kind)].pop_back();
                scopes.pop_back();
            }
            return 0;
        }
        Voice inside = changed(voice(), tag);
        int spoken = 0;
        if (tag.kind == TagKind::Pron) {
            const QString *sym = tag.attribute(u"sym");
            const auto phonemes = sym ? espeakPhonemesForSapi(*sym) : std::nullopt;
            if (phonemes && !voice().skipText) {
                w.phonemes(voice(), *phonemes);
                spoken = int(phonemes->size());
            }
            inside.skipText = inside.skipText || phonemes.has_value();
        }
        if (tag.selfClosing) {
            if (tag.kind != TagKind::Pron)
                scopes.back().voice = inside;
        } else {
            open.push_back(scopes.size());
            scopes.push_back(Scope{tag.kind, std::move(inside)});
        }
        return spoken;
    }

    // Whether punctuation ending just before i closes a clause: closing quotes and
    // brackets may follow, then a space, a tag or the end. Returns where to cut, or -1.
    int clauseCut(int i) const
    {
        while (i < text.size() && isCloser(text[i]))
            ++i;
        if (i >= text.size() || isSpace(text[i]) || tagAt(i))
            return i;
        return -1;
    }

    // Where the run of text that holds `from` ends: at the next tag, or the end.
    int runEnd(int from) const
    {
        if (!isXml)
            return int(text.size());
        for (qsizetype at = text.indexOf(u'<', from); at >= 0; at = text.indexOf(u'<', at + 1)) {
            if (tags.at(int(at)))
                return int(at);
        }
        return int(text.size());
    }

    // What the dictionary says instead of the text at pos, written in its place; moves pos past
    // that text. Returns a character for the boundary checks (the last one said), 0 when it
    // says nothing.
    std::optional<char32_t> writeInstead(PieceWriter &w)
    {
        if (!scanner)
            return std::nullopt;
        if (!scanner->holds(pos))
            scanner->startRun(text, pos, runEnd(pos));
        const std::optional<PronunciationMatch> match = scanner->at(pos);
        if (!match)
            return std::nullopt;
        pos = match->end;
        const QString say = scanner->say(*match);
        if (scanner->entry(*match).kind == PronunciationEntry::Kind::Phonemes) {
            w.phonemes(voice(), "[[" + say.toLatin1() + "]]", match->start, match->end);
            return u'a';
        }
        w.sync(voice());
        saidBeyondOne = std::max(int(say.size()) - 1, 0);
        char32_t last = 0;
        for (qsizetype i = 0; i < say.size(); ++i) {
            char32_t cp = say[i].unicode();
            if (say[i].isHighSurrogate() && i + 1 < say.size() && say[i + 1].isLowSurrogate()) {
                cp = QChar::surrogateToUcs4(say[i], say[i + 1]);
                ++i;
            }
            if (cp == u'<' || cp == u'>' || cp == u'&') {
                w.sourceEntity(cp == u'<'   ? QStringView(u"&lt;")
                               : cp == u'>' ? QStringView(u"&gt;")
                                            : QStringView(u"&amp;"),
                               match->start, match->end);
            } else {
                w.sourceChar(plainCodePoint(cp), match->start, match->end);
            }
            last = cp;
        }
        return last;
    }

    // Writes the text character at pos (a surrogate pair, an entity, an escape), or what the
    // dictionary says instead of the text there, or passes over it inside a PRON that has
    // phonemes. Returns its code point for the boundary checks, 0 when it was passed over.
    char32_t writeText(PieceWriter &w)
    {
        const int i = pos;
        const QChar c = text[i];
        const bool skip = voice().skipText;
        if (!skip) {
            if (const std::optional<char32_t> said = writeInstead(w))
                return *said;
            w.sync(voice());
        }
        if (c == u'&') {
            const int len = isXml ? xmlReferenceLength(text, i) : 0;
            pos += std::max(len, 1);
            if (!skip)
                w.sourceEntity(len ? QStringView(text).mid(i, len) : QStringView(u"&amp;"), i, pos);
            return skip ? 0 : u'&';
        }
        if (c == u'<' || c == u'>') {
            ++pos;
            if (!skip)
                w.sourceEntity(c == u'<' ? QStringView(u"&lt;") : QStringView(u"&gt;"), i, pos);
            return skip ? 0 : c.unicode();
        }
        char32_t cp = c.unicode();
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            cp = QChar::surrogateToUcs4(c, text[i + 1]);
            pos += 2;
        } else {
            ++pos;
            cp = plainCodePoint(cp);
        }
        if (skip)
            return 0;
        w.sourceChar(cp, i, pos);
        return cp;
    }

    void writeLookahead(PieceWriter &w);
};

// Writes the next few words of the clause after a cut (up to a tag) as lookahead; moves pos.
void SapiMarkupReader::State::writeLookahead(PieceWriter &w)
{
    if (pos >= text.size() || isSpace(text[pos]) || tagAt(pos) || voice().skipText)
        return;
    const std::size_t from = w.codePoints();
    w.beginLookahead();
    for (int n = 0; n < kLookaheadChars && pos < text.size() && !tagAt(pos); ++n)
        writeText(w);
    w.unmapFrom(from);
}

SapiMarkupReader::SapiMarkupReader(QString markup, bool isXml, MarkupVoices voices,
                                   std::shared_ptr<const PronunciationMatcher> dictionary)
    : d(std::make_unique<State>(std::move(markup), isXml, std::move(voices), std::move(dictionary)))
{
}

SapiMarkupReader::~SapiMarkupReader() = default;

bool SapiMarkupReader::atEnd() const
{
    return d->pos >= d->text.size() && d->silenceLeftMs == 0;
}

void SapiMarkupReader::skipTo(int position)
{
    State &s = *d;
    PieceWriter unspoken(s.pos); // bookmarks and phonemes before `position` are not heard
    while (s.pos < position && s.pos < s.text.size()) {
        if (const auto tag = s.tagAt(s.pos)) {
            const int start = s.pos;
            s.pos = tag->end;
            s.apply(*tag, start, unspoken);
            continue;
        }
        const qsizetype nextTag = s.isXml ? s.text.indexOf(u'<', s.pos + 1) : -1;
        s.pos = nextTag < 0 ? position : std::min(position, int(nextTag));
    }
    s.pos = std::min(s.pos, int(s.text.size()));
    s.silenceLeftMs = 0;
}

EspeakPiece SapiMarkupReader::next(int approxChars)
{
    State &s = *d;
    const long long wanted = std::max(approxChars, 1);
    const long long maxMarkup = std::max(wanted * kMarkupPerChar, 4096LL);
    const int begin = s.pos;
    s.saidBeyondOne = 0;
    PieceWriter w(s.pos);
    long long count = 0;        // characters of text
    long long silenceChars = 0; // silence, as the text that lasts as long
    int cutAt = -1;
    bool insideClause = false; // the cut falls between words of one clause
    while (cutAt < 0 || s.pos != cutAt) {
        if (s.silenceLeftMs > 0) {
            const long long size = count + silenceChars;
            const long long ms =
                std::min(s.silenceLeftMs, std::max(wanted * 2 - size, kMinSilenceChars) * kMsPerChar);
            w.silence(s.voice(), ms);
            s.silenceLeftMs -= ms;
            silenceChars += (ms + kMsPerChar - 1) / kMsPerChar;
            if (cutAt < 0 &&
                (s.silenceLeftMs > 0 || count + silenceChars >= std::max(wanted * 3, kMinSilenceChars)))
                cutAt = s.pos; // the rest of the silence starts the next piece
            continue;
        }
        if (s.pos >= s.text.size())
            break;
        if (const auto tag = s.tagAt(s.pos)) {
            if (cutAt < 0 && w.hasContent() && (tag->kind == TagKind::Voice || tag->kind == TagKind::Lang)) {
                cutAt = s.pos; // a piece speaks with one voice
                continue;
            }
            const int start = s.pos;
            s.pos = tag->end;
            count += s.apply(*tag, start, w);
            if (cutAt < 0 && s.pos - begin >= maxMarkup)
                cutAt = s.pos; // markup without text: the engine's turns stay short
            continue;
        }
        const char32_t c = s.writeText(w);
        if (c == 0) {
            if (cutAt < 0 && s.pos - begin >= maxMarkup)
                cutAt = s.pos; // a long text that phonemes stand for
            continue;
        }
        count += 1 + std::exchange(s.saidBeyondOne, 0);
        if (cutAt >= 0)
            continue; // closing quotes after the punctuation
        if (count >= wanted && QChar::isSpace(c) && isSentenceEnd(c)) {
            cutAt = s.pos; // a line break
        } else if ((count >= wanted && isSentenceEnd(c)) || (count >= wanted * 3 / 2 && isClauseEnd(c))) {
            cutAt = s.clauseCut(s.pos);
        } else if ((count >= wanted * 2 && QChar::isSpace(c)) || count >= wanted * 3) {
            cutAt = s.pos; // a run without punctuation: at a space, else anywhere
            insideClause = QChar::isSpace(c);
        }
    }
    // The spaces after the cut and the tags that only change the voice belong here, so
    // that the next piece starts with what is spoken and a text ending in closing tags
    // is at its end after its last words.
    while (cutAt >= 0 && s.pos < s.text.size() && s.silenceLeftMs == 0 && s.pos - begin < 2 * maxMarkup) {
        if (isSpace(s.text[s.pos])) {
            s.writeText(w);
        } else if (const auto tag = s.tagAt(s.pos); tag && onlyChangesState(*tag)) {
            const int start = s.pos;
            s.pos = tag->end;
            s.apply(*tag, start, w);
        } else {
            break;
        }
    }
    const int end = s.pos;
    if (insideClause)
        s.writeLookahead(w);
    s.pos = end;
    return w.finish(end);
}
