/*
 * Turns the XML body of a .docx, an .odt or an XHTML page into plain text with one generic stream
 * walk and three sets of rules. walk reads the tokens in order and passes each start, end and text
 * to the rules object, which appends to the one output string and may skip whole elements. The
 * walk itself checks the stop request and reports progress every TokensPerCheck tokens, turns an
 * nbsp entity into a space, and cuts trailing line ends at the close. Each rules object keeps its
 * own state between tokens: whether it is inside a text run, the paragraph depth and room for
 * spaces, or the depth inside pre.
 */
#include "documents/XmlText.h"

#include <QSet>
#include <QXmlStreamReader>

namespace {

bool isWordNamespace(QStringView uri)
{
    // Transitional and strict Office Open XML.
    return uri == u"http://schemas.openxmlformats.org/wordprocessingml/2006/main" ||
           uri == u"http://purl.oclc.org/ooxml/wordprocessingml/main";
}

// Namespaces are matched exactly, so elements are told apart by URI, not by the prefix a file
// chose.
constexpr QStringView markupCompatibility = u"http://schemas.openxmlformats.org/markup-compatibility/2006";
constexpr QStringView odfText = u"urn:oasis:names:tc:opendocument:xmlns:text:1.0";
constexpr QStringView odfOffice = u"urn:oasis:names:tc:opendocument:xmlns:office:1.0";

// Paragraphs end with a line break; the text ends without one.
QString finish(QString text)
{
    // Only line ends are cut; trailing spaces or tabs stay.
    while (text.endsWith(u'\n'))
        text.chop(1);
    return text;
}

// A run of spaces in an OpenDocument (<text:s text:c="n"/>): the count is the file's
// word, so it is capped where no real document goes.
int spaceCount(const QXmlStreamReader &xml)
{
    bool ok = false;
    // The attribute is looked up in the text namespace. A missing or non-numeric count means one
    // space, and a count outside 1 to 1000 is clamped: c="0" gives 1, c="5000" gives 1000.
    const int n = xml.attributes().value(odfText.toString(), QStringLiteral("c")).toInt(&ok);
    return ok ? qBound(1, n, 1000) : 1;
}

// Any run of whitespace becomes one space, and none is added at the start of the output or after a
// space or a line end: "a \n  b" appended to an empty output gives "a b".
void appendCollapsed(QString &out, QStringView text)
{
    for (const QChar c : text) {
        const bool blank = c == u' ' || c == u'\t' || c == u'\n' || c == u'\r';
        if (blank) {
            if (!out.isEmpty() && out.back() != u' ' && out.back() != u'\n')
                out += u' ';
        } else {
            out += c;
        }
    }
}

// Drops trailing spaces, then ends the paragraph with one line end. Nothing is added to an empty
// output or to one already ending in a line end, so nested blocks give no blank lines.
void endParagraph(QString &out)
{
    while (out.endsWith(u' '))
        out.chop(1);
    if (!out.isEmpty() && !out.endsWith(u'\n'))
        out += u'\n';
}

// How often a walk looks at the stop request and reports how far it has come.
constexpr int TokensPerCheck = 4096;

// One pass over the XML: each start, end, text and entity goes to the walk's own rules.
template <typename Rules>
std::optional<QString> walk(const QByteArray &bytes, const XmlText::Walk &how, Rules rules)
{
    QXmlStreamReader xml(bytes);
    QString out;
    if (how.progress)
        how.progress->total = bytes.size();
    // tokens starts at 1, so the first check comes after 4095 reads rather than before the first
    // one.
    for (int tokens = 1; !xml.atEnd(); ++tokens) {
        if (tokens % TokensPerCheck == 0) {
            if (how.stop.stop_requested())
                return std::nullopt;
            if (how.progress)
                how.progress->done = xml.characterOffset();
        }
        switch (xml.readNext()) {
        case QXmlStreamReader::StartElement:
            rules.start(xml, out);
            break;
        case QXmlStreamReader::EndElement:
            rules.end(xml, out);
            break;
        case QXmlStreamReader::Characters:
            rules.text(xml, out);
            break;
        case QXmlStreamReader::EntityReference:
            // Names an XHTML page may use without declaring them.
            if (xml.name() == u"nbsp")
                out += u' ';
            break;
        default:
            break;
        }
    }
    // A broken document gives nothing even when text was already collected; with all bytes given
    // at once, an early end of the data also counts as broken.
    if (xml.hasError())
        return std::nullopt;
    return finish(out);
}

struct WordRules
{
    // True between a w:t start and its end: only character data inside w:t is kept.
    bool inText = false;

