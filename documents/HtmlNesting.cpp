/*
 * Caps how deeply elements nest by keeping a stack of open element names while HtmlTagReader walks
 * the page. Elements are opened and closed the way Qt's HTML reader is taken to do it. Each start
 * tag that pushes the stack past the cap is cut through HtmlCuts, and so is the end tag that later
 * closes that element. A count per name kept beside the stack answers "is any X open" without a
 * search, so one pass over the tags does it.
 */
#include "documents/HtmlNesting.h"

#include "documents/HtmlTags.h"

#include <QHash>

#include <initializer_list>
#include <vector>

namespace HtmlNesting {

namespace {

using namespace Qt::StringLiterals;

// The elements open at each point of the page, outermost first, as Qt's reader opens and closes
// them; those past the cap are left out of the page.
class OpenElements
{
public:
    OpenElements(const QString &html, int maxDepth) : m_cuts(html), m_maxDepth(std::size_t(maxDepth)) {}

    void startTag(const HtmlTag &tag)
    {
        const QString &name = tag.name;
        // Void and self-closed tags neither push nor are ever cut.
        if (tag.closed || name.isEmpty() || name == u"img" || name == u"br" || name == u"hr" ||
            name == u"meta")
            return;
        // A cell closes up to its open row. With no row open, a table and a row are pushed for it,
        // and they count toward the depth as the reader would open them.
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
        // Checked after the push: with a cap of 256, the 257th nested start tag is cut, and so is
        // every start tag nested inside it, since each goes deeper still.
        if (m_open.size() > m_maxDepth)
            m_cuts.leaveOut(tag.from, tag.to);
    }

    void endTag(const HtmlTag &tag)
    {
        if (!isOpen(tag.name))
            return; // the reader ignores it too
        // isOpen has found the name on the stack, so this loop stops on it before the stack can
        // empty; every element inside it is closed.
        while (m_open.back() != tag.name)
            pop();
        // Checked before the pop. The depth here equals the depth right after this element's push,
        // so an element whose start tag was cut also loses its end tag.
        if (m_open.size() > m_maxDepth)
            m_cuts.leaveOut(tag.from, tag.to);
        pop();
    }

    QString result() const { return m_cuts.result(); }

private:
    bool isOpen(const QString &name) const { return m_openCount.value(name) > 0; }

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

    // Closes elements until one of these names is innermost; one of them is open.
    void popTo(std::initializer_list<QStringView> names)
    {
        const auto innermostIsOneOf = [&] {
            for (QStringView name : names) {
                if (m_open.back() == name)
                    return true;
            }
            return false;
        };
        while (!innermostIsOneOf())
            pop();
    }

    HtmlCuts m_cuts;
    const std::size_t m_maxDepth;
    std::vector<QString> m_open;
    QHash<QString, int> m_openCount;
};

} // namespace

QString capped(const QString &html, int maxDepth)
{
    OpenElements open(html, maxDepth);
    HtmlTagReader tags(html);
    // Comments and declarations are neither Start nor End and change nothing.
    while (const std::optional<HtmlTag> tag = tags.next()) {
        if (tag->kind == HtmlTag::Kind::Start)
            open.startTag(*tag);
        else if (tag->kind == HtmlTag::Kind::End)
            open.endTag(*tag);
    }
    return open.result();
}

} // namespace HtmlNesting
