/*
 * Recognizes what starts at a '<' in SAPI markup: a comment, a "<?" or "<!" declaration, or an
 * element tag with its name, closing and self-closing flags and quoted attributes, whose values
 * have their XML references decoded. MarkupTagScanner::at is the entry point and hands comments
 * and declarations to their helpers; an empty result means the '<' is ordinary text. No scan looks
 * more than kMaxTagLength characters past the '<'. A SAPI element whose tag breaks off comes back
 * as Broken with the span to drop, while a malformed tag of any other name stays text.
 */
#include "platform/speech/SapiTags.h"

#include <algorithm>

namespace {

constexpr int kMaxTagLength = 4096; // a longer run after '<' is no tag

bool isAsciiLetter(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

bool isNameStart(QChar c)
{
    return isAsciiLetter(c) || c == u'_' || c == u':';
}

bool isNameChar(QChar c)
{
    return isNameStart(c) || (c >= u'0' && c <= u'9') || c == u'-' || c == u'.';
}

bool isSpace(QChar c)
{
    // ASCII white space is checked first; QChar::isSpace adds the other Unicode spaces.
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c.isSpace();
}

// The kind of an element name; known is false for names that are not SAPI's.
TagKind kindOfName(QStringView name, bool &known)
{
    // SAPI itself is known but Ignored, so a broken SAPI tag is dropped rather than spoken.
    static const struct
    {
        const char16_t *name;
        TagKind kind;
    } names[] = {
        {u"VOLUME", TagKind::Volume},   {u"RATE", TagKind::Rate},         {u"PITCH", TagKind::Pitch},
        {u"SPELL", TagKind::Spell},     {u"EMPH", TagKind::Emph},         {u"SILENCE", TagKind::Silence},
        {u"PRON", TagKind::Pron},       {u"BOOKMARK", TagKind::Bookmark}, {u"PARTOFSP", TagKind::PartOfSp},
        {u"CONTEXT", TagKind::Context}, {u"VOICE", TagKind::Voice},       {u"LANG", TagKind::Lang},
        {u"SAPI", TagKind::Ignored}};
    for (const auto &n : names) {
        if (name.compare(QStringView(n.name), Qt::CaseInsensitive) == 0) {
            known = true;
            return n.kind;
        }
    }
    known = false;
    return TagKind::Ignored;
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

} // namespace

QString xmlDecoded(QStringView raw)
{
    QString out;
    out.reserve(raw.size());
    for (qsizetype i = 0; i < raw.size();) {
        // xmlReferenceLength has already checked the digits, the range and the ';', so the
        // decoding below needs no checks of its own; a '&' that starts no valid reference is
        // copied as it is.
        const int length = raw[i] == u'&' ? xmlReferenceLength(raw, i) : 0;
        if (length == 0) {
            out += raw[i++];
            continue;
        }
        const QStringView ref = raw.mid(i + 1, length - 2);
        i += length;
        if (ref.startsWith(u'#')) {
            const bool hex = ref.size() > 1 && (ref[1] == u'x' || ref[1] == u'X');
            // Example: "&#x41;" has length 6 and ref "#x41", and the hex digits 4 and 1 give 65,
            // the letter A.
            char32_t cp = 0;
            for (QChar c : ref.mid(hex ? 2 : 1))
                cp = cp * (hex ? 16 : 10) + char32_t(digitValue(c));
            out += QString::fromUcs4(&cp, 1);
        } else {
            static const struct
            {
                const char16_t *name;
                char16_t c;
            } entities[] = {{u"lt", u'<'},   {u"gt", u'>'},    {u"amp", u'&'},
                            {u"quot", u'"'}, {u"apos", u'\''}, {u"nbsp", 0xA0}};
            for (const auto &e : entities) {
                if (ref == QStringView(e.name))
                    out += QChar(e.c);
            }
        }
    }
    return out;
}

const QString *MarkupTag::attribute(QStringView name) const
{
    for (const auto &a : attributes) {
        // Exact comparison: the scanner stores attribute names lowercased, so lookups must use
        // lowercase names.
        if (a.first == name)
            return &a.second;
    }
    return nullptr;
}

int xmlReferenceLength(QStringView s, qsizetype pos)
{
    // At most 12 characters are looked at, so a numeric reference too long to fit counts as no
    // reference.
    const QStringView rest = s.mid(pos, 12);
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
        // Stopping above 0x10FFFF also keeps cp from overflowing on a long run of digits.
        if (cp > 0x10FFFF)
            return 0;
    }
    const int digits = i - (hex ? 3 : 2);
    // Surrogates, 0xFFFE, 0xFFFF and control characters other than tab, newline and carriage
    // return are not XML characters, and a reference to one is rejected.
    const bool xmlChar = cp == 0x9 || cp == 0xA || cp == 0xD || (cp >= 0x20 && cp <= 0xD7FF) ||
                         (cp >= 0xE000 && cp <= 0xFFFD) || cp >= 0x10000;
    if (i >= rest.size() || digits == 0 || !xmlChar)
        return 0;
    // Example: "&#65;" stops at the ';' with i equal to 4 and two digits, so the reference is 5
    // characters long.
    return i + 1;
}

std::optional<MarkupTag> MarkupTagScanner::comment(int pos) const
{
    const int from = pos + 4;
    qsizetype close = -1;
    // Once a search for "-->" from some point fails, no search from a later point can succeed, so
    // later unclosed comments skip it; this is why the const method writes a member.
    if (from < m_noCommentEndFrom) {
        close = m_text.indexOf(u"-->", from);
        if (close < 0)
            m_noCommentEndFrom = from; // nor after any later "<!--"
    }
    MarkupTag tag;
    tag.kind = close < 0 ? TagKind::Broken : TagKind::Ignored; // an unclosed one: only "<!--" goes
    tag.end = close < 0 ? from : int(close) + 3;
    return tag;
}

std::optional<MarkupTag> MarkupTagScanner::declaration(int pos) const
{
    const int limit = int(std::min<qsizetype>(m_text.size(), qsizetype(pos) + kMaxTagLength));
    for (int i = pos + 2; i < limit; ++i) {
        // A '<' before the '>' means the declaration is no tag, and its '<' is read as text.
        if (m_text[i] == u'<')
            return std::nullopt;
        if (m_text[i] == u'>') {
            MarkupTag tag;
            tag.end = i + 1;
            return tag;
        }
    }
    return std::nullopt;
}

std::optional<MarkupTag> MarkupTagScanner::at(int pos) const
{
    const QString &s = m_text;
    const int size = int(s.size());
    // A '<' as the last character is text.
    if (pos + 1 >= size)
        return std::nullopt;
    if (QStringView(s).mid(pos, 4) == u"<!--")
        return comment(pos);
    if (s[pos + 1] == u'?' || s[pos + 1] == u'!')
        return declaration(pos);
    const int limit = int(std::min<qsizetype>(size, qsizetype(pos) + kMaxTagLength));
    MarkupTag tag;
    int i = pos + 1;
    if (s[i] == u'/') {
        tag.closing = true;
        ++i;
    }
    // After '<' or '</' a name must start at once, so "< 3" or "<3" is text.
    if (i >= limit || !isNameStart(s[i]))
        return std::nullopt;
    const int nameStart = i;
    while (i < limit && isNameChar(s[i]))
        ++i;
    bool known = false;
    tag.kind = kindOfName(QStringView(s).mid(nameStart, i - nameStart), known);
    // A SAPI element's tag that breaks off is dropped up to its '>' (or, without one before the
    // next '<', up to where it broke); anything else that breaks off is text.
    const auto broken = [&](int at) -> std::optional<MarkupTag> {
        if (!known)
            return std::nullopt;
        MarkupTag b;
        b.kind = TagKind::Broken;
        b.end = at;
        for (int i = at; i < limit && s[i] != u'<'; ++i) {
            if (s[i] == u'>') {
                b.end = i + 1;
                break;
            }
        }
        return b;
    };
    for (;;) {
        const int beforeSpace = i;
        while (i < limit && isSpace(s[i]))
            ++i;
        if (i >= limit)
            return broken(i);
        if (s[i] == u'>' || (s[i] == u'/' && i + 1 < limit && s[i + 1] == u'>')) {
            tag.selfClosing = s[i] == u'/';
            tag.end = i + (tag.selfClosing ? 2 : 1);
            break;
        }
        // Each attribute needs white space before it, and closing tags take none.
        if (i == beforeSpace || tag.closing || !isNameStart(s[i]))
            return broken(i);
        const int attrStart = i;
        while (i < limit && isNameChar(s[i]))
            ++i;
        const QString name = QStringView(s).mid(attrStart, i - attrStart).toString().toLower();
        while (i < limit && isSpace(s[i]))
            ++i;
        if (i >= limit || s[i] != u'=')
            return broken(i);
        ++i;
        while (i < limit && isSpace(s[i]))
            ++i;
        if (i >= limit || (s[i] != u'"' && s[i] != u'\''))
            return broken(i);
        const QChar quote = s[i];
        const int valueStart = ++i;
        // A value may not hold '<' or '>'; meeting one leaves the value unterminated and the tag
        // broken.
        while (i < limit && s[i] != quote && s[i] != u'<' && s[i] != u'>')
            ++i;
        if (i >= limit || s[i] != quote)
            return broken(i);
        tag.attributes.emplace_back(name, xmlDecoded(QStringView(s).mid(valueStart, i - valueStart)));
        ++i;
    }
    // A tag like "</X/>" is both closing and self-closing; it is handled as a broken tag, which
    // for a SAPI name drops it through its '>' and otherwise leaves it as text.
    if (tag.closing && tag.selfClosing)
        return broken(tag.end - 1);
    return tag;
}
