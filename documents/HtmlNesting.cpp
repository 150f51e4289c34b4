#include "documents/HtmlNesting.h"

#include <QHash>
#include <QStringView>

#include <initializer_list>
#include <vector>

namespace HtmlNesting {

namespace {

using namespace Qt::StringLiterals;

// The tags are read the way Qt's reader reads them, quirks included: what it takes for a tag,
// a quoted word or a comment must be what is taken here, or a page could hide from the count
// elements that the reader opens.
class Scanner
{
public:
    explicit Scanner(QStringView text) : m_text(text) {}

    qsizetype size() const { return m_text.size(); }
    QChar at(qsizetype i) const { return m_text[i]; }
    bool startsAt(qsizetype i, QStringView what) const { return m_text.sliced(i).startsWith(what); }

    // Spaces between the parts of a tag; the reader keeps a paragraph separator.
    qsizetype skipSpace(qsizetype i) const
    {
        while (i < size() && m_text[i].isSpace() && m_text[i] != QChar::ParagraphSeparator)
            ++i;
        return i;
    }

    qsizetype after(QChar c, qsizetype from) const
    {
        const qsizetype found = m_text.indexOf(c, from);
        return found < 0 ? size() : found + 1;
    }

    // A tag name, attribute name or value starting at i: quoted, or up to a space, '<', '=',
    // '>' or "/>". Sets next to where the tag goes on.
    QStringView word(qsizetype i, qsizetype *next) const
    {
        if (i < size() && m_text[i] == u'"') {
            const qsizetype close = m_text.indexOf(u'"', i + 1);
            *next = close < 0 ? size() : close + 1;
            return m_text.sliced(i + 1, (close < 0 ? size() : close) - i - 1);
        }
        if (i < size() && m_text[i] == u'\'') {
            // A single quote after a backslash does not end the word.
            qsizetype close = i + 1;
            while (close < size() && !(m_text[close] == u'\'' && m_text[close - 1] != u'\\'))
                ++close;
            *next = close < size() ? close + 1 : size();
            return m_text.sliced(i + 1, close - i - 1);
        }
        qsizetype end = i;
        while (end < size()) {
            const QChar c = m_text[end];
            if (c == u'>' || c == u'<' || c == u'=' || c.isSpace() ||
                (c == u'/' && end + 1 < size() && m_text[end + 1] == u'>'))
                break;
            ++end;
        }
        *next = end;
        return m_text.sliced(i, end - i);
    }

    // Past the attributes of a start tag whose name ended at i, to where the tag goes on.
    qsizetype skipAttributes(qsizetype i) const
    {
        if (i >= size() || !m_text[i].isSpace())
            return i;
        while (i < size()) {
            i = skipSpace(i);
            if (i < size() && (m_text[i] == u'>' || m_text[i] == u'/'))
                break;
            if (word(i, &i).isEmpty())
                break;
            i = skipSpace(i);
            if (i < size() && m_text[i] == u'=') {
                i = skipSpace(i + 1);
                word(i, &i);
            }
        }
        return i;
    }

private:
    QStringView m_text;
};

class DepthCap
{
public:
    DepthCap(const QString &html, int maxDepth) : m_html(html), m_scan(html), m_maxDepth(maxDepth) {}

    QString run()
    {
        qsizetype i = 0;
        while ((i = m_html.indexOf(u'<', i)) >= 0) {
            const qsizetype start = i;
            i = m_scan.skipSpace(i + 1);
            if (i < m_scan.size() && m_scan.at(i) == u'!') {
                // A comment runs to "-->", any other declaration to '>'.
                if (m_scan.startsAt(i + 1, u"--")) {
                    const qsizetype close = m_html.indexOf("-->"_L1, i + 3);
                    i = close < 0 ? m_scan.size() : close + 3;
                } else {
                    i = m_scan.after(u'>', i + 1);
                }
            } else if (i < m_scan.size() && m_scan.at(i) == u'/') {
                const QString name = m_scan.word(i + 1, &i).toString().toLower().trimmed();
                i = m_scan.after(u'>', i);
                endTag(name, start, i);
            } else {
                const QString name = m_scan.word(i, &i).toString().toLower();
                i = m_scan.skipAttributes(i);
                bool closed = false;
                while (i < m_scan.size() && m_scan.at(i) != u'>')
                    closed = closed || m_scan.at(i++) == u'/';
                i = qMin(i + 1, m_scan.size());
                if (!closed && !opensNothing(name))
                    startTag(name, start, i);
            }
        }
        if (!m_dropped)
            return m_html;
        m_out += QStringView(m_html).sliced(m_copied);
        return m_out;
    }

private:
    static bool opensNothing(const QString &name)
    {
        return name.isEmpty() || name == u"img" || name == u"br" || name == u"hr" || name == u"meta";
    }

    bool isOpen(const QString &name) const { return m_openCount.value(name) > 0; }

    bool topIs(std::initializer_list<QStringView> names) const
    {
        for (QStringView name : names) {
            if (m_open.back() == name)
                return true;
        }
        return false;
    }

    void push(const QString &name)
    {
        m_open.push_back(name);
        ++m_openCount[name];
    }

    void pop()
    {
        --m_openCount[m_open.back()];
        m_open.pop_back();
    }

    void popTo(std::initializer_list<QStringView> names)
    {
        while (!topIs(names))
            pop();
    }

    void startTag(const QString &name, qsizetype from, qsizetype to)
    {
        if ((name == u"td" || name == u"th") && isOpen(u"tr"_s)) {
            popTo({u"tr"});
        } else if (name == u"td" || name == u"th") {
            push(u"table"_s);
            push(u"tr"_s);
        } else if (name == u"tr" && isOpen(u"table"_s)) {
            popTo({u"table", u"thead", u"tbody", u"tfoot"});
        } else if (name == u"tr") {
            push(u"table"_s);
        } else if (name == u"dd" && (isOpen(u"dl"_s) || isOpen(u"dt"_s))) {
            popTo({u"dl", u"dt"});
        } else if (name == u"dt" && isOpen(u"dl"_s)) {
            popTo({u"dl"});
        } else if ((name == u"p" || name == u"li") && !m_open.empty() && m_open.back() == name) {
            pop();
        }
        push(name);
        if (m_open.size() > std::size_t(m_maxDepth))
            drop(from, to);
    }

    void endTag(const QString &name, qsizetype from, qsizetype to)
    {
        if (!isOpen(name))
            return; // the reader ignores it too
        while (m_open.back() != name)
            pop();
        if (m_open.size() > std::size_t(m_maxDepth))
            drop(from, to);
        pop();
    }

    void drop(qsizetype from, qsizetype to)
    {
        m_out += QStringView(m_html).sliced(m_copied, from - m_copied);
        m_copied = to;
        m_dropped = true;
    }

    const QString &m_html;
    Scanner m_scan;
    const int m_maxDepth;
    // The elements open at this point, outermost first; those past maxDepth are left out.
    std::vector<QString> m_open;
    QHash<QString, int> m_openCount;
    QString m_out;
    qsizetype m_copied = 0;
    bool m_dropped = false;
};

} // namespace

QString capped(const QString &html, int maxDepth)
{
    return DepthCap(html, maxDepth).run();
}

} // namespace HtmlNesting