    void start(QXmlStreamReader &xml, QString &out)
    {
        const QStringView name = xml.name();
        // Only the Fallback branch is skipped; the Choice branch before it is walked like any
        // other content.
        if (xml.namespaceUri() == markupCompatibility && name == u"Fallback") {
            // The same content again for older readers.
            xml.skipCurrentElement();
            return;
        }
        if (!isWordNamespace(xml.namespaceUri()))
            return;
        if (name == u"t")
            inText = true;
        else if (name == u"tab")
            out += u'\t';
        else if (name == u"br" || name == u"cr")
            out += u'\n';
        else if (name == u"noBreakHyphen")
            out += u'-';
        else if (name == u"delText" || name == u"instrText")
            xml.skipCurrentElement();
    }
    void end(QXmlStreamReader &xml, QString &out)
    {
        if (!isWordNamespace(xml.namespaceUri()))
            return;
        if (xml.name() == u"t")
            inText = false;
        else if (xml.name() == u"p")
            out += u'\n';
    }
    void text(QXmlStreamReader &xml, QString &out)
    {
        if (inText)
            out += xml.text();
    }
};

struct OpenDocumentRules
{
    // A run of spaces is the only markup that gives more text than it takes bytes: the text is
    // kept within the size of its XML, so a small file cannot make gigabytes of blanks.
    qsizetype room = 0;
    // Text is kept only inside text:p or text:h; nested ones are counted, and each end adds a line
    // end.
    int paragraphDepth = 0;

    static bool isParagraph(const QXmlStreamReader &xml)
    {
        return xml.namespaceUri() == odfText && (xml.name() == u"p" || xml.name() == u"h");
    }
    void start(QXmlStreamReader &xml, QString &out)
    {
        const QStringView name = xml.name();
        if (xml.namespaceUri() == odfOffice && name == u"annotation") {
            xml.skipCurrentElement();
            return;
        }
        if (xml.namespaceUri() != odfText)
            return;
        if (isParagraph(xml))
            ++paragraphDepth;
        else if (name == u"note" || name == u"tracked-changes")
            xml.skipCurrentElement();
        else if (name == u"tab")
            out += u'\t';
        else if (name == u"line-break")
            out += u'\n';
        else if (name == u"s")
            out += QString(qBound(qsizetype(0), room - out.size(), qsizetype(spaceCount(xml))), u' ');
    }
    void end(QXmlStreamReader &xml, QString &out)
    {
        if (isParagraph(xml)) {
            --paragraphDepth;
            out += u'\n';
        }
    }
    void text(QXmlStreamReader &xml, QString &out)
    {
        if (paragraphDepth <= 0)
            return;
        // Line ends and tabs in the character data belong to the XML's layout, so each becomes a
        // space; the document's own come from text:tab and text:line-break.
        for (const QChar c : xml.text())
            out += (c == u'\n' || c == u'\r' || c == u'\t') ? QChar(u' ') : c;
    }
};

struct XhtmlRules
{
    int preDepth = 0;

    static bool isBlock(const QString &name)
    {
        static const QSet<QString> blocks{
            "p",      "div",    "h1",    "h2",  "h3",    "h4",         "h5",         "h6",      "li",
            "dt",     "dd",     "tr",    "pre", "table", "ul",         "ol",         "section", "article",
            "header", "footer", "aside", "nav", "hr",    "blockquote", "figcaption", "address"};
        return blocks.contains(name);
    }
    void start(QXmlStreamReader &xml, QString &out)
    {
        static const QSet<QString> hidden{"head", "script", "style", "template"};
        // Names are lowercased and compared without their namespace, so <P> and <p> are the same
        // block.
        const QString name = xml.name().toString().toLower();
        if (hidden.contains(name))
            xml.skipCurrentElement();
        else if (name == u"br")
            out += u'\n';
        else if ((name == u"td" || name == u"th") && !out.isEmpty() && !out.endsWith(u'\n'))
            out += u'\t';
        else if (isBlock(name))
            endParagraph(out);
        // Checked apart from the chain above, since pre is also a block whose start ends a
        // paragraph.
        if (name == u"pre")
            ++preDepth;
    }
    void end(QXmlStreamReader &xml, QString &out)
    {
        const QString name = xml.name().toString().toLower();
        if (name == u"pre")
            --preDepth;
        if (isBlock(name))
            endParagraph(out);
    }
    void text(QXmlStreamReader &xml, QString &out)
    {
        // Inside pre the text is kept as it stands, line ends and runs of spaces included.
        if (preDepth > 0)
            out += xml.text();
        else
            appendCollapsed(out, xml.text());
    }
};

} // namespace

namespace XmlText {

std::optional<QString> wordprocessingBody(const QByteArray &bytes, const Walk &how)
{
    return walk(bytes, how, WordRules{});
}

std::optional<QString> openDocumentBody(const QByteArray &bytes, const Walk &how)
{
    // The room for runs of spaces is the part's own size in bytes.
    return walk(bytes, how, OpenDocumentRules{bytes.size()});
}

std::optional<QString> xhtmlBody(const QByteArray &bytes, const Walk &how)
{
    return walk(bytes, how, XhtmlRules{});
}

} // namespace XmlText
