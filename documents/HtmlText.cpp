#include "documents/HtmlText.h"

#include "documents/HtmlNesting.h"
#include "documents/HtmlTags.h"
#include "platform/UnicodeText.h"

#include <QSet>
#include <QStringDecoder>
#include <QTextDocumentFragment>

namespace HtmlText {

namespace {

// Left out before Qt reads the page:
// - pictures: they give no text (the reader would put a placeholder where each stands), and
//   Qt's reader slows down with the square of their number: a page of ten thousand small
//   pictures took minutes;
// - style sheets: they only change how the text looks, and Qt matches every rule of every
//   sheet against every element, so a page of many small sheets took seconds. A <style>
//   goes with its text up to the next tag, and so does every </style>; words after a tag
//   inside a sheet, which no page made to be read has, are kept as text.
QString withoutPicturesOrStyleSheets(const QString &page)
{
    HtmlCuts cuts(page);
    HtmlTagReader tags(page);
    std::optional<qsizetype> sheet; // where an open <style> starts
    while (const std::optional<HtmlTag> tag = tags.next()) {
        const bool isStyle = tag->name == u"style";
        if (sheet) {
            const bool closes = tag->kind == HtmlTag::Kind::End && isStyle;
            cuts.leaveOut(*sheet, closes ? tag->to : tag->from);
            sheet.reset();
            if (closes)
                continue;
        }
        if (tag->kind == HtmlTag::Kind::Start && isStyle && !tag->closed)
            sheet = tag->from;
        else if ((tag->kind == HtmlTag::Kind::Start && tag->name == u"img") || isStyle)
            cuts.leaveOut(tag->from, tag->to);
    }
    if (sheet)
        cuts.leaveOut(*sheet, page.size());
    return cuts.result();
}

// Where a page may be cut into pieces that Qt reads one by one, giving the text it would
// give for the whole page: before the start of a block, which begins a line of its own either
// way, and never inside preformatted text, whose blanks count, a table, whose cells Qt lays
// out as a whole, or what is not shown. A page that offers no such place for long is cut
// where it stands: its memory counts for more than a line break.
class PieceCuts
{
public:
    explicit PieceCuts(int pieceElements) : m_pieceElements(pieceElements) {}

    // Whether the page is cut before this tag; counts it.
    bool cutBefore(const HtmlTag &tag)
    {
        static const QSet<QString> blocks{"p",       "div",    "h1",     "h2",    "h3",         "h4",
                                          "h5",      "h6",     "li",     "dt",    "dd",         "tr",
                                          "table",   "ul",     "ol",     "dl",    "pre",        "section",
                                          "article", "header", "footer", "aside", "blockquote", "hr"};
        static const QSet<QString> keepTogether{"pre",    "table",    "head",    "title",
                                                "script", "template", "textarea"};
        if (tag.kind == HtmlTag::Kind::End && keepTogether.contains(tag.name)) {
            m_together = qMax(0, m_together - 1);
            return false;
        }
        if (tag.kind != HtmlTag::Kind::Start)
            return false;
        const bool cut = m_elements >= m_pieceElements && ((m_together == 0 && blocks.contains(tag.name)) ||
                                                           m_elements >= 2 * m_pieceElements);
        if (cut)
            m_elements = 0;
        ++m_elements;
        if (!tag.closed && keepTogether.contains(tag.name))
            ++m_together;
        return cut;
    }

private:
    const int m_pieceElements;
    int m_elements = 0;
    int m_together = 0; // open elements whose insides stay in one piece
};

QString plainText(const QString &piece)
{
    // Capped first: Qt's reader slows down with the square of the depth.
    QString text = QTextDocumentFragment::fromHtml(HtmlNesting::capped(piece)).toPlainText();
    // Other objects stand in the text as placeholders.
    text.remove(QChar::ObjectReplacementCharacter);
    text.replace(QChar::Nbsp, u' ');
    return text;
}

} // namespace

std::optional<QString> fromHtmlBytes(const QByteArray &bytes, std::stop_token stop, int pieceElements)
{
    // The declared charset, or the byte-order mark; UTF-8 when neither says.
    QStringDecoder decoder = QStringDecoder::decoderForHtml(bytes);
    if (!decoder.isValid())
        decoder = QStringDecoder(QStringDecoder::Utf8);
    // A UTF-32 page may name code points that are halves of surrogate pairs.
    const QString page =
        withoutPicturesOrStyleSheets(UnicodeText::withoutLoneSurrogates(decoder.decode(bytes)));

    QString text;
    qsizetype pieceStart = 0;
    const auto readPiece = [&](qsizetype end) {
        QString part = plainText(page.sliced(pieceStart, end - pieceStart));
        if (!text.isEmpty()) {
            // Each piece is cut before a block, so one line break stands between two; a piece
            // may end, or start inside nested blocks, with empty lines the whole page has not.
            qsizetype blank = 0;
            while (blank < part.size() && part[blank] == u'\n')
                ++blank;
            part.remove(0, blank);
            if (!part.isEmpty()) {
                while (text.endsWith(u'\n'))
                    text.chop(1);
                text += u'\n';
            }
        }
        text += part;
        pieceStart = end;
    };
    PieceCuts cuts(pieceElements);
    HtmlTagReader tags(page);
    while (const std::optional<HtmlTag> tag = tags.next()) {
        if (!cuts.cutBefore(*tag))
            continue;
        if (stop.stop_requested())
            return std::nullopt;
        readPiece(tag->from);
    }
    if (stop.stop_requested())
        return std::nullopt;
    readPiece(page.size());
    return text;
}

} // namespace HtmlText
