#include "documents/HtmlText.h"

#include "documents/HtmlNesting.h"
#include "documents/HtmlTags.h"
#include "platform/UnicodeText.h"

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

} // namespace

QString fromHtmlBytes(const QByteArray &bytes)
{
    // The declared charset, or the byte-order mark; UTF-8 when neither says.
    QStringDecoder decoder = QStringDecoder::decoderForHtml(bytes);
    if (!decoder.isValid())
        decoder = QStringDecoder(QStringDecoder::Utf8);
    // A UTF-32 page may name code points that are halves of surrogate pairs.
    const QString page = UnicodeText::withoutLoneSurrogates(decoder.decode(bytes));
    // Capped first: Qt's reader slows down with the square of the depth.
    QString text = QTextDocumentFragment::fromHtml(HtmlNesting::capped(withoutPicturesOrStyleSheets(page)))
                       .toPlainText();
    // Other objects stand in the text as placeholders.
    text.remove(QChar::ObjectReplacementCharacter);
    text.replace(QChar::Nbsp, u' ');
    return text;
}

} // namespace HtmlText
