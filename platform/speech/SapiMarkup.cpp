#include "platform/speech/SapiMarkup.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <optional>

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
//
// Cuts: a piece ends at a sentence or clause end where it can. espeak-ng speaks the
// end of every piece as the end of a clause (a pause and a falling tone), so a piece
// cut inside a clause carries a few words of what follows: they give the cut word its
// running intonation, and their audio is dropped (see EspeakPiece::lookaheadFrom).
//
// A tag is markup only when it is one of these elements, well formed, with known
// attributes and integer values; anything else (a lone "<", "<3", "<b>", a tag cut
// off) is text, escaped into the SSML and spoken. A closing tag ends the innermost
// open element of its name and every element opened inside it; a closing tag with
// nothing to close does nothing. An empty VOLUME, RATE or PITCH tag (ending in "/>")
// changes the rest of the enclosing element, as in SAPI.

namespace {

enum class TagKind { Volume, Rate, Pitch, Spell, Emph, Silence };

struct Tag
{
    TagKind kind = TagKind::Spell;
    bool closing = false;
    bool selfClosing = false;
    bool absolute = false; // ABSSPEED / ABSMIDDLE
    long long value = 0;
    int end = 0; // index just past '>'
};

struct Voice
{
    int rate = 0;
    int pitch = 0;
    double volume = 1.0;
    bool spell = false;
    bool emph = false;
};

struct Scope
{
    TagKind kind;
    Voice voice;
};

constexpr int kMaxTagLength = 256;          // longer runs after '<' are text, which keeps parsing linear
constexpr long long kMaxBreakMs = 600000;   // espeak-ng caps one break near 1300 s
constexpr long long kMsPerChar = 60;        // about how long one character of text is spoken
constexpr long long kMinSilenceChars = 200; // a silence is cut into parts no shorter than 12 s
constexpr int kLookaheadChars = 40;         // words carried past a cut inside a clause
constexpr int kMarkupPerChar = 16;          // a piece reads at most this much markup per wanted character

bool isAsciiLetter(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

bool isSpace(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c.isSpace();
}

// Parses "+5", "-3", " 10 ": an optional sign and decimal digits, clamped far outside
// every range used so that no value overflows.
std::optional<long long> parseInteger(QStringView v)
{
    v = v.trimmed();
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

std::optional<TagKind> kindOfName(QStringView name)
{
    static const struct
    {
        const char16_t *name;
        TagKind kind;
    } names[] = {{u"VOLUME", TagKind::Volume}, {u"RATE", TagKind::Rate}, {u"PITCH", TagKind::Pitch},
                 {u"SPELL", TagKind::Spell},   {u"EMPH", TagKind::Emph}, {u"SILENCE", TagKind::Silence}};
    for (const auto &n : names) {
        if (name.compare(QStringView(n.name), Qt::CaseInsensitive) == 0)
            return n.kind;
    }
    return std::nullopt;
}

// The one attribute an element takes (SPELL and EMPH take none); absolute is set for
// the ABS forms.
bool attributeFits(TagKind kind, QStringView attr, bool &absolute)
{
    auto is = [&](const char16_t *name) { return attr.compare(QStringView(name), Qt::CaseInsensitive) == 0; };
    absolute = false;
    switch (kind) {
    case TagKind::Volume:
        return is(u"LEVEL");
    case TagKind::Rate:
        absolute = is(u"ABSSPEED");
        return absolute || is(u"SPEED");
    case TagKind::Pitch:
        absolute = is(u"ABSMIDDLE");
        return absolute || is(u"MIDDLE");
    case TagKind::Silence:
        return is(u"MSEC");
    case TagKind::Spell:
    case TagKind::Emph:
        return false;
    }
    return false;
}

// s[pos] is '<'. A known, well-formed tag, or nothing (then the '<' is text).
std::optional<Tag> parseTag(const QString &s, int pos)
{
    const int n = std::min<qsizetype>(s.size(), qsizetype(pos) + kMaxTagLength);
    int i = pos + 1;
    Tag tag;
    if (i < n && s[i] == u'/') {
        tag.closing = true;
        ++i;
    }
    const int nameStart = i;
    while (i < n && isAsciiLetter(s[i]))
        ++i;
    const auto kind = kindOfName(QStringView(s).mid(nameStart, i - nameStart));
    if (!kind)
        return std::nullopt;
    tag.kind = *kind;
    bool hasValue = false;
    while (i < n) {
        const int beforeSpace = i;
        while (i < n && isSpace(s[i]))
            ++i;
        if (i >= n)
            return std::nullopt;
        if (s[i] == u'>' || (s[i] == u'/' && i + 1 < n && s[i + 1] == u'>')) {
            tag.selfClosing = s[i] == u'/';
            tag.end = i + (tag.selfClosing ? 2 : 1);
            break;
        }
        if (i == beforeSpace || tag.closing || hasValue)
            return std::nullopt; // attributes need a space before them; one per tag
        const int attrStart = i;
        while (i < n && isAsciiLetter(s[i]))
            ++i;
        if (!attributeFits(tag.kind, QStringView(s).mid(attrStart, i - attrStart), tag.absolute))
            return std::nullopt;
        while (i < n && isSpace(s[i]))
            ++i;
        if (i >= n || s[i] != u'=')
            return std::nullopt;
        ++i;
        while (i < n && isSpace(s[i]))
            ++i;
        if (i >= n || (s[i] != u'"' && s[i] != u'\''))
            return std::nullopt;
        const QChar quote = s[i];
        const int valueStart = ++i;
        while (i < n && s[i] != quote)
            ++i;
        if (i >= n)
            return std::nullopt;
        const auto value = parseInteger(QStringView(s).mid(valueStart, i - valueStart));
        if (!value)
            return std::nullopt;
        tag.value = *value;
        hasValue = true;
        ++i;
    }
    if (tag.end == 0)
        return std::nullopt;
    const bool needsValue = !tag.closing && tag.kind != TagKind::Spell && tag.kind != TagKind::Emph;
    if (needsValue != hasValue || (tag.closing && tag.selfClosing))
        return std::nullopt;
    return tag;
}

int digitValue(QChar c)
{
    if (c >= u'0' && c <= u'9')
        return c.unicode() - u'0';
    if (c >= u'a' && c <= u'f')
        return c.unicode() - u'a' + 10;
    if (c >= u'A' && c <= u'F')
        return c.unicode() - u'A' + 10;
    return -1;
}

// The length of an XML reference at s[pos] ('&') that espeak-ng decodes, or 0.
int referenceLength(const QString &s, int pos)
{
    const QStringView rest = QStringView(s).mid(pos, 12);
    for (const char16_t *name : {u"&lt;", u"&gt;", u"&amp;", u"&quot;", u"&apos;", u"&nbsp;"}) {
        if (rest.startsWith(QStringView(name)))
            return int(QStringView(name).size());
    }
    if (!rest.startsWith(u"&#"))
        return 0;
    const bool hex = rest.size() > 2 && (rest[2] == u'x' || rest[2] == u'X');
    const int base = hex ? 16 : 10;
    int i = hex ? 3 : 2;
    char32_t cp = 0;
    for (; i < rest.size() && rest[i] != u';'; ++i) {
        const int digit = digitValue(rest[i]);
        if (digit < 0 || digit >= base)
            return 0;
        cp = cp * char32_t(base) + char32_t(digit);
        if (cp > 0x10FFFF)
            return 0;
    }
    const int digits = i - (hex ? 3 : 2);
    const bool xmlChar = cp == 0x9 || cp == 0xA || cp == 0xD || (cp >= 0x20 && cp <= 0xD7FF) ||
                         (cp >= 0xE000 && cp <= 0xFFFD) || cp >= 0x10000;
    if (i >= rest.size() || digits == 0 || !xmlChar)
        return 0;
    return i + 1;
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
    void sync(const Voice &v) { syncTo(v.emph, v.spell, prosodyAttributes(v)); }

    // espeak-ng drops a break that opens a clause (at the start of a piece, or right
    // after another break); a no-break space in front keeps it. That space must not
    // be spelled, so it stands outside <say-as>.
    void silence(const Voice &v, long long ms)
    {
        char buf[48];
        for (; ms > 0; ms -= kMaxBreakMs) {
            if (m_clauseHasText) {
                syncTo(v.emph, v.spell, {});
            } else {
                syncTo(v.emph, false, {});
                generated("&#160;");
            }
            std::snprintf(buf, sizeof buf, "<break time=\"%lldms\"/>", std::min(ms, kMaxBreakMs));
            generated(buf);
            m_clauseHasText = false;
        }
    }

    void sourceChar(char32_t cp, int index, int end)
    {
        m_clauseHasText = m_clauseHasText || !QChar::isSpace(cp);
        appendUtf8(m_piece.ssml, cp);
        mapped(index, end);
    }

    // Several SSML characters (an entity) standing for the source range [index, end).
    void sourceEntity(QStringView ascii, int index, int end)
    {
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
        syncTo(false, false, {});
        generated("</speak>");
        m_piece.sourceEnd = sourceEnd;
        return std::move(m_piece);
    }

private:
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

    void syncTo(bool emph, bool spell, const QByteArray &prosody)
    {
        const bool reopenEmph = emph != m_emph;
        const bool reopenSpell = reopenEmph || spell != m_spell;
        const bool reopenProsody = reopenSpell || prosody != m_prosody;
        if (reopenProsody && !m_prosody.isEmpty())
            generated("</prosody>");
        if (reopenSpell && m_spell)
            generated("</say-as>");
        if (reopenEmph && m_emph)
            generated("</emphasis>");
        if (reopenEmph && emph)
            generated("<emphasis>");
        if (reopenSpell && spell)
            generated("<say-as interpret-as=\"characters\">");
        if (reopenProsody && !prosody.isEmpty())
            generated(QByteArray("<prosody" + prosody + ">").constData());
        m_emph = emph;
        m_spell = spell;
        m_prosody = prosody;
    }

    EspeakPiece m_piece;
    bool m_emph = false;
    bool m_spell = false;
    QByteArray m_prosody;
    bool m_clauseHasText = false; // since the piece began or the last break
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
    State(QString markup, bool xml) : text(std::move(markup)), isXml(xml) {}

    // Const, so reading a character never detaches (copies) the caller's shared text.
    const QString text;
    const bool isXml;
    int pos = 0;
    std::vector<Scope> scopes{Scope{TagKind::Spell, Voice{}}}; // [0]: the voice's own settings
    // For each kind, where its open elements stand in scopes (innermost last): a closing
    // tag finds its element at once, however many others are open.
    std::array<std::vector<std::size_t>, 6> openOfKind;
    long long silenceLeftMs = 0; // of a silence that did not fit into the last piece

    const Voice &voice() const { return scopes.back().voice; }

    static Voice changed(Voice v, const Tag &tag)
    {
        const auto step = [&](int current) {
            return int(std::clamp<long long>(tag.absolute ? tag.value : current + tag.value, -10, 10));
        };
        switch (tag.kind) {
        case TagKind::Rate:
            v.rate = step(v.rate);
            break;
        case TagKind::Pitch:
            v.pitch = step(v.pitch);
            break;
        case TagKind::Volume:
            v.volume = double(std::clamp<long long>(tag.value, 0, 100)) / 100.0;
            break;
        case TagKind::Spell:
            v.spell = true;
            break;
        case TagKind::Emph:
            v.emph = true;
            break;
        case TagKind::Silence:
            break;
        }
        return v;
    }

    void apply(const Tag &tag)
    {
        if (tag.kind == TagKind::Silence)
            return;
        auto &open = openOfKind[std::size_t(tag.kind)];
        if (tag.closing) {
            if (open.empty())
                return; // nothing of that name is open
            const std::size_t at = open.back();
            while (scopes.size() > at) {
                openOfKind[std::size_t(scopes.back().kind)].pop_back();
                scopes.pop_back();
            }
        } else if (tag.selfClosing) {
            if (tag.kind != TagKind::Spell && tag.kind != TagKind::Emph)
                scopes.back().voice = changed(scopes.back().voice, tag);
        } else {
            open.push_back(scopes.size());
            scopes.push_back(Scope{tag.kind, changed(voice(), tag)});
        }
    }

    std::optional<Tag> tagAt(int i) const
    {
        if (!isXml || i >= text.size() || text[i] != u'<')
            return std::nullopt;
        return parseTag(text, i);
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

    // Writes the text character at pos (a surrogate pair, an entity, an escape).
    // Returns its code point for the boundary checks.
    char32_t writeText(PieceWriter &w)
    {
        const int i = pos;
        const QChar c = text[i];
        w.sync(voice());
        if (c == u'&') {
            const int len = isXml ? referenceLength(text, i) : 0;
            pos += std::max(len, 1);
            w.sourceEntity(len ? QStringView(text).mid(i, len) : QStringView(u"&amp;"), i, pos);
            return u'&';
        }
        if (c == u'<' || c == u'>') {
            ++pos;
            w.sourceEntity(c == u'<' ? QStringView(u"&lt;") : QStringView(u"&gt;"), i, pos);
            return c.unicode();
        }
        char32_t cp = c.unicode();
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            cp = QChar::surrogateToUcs4(c, text[i + 1]);
            pos += 2;
        } else {
            ++pos;
            if (c.isSurrogate() || cp == 0xFFFE || cp == 0xFFFF)
                cp = 0xFFFD; // a lone half of a pair, or a noncharacter XML does not allow
            else if (cp < 0x20 && cp != u'\t' && cp != u'\n' && cp != u'\r')
                cp = u' '; // NUL would end the engine's text; other controls are not XML
        }
        w.sourceChar(cp, i, pos);
        return cp;
    }

    void writeLookahead(PieceWriter &w);
};

// Writes the next few words of the clause after a cut (up to a tag) as lookahead; moves pos.
void SapiMarkupReader::State::writeLookahead(PieceWriter &w)
{
    if (pos >= text.size() || isSpace(text[pos]) || tagAt(pos))
        return;
    const std::size_t from = w.codePoints();
    w.beginLookahead();
    for (int n = 0; n < kLookaheadChars && pos < text.size() && !tagAt(pos); ++n)
        writeText(w);
    w.unmapFrom(from);
}

SapiMarkupReader::SapiMarkupReader(QString markup, bool isXml)
    : d(std::make_unique<State>(std::move(markup), isXml))
{
}

SapiMarkupReader::~SapiMarkupReader() = default;

bool SapiMarkupReader::atEnd() const
{
    return d->pos >= d->text.size() && d->silenceLeftMs == 0;
}

EspeakPiece SapiMarkupReader::next(int approxChars)
{
    State &s = *d;
    const long long wanted = std::max(approxChars, 1);
    const long long maxMarkup = std::max(wanted * kMarkupPerChar, 4096LL);
    const int begin = s.pos;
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
            s.pos = tag->end;
            if (tag->kind == TagKind::Silence && !tag->closing)
                s.silenceLeftMs = std::min(s.silenceLeftMs + std::max(tag->value, 0LL), 1000000000000LL);
            else
                s.apply(*tag);
            if (cutAt < 0 && s.pos - begin >= maxMarkup)
                cutAt = s.pos; // markup without text: the engine's turns stay short
            continue;
        }
        const char32_t c = s.writeText(w);
        ++count;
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
        } else if (const auto tag = s.tagAt(s.pos); tag && tag->kind != TagKind::Silence) {
            s.apply(*tag);
            s.pos = tag->end;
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
