/*
 * Walks an HTML page tag by tag with a cursor that only moves forward, so a whole page takes one
 * pass. Each call to next finds the next '<' and reads a comment, a declaration, an end tag, or a
 * start tag with its attributes, returning the tag's span. HtmlCuts copies the page between the
 * spans it is told to leave out, and hands back the page itself when nothing was left out.
 */
#include "documents/HtmlTags.h"

using namespace Qt::StringLiterals;

std::optional<HtmlTag> HtmlTagReader::next()
{
    // Text between tags is skipped; with no '<' left, the cursor moves to the end so later calls
    // give nothing too.
    const qsizetype open = m_text.indexOf(u'<', m_pos);
    if (open < 0) {
        m_pos = m_text.size();
        return std::nullopt;
    }
    HtmlTag tag;
    tag.from = open;
    qsizetype i = skipSpace(open + 1);
    if (i < m_text.size() && m_text[i] == u'!') {
        // The search for "-->" starts past the opening "--", so "<!-->" does not close itself; a
        // comment with no end runs to the end of the page.
        if (m_text.sliced(i + 1).startsWith(u"--")) {
            const qsizetype close = m_text.indexOf("-->"_L1, i + 3);
            i = close < 0 ? m_text.size() : close + 3;
        } else {
            i = after(u'>', i + 1);
        }
    } else if (i < m_text.size() && m_text[i] == u'/') {
        tag.kind = HtmlTag::Kind::End;
        tag.name = word(i + 1, &i).toString().toLower().trimmed();
        i = after(u'>', i);
    } else {
        tag.kind = HtmlTag::Kind::Start;
        tag.name = word(i, &i).toString().toLower();
        i = skipAttributes(i);
        // Any '/' before the '>' marks the tag as closed: in "<br/>" the name stops at "/>", and
        // in "<div / >" the attribute scan stops at the '/', so both are closed.
        for (; i < m_text.size() && m_text[i] != u'>'; ++i) {
            if (m_text[i] == u'/')
                tag.closed = true;
        }
        // A start tag with no '>' after it ends at the page's end.
        i = qMin(i + 1, m_text.size());
    }
    tag.to = i;
    m_pos = i;
    return tag;
}

// Spaces between the parts of a tag; the reader keeps a paragraph separator.
qsizetype HtmlTagReader::skipSpace(qsizetype i) const
{
    while (i < m_text.size() && m_text[i].isSpace() && m_text[i] != QChar::ParagraphSeparator)
        ++i;
    return i;
}

qsizetype HtmlTagReader::after(QChar c, qsizetype from) const
{
    const qsizetype found = m_text.indexOf(c, from);
    // With no such character left, the tag runs to the end of the page.
    return found < 0 ? m_text.size() : found + 1;
}

// A tag name, attribute name or value starting at i: quoted, or up to a space, '<', '=', '>' or
// "/>". Sets next to where the tag goes on.
QStringView HtmlTagReader::word(qsizetype i, qsizetype *next) const
{
    const qsizetype size = m_text.size();
    if (i < size && m_text[i] == u'"') {
        const qsizetype close = m_text.indexOf(u'"', i + 1);
        *next = close < 0 ? size : close + 1;
        return m_text.sliced(i + 1, (close < 0 ? size : close) - i - 1);
    }
    if (i < size && m_text[i] == u'\'') {
        qsizetype close = i + 1;
        while (close < size && !(m_text[close] == u'\'' && m_text[close - 1] != u'\\'))
            ++close;
        *next = close < size ? close + 1 : size;
        return m_text.sliced(i + 1, close - i - 1);
    }
    qsizetype end = i;
    while (end < size) {
        const QChar c = m_text[end];
        if (c == u'>' || c == u'<' || c == u'=' || c.isSpace() ||
            (c == u'/' && end + 1 < size && m_text[end + 1] == u'>'))
            break;
        ++end;
    }
    *next = end;
    return m_text.sliced(i, end - i);
}

// Past the attributes of a start tag whose name ended at i, to where the tag goes on.
qsizetype HtmlTagReader::skipAttributes(qsizetype i) const
{
    // A name followed directly by '>' or '/' has no attributes to skip.
    if (i >= m_text.size() || !m_text[i].isSpace())
        return i;
    while (i < m_text.size()) {
        i = skipSpace(i);
        if (i < m_text.size() && (m_text[i] == u'>' || m_text[i] == u'/'))
            break;
        // An empty word, at a '<' or a stray '=', ends the scan, so the loop never goes round
        // without moving forward.
        if (word(i, &i).isEmpty())
            break;
        i = skipSpace(i);
        if (i < m_text.size() && m_text[i] == u'=') {
            i = skipSpace(i + 1);
            word(i, &i);
        }
    }
    return i;
}

void HtmlCuts::leaveOut(qsizetype from, qsizetype to)
{
    // Copies what lies between the previous cut and this one; from must not come before the
    // previous to.
    m_kept += QStringView(m_page).sliced(m_copied, from - m_copied);
    m_copied = to;
    m_cut = true;
}

QString HtmlCuts::result() const
{
    // With nothing left out, the page itself is returned and no copy is built.
    if (!m_cut)
        return m_page;
    return m_kept + QStringView(m_page).sliced(m_copied);
}
