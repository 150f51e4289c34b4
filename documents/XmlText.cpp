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

constexpr QStringView markupCompatibility = u"http://schemas.openxmlformats.org/markup-compatibility/2006";
constexpr QStringView odfText = u"urn:oasis:names:tc:opendocument:xmlns:text:1.0";
constexpr QStringView odfOffice = u"urn:oasis:names:tc:opendocument:xmlns:office:1.0";

// Paragraphs end with a line break; the text ends without one.
QString finish(QString text)
{
    while (text.endsWith(u'\n'))
        text.chop(1);
    return text;
}

// A run of spaces in an OpenDocument (<text:s text:c="n"/>): the count is the file's
// word, so it is capped where no real document goes.
int spaceCount(const QXmlStreamReader &xml)
{
    bool ok = false;
    const int n = xml.attributes().value(odfText.toString(), QStringLiteral("c")).toInt(&ok);
    return ok ? qBound(1, n, 1000) : 1;
}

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

void endParagraph(QString &out)
{
    while (out.endsWith(u' '))
        out.chop(1);
    if (!out.isEmpty() && !out.endsWith(u'\n'))
        out += u'\n';
}

} // namespace

namespace XmlText {

std::optional<QString> wordprocessingBody(const QByteArray &bytes)
{
    QXmlStreamReader xml(bytes);
    QString out;
    bool inText = false;
    while (!xml.atEnd()) {
        switch (xml.readNext()) {
        case QXmlStreamReader::StartElement: {
            const QStringView name = xml.name();
            if (xml.namespaceUri() == markupCompatibility && name == u"Fallback") {
                // The same content again for older readers.
                xml.skipCurrentElement();
                break;
            }
            if (!isWordNamespace(xml.namespaceUri()))
                break;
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
            break;
        }
        case QXmlStreamReader::EndElement:
            if (!isWordNamespace(xml.namespaceUri()))
                break;
            if (xml.name() == u"t")
                inText = false;
            else if (xml.name() == u"p")
                out += u'\n';
            break;
        case QXmlStreamReader::Characters:
            if (inText)
                out += xml.text();
            break;
        default:
            break;
        }
    }
    if (xml.hasError())
        return std::nullopt;
    return finish(out);
}

std::optional<QString> openDocumentBody(const QByteArray &bytes)
{
    QXmlStreamReader xml(bytes);
    QString out;
    int paragraphDepth = 0;
    while (!xml.atEnd()) {
        switch (xml.readNext()) {
        case QXmlStreamReader::StartElement: {
            const QStringView name = xml.name();
            if (xml.namespaceUri() == odfOffice && name == u"annotation") {
                xml.skipCurrentElement();
                break;
            }
            if (xml.namespaceUri() != odfText)
                break;
            if (name == u"p" || name == u"h")
                ++paragraphDepth;
            else if (name == u"note" || name == u"tracked-changes")
                xml.skipCurrentElement();
            else if (name == u"tab")
                out += u'\t';
            else if (name == u"line-break")
                out += u'\n';
            else if (name == u"s")
                out += QString(spaceCount(xml), u' ');
            break;
        }
        case QXmlStreamReader::EndElement:
            if (xml.namespaceUri() == odfText && (xml.name() == u"p" || xml.name() == u"h")) {
                --paragraphDepth;
                out += u'\n';
            }
            break;
        case QXmlStreamReader::Characters:
            if (paragraphDepth > 0) {
                for (const QChar c : xml.text())
                    out += (c == u'\n' || c == u'\r' || c == u'\t') ? QChar(u' ') : c;
            }
            break;
        default:
            break;
        }
    }
    if (xml.hasError())
        return std::nullopt;
    return finish(out);
}

std::optional<QString> xhtmlBody(const QByteArray &bytes)
{
    static const QSet<QString> blocks{"p",   "div", "h1",         "h2",         "h3",     "h4",     "h5",
                                      "h6",  "li",  "dt",         "dd",         "tr",     "pre",    "table",
                                      "ul",  "ol",  "section",    "article",    "header", "footer", "aside",
                                      "nav", "hr",  "blockquote", "figcaption", "address"};
    static const QSet<QString> hidden{"head", "script", "style", "template"};
    QXmlStreamReader xml(bytes);
    QString out;
    int preDepth = 0;
    while (!xml.atEnd()) {
        switch (xml.readNext()) {
        case QXmlStreamReader::StartElement: {
            const QString name = xml.name().toString().toLower();
            if (hidden.contains(name))
                xml.skipCurrentElement();
            else if (name == u"br")
                out += u'\n';
            else if (name == u"td" || name == u"th")
                out += out.isEmpty() || out.endsWith(u'\n') ? QString() : QStringLiteral("\t");
            else if (blocks.contains(name))
                endParagraph(out);
            if (name == u"pre")
                ++preDepth;
            break;
        }
        case QXmlStreamReader::EndElement: {
            const QString name = xml.name().toString().toLower();
            if (name == u"pre")
                --preDepth;
            if (blocks.contains(name))
                endParagraph(out);
            break;
        }
        case QXmlStreamReader::Characters:
            if (preDepth > 0)
                out += xml.text();
            else
                appendCollapsed(out, xml.text());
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
    if (xml.hasError())
        return std::nullopt;
    return finish(out);
}

} // namespace XmlText
